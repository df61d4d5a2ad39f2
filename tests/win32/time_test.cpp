// The timer (performance counter and the millisecond fallback) and the per-thread
// current-context slot.
#include "zeroed_library.h"

#include <thread>

namespace {

// ---- timer ----------------------------------------------------------------------------------

class Timer : public ZeroedLibrary {
protected:
    void SetUp() override {
        ZeroedLibrary::SetUp();
        ASSERT_TRUE(_tovuLoadLibrariesWin32()) << describeErrors();
        _tovuInitTimer();
    }
    void TearDown() override {
        _tovuFreeLibrariesWin32();
        ZeroedLibrary::TearDown();
    }

    // Reads the performance counter without going through the library, which gives the tests a
    // second clock to measure it against. Only differences between two readings matter here.
    static double counterSeconds() {
        LARGE_INTEGER counter, frequency;
        QueryPerformanceCounter(&counter);
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
    }
};

TEST_F(Timer, UsesThePerformanceCounterAndStartsNearZero) {
    LARGE_INTEGER frequency;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_TRUE(_tovu.timer.hasPerformanceCounter);
    EXPECT_DOUBLE_EQ(_tovu.timer.resolution, 1.0 / static_cast<double>(frequency.QuadPart));

    const double first = _tovuPlatformGetTime();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 0.5);
    const double second = _tovuPlatformGetTime();
    EXPECT_GE(second, first);
    EXPECT_LT(second - first, 0.001);  // back to back
}

// Each value is set and read back between two readings of the independent clock. That bracket is
// at least as long as the gap between set and read, so value + elapsed holds however long the
// thread was held up. At 18446744073.0 neighbouring doubles lie about 0.0000038 apart, and spacing
// allows about 0.0000184.
TEST_F(Timer, SetTimeReadsBackTheValuePlusTheTimeSinceSetting) {
    for (double value : {0.0, 0.3, 5.0, 10.5, 1234.5678, 18446744073.0}) {
        const double before = counterSeconds();
        _tovuPlatformSetTime(value);
        const double read = _tovuPlatformGetTime();
        const double elapsed = counterSeconds() - before;
        // Allowances: the double's own spacing at large values, and half a tick of rounding.
        const double spacing = value * 1e-15;
        EXPECT_GE(read, value - spacing) << value;
        EXPECT_LE(read, value + elapsed + _tovu.timer.resolution + spacing) << value;
    }
}

TEST_F(Timer, TimeGrowsAfterSettingZero) {
    _tovuPlatformSetTime(0.0);
    const double first = _tovuPlatformGetTime();
    EXPECT_GE(first, 0.0);
    const double deadline = counterSeconds() + 1.0;
    double later = first;
    while (later == first && counterSeconds() < deadline) later = _tovuPlatformGetTime();
    EXPECT_GT(later, first);
}

// With 1000 set first, an offset that outlived the second initialisation would read about 1000 and
// miss the limit of 0.5.
TEST_F(Timer, ReinitialisingRestartsAtZero) {
    _tovuPlatformSetTime(1000.0);
    _tovuInitTimer();
    EXPECT_LT(_tovuPlatformGetTime(), 0.5);
}

// The millisecond fallback, driven by a clock that stands still so that readings are exact.
DWORD stoppedClock;
DWORD WINAPI readStoppedClock(void) {
    return stoppedClock;
}

// Fills the timer fields by hand instead of calling _tovuInitTimer, which selects the performance
// counter here, as the first Timer test checks. Raw time then comes from the stopped clock at
// 0.001 s a tick. stoppedClock keeps its value from test to test, so each test sets it before use.
class MillisecondTimer : public ZeroedLibrary {
protected:
    void SetUp() override {
        ZeroedLibrary::SetUp();
        _tovu.win32.winmm.timeGetTime = reinterpret_cast<PFN_tovuTimeGetTime>(readStoppedClock);
        _tovu.timer.hasPerformanceCounter = false;
        _tovu.timer.resolution = 0.001;
    }
};

// Cutting 299.99 down to 299 ticks would read back 0.299, a whole millisecond off, while the
// tolerance for 0.3 is about a billionth of a second, so the conversion has to round. The last
// value needs far more ticks than the clock's 123456 and so covers a set time ahead of the raw
// clock.
TEST_F(MillisecondTimer, SetValuesReadBackToTheMillisecond) {
    stoppedClock = 123456;
    // 0.3 / 0.001 and 0.7 / 0.001 land just below a whole number in binary floating point.
    for (double value : {0.3, 0.7, 1.1, 4.35, 10.5, 8.589, 18446744073.0}) {
        _tovuPlatformSetTime(value);
        EXPECT_NEAR(_tovuPlatformGetTime(), value, value * 1e-15 + 1e-9) << value;
    }
}

TEST_F(MillisecondTimer, WidensTheClockWithoutSignAndSurvivesItsWrap) {
    stoppedClock = 0xFFFFFF00u;  // 256 ms before the 32-bit wrap
    // Had the 32-bit count been widened as a signed number, this would read 0xFFFFFFFFFFFFFF00.
    EXPECT_EQ(_tovuRawTimeWin32(), 0xFFFFFF00ull);
    _tovuPlatformSetTime(2.0);
    stoppedClock = 0xFFFFFFFFu;
    // 0xFFFFFFFF - 0xFFFFFF00 is 255 ticks, so 2.0 + 0.255.
    EXPECT_NEAR(_tovuPlatformGetTime(), 2.255, 1e-9);
    // After the wrap the millisecond count starts again from 0: the documented ~49.7-day limit.
    stoppedClock = 100;
    EXPECT_EQ(_tovuRawTimeWin32(), 100ull);
}

TEST_F(MillisecondTimer, InitialisationWithTheFallbackStartsAtZero) {
    stoppedClock = 777;
    _tovuPlatformSetTime(0.0);
    // Setting zero stores the current raw reading as the base; later 1777 - 777 is 1000 ticks, or
    // 1.0 s.
    EXPECT_EQ(_tovu.timer.base, 777u);
    stoppedClock = 1777;
    EXPECT_DOUBLE_EQ(_tovuPlatformGetTime(), 1.0);
}

// ---- current-context slot -------------------------------------------------------------------

class ContextSlot : public ZeroedLibrary {
protected:
    void TearDown() override {
        _tovuTerminateTLS();
        ZeroedLibrary::TearDown();
    }
    // Makes distinct non-null pointer values, 16 for n = 1 and 32 for n = 2, that may be stored
    // and compared but never dereferenced.
    static TovuWindow* fakeWindow(uintptr_t n) { return reinterpret_cast<TovuWindow*>(n * 16); }
};

TEST_F(ContextSlot, EachThreadSeesOnlyItsOwnContext) {
    ASSERT_TRUE(_tovuInitTLS()) << describeErrors();
    EXPECT_TRUE(_tovu.contextSlotAllocated);
    EXPECT_EQ(_tovuPlatformGetCurrentContext(), nullptr);

    _tovuSetCurrentContext(fakeWindow(1));
    // Starts as a non-null value, so the later nullptr check proves that the thread really read an
    // empty slot.
    TovuWindow* seenByOther = fakeWindow(99);
    TovuWindow* otherAfterSet = nullptr;
    std::thread other([&] {
        seenByOther = _tovuPlatformGetCurrentContext();
        _tovuSetCurrentContext(fakeWindow(2));
        otherAfterSet = _tovuPlatformGetCurrentContext();
    });
    other.join();
    EXPECT_EQ(seenByOther, nullptr);
    EXPECT_EQ(otherAfterSet, fakeWindow(2));
    EXPECT_EQ(_tovuPlatformGetCurrentContext(), fakeWindow(1));

    _tovuSetCurrentContext(nullptr);
    EXPECT_EQ(_tovuPlatformGetCurrentContext(), nullptr);
}

TEST_F(ContextSlot, TerminationFreesTheSlotOnceAndInitialisationStartsClean) {
    ASSERT_TRUE(_tovuInitTLS());
    _tovuSetCurrentContext(fakeWindow(3));
    _tovuTerminateTLS();
    EXPECT_FALSE(_tovu.contextSlotAllocated);
    _tovuTerminateTLS();  // a second termination has nothing left to free

    ASSERT_TRUE(_tovuInitTLS());
    // Windows hands out TLS slots cleared to null, so fake window 3 must not show up again.
    EXPECT_EQ(_tovuPlatformGetCurrentContext(), nullptr);
}

TEST_F(ContextSlot, ASlotNeverAllocatedIsLeftAlone) {
    // Another component's TLS index, sitting where the zeroed record points.
    const DWORD foreign = TlsAlloc();
    ASSERT_NE(foreign, TLS_OUT_OF_INDEXES);
    int marker;
    ASSERT_TRUE(TlsSetValue(foreign, &marker));
    // 0 is a valid TLS index, so a zeroed contextSlot cannot mean "none"; contextSlotAllocated has
    // to tell. Without that check the calls below would return &marker, overwrite it and free the
    // foreign index.
    _tovu.contextSlot = foreign;

    EXPECT_EQ(_tovuPlatformGetCurrentContext(), nullptr);
    _tovuSetCurrentContext(fakeWindow(4));
    _tovuTerminateTLS();
    EXPECT_EQ(TlsGetValue(foreign), &marker);
    // Still allocated: a freed index could not be freed a second time.
    EXPECT_TRUE(TlsFree(foreign));
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

}  // namespace

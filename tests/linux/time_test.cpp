// The POSIX timer and the per-thread current-context slot, on their own and through the API.
#include <gtest/gtest.h>

#include <pthread.h>
#include <time.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "x11/x11_internal.h"

namespace {

// Seconds of the monotonic clock, taken independently of the library.
double now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

class Timer : public ::testing::Test {
protected:
    void SetUp() override { std::memset(&_tovu, 0, sizeof(_tovu)); }
    void TearDown() override { std::memset(&_tovu, 0, sizeof(_tovu)); }
};

TEST_F(Timer, StartsNearZeroOnTheMonotonicClock) {
    _tovuInitTimer();
    const double t = _tovuPlatformGetTime();
    EXPECT_TRUE(_tovu.timer.monotonic);
    EXPECT_EQ(_tovu.timer.resolution, 1e-9);
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, 0.1);

    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const double later = _tovuPlatformGetTime();
    EXPECT_GE(later - t, 0.049);
    EXPECT_LT(later - t, 1.0);
}

// Setting the time moves the base; reading then adds what elapsed since. The last value is the
// largest the core lets through: its tick count lies above 2^63.
TEST_F(Timer, SetTimeReadsBackPlusElapsed) {
    _tovuInitTimer();
    for (double value : {0.0, 10.5, 1e6, 18446744073.0}) {
        SCOPED_TRACE(value);
        const double before = now();
        _tovuPlatformSetTime(value);
        const double read = _tovuPlatformGetTime();
        const double elapsed = now() - before;
        // A double holds about 16 digits: allow for that at the top of the range.
        const double slack = value * 1e-15 + 1e-6;
        EXPECT_GE(read, value - slack);
        EXPECT_LE(read, value + elapsed + slack);
        EXPECT_GE(_tovuPlatformGetTime(), read);
    }
}

TEST_F(Timer, WallClockTicksInMicroseconds) {
    // What _tovuInitTimer chooses when the monotonic clock does not answer.
    _tovu.timer.monotonic = false;
    _tovu.timer.resolution = 1e-6;
    _tovuPlatformSetTime(10.5);
    const double read = _tovuPlatformGetTime();
    EXPECT_GE(read, 10.5);
    EXPECT_LT(read, 10.6);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(_tovuPlatformGetTime() - read, 0.019);
}

class ContextSlot : public ::testing::Test {
protected:
    void SetUp() override { std::memset(&_tovu, 0, sizeof(_tovu)); }
    void TearDown() override {
        _tovuTerminateTLS();
        std::memset(&_tovu, 0, sizeof(_tovu));
    }
};

TEST_F(ContextSlot, EachThreadSeesOnlyWhatItStored) {
    ASSERT_TRUE(_tovuInitTLS());
    TovuWindow* const mine = reinterpret_cast<TovuWindow*>(0x1000);
    TovuWindow* const theirs = reinterpret_cast<TovuWindow*>(0x2000);

    EXPECT_EQ(_tovuPlatformGetCurrentContext(), nullptr);
    _tovuSetCurrentContext(mine);

    TovuWindow* seenFirst = mine;
    TovuWindow* seenAfter = nullptr;
    std::thread other([&] {
        seenFirst = _tovuPlatformGetCurrentContext();  // never made current here
        _tovuSetCurrentContext(theirs);
        seenAfter = _tovuPlatformGetCurrentContext();
    });
    other.join();

    EXPECT_EQ(seenFirst, nullptr);
    EXPECT_EQ(seenAfter, theirs);
    EXPECT_EQ(_tovuPlatformGetCurrentContext(), mine);
    _tovuSetCurrentContext(nullptr);
    EXPECT_EQ(_tovuPlatformGetCurrentContext(), nullptr);
}

TEST_F(ContextSlot, TerminationDeletesOnlyTheKeyItCreated) {
    int marker = 0;
    // A key of someone else's that happens to carry the number a cleared record holds.
    pthread_key_t foreign;
    ASSERT_EQ(pthread_key_create(&foreign, nullptr), 0);
    ASSERT_EQ(pthread_setspecific(foreign, &marker), 0);
    _tovu.contextKey = foreign;

    _tovuTerminateTLS();  // never initialised
    EXPECT_EQ(pthread_setspecific(foreign, &marker), 0) << "a foreign key was deleted";
    EXPECT_EQ(_tovuPlatformGetCurrentContext(), nullptr) << "read a foreign key";
    _tovuSetCurrentContext(reinterpret_cast<TovuWindow*>(0x1000));
    EXPECT_EQ(pthread_getspecific(foreign), &marker) << "wrote a foreign key";

    ASSERT_TRUE(_tovuInitTLS());
    const pthread_key_t created = _tovu.contextKey;
    EXPECT_NE(created, foreign);
    _tovuTerminateTLS();
    EXPECT_NE(pthread_setspecific(created, &marker), 0) << "the library's key outlived it";
    _tovuTerminateTLS();  // a second termination is harmless
    EXPECT_EQ(pthread_setspecific(foreign, &marker), 0);
    pthread_key_delete(foreign);
}

}  // namespace

// Full screen switched at run time on the fake backend: the arguments checked before the
// backend hears of them, the window's monitor and desired mode following the calls, the backend
// told where the window came from, the context and callbacks surviving, and a callback that
// destroys the window in the middle of the switch.
#include "core_fixture.h"

#include <climits>
#include <cstring>

namespace {

using Calls = std::vector<std::string>;

class WindowMonitorTest : public CoreTest {
protected:
    // A second monitor, right of the first, with two rates at one size.
    void configureFake() override {
        fake.monitors.push_back({2,
                                 "Second",
                                 300,
                                 200,
                                 1024,
                                 0,
                                 {{800, 600, 8, 8, 8, 60}, {800, 600, 8, 8, 8, 75}},
                                 {800, 600, 8, 8, 8, 60},
                                 {}});
    }

    static TovuMonitor* monitor(int index) {
        int count = 0;
        TovuMonitor** monitors = tovuGetMonitors(&count);
        return index < count ? monitors[index] : nullptr;
    }

    static Calls switches() { return callsWith({"SetWindowMonitor"}); }
};

std::vector<std::string> seen;

void recordPos(TovuWindow*, int x, int y) {
    seen.push_back("pos " + std::to_string(x) + "," + std::to_string(y));
}
void recordSize(TovuWindow*, int w, int h) {
    seen.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
}
void recordFramebuffer(TovuWindow*, int w, int h) {
    seen.push_back("fb " + std::to_string(w) + "x" + std::to_string(h));
}

TEST_F(WindowMonitorTest, InvalidArgumentsChangeNothing) {
    TovuWindow* window = tovuCreateWindow(64, 48, "t", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    TovuMonitor* second = monitor(1);
    ASSERT_NE(second, nullptr);
    const TovuVidMode before = window->videoMode;
    fake.calls.clear();

    struct Case {
        int width, height, refreshRate;
        const char* description;
    };
    const Case cases[] = {
        {0, 48, TOVU_DONT_CARE, "Invalid window size"},
        {64, 0, 60, "Invalid window size"},
        {-1, 48, 60, "Invalid window size"},
        {64, -5, TOVU_DONT_CARE, "Invalid window size"},
        {32768, 48, 60, "Invalid window size"},
        {32767, 32767, 60, "Invalid window size"},  // a buffer too large for the GL stacks
        {64, 48, 0, "Invalid refresh rate 0"},
        {64, 48, -2, "Invalid refresh rate -2"},
        {64, 48, INT_MIN, "Invalid refresh rate -2147483648"},
    };
    for (const Case& c : cases) {
        for (TovuMonitor* target : {second, static_cast<TovuMonitor*>(nullptr)}) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "@" +
                         std::to_string(c.refreshRate) + (target ? " on a monitor" : " windowed"));
            tovuSetWindowMonitor(window, target, 5, 6, c.width, c.height, c.refreshRate);
            EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE, c.description));
            EXPECT_EQ(tovuGetWindowMonitor(window), nullptr);
            EXPECT_EQ(std::memcmp(&window->videoMode, &before, sizeof(before)), 0);
        }
    }
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(WindowMonitorTest, WindowedToFullScreenToAnotherMonitorAndBack) {
    TovuWindow* window = tovuCreateWindow(200, 100, "t", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // The colour depth of the hints in force when it first goes full screen.
    tovuWindowHint(TOVU_RED_BITS, 5);
    tovuWindowHint(TOVU_GREEN_BITS, 6);
    tovuWindowHint(TOVU_BLUE_BITS, 5);
    tovuMakeContextCurrent(window);
    tovuSetWindowPosCallback(window, recordPos);
    tovuSetWindowSizeCallback(window, recordSize);
    tovuSetFramebufferSizeCallback(window, recordFramebuffer);
    TovuMonitor* first = monitor(0);
    TovuMonitor* second = monitor(1);
    seen.clear();
    fake.calls.clear();

    // Windowed to full screen on the second monitor: the 75 Hz mode is the closer one.
    tovuSetWindowMonitor(window, second, 7, 8, 800, 600, 72);
    EXPECT_EQ(tovuGetWindowMonitor(window), second);
    const TovuVidMode desired{800, 600, 5, 6, 5, 72};
    EXPECT_EQ(std::memcmp(&window->videoMode, &desired, sizeof(desired)), 0);
    EXPECT_EQ(tovuGetVideoMode(second)->refreshRate, 75);
    EXPECT_EQ(seen, (Calls{"fb 800x600", "size 800x600", "pos 1024,0"}));
    // Full-screen rules hold from now on.
    tovuSetWindowPos(window, 1, 1);
    EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE, "Full screen windows cannot be moved"));
    tovuHideWindow(window);
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_VISIBLE), 1);

    // Straight to the first monitor, any rate; the depth stays the window's own.
    tovuDefaultWindowHints();
    seen.clear();
    tovuSetWindowMonitor(window, first, 0, 0, 700, 500, TOVU_DONT_CARE);
    EXPECT_EQ(tovuGetWindowMonitor(window), first);
    const TovuVidMode any{700, 500, 5, 6, 5, TOVU_DONT_CARE};
    EXPECT_EQ(std::memcmp(&window->videoMode, &any, sizeof(any)), 0);
    EXPECT_EQ(seen, (Calls{"fb 640x480", "size 640x480", "pos 0,0"}));

    // The same monitor again: only a new mode.
    seen.clear();
    tovuSetWindowMonitor(window, first, 0, 0, 1000, 700, 60);
    EXPECT_EQ(seen, (Calls{"fb 1024x768", "size 1024x768"}));

    // Windowed again where asked; the window can be moved once more.
    seen.clear();
    tovuSetWindowMonitor(window, nullptr, 30, 40, 320, 240, TOVU_DONT_CARE);
    EXPECT_EQ(tovuGetWindowMonitor(window), nullptr);
    EXPECT_EQ(seen, (Calls{"fb 320x240", "size 320x240", "pos 30,40"}));
    tovuSetWindowPos(window, 50, 60);
    EXPECT_TRUE(reportedNothing());

    // Windowed to windowed just places the window.
    tovuSetWindowMonitor(window, nullptr, 1, 2, 300, 200, 60);

    EXPECT_EQ(switches(), (Calls{"SetWindowMonitor:w1:null>m2:7,8:800x600",
                                 "SetWindowMonitor:w1:m2>m1:0,0:700x500",
                                 "SetWindowMonitor:w1:m1>m1:0,0:1000x700",
                                 "SetWindowMonitor:w1:m1>null:30,40:320x240",
                                 "SetWindowMonitor:w1:null>null:1,2:300x200"}));
    // One window and one context throughout.
    EXPECT_EQ(fakeCalls("CreateWindow"), 0);
    EXPECT_EQ(fakeCalls("DestroyWindow"), 0);
    EXPECT_EQ(fakeCalls("MakeContextCurrent"), 0);
    EXPECT_EQ(tovuGetCurrentContext(), window);
    EXPECT_TRUE(reportedNothing());
}

TEST_F(WindowMonitorTest, WindowCreatedFullScreenGoesWindowedAndBack) {
    TovuMonitor* first = monitor(0);
    tovuWindowHint(TOVU_REFRESH_RATE, 60);
    TovuWindow* window = tovuCreateWindow(640, 480, "t", first, nullptr);
    ASSERT_NE(window, nullptr);
    fake.calls.clear();

    tovuSetWindowMonitor(window, nullptr, 10, 20, 300, 200, TOVU_DONT_CARE);
    EXPECT_EQ(tovuGetWindowMonitor(window), nullptr);
    // The mode asked for at creation is left as it was: nothing chooses by it now.
    const TovuVidMode created{640, 480, 8, 8, 8, 60};
    EXPECT_EQ(std::memcmp(&window->videoMode, &created, sizeof(created)), 0);

    tovuSetWindowMonitor(window, first, 0, 0, 1024, 768, TOVU_DONT_CARE);
    EXPECT_EQ(tovuGetWindowMonitor(window), first);
    EXPECT_EQ(window->videoMode.width, 1024);
    EXPECT_EQ(switches(), (Calls{"SetWindowMonitor:w1:m1>null:10,20:300x200",
                                 "SetWindowMonitor:w1:null>m1:0,0:1024x768"}));
    EXPECT_TRUE(reportedNothing());
}

TEST_F(WindowMonitorTest, CallbackDestroyingTheWindowDuringTheSwitch) {
    // The size callback destroys the window: neither the backend nor the core may touch it
    // afterwards (the sanitizer build sees any access to the freed record).
    for (bool toMonitor : {true, false}) {
        SCOPED_TRACE(toMonitor ? "to full screen" : "to windowed");
        TovuMonitor* second = monitor(1);
        TovuWindow* window = tovuCreateWindow(64, 48, "t", toMonitor ? nullptr : second, nullptr);
        ASSERT_NE(window, nullptr);
        tovuSetWindowSizeCallback(window, [](TovuWindow* w, int, int) { tovuDestroyWindow(w); });
        tovuSetWindowPosCallback(window, recordPos);
        seen.clear();
        tovuSetWindowMonitor(window, toMonitor ? second : nullptr, 3, 4, 320, 240, 60);
        EXPECT_EQ(_tovu.windowListHead, nullptr);
        EXPECT_TRUE(seen.empty()) << "a callback ran for the destroyed window";
        EXPECT_TRUE(reportedNothing());
    }
}

class WindowMonitorUninitializedTest : public CoreUninitializedTest {};

TEST_F(WindowMonitorUninitializedTest, ReportsAndReachesNothing) {
    // The window argument is null: touching it would crash.
    tovuSetWindowMonitor(nullptr, nullptr, 0, 0, 64, 48, TOVU_DONT_CARE);
    EXPECT_TRUE(reportedOnly(TOVU_NOT_INITIALIZED, "The TOVU library is not initialized"));
    EXPECT_TRUE(fake.calls.empty());
}

}  // namespace

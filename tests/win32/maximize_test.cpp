// Maximising on Windows under Wine (with openbox): SW_MAXIMIZE fills the monitor's work area,
// WM_SIZE's SIZE_MAXIMIZED gives the callback and the attribute agrees with IsZoomed, restore
// gives the earlier size back, and the hint and a hidden window's request take effect when the
// window is shown. Also which backend the DLL holds: Win32 alone.
#include "window_fixture.h"

namespace tovutest {
namespace {

std::vector<int> seen;

// Wine keeps the window's state in step with the X window manager's, and may pass through a
// stale state of the manager's on the way (maximised, restored, maximised again): the reports
// must alternate, each a change, and the last must be the state the window ends in.
::testing::AssertionResult reportsEndWith(int first, int last) {
    if (seen.empty() || seen.front() != first || seen.back() != last)
        return ::testing::AssertionFailure() << "reports " << ::testing::PrintToString(seen);
    for (size_t i = 1; i < seen.size(); i++)
        if (seen[i] == seen[i - 1])
            return ::testing::AssertionFailure()
                   << "a report without a change: " << ::testing::PrintToString(seen);
    return ::testing::AssertionSuccess();
}

class MaximizeTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        seen.clear();
    }
    TovuWindow* createWith(int visible, int maximized) {
        tovuDefaultWindowHints();
        tovuWindowHint(TOVU_VISIBLE, visible);
        tovuWindowHint(TOVU_MAXIMIZED, maximized);
        TovuWindow* window = tovuCreateWindow(320, 240, "maximize", nullptr, nullptr);
        EXPECT_NE(window, nullptr) << describeErrors();
        if (window)
            tovuSetWindowMaximizeCallback(window, [](TovuWindow*, int m) { seen.push_back(m); });
        return window;
    }
    // The window's frame reaches over the whole work area of its monitor (a maximised window's
    // borders lie beyond it) and its client area takes all of it but the frame.
    static bool fillsWorkArea(TovuWindow* window) {
        HWND handle = tovuGetWin32Window(window);
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        if (!GetMonitorInfoW(MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST), &info))
            return false;
        RECT outer{};
        GetWindowRect(handle, &outer);
        int width = 0, height = 0, left = 0, top = 0, right = 0, bottom = 0;
        tovuGetWindowSize(window, &width, &height);
        tovuGetWindowFrameSize(window, &left, &top, &right, &bottom);
        const RECT& work = info.rcWork;
        return outer.left <= work.left && outer.top <= work.top && outer.right >= work.right &&
               outer.bottom >= work.bottom && width >= (work.right - work.left) - left - right &&
               height >= (work.bottom - work.top) - top - bottom;
    }
    // The condition holds, and still holds once Wine and the window manager have settled.
    static bool settles(const std::function<bool()>& condition) {
        if (!pumpUntil(condition)) return false;
        pumpFor(300);
        return pumpUntil(condition);
    }
    static bool hasSize(TovuWindow* window, int width, int height) {
        RECT client{};
        GetClientRect(tovuGetWin32Window(window), &client);
        int w = 0, h = 0;
        tovuGetWindowSize(window, &w, &h);
        return w == width && h == height && client.right == width && client.bottom == height;
    }
};

TEST_F(MaximizeTest, FillsTheWorkAreaAndRestoreGivesTheSizeBack) {
    TovuWindow* window = createWith(1, 0);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(settles([&] { return hasSize(window, 320, 240); }));
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_MAXIMIZED), TOVU_FALSE);
    EXPECT_TRUE(seen.empty());

    tovuMaximizeWindow(window);
    EXPECT_TRUE(settles([&] {
        return tovuGetWindowAttrib(window, TOVU_MAXIMIZED) == TOVU_TRUE && fillsWorkArea(window);
    }));
    EXPECT_TRUE(IsZoomed(tovuGetWin32Window(window)));
    EXPECT_TRUE(reportsEndWith(1, 1));

    seen.clear();
    tovuRestoreWindow(window);
    EXPECT_TRUE(settles([&] {
        return tovuGetWindowAttrib(window, TOVU_MAXIMIZED) == TOVU_FALSE &&
               hasSize(window, 320, 240);
    }));
    EXPECT_FALSE(IsZoomed(tovuGetWin32Window(window)));
    EXPECT_TRUE(reportsEndWith(0, 0));

    // Iconifying a maximised window keeps it maximised: restored, it comes back maximised.
    tovuMaximizeWindow(window);
    ASSERT_TRUE(settles([&] { return tovuGetWindowAttrib(window, TOVU_MAXIMIZED) == TOVU_TRUE; }));
    seen.clear();
    tovuIconifyWindow(window);
    ASSERT_TRUE(pumpUntil([&] { return tovuGetWindowAttrib(window, TOVU_ICONIFIED) == 1; }));
    tovuRestoreWindow(window);
    EXPECT_TRUE(settles(
        [&] { return tovuGetWindowAttrib(window, TOVU_ICONIFIED) == 0 && fillsWorkArea(window); }));
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_MAXIMIZED), TOVU_TRUE);
    EXPECT_TRUE(seen.empty() || reportsEndWith(0, 1));
    EXPECT_TRUE(reportedNothing());
}

TEST_F(MaximizeTest, HintAndHiddenRequestTakeEffectWhenShown) {
    for (int hint : {1, 0}) {
        SCOPED_TRACE(hint ? "hint" : "request while hidden");
        seen.clear();
        TovuWindow* window = createWith(0, hint);
        ASSERT_NE(window, nullptr);
        if (!hint) tovuMaximizeWindow(window);
        pumpFor(100);
        EXPECT_FALSE(IsWindowVisible(tovuGetWin32Window(window)));
        EXPECT_TRUE(hasSize(window, 320, 240));
        EXPECT_TRUE(seen.empty());
        tovuShowWindow(window);
        EXPECT_TRUE(settles([&] {
            return tovuGetWindowAttrib(window, TOVU_MAXIMIZED) == TOVU_TRUE &&
                   fillsWorkArea(window);
        }));
        EXPECT_TRUE(reportsEndWith(1, 1));
        seen.clear();
        tovuRestoreWindow(window);
        EXPECT_TRUE(settles([&] {
            return tovuGetWindowAttrib(window, TOVU_MAXIMIZED) == TOVU_FALSE &&
                   hasSize(window, 320, 240);
        }));
        EXPECT_TRUE(reportsEndWith(0, 0));
        tovuDestroyWindow(window);
    }
    EXPECT_TRUE(reportedNothing());
}

TEST(Win32Platform, TheDllHoldsWin32AloneAndRefusesTheOthers) {
    watchErrors();
    EXPECT_EQ(tovuPlatformSupported(TOVU_PLATFORM_WIN32), TOVU_TRUE);
    for (int other : {TOVU_PLATFORM_X11, TOVU_PLATFORM_WAYLAND, TOVU_PLATFORM_WEB})
        EXPECT_EQ(tovuPlatformSupported(other), TOVU_FALSE) << other;
    EXPECT_TRUE(reportedNothing());

    for (int other : {TOVU_PLATFORM_X11, TOVU_PLATFORM_WAYLAND}) {
        reportedErrors().clear();
        tovuInitHint(TOVU_PLATFORM, other);
        EXPECT_FALSE(tovuInit());
        EXPECT_TRUE(
            reportedOnly(TOVU_PLATFORM_UNAVAILABLE, "The requested platform is not available"));
    }
    for (int chosen : {TOVU_PLATFORM_WIN32, TOVU_ANY_PLATFORM}) {
        reportedErrors().clear();
        tovuInitHint(TOVU_PLATFORM, chosen);
        ASSERT_TRUE(tovuInit()) << describeErrors();
        EXPECT_EQ(tovuGetPlatform(), TOVU_PLATFORM_WIN32);
        tovuTerminate();
        EXPECT_EQ(tovuGetPlatform(), 0);
    }
    tovuSetErrorCallback(nullptr);
}

}  // namespace
}  // namespace tovutest

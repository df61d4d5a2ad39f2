// Iconified windows on Wayland, against a real weston (headless backend, pixman renderer, no
// seat): xdg-shell never says whether a toplevel is minimised, so the state is what the library
// saw, from the compositor's handling of the request until the window is drawn again or hidden.
// (Restoring through the compositor is in tests/shared, where weston has a seat.)
#include <gtest/gtest.h>
#include <tovu/tovu.h>

#include <string>
#include <vector>

#include "support/error_log.h"
#include "support/eventually.h"
#include "support/servers.h"
#include "wayland/headless_suite.h"

namespace {

std::vector<int> iconifyLog;

class WaylandIconify : public HeadlessWestonSuite<640, 480> {
protected:
    void SetUp() override {
        HeadlessWestonSuite::SetUp();
        if (HasFatalFailure()) return;
        reportedErrors().clear();
        iconifyLog.clear();
    }
    // A shown window with a context, its first frame presented at the compositor's pace.
    static TovuWindow* openWindow() {
        TovuWindow* window = tovuCreateWindow(200, 150, "iconify", nullptr, nullptr);
        if (!window) return nullptr;
        tovuSetWindowIconifyCallback(
            window, [](TovuWindow*, int iconified) { iconifyLog.push_back(iconified); });
        tovuMakeContextCurrent(window);
        tovuSwapInterval(1);
        for (int frame = 0; frame < 3; frame++) {
            tovuSwapBuffers(window);
            tovuPollEvents();
        }
        return window;
    }
};

TEST_F(WaylandIconify, IconifiedFromTheRequestUntilShownAgain) {
    TovuWindow* window = openWindow();
    ASSERT_NE(window, nullptr) << describeErrors();
    EXPECT_FALSE(tovuGetWindowAttrib(window, TOVU_ICONIFIED));

    tovuIconifyWindow(window);
    ASSERT_TRUE(eventually([&] { return tovuGetWindowAttrib(window, TOVU_ICONIFIED) != 0; }));
    // Asked again while iconified: nothing new to report.
    tovuIconifyWindow(window);
    // weston sends a minimised window no frame events: paced swaps must not wait for one.
    for (int frame = 0; frame < 5; frame++) {
        tovuSwapBuffers(window);
        tovuPollEvents();
    }
    // Only the compositor restores a minimised window.
    tovuRestoreWindow(window);
    eventually([] { return false; }, 0.2);
    EXPECT_TRUE(tovuGetWindowAttrib(window, TOVU_ICONIFIED));
    EXPECT_EQ(iconifyLog, std::vector<int>{1});

    // A new toplevel is never minimised: hiding and showing restores.
    tovuHideWindow(window);
    EXPECT_FALSE(tovuGetWindowAttrib(window, TOVU_ICONIFIED));
    EXPECT_EQ(iconifyLog, std::vector<int>{1});
    tovuShowWindow(window);
    EXPECT_EQ(iconifyLog, (std::vector<int>{1, 0}));
    EXPECT_FALSE(tovuGetWindowAttrib(window, TOVU_ICONIFIED));
    for (int frame = 0; frame < 3; frame++) {
        tovuSwapBuffers(window);
        tovuPollEvents();
    }
    EXPECT_EQ(iconifyLog, (std::vector<int>{1, 0}));
    EXPECT_EQ(describeErrors(), "");
}

// The compositor's answers to the iconify request may come after the window is gone.
TEST_F(WaylandIconify, WindowDestroyedBeforeTheAnswersArrive) {
    TovuWindow* window = openWindow();
    ASSERT_NE(window, nullptr) << describeErrors();
    tovuIconifyWindow(window);
    tovuDestroyWindow(window);
    TovuWindow* other = openWindow();
    ASSERT_NE(other, nullptr);
    eventually([] { return false; }, 0.2);
    EXPECT_EQ(iconifyLog, std::vector<int>{});
    EXPECT_FALSE(tovuGetWindowAttrib(other, TOVU_ICONIFIED));
    EXPECT_EQ(describeErrors(), "");
}

// A window hidden right after a paced swap, before the compositor drew that frame: the frame
// event EGL waits for at the next swap must not be lost with the unmapped surface.
TEST_F(WaylandIconify, HiddenRightAfterAPacedSwapSwapsAgainWhenShown) {
    TovuWindow* window = openWindow();
    ASSERT_NE(window, nullptr) << describeErrors();
    for (int round = 0; round < 3; round++) {
        tovuSwapBuffers(window);
        tovuHideWindow(window);
        tovuShowWindow(window);
        for (int frame = 0; frame < 2; frame++) {
            tovuSwapBuffers(window);
            tovuPollEvents();
        }
    }
    EXPECT_TRUE(tovuGetWindowAttrib(window, TOVU_VISIBLE));
    EXPECT_EQ(describeErrors(), "");
}

// Iconifying a hidden window does nothing: it has no toplevel to minimise.
TEST_F(WaylandIconify, HiddenWindowIsNotIconified) {
    tovuWindowHint(TOVU_VISIBLE, TOVU_FALSE);
    TovuWindow* window = tovuCreateWindow(64, 64, "hidden", nullptr, nullptr);
    ASSERT_NE(window, nullptr) << describeErrors();
    tovuSetWindowIconifyCallback(
        window, [](TovuWindow*, int iconified) { iconifyLog.push_back(iconified); });
    tovuIconifyWindow(window);
    eventually([] { return false; }, 0.2);
    EXPECT_FALSE(tovuGetWindowAttrib(window, TOVU_ICONIFIED));
    EXPECT_EQ(iconifyLog, std::vector<int>{});
    EXPECT_EQ(describeErrors(), "");
}

}  // namespace

// The compositor going away under a running application: weston is killed while the library
// waits for events with a window and its context. The loss ends the wait and is reported once
// through the error callback, every call afterwards returns (none crashes or waits for ever),
// tovuTerminate releases everything, and the library starts afresh on a new compositor.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "wayland/loss_reports.h"
#include "wayland/seat_fixture.h"

namespace {

// Runs tovuWaitEvents until `done` holds, with a watchdog that wakes it after a while (and
// first runs `meanwhile` on the watchdog's thread); true when it returned by itself. A wait may
// also end for events the application never sees (the compositor letting go of the buffers of
// the window's decorations, say), so it is repeated until the awaited thing has happened.
bool waitEventsReturnsByItself(
    const std::function<void()>& meanwhile = [] {},
    const std::function<bool()>& done = [] { return true; }) {
    std::atomic<bool> returned{false}, woken{false};
    std::thread watchdog([&] {
        meanwhile();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!returned && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!returned) {
            woken = true;
            tovuPostEmptyEvent();
        }
    });
    do {
        tovuWaitEvents();
    } while (!done() && !woken);
    returned = true;
    watchdog.join();
    return !woken;
}

class WaylandConnectionLoss : public WaylandSeat {};

TEST_F(WaylandConnectionLoss, IsReportedOnceAndLeavesEveryCallSafe) {
    tovuSwapInterval(1);
    tovuPollEvents();
    watchErrors();

    const pid_t weston = weston_.process().pid();
    ASSERT_GT(weston, 0);
    // Killed while the library waits for events: the loss alone ends the wait.
    EXPECT_TRUE(waitEventsReturnsByItself(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            kill(-weston, SIGKILL);  // weston and its shell, in the group it leads
        },
        [] { return lossReports() > 0; }));
    EXPECT_EQ(lossReports(), 1) << describeErrors();
    ASSERT_TRUE(eventually([&] { return !weston_.process().running(); }, 20));

    // Everything an application goes on calling returns.
    for (int i = 0; i < 3; i++) {
        tovuPollEvents();
        tovuSwapBuffers(window_);
    }
    EXPECT_TRUE(waitEventsReturnsByItself());
    tovuSetWindowTitle(window_, "after the loss");
    tovuSetWindowSize(window_, 200, 100);
    tovuHideWindow(window_);
    tovuShowWindow(window_);
    int count = 0;
    tovuGetMonitors(&count);
    TovuWindow* another = tovuCreateWindow(100, 100, "too late", nullptr, nullptr);
    if (another) tovuDestroyWindow(another);
    tovuDestroyWindow(window_);
    window_ = nullptr;
    tovuPollEvents();

    EXPECT_EQ(lossReports(), 1) << describeErrors();
    EXPECT_EQ(describeErrors(reportedErrorsStartingWith("Wayland: ", false)), "");
    tovuTerminate();

    // A clean start on a new compositor in the same process (the old one's folder goes first).
    weston_.stop();
    weston_ = WaylandCompositor::westonHeadless(640, 480);
    ASSERT_TRUE(weston_.ok());
    weston_.makeDefault();
    watchErrors();
    ASSERT_TRUE(tovuInit()) << describeErrors();
    TovuWindow* fresh = showWindow("fresh");
    ASSERT_NE(fresh, nullptr) << describeErrors();
    EXPECT_EQ(describeErrors(reportedErrorsStartingWith("Wayland")), "");
}

}  // namespace

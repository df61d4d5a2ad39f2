// Outputs appearing and going away while the library runs on Wayland: the project's weston
// input module adds and removes headless outputs; the library reports each through the monitor
// callback and keeps the list in announcement order, the first being the primary monitor.
#include <string>
#include <vector>

#include "wayland/seat_fixture.h"

namespace {

std::vector<std::string> changes;

void onMonitor(TovuMonitor* monitor, int event) {
    const char* name = tovuGetMonitorName(monitor);
    changes.push_back(std::string(event == TOVU_CONNECTED ? "connected " : "disconnected ") +
                      (name ? name : "(null)"));
}

// The monitors as "name WxH+X+Y", in the library's order.
std::vector<std::string> monitorList() {
    int count = 0;
    TovuMonitor** monitors = tovuGetMonitors(&count);
    std::vector<std::string> list;
    for (int i = 0; i < count; i++) {
        int x = -1, y = -1;
        tovuGetMonitorPos(monitors[i], &x, &y);
        const TovuVidMode* mode = tovuGetVideoMode(monitors[i]);
        list.push_back(std::string(tovuGetMonitorName(monitors[i])) + " " +
                       std::to_string(mode ? mode->width : 0) + "x" +
                       std::to_string(mode ? mode->height : 0) + "+" + std::to_string(x) + "+" +
                       std::to_string(y));
    }
    return list;
}

std::string primaryName() {
    TovuMonitor* primary = tovuGetPrimaryMonitor();
    return primary ? tovuGetMonitorName(primary) : "(none)";
}

class WaylandMonitorChanges : public WaylandSeat {
protected:
    void SetUp() override {
        WaylandSeat::SetUp();
        if (HasFatalFailure()) return;
        changes.clear();
        tovuSetMonitorCallback(onMonitor);
    }
    void TearDown() override {
        EXPECT_EQ(describeErrors(reportedErrorsStartingWith("Wayland")), "");
        WaylandSeat::TearDown();
    }
    // Waits until the callback has reported exactly these changes since the last call.
    bool reported(const std::vector<std::string>& expected) {
        const bool seen = eventually([&] { return changes.size() >= expected.size(); }, 20);
        tovuPollEvents();
        EXPECT_EQ(changes, expected);
        changes.clear();
        return seen;
    }
};

TEST_F(WaylandMonitorChanges, OutputsAddedAndRemovedReachTheMonitorCallbackAndList) {
    EXPECT_EQ(monitorList(), std::vector<std::string>{"headless 800x600+0+0"});

    ASSERT_TRUE(input().addOutput("extra")) << input().lastError();
    ASSERT_TRUE(reported({"connected extra"}));
    // weston places a new output right of the others; the first announced stays primary.
    EXPECT_EQ(monitorList(),
              (std::vector<std::string>{"headless 800x600+0+0", "extra 800x600+800+0"}));
    EXPECT_EQ(primaryName(), "headless");

    ASSERT_TRUE(input().removeOutput("extra")) << input().lastError();
    ASSERT_TRUE(reported({"disconnected extra"}));
    EXPECT_EQ(monitorList(), std::vector<std::string>{"headless 800x600+0+0"});

    // Back again, then the first output goes: the one left is the primary monitor.
    ASSERT_TRUE(eventually([&] { return input().addOutput("extra"); }, 20)) << input().lastError();
    ASSERT_TRUE(reported({"connected extra"}));
    ASSERT_TRUE(input().removeOutput("headless")) << input().lastError();
    ASSERT_TRUE(reported({"disconnected headless"}));
    EXPECT_EQ(primaryName(), "extra");
    EXPECT_EQ(monitorList().size(), 1u);
}

}  // namespace

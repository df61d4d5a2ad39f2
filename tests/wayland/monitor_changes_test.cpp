// Outputs appearing and going away while the library runs on Wayland: the project's weston
// input module adds and removes headless outputs; the library reports each through the monitor
// callback and keeps the list in announcement order, the first being the primary monitor.
#include <dlfcn.h>
#include <stdint.h>
#include <tovu/tovu_native.h>

#include <map>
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

// The wl_output of each monitor as the callback sees it: its interface and protocol id when it
// connected, and again when it goes.
std::map<std::string, std::string> outputsSeen;

std::string describeProxy(wl_output* output) {
    // The library loaded libwayland-client; its proxy queries answer for the handles it gives.
    void* client = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!client) return "(libwayland-client not loaded)";
    auto getClass =
        reinterpret_cast<const char* (*)(wl_output*)>(dlsym(client, "wl_proxy_get_class"));
    auto getId = reinterpret_cast<uint32_t (*)(wl_output*)>(dlsym(client, "wl_proxy_get_id"));
    std::string description = !output || !getClass || !getId ? "(none)"
                                                             : std::string(getClass(output)) + "@" +
                                                                   std::to_string(getId(output));
    dlclose(client);
    return description;
}

void onMonitorProxy(TovuMonitor* monitor, int event) {
    const std::string key = std::string(event == TOVU_CONNECTED ? "connected " : "disconnected ") +
                            tovuGetMonitorName(monitor);
    outputsSeen[key] = describeProxy(tovuGetWaylandMonitor(monitor));
    changes.push_back(key);
}

TEST_F(WaylandMonitorChanges, TheDisconnectedMonitorsOutputIsStillTheSameLiveProxyInTheCallback) {
    outputsSeen.clear();
    tovuSetMonitorCallback(onMonitorProxy);
    ASSERT_TRUE(input().addOutput("extra")) << input().lastError();
    ASSERT_TRUE(reported({"connected extra"}));
    ASSERT_TRUE(input().removeOutput("extra")) << input().lastError();
    ASSERT_TRUE(reported({"disconnected extra"}));
    const std::string connected = outputsSeen["connected extra"];
    EXPECT_EQ(connected.rfind("wl_output@", 0), 0u) << connected;
    EXPECT_EQ(outputsSeen["disconnected extra"], connected);
    // The first output, there since the start, alike.
    int count = 0;
    TovuMonitor** monitors = tovuGetMonitors(&count);
    ASSERT_EQ(count, 1);
    const std::string first = describeProxy(tovuGetWaylandMonitor(monitors[0]));
    // The module takes one removal at a time.
    ASSERT_TRUE(eventually([&] { return input().removeOutput("headless"); }, 20))
        << input().lastError();
    ASSERT_TRUE(reported({"disconnected headless"}));
    EXPECT_EQ(outputsSeen["disconnected headless"], first);
}

}  // namespace

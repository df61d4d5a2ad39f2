// Monitors that come and go while the library runs, through the public API: outputs switched off
// and on, a primary change and a move on Xorg with two dummy monitors (xrandr drives the
// changes), a full-screen window losing its monitor, and servers where nothing changes or RandR
// is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/error_log.h"
#include "support/eventually.h"
#include "support/servers.h"
#include "support/x11_peer.h"

#include <tovu/tovu_native.h>

namespace {

// Runs the library against private X servers and checks what it reports when outputs change.
// Session starts a server, makes it the default display and only then calls tovuInit; its
// destructor takes things down in reverse order, so the library closes while its server is alive.
// A test changes outputs through xrandr, polls with eventually until the callback has filled the
// shared monitorEvents log, and uses settle to catch surplus reports. The callback copies name and
// count at once, so the log stays readable after a monitor record is gone.
struct MonitorEvent {
    TovuMonitor* monitor;
    std::string name;  // read in the callback: a disconnected record is freed afterwards
    int event;
    int countInCallback;  // the list the application sees from inside the callback
};

// The callback takes no user pointer, so the log is reached through this function; it outlives
// each Session, whose constructor empties it.
std::vector<MonitorEvent>& monitorEvents() {
    static std::vector<MonitorEvent> events;
    return events;
}

void recordMonitorEvent(TovuMonitor* monitor, int event) {
    int count = 0;
    tovuGetMonitors(&count);
    monitorEvents().push_back({monitor, tovuGetMonitorName(monitor), event, count});
}

// Polls for a while, so that late notifications of a change would have arrived.
void settle(double seconds = 0.3) {
    eventually([] { return false; }, seconds);
}

// Returns a copy in the library's order, primary first, so tests can compare whole lists; a count
// of 0 gives an empty vector.
std::vector<TovuMonitor*> monitorList() {
    int count = 0;
    TovuMonitor** monitors = tovuGetMonitors(&count);
    return std::vector<TovuMonitor*>(monitors, monitors + count);
}

TovuMonitor* monitorNamed(const std::string& name) {
    for (TovuMonitor* monitor : monitorList())
        if (name == tovuGetMonitorName(monitor)) return monitor;
    return nullptr;
}

// A server, optionally a window manager, and the library initialised on it with the monitor
// callback recording.
class Session {
public:
    // Each early return leaves initialized_ false, which ready() hands to REQUIRE_SESSION so that
    // the test is skipped rather than failed.
    explicit Session(XServer server, const char* manager = nullptr) : server_(std::move(server)) {
        if (!server_.ok()) return;
        if (manager) {
            if (!haveProgram(manager)) return;
            wm_ = startWindowManager(server_.display(), manager);
            if (!wm_.running()) return;
        }
        server_.makeDefault();
        watchErrors();
        initialized_ = tovuInit();
        // Drops whatever init reported, so describeErrors later shows only errors from the test
        // itself, and empties events left from an earlier session. The callback goes in last, so
        // only changes after init are recorded.
        reportedErrors().clear();
        monitorEvents().clear();
        if (initialized_) tovuSetMonitorCallback(recordMonitorEvent);
    }
    ~Session() {
        if (initialized_) tovuTerminate();
        wm_.stop();
        server_.stop();
    }
    bool ready() const { return initialized_; }
    const std::string& display() const { return server_.display(); }
    // xrandr runs as a separate process, so the library learns of the change only through the
    // server and callers have to poll for the effect. A failing ASSERT leaves just this helper,
    // not the calling test.
    void xrandr(const std::string& arguments) const {
        ASSERT_EQ(runOn(display(), "xrandr " + arguments), 0) << arguments;
    }

private:
    XServer server_;
    ChildProcess wm_;
    bool initialized_ = false;
};

// A macro because GTEST_SKIP returns from the function it is written in, which has to be the test.
#define REQUIRE_SESSION(session) \
    if (!(session).ready()) GTEST_SKIP() << "server, window manager or tovuInit unavailable"

}  // namespace

TEST(MonitorChanges, OutputSwitchedOffAndOnIsReportedOnceAndSurvivorsKeepTheirRecords) {
    Session session(XServer::xorgTwoMonitors());
    REQUIRE_SESSION(session);

    TovuMonitor* left = monitorNamed("DUMMY0");
    TovuMonitor* right = monitorNamed("DUMMY1");
    ASSERT_TRUE(left && right);
    // DUMMY1 is the primary output in this setup, so it leads the list although it stands to the
    // right.
    ASSERT_EQ(monitorList(), (std::vector<TovuMonitor*>{right, left})) << "primary first";

    session.xrandr("--output DUMMY1 --off");
    ASSERT_TRUE(eventually([] { return !monitorEvents().empty(); }));
    settle();
    ASSERT_EQ(monitorEvents().size(), 1u) << "one change, one report";
    EXPECT_EQ(monitorEvents()[0].monitor, right);
    EXPECT_EQ(monitorEvents()[0].name, "DUMMY1");
    EXPECT_EQ(monitorEvents()[0].event, TOVU_DISCONNECTED);
    EXPECT_EQ(monitorEvents()[0].countInCallback, 1) << "the callback sees the new list";
    EXPECT_EQ(monitorList(), std::vector<TovuMonitor*>{left});
    EXPECT_EQ(tovuGetPrimaryMonitor(), left);
    EXPECT_STREQ(tovuGetMonitorName(left), "DUMMY0") << "the surviving record is intact";

    // Without this the disconnect report would satisfy the wait below at once and stay at index 0.
    monitorEvents().clear();
    session.xrandr("--output DUMMY1 --auto --right-of DUMMY0");
    ASSERT_TRUE(eventually([] { return !monitorEvents().empty(); }));
    settle();
    ASSERT_EQ(monitorEvents().size(), 1u);
    EXPECT_EQ(monitorEvents()[0].name, "DUMMY1");
    EXPECT_EQ(monitorEvents()[0].event, TOVU_CONNECTED);
    EXPECT_EQ(monitorEvents()[0].countInCallback, 2);

    // The record from before the switch-off is gone, so the test takes the new pointer from the
    // event and does not compare it with right.
    TovuMonitor* back = monitorEvents()[0].monitor;
    EXPECT_EQ(monitorList(), (std::vector<TovuMonitor*>{back, left}))
        << "the output is still the primary one, so it comes first again";
    int x = -1, y = -1;
    tovuGetMonitorPos(back, &x, &y);
    // --right-of places the output at the right edge of DUMMY0, which is 1024 pixels wide, hence x
    // 1024 and y 0.
    EXPECT_EQ(x, 1024);
    EXPECT_EQ(y, 0);
    const TovuVidMode* mode = tovuGetVideoMode(back);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->width, 800);
    EXPECT_EQ(mode->height, 600);
    EXPECT_EQ(describeErrors(), "");
}

TEST(MonitorChanges, PrimaryChangeAndMoveKeepRecordsAndReportNothing) {
    Session session(XServer::xorgTwoMonitors());
    REQUIRE_SESSION(session);
    TovuMonitor* left = monitorNamed("DUMMY0");
    TovuMonitor* right = monitorNamed("DUMMY1");
    ASSERT_TRUE(left && right);

    session.xrandr("--output DUMMY0 --primary");
    ASSERT_TRUE(eventually([&] { return tovuGetPrimaryMonitor() == left; }));
    EXPECT_EQ(monitorList(), (std::vector<TovuMonitor*>{left, right}));

    // A smaller mode on the left monitor with the right one kept beside it moves the right one.
    session.xrandr("--output DUMMY0 --mode 800x600 --output DUMMY1 --right-of DUMMY0");
    // The right monitor moves from x 1024 to x 800, the new width of the left one. Its old pointer
    // is used on purpose: it must stay valid and give the new position.
    ASSERT_TRUE(eventually([&] {
        int x = -1, y = -1;
        tovuGetMonitorPos(right, &x, &y);
        return x == 800 && y == 0;
    }));
    settle();
    const TovuVidMode* mode = tovuGetVideoMode(left);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->width, 800);
    EXPECT_EQ(monitorList(), (std::vector<TovuMonitor*>{left, right}));
    EXPECT_TRUE(monitorEvents().empty()) << monitorEvents().size() << " monitor events";
    EXPECT_EQ(describeErrors(), "");
}

TEST(MonitorChanges, FullScreenWindowWhoseMonitorGoesLeavesFullScreen) {
    Session session(XServer::xorgTwoMonitors(), "openbox");
    REQUIRE_SESSION(session);
    X11Peer peer(session.display());
    ASSERT_TRUE(peer.display());
    int timeout = 0, interval = 0, blanking = 0, exposures = 0;
    XGetScreenSaver(peer.display(), &timeout, &interval, &blanking, &exposures);
    // With a timeout of 0 from the start, the later check that full screen sets it to 0 would
    // prove nothing.
    ASSERT_NE(timeout, 0);

    TovuMonitor* left = monitorNamed("DUMMY0");
    ASSERT_NE(left, nullptr);
    TovuWindow* window = tovuCreateWindow(1024, 768, "full screen", left, nullptr);
    ASSERT_NE(window, nullptr) << describeErrors();
    const Window handle = tovuGetX11Window(window);
    const Atom state = peer.atom("_NET_WM_STATE");
    const Atom fullScreen = peer.atom("_NET_WM_STATE_FULLSCREEN");
    auto isFullScreen = [&] {
        // The property is a list of atoms, so full screen is one entry among possibly several
        // states.
        for (long item : peer.property(handle, state).items)
            if (static_cast<Atom>(item) == fullScreen) return true;
        return false;
    };
    ASSERT_TRUE(eventually(isFullScreen));
    int now = -1;
    XGetScreenSaver(peer.display(), &now, &interval, &blanking, &exposures);
    EXPECT_EQ(now, 0) << "full screen holds the screen saver off";

    session.xrandr("--output DUMMY0 --off");
    ASSERT_TRUE(eventually([] { return !monitorEvents().empty(); }));
    EXPECT_EQ(monitorEvents()[0].monitor, left);
    EXPECT_EQ(monitorEvents()[0].event, TOVU_DISCONNECTED);
    EXPECT_EQ(tovuGetWindowMonitor(window), nullptr);
    EXPECT_TRUE(eventually([&] { return !isFullScreen(); })) << "the window manager was told";
    XGetScreenSaver(peer.display(), &now, &interval, &blanking, &exposures);
    EXPECT_EQ(now, timeout) << "the screen saver is given back";

    tovuDestroyWindow(window);
    XGetScreenSaver(peer.display(), &now, &interval, &blanking, &exposures);
    EXPECT_EQ(now, timeout) << "destruction does not give it back a second time";
    EXPECT_EQ(describeErrors(), "");
}

TEST(MonitorChanges, NothingIsReportedWithoutChangesOrWithoutRandR) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
    };
    // The second server is started with RandR disabled and must still offer one monitor.
    const Case cases[] = {{"Xvfb", {}}, {"Xvfb without RandR", {"-extension", "RANDR"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session(XServer::xvfb(640, 480, c.arguments));
        REQUIRE_SESSION(session);
        ASSERT_EQ(monitorList().size(), 1u);
        TovuMonitor* monitor = monitorList()[0];
        tovuWindowHint(TOVU_VISIBLE, 0);
        TovuWindow* window = tovuCreateWindow(200, 100, "still", nullptr, nullptr);
        ASSERT_NE(window, nullptr) << describeErrors();
        // Resizing the window gives the library something to process that must not be taken for a
        // monitor change.
        tovuSetWindowSize(window, 300, 150);
        settle();
        EXPECT_TRUE(monitorEvents().empty());
        EXPECT_EQ(monitorList(), std::vector<TovuMonitor*>{monitor});
        tovuDestroyWindow(window);
        EXPECT_EQ(describeErrors(), "");
    }
}

// Full screen switched at run time on X11: a window made full screen on the second monitor of
// Xorg's dummy driver, moved straight to the first, and made windowed again, with openbox and
// without any window manager. Each step is checked as other clients see it (geometry, state,
// override-redirect, decorations, the monitors' modes and gamma, the screen saver), and the
// window's one context keeps drawing, read back from the context and from the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/error_log.h"
#include "support/eventually.h"
#include "support/pixels.h"
#include "support/servers.h"
#include "support/x11_peer.h"
#include "x11/x11_internal.h"

#include <tovu/tovu_native.h>

namespace {

// Xorg with two monitors, optionally a window manager, a peer and the initialised library.
class TwoMonitors {
public:
    // `beforeInit` runs on the peer before tovuInit (a scripted window manager, say).
    explicit TwoMonitors(bool openbox, const std::function<void(X11Peer&)>& beforeInit = {}) {
        server_ = XServer::xorgTwoMonitors();
        if (!server_.ok()) return;
        if (openbox) {
            if (!haveProgram("openbox")) return;
            wm_ = startWindowManager(server_.display(), "openbox");
            if (!wm_.running()) return;
        }
        peer_ = std::make_unique<X11Peer>(server_.display());
        if (!peer_->display()) return;
        XSetScreenSaver(peer_->display(), 600, 30, PreferBlanking, AllowExposures);
        if (beforeInit) beforeInit(*peer_);
        XSync(peer_->display(), False);
        server_.makeDefault();
        watchErrors();
        initialized_ = tovuInit();
        reportedErrors().clear();
    }
    ~TwoMonitors() {
        if (initialized_) tovuTerminate();
        peer_.reset();
        wm_.stop();
        server_.stop();
    }
    bool ready() const { return initialized_; }
    X11Peer& peer() { return *peer_; }

private:
    XServer server_;
    ChildProcess wm_;
    std::unique_ptr<X11Peer> peer_;
    bool initialized_ = false;
};

TovuMonitor* monitorNamed(const char* name) {
    int count = 0;
    TovuMonitor** monitors = tovuGetMonitors(&count);
    for (int i = 0; i < count; i++)
        if (std::string(tovuGetMonitorName(monitors[i])) == name) return monitors[i];
    return nullptr;
}

// The last geometry each callback reported.
struct Reported {
    int x = -1, y = -1, width = 0, height = 0, fbWidth = 0, fbHeight = 0;
} reported;

void installCallbacks(TovuWindow* window) {
    reported = Reported{};
    tovuSetWindowPosCallback(window, [](TovuWindow*, int x, int y) {
        reported.x = x;
        reported.y = y;
    });
    tovuSetWindowSizeCallback(window, [](TovuWindow*, int w, int h) {
        reported.width = w;
        reported.height = h;
    });
    tovuSetFramebufferSizeCallback(window, [](TovuWindow*, int w, int h) {
        reported.fbWidth = w;
        reported.fbHeight = h;
    });
}

struct Modes {
    unsigned int w0 = 0, h0 = 0, w1 = 0, h1 = 0;
};
Modes modesOf(X11Peer& peer) {
    Modes m;
    peer.outputModeSize("DUMMY0", &m.w0, &m.h0);
    peer.outputModeSize("DUMMY1", &m.w1, &m.h1);
    return m;
}

// The CRTC gamma ramp of the output, red channel.
std::vector<unsigned short> gammaOf(X11Peer& peer, const char* name) {
    std::vector<unsigned short> ramp;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(peer.display(), peer.root());
    for (int i = 0; resources && i < resources->noutput; i++) {
        XRROutputInfo* output = XRRGetOutputInfo(peer.display(), resources, resources->outputs[i]);
        if (output && output->crtc && std::string(output->name) == name) {
            if (XRRCrtcGamma* gamma = XRRGetCrtcGamma(peer.display(), output->crtc)) {
                ramp.assign(gamma->red, gamma->red + gamma->size);
                XRRFreeGamma(gamma);
            }
        }
        if (output) XRRFreeOutputInfo(output);
    }
    if (resources) XRRFreeScreenResources(resources);
    return ramp;
}

int saverTimeout(X11Peer& peer) {
    int timeout, interval, blanking, exposure;
    XGetScreenSaver(peer.display(), &timeout, &interval, &blanking, &exposure);
    return timeout;
}

bool hasFullScreenState(X11Peer& peer, Window handle) {
    const auto states = peer.longs(handle, "_NET_WM_STATE", XA_ATOM);
    return std::find(states.begin(), states.end(),
                     static_cast<long>(peer.atom("_NET_WM_STATE_FULLSCREEN"))) != states.end();
}

// The client area where the peer sees it, at that size, and (unless told otherwise) the
// callbacks agreeing.
bool windowAt(X11Peer& peer, TovuWindow* window, int x, int y, int width, int height,
              bool callbacks = true) {
    const Window handle = tovuGetX11Window(window);
    peer.sync();
    int rx = -1, ry = -1;
    peer.rootPosition(handle, &rx, &ry);
    const XWindowAttributes a = peer.attributes(handle);
    if (!callbacks) return rx == x && ry == y && a.width == width && a.height == height;
    return rx == x && ry == y && a.width == width && a.height == height &&
           a.map_state == IsViewable && reported.x == x && reported.y == y &&
           reported.width == width && reported.height == height && reported.fbWidth == width &&
           reported.fbHeight == height;
}

// Draws a colour with the window's context and reads it back from the context and the window.
void expectDrawing(X11Peer& peer, TovuWindow* window, unsigned long colour) {
    ASSERT_EQ(tovuGetCurrentContext(), window);
    int width = 0, height = 0;
    tovuGetFramebufferSize(window, &width, &height);
    glViewport(0, 0, width, height);
    clearToColor(colour);
    EXPECT_EQ(readFramebufferPixel(width / 2, height / 2), colour);
    tovuSwapBuffers(window);
    glFinish();
    peer.sync();
    EXPECT_TRUE(eventually([&] {
        return readWindowPixel(peer.display(), tovuGetX11Window(window), width - 1, height - 1) ==
               colour;
    })) << "the window does not show what its context drew";
}

struct Case {
    bool openbox;
    bool resizable;
};

class SwitchTest : public ::testing::TestWithParam<Case> {};

TEST_P(SwitchTest, WindowedToSecondMonitorToFirstAndBack) {
    const Case c = GetParam();
    TwoMonitors desktop(c.openbox);
    if (!desktop.ready()) GTEST_SKIP() << "Xorg, openbox or tovuInit unavailable";
    X11Peer& peer = desktop.peer();
    ASSERT_EQ(_tovu.x11.ewmhSupported, c.openbox);
    TovuMonitor* first = monitorNamed("DUMMY0");   // 1024x768 at (0, 0)
    TovuMonitor* second = monitorNamed("DUMMY1");  // 800x600 at (1024, 0)
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // A gamma the application set outlives the mode switches.
    tovuSetGamma(second, 1.7f);
    peer.sync();
    const std::vector<unsigned short> gamma = gammaOf(peer, "DUMMY1");
    ASSERT_FALSE(gamma.empty());

    tovuDefaultWindowHints();
    tovuWindowHint(TOVU_RESIZABLE, c.resizable);
    TovuWindow* window = tovuCreateWindow(300, 200, "switch", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const Window handle = tovuGetX11Window(window);
    installCallbacks(window);
    tovuMakeContextCurrent(window);
    tovuSetWindowPos(window, 40, 50);
    ASSERT_TRUE(eventually([&] { return windowAt(peer, window, 40, 50, 300, 200, false); }));
    expectDrawing(peer, window, 0xFF0000);

    // Full screen on the second monitor, switched to its 640x480 mode.
    tovuSetWindowMonitor(window, second, 0, 0, 640, 480, TOVU_DONT_CARE);
    EXPECT_EQ(tovuGetWindowMonitor(window), second);
    EXPECT_TRUE(eventually([&] { return windowAt(peer, window, 1024, 0, 640, 480); }))
        << "not over the second monitor at its new mode";
    Modes modes = modesOf(peer);
    EXPECT_EQ(modes.w1, 640u);
    EXPECT_EQ(modes.h1, 480u);
    EXPECT_EQ(modes.w0, 1024u) << "the other monitor changed";
    EXPECT_EQ(peer.attributes(handle).override_redirect, !c.openbox);
    EXPECT_EQ(hasFullScreenState(peer, handle), c.openbox);
    EXPECT_EQ(saverTimeout(peer), 0);
    EXPECT_TRUE(eventually([&] { return tovuGetWindowAttrib(window, TOVU_FOCUSED) == 1; }));
    expectDrawing(peer, window, 0x00FF00);

    // Straight to the first monitor at 800x600: the second gets its mode back.
    tovuSetWindowMonitor(window, first, 0, 0, 800, 600, 60);
    EXPECT_EQ(tovuGetWindowMonitor(window), first);
    EXPECT_TRUE(eventually([&] { return windowAt(peer, window, 0, 0, 800, 600); }))
        << "not over the first monitor at its new mode";
    modes = modesOf(peer);
    EXPECT_EQ(modes.w0, 800u);
    EXPECT_EQ(modes.h0, 600u);
    EXPECT_EQ(modes.w1, 800u) << "the second monitor's mode was not given back";
    EXPECT_EQ(modes.h1, 600u);
    EXPECT_EQ(gammaOf(peer, "DUMMY1"), gamma);
    EXPECT_EQ(hasFullScreenState(peer, handle), c.openbox);
    EXPECT_EQ(saverTimeout(peer), 0) << "the saver came back between monitors";
    expectDrawing(peer, window, 0x0000FF);

    // Windowed again where asked, with its decorations and limits, the mode given back.
    tovuSetWindowMonitor(window, nullptr, 120, 140, 320, 240, TOVU_DONT_CARE);
    EXPECT_EQ(tovuGetWindowMonitor(window), nullptr);
    EXPECT_TRUE(eventually([&] { return windowAt(peer, window, 120, 140, 320, 240); }))
        << "not back at the windowed geometry";
    modes = modesOf(peer);
    EXPECT_EQ(modes.w0, 1024u) << "the first monitor's mode was not given back";
    EXPECT_EQ(modes.h0, 768u);
    EXPECT_EQ(modes.w1, 800u);
    EXPECT_FALSE(peer.attributes(handle).override_redirect);
    EXPECT_FALSE(hasFullScreenState(peer, handle));
    EXPECT_EQ(saverTimeout(peer), 600);
    EXPECT_EQ(gammaOf(peer, "DUMMY1"), gamma);
    if (c.openbox) {
        int left = 0, top = 0, right = 0, bottom = 0;
        tovuGetWindowFrameSize(window, &left, &top, &right, &bottom);
        EXPECT_GT(top, 0) << "no title bar after full screen";
    }
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(peer.display(), handle, &hints, &supplied));
    EXPECT_EQ((hints.flags & PMaxSize) != 0, !c.resizable);
    if (!c.resizable) {
        EXPECT_EQ(hints.max_width, 320);
    }
    expectDrawing(peer, window, 0xFFFF00);

    // And full screen once more, the context still the same.
    tovuSetWindowMonitor(window, second, 0, 0, 800, 600, TOVU_DONT_CARE);
    EXPECT_TRUE(eventually([&] { return windowAt(peer, window, 1024, 0, 800, 600); }));
    expectDrawing(peer, window, 0x00FFFF);
    tovuDestroyWindow(window);
    peer.sync();
    EXPECT_EQ(saverTimeout(peer), 600);
    EXPECT_TRUE(reportedErrors().empty()) << reportedErrors().front().description;
}

INSTANTIATE_TEST_SUITE_P(X11, SwitchTest,
                         ::testing::Values(Case{true, true}, Case{true, false}, Case{false, true},
                                           Case{false, false}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.openbox ? "Openbox" : "NoManager") +
                                    (info.param.resizable ? "Resizable" : "FixedSize");
                         });

// A window created full screen goes windowed: the mode it switched to is given back and the
// window is managed from then on.
TEST(CreatedFullScreen, GoesWindowedWithTheModeGivenBack) {
    for (bool openbox : {true, false}) {
        SCOPED_TRACE(openbox ? "openbox" : "no window manager");
        TwoMonitors desktop(openbox);
        if (!desktop.ready()) GTEST_SKIP() << "Xorg, openbox or tovuInit unavailable";
        X11Peer& peer = desktop.peer();
        TovuMonitor* second = monitorNamed("DUMMY1");
        ASSERT_NE(second, nullptr);
        tovuDefaultWindowHints();
        TovuWindow* window = tovuCreateWindow(640, 480, "created full", second, nullptr);
        ASSERT_NE(window, nullptr);
        installCallbacks(window);
        tovuMakeContextCurrent(window);
        peer.sync();
        EXPECT_EQ(modesOf(peer).w1, 640u);

        tovuSetWindowMonitor(window, nullptr, 200, 100, 400, 300, TOVU_DONT_CARE);
        EXPECT_TRUE(eventually([&] { return windowAt(peer, window, 200, 100, 400, 300); }));
        EXPECT_EQ(modesOf(peer).w1, 800u);
        EXPECT_FALSE(peer.attributes(tovuGetX11Window(window)).override_redirect);
        EXPECT_EQ(saverTimeout(peer), 600);
        expectDrawing(peer, window, 0xFF00FF);
        EXPECT_TRUE(reportedErrors().empty()) << reportedErrors().front().description;
    }
}

// A scripted EWMH window manager on the peer that offers _NET_WM_FULLSCREEN_MONITORS: maps
// and configures what asks for it and records the client messages to the root in order.
class ScriptedManager {
public:
    explicit ScriptedManager(X11Peer& peer) : peer_(peer) {
        Display* d = peer.display();
        const Window check = XCreateSimpleWindow(d, peer.root(), 0, 0, 1, 1, 0, 0, 0);
        for (Window w : {peer.root(), check}) peer.setWindows(w, "_NET_SUPPORTING_WM_CHECK", check);
        peer.setAtoms(peer.root(), "_NET_SUPPORTED",
                      {"_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_FULLSCREEN_MONITORS",
                       "_NET_ACTIVE_WINDOW", "_NET_WM_BYPASS_COMPOSITOR"});
        XSelectInput(d, peer.root(), SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(d, False);
    }
    // Handles what arrived; answers the client messages since the last call.
    std::vector<XClientMessageEvent> pump() {
        Display* d = peer_.display();
        peer_.sync();
        std::vector<XClientMessageEvent> messages;
        while (XPending(d)) {
            XEvent event;
            XNextEvent(d, &event);
            if (event.type == MapRequest) XMapWindow(d, event.xmaprequest.window);
            if (event.type == ConfigureRequest) {
                const XConfigureRequestEvent& r = event.xconfigurerequest;
                XWindowChanges changes{r.x,     r.y,     r.width, r.height, r.border_width,
                                       r.above, r.detail};
                XConfigureWindow(d, r.window, static_cast<unsigned int>(r.value_mask), &changes);
            }
            if (event.type == ClientMessage) messages.push_back(event.xclient);
        }
        XSync(d, False);
        return messages;
    }

private:
    X11Peer& peer_;
};

// Each step asks the manager for what it needs, in order: the monitor the window covers, the
// activation and the full-screen state, and the state removed before another monitor or the
// windowed geometry.
TEST(ScriptedManager, MessagesOfEachSwitchInOrder) {
    std::unique_ptr<ScriptedManager> manager;
    TwoMonitors desktop(false,
                        [&](X11Peer& peer) { manager = std::make_unique<ScriptedManager>(peer); });
    if (!desktop.ready()) GTEST_SKIP() << "Xorg or tovuInit unavailable";
    X11Peer& peer = desktop.peer();
    ASSERT_TRUE(_tovu.x11.ewmhSupported);
    ASSERT_TRUE(_tovu.x11.xinerama.available);
    TovuMonitor* first = monitorNamed("DUMMY0");
    TovuMonitor* second = monitorNamed("DUMMY1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first->x11.xineramaIndex, second->x11.xineramaIndex);

    tovuDefaultWindowHints();
    TovuWindow* window = tovuCreateWindow(300, 200, "scripted", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const Window handle = tovuGetX11Window(window);
    manager->pump();

    struct Expected {
        const char* type;
        std::vector<long> data;
    };
    const long state = static_cast<long>(peer.atom("_NET_WM_STATE_FULLSCREEN"));
    auto on = [&](TovuMonitor* monitor) {
        const long index = monitor->x11.xineramaIndex;
        return std::vector<Expected>{
            {"_NET_WM_FULLSCREEN_MONITORS", {index, index, index, index, 0}},
            {"_NET_ACTIVE_WINDOW", {1, 0, 0, 0, 0}},
            {"_NET_WM_STATE", {1, state, 0, 1, 0}}};
    };
    const Expected removal{"_NET_WM_STATE", {0, state, 0, 1, 0}};
    auto check = [&](const std::vector<Expected>& expected) {
        const std::vector<XClientMessageEvent> got = manager->pump();
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].message_type, peer.atom(expected[i].type)) << i;
            EXPECT_EQ(got[i].window, handle);
            EXPECT_EQ(std::vector<long>(got[i].data.l, got[i].data.l + 5), expected[i].data) << i;
        }
    };

    tovuSetWindowMonitor(window, second, 0, 0, 800, 600, TOVU_DONT_CARE);
    check(on(second));
    EXPECT_EQ(peer.longs(handle, "_NET_WM_BYPASS_COMPOSITOR", XA_CARDINAL), std::vector<long>{1});
    EXPECT_FALSE(peer.attributes(handle).override_redirect);

    std::vector<Expected> moved = on(first);
    moved.insert(moved.begin(), removal);
    tovuSetWindowMonitor(window, first, 0, 0, 1024, 768, TOVU_DONT_CARE);
    check(moved);

    tovuSetWindowMonitor(window, nullptr, 10, 20, 300, 200, TOVU_DONT_CARE);
    check({removal});
    EXPECT_EQ(peer.longs(handle, "_NET_WM_BYPASS_COMPOSITOR", XA_CARDINAL), std::vector<long>{0});
    EXPECT_TRUE(eventually([&] {
        int x = -1, y = -1;
        peer.rootPosition(handle, &x, &y);
        return x == 10 && y == 20 && peer.attributes(handle).width == 300;
    }));
    EXPECT_TRUE(reportedErrors().empty()) << reportedErrors().front().description;
}

}  // namespace

// Maximising on X11 through the window manager's EWMH states, under openbox: the window and its
// frame fill the work area, the attribute and the callback follow _NET_WM_STATE (also when
// another client changes it), tovuRestoreWindow gives the earlier size back, the hint and a
// request for a hidden window take effect when it is shown. Without a window manager nothing
// changes and TOVU_FEATURE_UNAVAILABLE is reported.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/error_log.h"
#include "support/eventually.h"
#include "support/servers.h"
#include "support/x11_peer.h"
#include "x11/x11_internal.h"

#include <tovu/tovu_native.h>

namespace {

// Runs the library and an independent X connection against a private Xvfb server, so that what the
// library reports can be compared with what the server and the window manager hold. Each test
// calls start first, then create, then requests a change and polls with eventually, because the
// window manager answers asynchronously. The maximise callback feeds the static list behind
// seen(), whose order and length show which transitions were reported. The peer reads properties
// and geometry over its own connection, so a stale value inside the library cannot hide a
// mismatch.
class MaximizeX11 : public ::testing::Test {
protected:
    // The order matters: the window manager runs before tovuInit, and makeDefault precedes it
    // because tovuInit is given no display name. A null manager leaves the server bare. Errors are
    // watched only after initialisation, so a test's error checks cover its own actions. The list
    // is emptied because it is static and outlives the previous test's fixture.
    void start(const char* manager) {
        server_ = XServer::xvfb(1024, 768);
        ASSERT_TRUE(server_.ok());
        if (manager) {
            if (!haveProgram(manager)) GTEST_SKIP() << manager << " is not installed";
            wm_ = startWindowManager(server_.display(), manager);
            ASSERT_TRUE(wm_.running());
        }
        peer_ = std::make_unique<X11Peer>(server_.display());
        ASSERT_NE(peer_->display(), nullptr);
        server_.makeDefault();
        ASSERT_TRUE(tovuInit());
        watchErrors();
        seen().clear();
    }
    // Goes from dependants to what they depend on: the library and the peer give up their
    // connections while the server still runs, and the server stops last.
    void TearDown() override {
        tovuTerminate();
        tovuSetErrorCallback(nullptr);
        peer_.reset();
        wm_.stop();
        server_.stop();
    }

    // Static because the callback in create is a lambda without captures, as a C function pointer
    // requires, and so cannot reach the fixture.
    static std::vector<int>& seen() {
        static std::vector<int> values;
        return values;
    }
    // Resets the hints first, so none carry over from an earlier window. The callback is installed
    // after creation, so a change reported during tovuCreateWindow itself is not recorded.
    static TovuWindow* create(int width, int height, bool visible, bool maximized = false) {
        tovuDefaultWindowHints();
        tovuWindowHint(TOVU_VISIBLE, visible);
        tovuWindowHint(TOVU_MAXIMIZED, maximized);
        TovuWindow* window = tovuCreateWindow(width, height, "maximize", nullptr, nullptr);
        if (window)
            tovuSetWindowMaximizeCallback(window, [](TovuWindow*, int m) { seen().push_back(m); });
        return window;
    }

    // Both maximised states in the window manager's _NET_WM_STATE.
    bool managerSaysMaximized(TovuWindow* window) {
        const auto states = peer_->longs(tovuGetX11Window(window), "_NET_WM_STATE", XA_ATOM);
        int found = 0;
        for (long state : states)
            if (state == static_cast<long>(peer_->atom("_NET_WM_STATE_MAXIMIZED_VERT")) ||
                state == static_cast<long>(peer_->atom("_NET_WM_STATE_MAXIMIZED_HORZ")))
                found++;
        // Maximised in one direction only gives 1 and does not count.
        return found == 2;
    }
    // The window with its frame covers the desktop's work area (EWMH _NET_WORKAREA).
    bool fillsWorkArea(TovuWindow* window) {
        // Four values per desktop: x, y, width, height. Only the first desktop's are used.
        const auto area = peer_->longs(peer_->root(), "_NET_WORKAREA", XA_CARDINAL);
        if (area.size() < 4) return false;
        const Window handle = tovuGetX11Window(window);
        // EWMH: left, right, top, bottom.
        const auto frame = peer_->longs(handle, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        // Without the extents the sum cannot be made; false lets a surrounding eventually try
        // again.
        if (frame.size() != 4) return false;
        int x = 0, y = 0, width = 0, height = 0;
        peer_->rootPosition(handle, &x, &y);
        tovuGetWindowSize(window, &width, &height);
        const XWindowAttributes real = peer_->attributes(handle);
        // The library's size must match the server's, then client plus frame must equal the area.
        // With area 0, 0, 1024, 768 and extents 1, 1, 20, 5, the client sits at 1, 20 and measures
        // 1022x743: 1 + 1022 + 1 = 1024 and 20 + 743 + 5 = 768.
        return real.width == width && real.height == height && x - frame[0] == area[0] &&
               y - frame[2] == area[1] && frame[0] + width + frame[1] == area[2] &&
               frame[2] + height + frame[3] == area[3];
    }
    bool hasSize(TovuWindow* window, int width, int height) {
        int w = 0, h = 0;
        tovuGetWindowSize(window, &w, &h);
        const XWindowAttributes real = peer_->attributes(tovuGetX11Window(window));
        return w == width && h == height && real.width == width && real.height == height;
    }

    // Members are destroyed in reverse order, which matches TearDown: peer, window manager,
    // server.
    XServer server_;
    ChildProcess wm_;
    std::unique_ptr<X11Peer> peer_;
};

TEST_F(MaximizeX11, FillsTheWorkAreaAndRestoreGivesTheSizeBack) {
    start("openbox");
    TovuWindow* window = create(240, 180, true);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(eventually([&] { return hasSize(window, 240, 180); }));
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_MAXIMIZED), TOVU_FALSE);

    tovuMaximizeWindow(window);
    EXPECT_TRUE(eventually([&] {
        return tovuGetWindowAttrib(window, TOVU_MAXIMIZED) == TOVU_TRUE && fillsWorkArea(window);
    })) << "openbox did not maximise the window";
    EXPECT_TRUE(managerSaysMaximized(window));
    // Two states were set, yet they count as one transition and give one call.
    EXPECT_EQ(seen(), (std::vector<int>{1}));
    // Asked again, it stays as it is.
    tovuMaximizeWindow(window);
    // Waits out the short limit to show that no second call arrives.
    EXPECT_FALSE(eventually([&] { return seen().size() > 1; }, 0.3));

    tovuRestoreWindow(window);
    EXPECT_TRUE(eventually([&] {
        return tovuGetWindowAttrib(window, TOVU_MAXIMIZED) == TOVU_FALSE &&
               hasSize(window, 240, 180);
    })) << "the window did not get its earlier size back";
    EXPECT_FALSE(managerSaysMaximized(window));
    EXPECT_EQ(seen(), (std::vector<int>{1, 0}));
    EXPECT_TRUE(reportedNothing());
}

TEST_F(MaximizeX11, CallbackFollowsChangesAnotherClientAsksFor) {
    start("openbox");
    TovuWindow* window = create(200, 150, true);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(eventually([&] { return tovuGetWindowAttrib(window, TOVU_VISIBLE) == 1; }));
    // What a pager or the user's double click on the title bar does: a state message to the
    // window manager, toggling both states.
    const auto toggle = [&] {
        // Both directions travel in one message, so they change together. It bypasses
        // tovuMaximizeWindow, so the library can learn of the change only from the window manager.
        _tovuX11SendClientMessageToRoot(tovuGetX11Window(window), _tovu.x11.NET_WM_STATE, 2,
                                static_cast<long>(_tovu.x11.NET_WM_STATE_MAXIMIZED_VERT),
                                static_cast<long>(_tovu.x11.NET_WM_STATE_MAXIMIZED_HORZ), 2);
        // Xlib buffers requests; the flush sends the message now.
        XFlush(_tovu.x11.display);
    };
    toggle();
    EXPECT_TRUE(eventually([&] { return seen() == std::vector<int>{1}; }));
    EXPECT_TRUE(managerSaysMaximized(window));
    // Polled separately, since the state and the new geometry can arrive at different times.
    EXPECT_TRUE(eventually([&] { return fillsWorkArea(window); }));
    // The same message now removes both states, because a toggle depends on the current one.
    toggle();
    EXPECT_TRUE(eventually([&] { return seen() == std::vector<int>{1, 0}; }));
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_MAXIMIZED), TOVU_FALSE);
    EXPECT_TRUE(eventually([&] { return hasSize(window, 200, 150); }));
    EXPECT_TRUE(reportedNothing());
}

TEST_F(MaximizeX11, HintAndHiddenRequestTakeEffectWhenShown) {
    start("openbox");
    struct Case {
        const char* name;
        bool hint;
    };
    for (const Case& c : {Case{"hint", true}, Case{"request while hidden", false}}) {
        SCOPED_TRACE(c.name);
        seen().clear();
        TovuWindow* window = create(220, 160, false, c.hint);
        ASSERT_NE(window, nullptr);
        if (!c.hint) tovuMaximizeWindow(window);
        EXPECT_TRUE(eventually([&] { return hasSize(window, 220, 160); }, 0.3))
            << "a hidden window changed its size";
        tovuShowWindow(window);
        EXPECT_TRUE(eventually([&] {
            return tovuGetWindowAttrib(window, TOVU_MAXIMIZED) == TOVU_TRUE &&
                   managerSaysMaximized(window) && fillsWorkArea(window);
        })) << tovuGetWindowAttrib(window, TOVU_MAXIMIZED)
            << managerSaysMaximized(window) << fillsWorkArea(window);
        // Guards back(), which is undefined on an empty vector.
        ASSERT_FALSE(seen().empty());
        EXPECT_EQ(seen().back(), 1);
        tovuRestoreWindow(window);
        EXPECT_TRUE(eventually([&] {
            return tovuGetWindowAttrib(window, TOVU_MAXIMIZED) == TOVU_FALSE &&
                   hasSize(window, 220, 160);
        })) << tovuGetWindowAttrib(window, TOVU_MAXIMIZED)
            << " " << peer_->attributes(tovuGetX11Window(window)).width << "x"
            << peer_->attributes(tovuGetX11Window(window)).height;
        EXPECT_EQ(seen().back(), 0);
        tovuDestroyWindow(window);
    }
    EXPECT_TRUE(reportedNothing());
}

TEST_F(MaximizeX11, WithoutWindowManagerNothingChangesAndTheFeatureIsUnavailable) {
    start(nullptr);
    // Precondition: with the feature available, the checks below would mean nothing.
    ASSERT_FALSE(_tovuX11MaximizeAvailable());
    for (bool hint : {false, true}) {
        SCOPED_TRACE(hint ? "hint" : "request");
        reportedErrors().clear();
        TovuWindow* window = create(210, 140, true, hint);
        ASSERT_NE(window, nullptr);
        if (!hint) {
            tovuMaximizeWindow(window);
            EXPECT_TRUE(reportedOnly(TOVU_FEATURE_UNAVAILABLE,
                                     "The requested feature is not provided by the platform"));
        }
        // Succeeds only if the size stays 210x140 for the whole wait.
        EXPECT_FALSE(eventually([&] { return !hasSize(window, 210, 140); }, 0.3));
        EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_MAXIMIZED), TOVU_FALSE);
        EXPECT_FALSE(peer_->hasProperty(tovuGetX11Window(window), "_NET_WM_STATE"));
        // Restoring a window that is not maximised asks for nothing.
        tovuRestoreWindow(window);
        // The list is not cleared between passes, so this covers both.
        EXPECT_TRUE(seen().empty());
        tovuDestroyWindow(window);
    }
}

}  // namespace

// X11 window management as other clients see it: WM_NORMAL_HINTS decoded and openbox's resize
// limits, the icon, attention, opacity and decoration properties, the focus moving between
// windows with and without a window manager, the hovered state under xdotool's pointer, and a
// transparent framebuffer blended by a compositing manager.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <functional>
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

// A server, optionally a window manager and a compositing manager, a peer and the library.
class Desktop {
public:
    // A missing program or a failed step returns early and leaves initialized_ false, which is
    // what ready() reports, so a test can skip instead of fail. The order matters: the peer has to
    // be connected before the compositing manager can be waited for, and both managers are running
    // before tovuInit is called.
    explicit Desktop(const char* manager, bool compositing = false) {
        server_ = XServer::xvfb(800, 600);
        if (!server_.ok()) return;
        if (manager) {
            if (!haveProgram(manager)) return;
            wm_ = startWindowManager(server_.display(), manager);
            if (!wm_.running()) return;
        }
        peer_ = std::make_unique<X11Peer>(server_.display());
        if (!peer_->display()) return;
        if (compositing) {
            if (!haveProgram("xcompmgr")) return;
            compositor_ = ChildProcess::spawn({"xcompmgr"}, server_.display());
            const Atom selection = peer_->atom("_NET_WM_CM_S0");
            // A compositing manager announces itself by owning this selection, so ownership is the
            // sign that xcompmgr is at work. The wait is at most 300 rounds of 10 ms, about 3
            // seconds.
            for (int i = 0; i < 300 && XGetSelectionOwner(peer_->display(), selection) == None; i++)
                usleep(10000);
            // The loop also ends when its rounds run out, so the owner is looked up once more to
            // tell success from a timeout.
            if (XGetSelectionOwner(peer_->display(), selection) == None) return;
        }
        // Has to precede tovuInit, which takes no display name as an argument.
        server_.makeDefault();
        watchErrors();
        initialized_ = tovuInit();
        // Whatever was reported during initialisation is dropped, so that the later checks for an
        // empty log cover just the calls of the test itself.
        reportedErrors().clear();
    }
    // Also runs after a constructor that gave up halfway, hence the test of initialized_. The
    // library and the peer go before the server is stopped, because Xlib's default I/O error
    // handler ends the whole process when a connection in use breaks.
    ~Desktop() {
        if (initialized_) tovuTerminate();
        peer_.reset();
        compositor_.stop();
        wm_.stop();
        server_.stop();
    }
    bool ready() const { return initialized_; }
    // Dereferences a pointer that stays null if construction stopped before the peer was made, so
    // check ready() first.
    X11Peer& peer() { return *peer_; }
    const std::string& display() const { return server_.display(); }
    int run(const std::string& command) const { return runOn(server_.display(), command); }

private:
    XServer server_;
    ChildProcess wm_;
    ChildProcess compositor_;
    std::unique_ptr<X11Peer> peer_;
    bool initialized_ = false;
};

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave the helper and let the test run on.
#define REQUIRE_DESKTOP(desktop) \
    if (!(desktop).ready()) GTEST_SKIP() << "server, manager or tovuInit unavailable"

// Resets the hints before applying the given pairs, so nothing set for an earlier window carries
// over into this one.
TovuWindow* createWindow(int width, int height,
                         std::initializer_list<std::pair<int, int>> hints = {}) {
    tovuDefaultWindowHints();
    for (auto [hint, value] : hints) tovuWindowHint(hint, value);
    return tovuCreateWindow(width, height, "manage", nullptr, nullptr);
}

// WM_NORMAL_HINTS as another client decodes it.
XSizeHints normalHints(X11Peer& peer, Window window) {
    peer.sync();
    XSizeHints hints{};
    long supplied = 0;
    // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
    // function that returns one. If the property is missing the test is marked failed and the
    // caller goes on with zeroed hints.
    EXPECT_TRUE(XGetWMNormalHints(peer.display(), window, &hints, &supplied));
    return hints;
}

// Reads the property afresh on each call, so it can be polled while a window manager is still
// reacting. _NET_WM_STATE is a list of atoms, and an empty list gives false.
bool hasState(X11Peer& peer, Window window, const char* state) {
    for (long item : peer.longs(window, "_NET_WM_STATE", XA_ATOM))
        if (static_cast<Atom>(item) == peer.atom(state)) return true;
    return false;
}

// Compares the size the library reports, not the one the server holds, so a wait on it also covers
// the library taking in the change.
bool sizeIs(TovuWindow* window, int width, int height) {
    int w = 0, h = 0;
    tovuGetWindowSize(window, &w, &h);
    return w == width && h == height;
}

std::string sizeOf(TovuWindow* window) {
    int w = 0, h = 0;
    tovuGetWindowSize(window, &w, &h);
    return std::to_string(w) + "x" + std::to_string(h);
}

// ---- size hints ---------------------------------------------------------------------------

TEST(SizeHints, LimitsAndAspectAreWrittenWholeAndFixedSizeWinsWhileNotResizable) {
    Desktop desktop(nullptr);
    REQUIRE_DESKTOP(desktop);
    X11Peer& peer = desktop.peer();
    TovuWindow* window = createWindow(300, 200, {{TOVU_VISIBLE, 0}});
    ASSERT_NE(window, nullptr);
    const Window handle = tovuGetX11Window(window);

    // Just the minimum height is left open. PMinSize is still expected because the width has a
    // minimum, with 0 standing for the open side.
    tovuSetWindowSizeLimits(window, 200, TOVU_DONT_CARE, 400, 300);
    tovuSetWindowAspectRatio(window, 16, 9);
    XSizeHints hints = normalHints(peer, handle);
    EXPECT_EQ(hints.flags & (PMinSize | PMaxSize | PAspect | PWinGravity),
              PMinSize | PMaxSize | PAspect | PWinGravity);
    EXPECT_EQ(hints.win_gravity, StaticGravity);
    EXPECT_EQ(hints.min_width, 200);
    EXPECT_EQ(hints.min_height, 0);
    EXPECT_EQ(hints.max_width, 400);
    EXPECT_EQ(hints.max_height, 300);
    // Equal minimum and maximum ratios leave no range between them, which is how an exact 16:9 is
    // expressed in these hints.
    EXPECT_EQ(hints.min_aspect.x, 16);
    EXPECT_EQ(hints.min_aspect.y, 9);
    EXPECT_EQ(hints.max_aspect.x, 16);
    EXPECT_EQ(hints.max_aspect.y, 9);

    // Not resizable: the current size is the only one, limits and aspect kept for later.
    tovuSetWindowAttrib(window, TOVU_RESIZABLE, TOVU_FALSE);
    hints = normalHints(peer, handle);
    // PAspect is in the mask but not in the expected value, so this also requires the aspect ratio
    // to be gone while the size is fixed.
    EXPECT_EQ(hints.flags & (PMinSize | PMaxSize | PAspect), PMinSize | PMaxSize);
    // Still the 300x200 of creation: setting a 16:9 ratio on a 3:2 window is expected not to
    // resize it.
    EXPECT_EQ(hints.min_width, 300);
    EXPECT_EQ(hints.max_width, 300);
    EXPECT_EQ(hints.min_height, 200);
    EXPECT_EQ(hints.max_height, 200);
    // A resize of a fixed window moves the fixed size along.
    tovuSetWindowSize(window, 320, 180);
    hints = normalHints(peer, handle);
    EXPECT_EQ(hints.min_width, 320);
    EXPECT_EQ(hints.max_height, 180);

    tovuSetWindowAttrib(window, TOVU_RESIZABLE, TOVU_TRUE);
    // Making the window resizable again brings back the stored limits and ratio, so both have to
    // be cleared before the flags can be expected to vanish.
    tovuSetWindowSizeLimits(window, TOVU_DONT_CARE, TOVU_DONT_CARE, TOVU_DONT_CARE, TOVU_DONT_CARE);
    tovuSetWindowAspectRatio(window, TOVU_DONT_CARE, TOVU_DONT_CARE);
    hints = normalHints(peer, handle);
    EXPECT_EQ(hints.flags & (PMinSize | PMaxSize | PAspect), 0);
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

// Full screen ignores the limits; windowed again through tovuSetWindowMonitor, the window has
// them back (the switch writes the whole hints, not only its fixed-size part).
TEST(SizeHints, LimitsComeBackWhenFullScreenEnds) {
    Desktop desktop("openbox");
    REQUIRE_DESKTOP(desktop);
    X11Peer& peer = desktop.peer();
    TovuWindow* window = createWindow(300, 200);
    ASSERT_NE(window, nullptr);
    const Window handle = tovuGetX11Window(window);
    tovuSetWindowSizeLimits(window, 200, 150, 400, 300);
    tovuSetWindowAspectRatio(window, 4, 3);
    // 640x480 is beyond the 400x300 maximum set above, so limits left in the hints would
    // contradict the full-screen size.
    tovuSetWindowMonitor(window, tovuGetPrimaryMonitor(), 0, 0, 640, 480, TOVU_DONT_CARE);
    XSizeHints hints = normalHints(peer, handle);
    EXPECT_EQ(hints.flags & (PMinSize | PMaxSize | PAspect), 0) << "limits while full screen";
    // 320x240 lies within the limits and is exactly 4:3, so the restored hints give openbox no
    // reason to pick another size.
    tovuSetWindowMonitor(window, nullptr, 50, 60, 320, 240, TOVU_DONT_CARE);
    hints = normalHints(peer, handle);
    EXPECT_EQ(hints.flags & (PMinSize | PMaxSize | PAspect), PMinSize | PMaxSize | PAspect);
    EXPECT_EQ(hints.min_width, 200);
    EXPECT_EQ(hints.min_height, 150);
    EXPECT_EQ(hints.max_width, 400);
    EXPECT_EQ(hints.max_height, 300);
    EXPECT_EQ(hints.min_aspect.x, 4);
    EXPECT_EQ(hints.min_aspect.y, 3);
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

TEST(SizeHints, OpenboxKeepsUserResizesWithinTheLimitsAndRatio) {
    Desktop desktop("openbox");
    REQUIRE_DESKTOP(desktop);
    TovuWindow* window = createWindow(300, 200);
    ASSERT_NE(window, nullptr);
    const std::string id = std::to_string(tovuGetX11Window(window));
    // The resizes go through the window manager, which applies the size hints to windows it
    // manages, so the window has to be shown first.
    ASSERT_TRUE(eventually([&] { return tovuGetWindowAttrib(window, TOVU_VISIBLE) == 1; }));

    tovuSetWindowSizeLimits(window, 200, 150, 400, 300);
    // One request above the maximum, one below the minimum and one in between: 1000x1000 is cut to
    // 400x300, 50x60 raised to 200x150, and 350x250 passes unchanged. Each expected size differs
    // from the one before it, so a wait cannot succeed on a stale size.
    const struct {
        int width, height;  // asked with xdotool
        int expectedWidth, expectedHeight;
    } resizes[] = {{1000, 1000, 400, 300}, {50, 60, 200, 150}, {350, 250, 350, 250}};
    for (const auto& r : resizes) {
        desktop.run("xdotool windowsize " + id + " " + std::to_string(r.width) + " " +
                    std::to_string(r.height));
        EXPECT_TRUE(eventually([&] { return sizeIs(window, r.expectedWidth, r.expectedHeight); }))
            << r.width << "x" << r.height << " gave " << sizeOf(window);
    }

    tovuSetWindowSizeLimits(window, TOVU_DONT_CARE, TOVU_DONT_CARE, TOVU_DONT_CARE, TOVU_DONT_CARE);
    tovuSetWindowAspectRatio(window, 2, 1);
    desktop.run("xdotool windowsize " + id + " 500 400");
    // Accepts any exact 2:1 size within the request, 500x250 for instance, because how the manager
    // rounds is its own choice. The 350x250 left from the loop is not 2:1 and cannot pass by
    // accident, and h > 0 rules out 0x0, which would satisfy w == 2 * h.
    EXPECT_TRUE(eventually([&] {
        int w = 0, h = 0;
        tovuGetWindowSize(window, &w, &h);
        return h > 0 && w == 2 * h && w <= 500 && h <= 400;
    })) << sizeOf(window);
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

// ---- icon, opacity, attention ---------------------------------------------------------------

TEST(Properties, IconHoldsEverySizeAsArgbCardinals) {
    Desktop desktop(nullptr);
    REQUIRE_DESKTOP(desktop);
    X11Peer& peer = desktop.peer();
    TovuWindow* window = createWindow(100, 100, {{TOVU_VISIBLE, 0}});
    ASSERT_NE(window, nullptr);
    const Window handle = tovuGetX11Window(window);

    // Bytes count up from 0x10 and from 0x80, so within an image no two are equal and a swapped
    // channel or shifted pixel shows up. The second image also has alpha values with the top bit
    // set.
    std::vector<unsigned char> small(2 * 1 * 4), large(3 * 2 * 4);
    for (size_t i = 0; i < small.size(); i++) small[i] = static_cast<unsigned char>(0x10 + i);
    for (size_t i = 0; i < large.size(); i++) large[i] = static_cast<unsigned char>(0x80 + i);
    const TovuImage images[] = {{2, 1, small.data()}, {3, 2, large.data()}};
    tovuSetWindowIcon(window, 2, images);

    // The property is one flat list: width, height, then the pixels row by row, repeated for each
    // image. Here that makes 2 + 2 + 2 + 6 = 12 items.
    std::vector<unsigned long> expected = {2, 1};
    // Repacks RGBA bytes as ARGB numbers. The first small pixel, bytes 10 11 12 13 in hex, becomes
    // 0x13101112.
    auto add = [&](const std::vector<unsigned char>& rgba) {
        for (size_t i = 0; i < rgba.size(); i += 4)
            expected.push_back(static_cast<unsigned long>(rgba[i + 3]) << 24 |
                               static_cast<unsigned long>(rgba[i]) << 16 |
                               static_cast<unsigned long>(rgba[i + 1]) << 8 | rgba[i + 2]);
    };
    add(small);
    expected.push_back(3);
    expected.push_back(2);
    add(large);
    std::vector<unsigned long> read;
    // With a 64-bit long the first large pixel, 0x83808182, is read as 0xFFFFFFFF83808182, so the
    // comparison needs the low 32 bits alone.
    for (long item : peer.longs(handle, "_NET_WM_ICON", XA_CARDINAL))
        read.push_back(static_cast<unsigned long>(item) & 0xFFFFFFFFul);  // Xlib sign-extends
    EXPECT_EQ(read, expected);

    tovuSetWindowIcon(window, 0, nullptr);
    peer.sync();
    EXPECT_FALSE(peer.hasProperty(handle, "_NET_WM_ICON"));
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

TEST(Properties, IconSizesBeyondOneRequestAreLeftOut) {
    Desktop desktop(nullptr);
    REQUIRE_DESKTOP(desktop);
    X11Peer& peer = desktop.peer();
    TovuWindow* window = createWindow(100, 100, {{TOVU_VISIBLE, 0}});
    ASSERT_NE(window, nullptr);
    const Window handle = tovuGetX11Window(window);
    // Both calls count in units of four bytes, the space one cardinal takes in a request. The
    // extended limit is 0 when the server lacks big requests, and then the plain limit applies.
    long units = XExtendedMaxRequestSize(peer.display());
    if (units <= 0) units = XMaxRequestSize(peer.display());
    // A square whose cardinals alone fill the largest request.
    int side = 1;
    while (static_cast<long>(side) * side + 2 <= units) side *= 2;
    // The loop doubled the side until width, height and pixels no longer fit. A limit of 65535
    // units gives 256: 128 * 128 + 2 = 16386 still fits, 256 * 256 + 2 = 65538 does not.
    std::vector<unsigned char> huge(static_cast<size_t>(side) * side * 4, 0xFF);
    std::vector<unsigned char> tiny(2 * 1 * 4, 0x40);
    const TovuImage images[] = {{side, side, huge.data()}, {2, 1, tiny.data()}};

    tovuSetWindowIcon(window, 2, images);
    const auto kept = peer.longs(handle, "_NET_WM_ICON", XA_CARDINAL);
    // The oversized image comes first, so this also shows that one image being left out does not
    // stop the following ones. With all bytes 0x40, the pixels read the same in any channel order
    // and have no sign bit to mask.
    EXPECT_EQ(kept, (std::vector<long>{2, 1, 0x40404040, 0x40404040}));
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();

    // Nothing fits: an error, and the icon stays.
    tovuSetWindowIcon(window, 1, images);
    // A count of 1 passes just the oversized image.
    EXPECT_TRUE(reportedOnly(TOVU_PLATFORM_ERROR, "X11: The icon images are too large"));
    EXPECT_EQ(peer.longs(handle, "_NET_WM_ICON", XA_CARDINAL), kept);
}

TEST(Properties, OpacityPropertyFollowsAndOpaqueRemovesIt) {
    Desktop desktop(nullptr);
    REQUIRE_DESKTOP(desktop);
    X11Peer& peer = desktop.peer();
    TovuWindow* window = createWindow(100, 100, {{TOVU_VISIBLE, 0}});
    ASSERT_NE(window, nullptr);
    const Window handle = tovuGetX11Window(window);
    EXPECT_EQ(tovuGetWindowOpacity(window), 1.0f);
    EXPECT_FALSE(peer.hasProperty(handle, "_NET_WM_WINDOW_OPACITY"));

    // The property scales the range 0 to 1 onto 0 to 0xFFFFFFFF, so 0.5 is about 0x7FFFFFFF. Full
    // transparency is a value like the others and keeps the property, unlike full opacity.
    const struct {
        float opacity;
        unsigned long cardinal;
    } cases[] = {{0.5f, 0x7FFFFFFFul}, {0.0f, 0ul}, {0.25f, 0x3FFFFFFFul}};
    for (const auto& c : cases) {
        tovuSetWindowOpacity(window, c.opacity);
        const auto items = peer.longs(handle, "_NET_WM_WINDOW_OPACITY", XA_CARDINAL);
        ASSERT_EQ(items.size(), 1u) << c.opacity;
        // The tolerance allows for rounding: 0.5 * 4294967295 is 2147483647.5, and float
        // arithmetic rounds the factor up to 2^32, which gives 2147483648.
        EXPECT_NEAR(static_cast<double>(static_cast<unsigned long>(items[0]) & 0xFFFFFFFFul),
                    static_cast<double>(c.cardinal), 2.0)
            << c.opacity;
        // The three opacities are exactly representable as floats, so they can be compared for
        // equality.
        EXPECT_EQ(tovuGetWindowOpacity(window), c.opacity);
    }
    tovuSetWindowOpacity(window, 1.0f);
    peer.sync();
    EXPECT_FALSE(peer.hasProperty(handle, "_NET_WM_WINDOW_OPACITY"));
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

TEST(Properties, AttentionIsAWindowManagerStateOrTheUrgencyHint) {
    {
        // The block ends this session, library included, before the one without a window manager
        // begins.
        Desktop desktop("openbox");
        REQUIRE_DESKTOP(desktop);
        TovuWindow* waiting = createWindow(200, 150);
        TovuWindow* front = createWindow(200, 150);
        ASSERT_NE(waiting, nullptr);
        ASSERT_NE(front, nullptr);
        // Once the newer window has the focus, the request below concerns a window that is not the
        // active one.
        ASSERT_TRUE(eventually([&] { return tovuGetWindowAttrib(front, TOVU_FOCUSED) == 1; }));
        tovuRequestWindowAttention(waiting);
        EXPECT_TRUE(eventually([&] {
            return hasState(desktop.peer(), tovuGetX11Window(waiting),
                            "_NET_WM_STATE_DEMANDS_ATTENTION");
        }));
        // Activating the window ends the request.
        tovuFocusWindow(waiting);
        EXPECT_TRUE(eventually([&] {
            return !hasState(desktop.peer(), tovuGetX11Window(waiting),
                             "_NET_WM_STATE_DEMANDS_ATTENTION");
        }));
        EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
    }
    {
        Desktop desktop(nullptr);
        REQUIRE_DESKTOP(desktop);
        TovuWindow* window = createWindow(200, 150);
        ASSERT_NE(window, nullptr);
        tovuRequestWindowAttention(window);
        desktop.peer().sync();
        // Without a window manager there is nobody to keep _NET_WM_STATE, so the request is
        // expected as a flag in WM_HINTS. Xlib returns an allocated structure, to be released with
        // XFree.
        XWMHints* hints = XGetWMHints(desktop.peer().display(), tovuGetX11Window(window));
        ASSERT_NE(hints, nullptr);
        EXPECT_TRUE(hints->flags & XUrgencyHint);
        EXPECT_TRUE(hints->flags & StateHint);  // the rest of the hints kept
        XFree(hints);
        EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
    }
}

// ---- focus ----------------------------------------------------------------------------------

TEST(Focus, MovesBetweenTwoWindowsWithAndWithoutWindowManager) {
    // The cast gives both list elements the type const char*; a bare nullptr has its own type and
    // the list's element type could not be deduced.
    for (const char* manager : {"openbox", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(manager ? manager : "no window manager");
        Desktop desktop(manager);
        REQUIRE_DESKTOP(desktop);
        TovuWindow* first = createWindow(200, 150);
        TovuWindow* second = createWindow(200, 150);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // X refuses the input focus to a window that is not viewable, with a BadMatch error, so
        // the focus is not moved until the newer window is up.
        ASSERT_TRUE(eventually([&] { return tovuGetWindowAttrib(second, TOVU_VISIBLE) == 1; }));
        // Whichever window holds the focus at the start, the second and third steps are real
        // changes, one in each direction.
        for (TovuWindow* target : {first, second, first}) {
            tovuFocusWindow(target);
            TovuWindow* other = target == first ? second : first;
            // Both conditions are needed: the loser must have noticed the loss, not just the
            // winner the gain.
            EXPECT_TRUE(eventually([&] {
                return tovuGetWindowAttrib(target, TOVU_FOCUSED) == 1 &&
                       tovuGetWindowAttrib(other, TOVU_FOCUSED) == 0;
            }));
        }
        EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
    }
}

TEST(Focus, FocusOnShowFalseShowsWithoutTakingTheFocus) {
    Desktop desktop("openbox");
    REQUIRE_DESKTOP(desktop);
    TovuWindow* front = createWindow(200, 150);
    // Created hidden, so that it first appears through tovuShowWindow and not as part of creation.
    TovuWindow* quiet = createWindow(200, 150, {{TOVU_VISIBLE, 0}, {TOVU_FOCUS_ON_SHOW, 0}});
    ASSERT_NE(front, nullptr);
    ASSERT_NE(quiet, nullptr);
    ASSERT_TRUE(eventually([&] { return tovuGetWindowAttrib(front, TOVU_FOCUSED) == 1; }));
    tovuShowWindow(quiet);
    ASSERT_TRUE(eventually([&] { return tovuGetWindowAttrib(quiet, TOVU_VISIBLE) == 1; }));
    // The wait is expected to fail and therefore runs its full length, hence the short limit of
    // 0.5. Checking once right after the show could miss a focus change that arrives late.
    EXPECT_FALSE(eventually([&] { return tovuGetWindowAttrib(quiet, TOVU_FOCUSED) == 1; }, 0.5));
    EXPECT_EQ(tovuGetWindowAttrib(front, TOVU_FOCUSED), 1);
    // Asked for, the focus still comes.
    tovuFocusWindow(quiet);
    EXPECT_TRUE(eventually([&] { return tovuGetWindowAttrib(quiet, TOVU_FOCUSED) == 1; }));
}

// ---- attributes after creation --------------------------------------------------------------

TEST(Attributes, DecorationsAndAboveStateChangeOnAShownWindow) {
    Desktop desktop("openbox");
    REQUIRE_DESKTOP(desktop);
    X11Peer& peer = desktop.peer();
    TovuWindow* window = createWindow(200, 150);
    ASSERT_NE(window, nullptr);
    const Window handle = tovuGetX11Window(window);
    // The height of the top frame edge stands for the decorations: above 0 with openbox's title
    // bar, 0 without one.
    auto top = [&] {
        int edge = 0;
        tovuGetWindowFrameSize(window, nullptr, &edge, nullptr, nullptr);
        return edge;
    };
    // Waiting for the frame first makes the later 0 mean that it was removed, not that it had yet
    // to appear.
    ASSERT_TRUE(eventually([&] { return top() > 0; }));

    tovuSetWindowAttrib(window, TOVU_DECORATED, TOVU_FALSE);
    // This property uses its own name as its type. The 2 in the flags field marks the decorations
    // field, third in the list, as valid, and the 0 there asks for none.
    EXPECT_EQ(peer.longs(handle, "_MOTIF_WM_HINTS", peer.atom("_MOTIF_WM_HINTS")),
              (std::vector<long>{2, 0, 0, 0, 0}));
    EXPECT_TRUE(eventually([&] { return top() == 0; }));
    tovuSetWindowAttrib(window, TOVU_DECORATED, TOVU_TRUE);
    EXPECT_TRUE(eventually([&] { return top() > 0; }));
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_DECORATED), 1);

    tovuSetWindowAttrib(window, TOVU_FLOATING, TOVU_TRUE);
    EXPECT_TRUE(eventually([&] { return hasState(peer, handle, "_NET_WM_STATE_ABOVE"); }));
    tovuSetWindowAttrib(window, TOVU_FLOATING, TOVU_FALSE);
    EXPECT_TRUE(eventually([&] { return !hasState(peer, handle, "_NET_WM_STATE_ABOVE"); }));
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

TEST(Attributes, FloatingSetWhileHiddenIsReadWhenShown) {
    Desktop desktop("openbox");
    REQUIRE_DESKTOP(desktop);
    TovuWindow* window = createWindow(200, 150, {{TOVU_VISIBLE, 0}});
    ASSERT_NE(window, nullptr);
    // By the EWMH convention a client writes _NET_WM_STATE itself before mapping and the manager
    // reads it at that moment, while a mapped window asks through a message to the root. This
    // covers the first way, the test above the second.
    tovuSetWindowAttrib(window, TOVU_FLOATING, TOVU_TRUE);
    tovuShowWindow(window);
    EXPECT_TRUE(eventually(
        [&] { return hasState(desktop.peer(), tovuGetX11Window(window), "_NET_WM_STATE_ABOVE"); }));
}

// ---- hovered --------------------------------------------------------------------------------

TEST(Hovered, FollowsThePointerInAndOut) {
    Desktop desktop("openbox");
    REQUIRE_DESKTOP(desktop);
    TovuWindow* window = createWindow(200, 150);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(eventually([&] { return tovuGetWindowAttrib(window, TOVU_VISIBLE) == 1; }));
    const std::string id = std::to_string(tovuGetX11Window(window));
    // Relative to the window, so it does not matter where openbox placed it; (100, 75) is the
    // middle of 200x150.
    desktop.run("xdotool mousemove --window " + id + " 100 75");
    EXPECT_TRUE(eventually([&] { return tovuGetWindowAttrib(window, TOVU_HOVERED) == 1; }));
    // Without --window the coordinates are those of the screen: ten pixels in from the lower right
    // corner of 800x600.
    desktop.run("xdotool mousemove 790 590");
    EXPECT_TRUE(eventually([&] { return tovuGetWindowAttrib(window, TOVU_HOVERED) == 0; }));
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

// ---- transparency ---------------------------------------------------------------------------

// The colour at (x, y) of the root window: what the compositing manager painted there.
unsigned long rootPixel(X11Peer& peer, int x, int y) {
    peer.sync();
    XImage* image = XGetImage(peer.display(), peer.root(), x, y, 1, 1, AllPlanes, ZPixmap);
    // A value no masked pixel can have, so a failed read stands out in the printed message. near()
    // sees it as white, which none of the checks here expects.
    if (!image) return 0xFFFFFFFFul;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

// Allows each channel to be off by up to 12, which absorbs rounding in the blending: 0xB3 still
// passes for 0xBF, 0xB2 does not.
bool near(unsigned long colour, int red, int green, int blue) {
    auto close = [](int a, int b) { return a - b <= 12 && b - a <= 12; };
    return close(static_cast<int>(colour >> 16 & 0xFF), red) &&
           close(static_cast<int>(colour >> 8 & 0xFF), green) &&
           close(static_cast<int>(colour & 0xFF), blue);
}

TEST(Transparency, OpaqueWithoutCompositingManager) {
    Desktop desktop(nullptr);
    REQUIRE_DESKTOP(desktop);
    TovuWindow* window = createWindow(100, 100, {{TOVU_TRANSPARENT_FRAMEBUFFER, 1}});
    ASSERT_NE(window, nullptr);
    // The attribute tells what the window got, not what was asked for. Falling back to an opaque
    // framebuffer is expected to report no error.
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_TRANSPARENT_FRAMEBUFFER), 0);
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

TEST(Transparency, HalfTransparentClearIsBlendedOverTheBackground) {
    Desktop desktop(nullptr, true);
    REQUIRE_DESKTOP(desktop);
    X11Peer& peer = desktop.peer();
    TovuWindow* clear = createWindow(100, 100, {{TOVU_TRANSPARENT_FRAMEBUFFER, 1}});
    ASSERT_NE(clear, nullptr);
    ASSERT_EQ(tovuGetWindowAttrib(clear, TOVU_TRANSPARENT_FRAMEBUFFER), 1);
    TovuWindow* opaque = createWindow(100, 100);
    ASSERT_NE(opaque, nullptr);
    EXPECT_EQ(tovuGetWindowAttrib(opaque, TOVU_TRANSPARENT_FRAMEBUFFER), 0);
    // The windows must not overlap, and the sampled points depend on these positions: (50, 50) and
    // (350, 50) are their centres, and (700, 500) lies outside both.
    tovuSetWindowPos(clear, 0, 0);
    tovuSetWindowPos(opaque, 300, 0);

    // Premultiplied half red over xcompmgr's grey root (0x808080 without a root pixmap).
    const unsigned long background = rootPixel(peer, 700, 500);
    // Stops here on another background, because the blended colour expected below is worked out
    // from this grey.
    ASSERT_TRUE(near(background, 0x80, 0x80, 0x80)) << std::hex << background;
    for (TovuWindow* window : {clear, opaque}) {
        tovuMakeContextCurrent(window);
        glClearColor(0.5f, 0.0f, 0.0f, 0.5f);
        glClear(GL_COLOR_BUFFER_BIT);
        tovuSwapBuffers(window);
        glFinish();
    }
    // Premultiplied blending adds the source to the background times 1 - alpha. Red is 127.5 + 128
    // * 0.5 = 191.5, about 0xBF; green and blue are 0 + 128 * 0.5 = 64, which is 0x40. The wait is
    // needed because the compositing manager paints in its own time.
    EXPECT_TRUE(eventually([&] { return near(rootPixel(peer, 50, 50), 0xBF, 0x40, 0x40); }))
        << std::hex << rootPixel(peer, 50, 50);
    // The same clear in an opaque window loses its alpha.
    EXPECT_TRUE(eventually([&] { return near(rootPixel(peer, 350, 50), 0x80, 0x00, 0x00); }))
        << std::hex << rootPixel(peer, 350, 50);
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

}  // namespace

// X11 windows as other clients and the window manager see them: ICCCM/EWMH/Motif properties,
// full screen with and without a window manager, geometry, frame extents, iconify, show and
// hide, the live state queries, and a creation that the server refuses.
#include <gtest/gtest.h>

#include <X11/extensions/XInput2.h>
#include <clocale>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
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
#include "x11/x11_internal.h"

#include <tovu/tovu_native.h>

// While set, every window the program creates goes to the server 65536 pixels wide, which the
// protocol's 16-bit field turns into 0 and the server refuses with BadValue: a refusal the
// library's own size check would otherwise keep from happening. The program's definition is
// found before Xlib's.
static bool serverRefusesWindows = false;

// Calls that resolve to this name pass through here, the tests' own included, such as the cover
// window in ClientAreaPositionEverywhere. The flag must therefore be set only around the one
// creation that is meant to fail.
extern "C" Window XCreateWindow(Display* display, Window parent, int x, int y, unsigned int width,
                                unsigned int height, unsigned int border, int depth,
                                unsigned int windowClass, Visual* visual, unsigned long mask,
                                XSetWindowAttributes* attributes) {
    using Create = Window (*)(Display*, Window, int, int, unsigned int, unsigned int, unsigned int,
                              int, unsigned int, Visual*, unsigned long, XSetWindowAttributes*);
    // RTLD_NEXT continues the symbol search after the program itself and so finds Xlib's function.
    // Calling XCreateWindow by name here would come straight back to this definition and recurse
    // without end. Being static, the pointer is looked up once, on the first call.
    static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "XCreateWindow"));
    if (serverRefusesWindows) width = 65536;
    return real(display, parent, x, y, width, height, border, depth, windowClass, visual, mask,
                attributes);
}

namespace {

// A server, optionally a window manager, a peer connection and the initialised library.
// `beforeInit` runs on the peer before tovuInit (atoms or root properties the library must
// find already there).
class Desktop {
public:
    // Two kinds of display: kXvfb has a single monitor. kTwoMonitors is an Xorg server where
    // DUMMY0, 1024 wide, sits on the left and DUMMY1, 800x600, is the primary monitor at (1024,
    // 0). The full-screen tests rely on those names and numbers.
    enum Server { kXvfb, kTwoMonitors };
    // A constructor cannot skip a test, so each failed step simply returns and leaves initialized_
    // false, which ready() then reports. Tests have to check that before they use peer(), because
    // an early return may leave the peer uncreated.
    explicit Desktop(Server kind, const char* manager = nullptr,
                     const std::function<void(X11Peer&)>& beforeInit = {}) {
        server_ = kind == kXvfb ? XServer::xvfb() : XServer::xorgTwoMonitors();
        if (!server_.ok()) return;
        if (manager) {
            if (!haveProgram(manager)) return;
            wm_ = startWindowManager(server_.display(), manager);
            if (!wm_.running()) return;
        }
        // The peer connects by display name, so it does not depend on which server is the default.
        // It has to exist before tovuInit because beforeInit works through it.
        peer_ = std::make_unique<X11Peer>(server_.display());
        if (!peer_->display()) return;
        if (beforeInit) beforeInit(*peer_);
        // The server gives no order between requests of different connections. The round trip
        // makes sure that the atoms and root properties made by beforeInit are in place before the
        // library's own connection looks for them.
        XSync(peer_->display(), False);
        // tovuInit takes no display argument, so the server has to be made the default one before
        // the call.
        server_.makeDefault();
        watchErrors();
        initialized_ = tovuInit();
        // Only what the windows report counts (a machine without /dev/input reports that).
        reportedErrors().clear();
    }
    // Clients go before the server: first the library, then the peer, then the window manager, and
    // the server last. Xlib's default reaction to a lost connection is to exit the process, so
    // stopping the server earlier could end the whole test program.
    ~Desktop() {
        if (initialized_) tovuTerminate();
        peer_.reset();
        wm_.stop();
        server_.stop();
    }
    bool ready() const { return initialized_; }
    // Ends the library early while server and peer stay up, so that a test can look at what
    // tovuTerminate left on the server. Clearing the flag keeps the destructor from terminating a
    // second time.
    void terminate() {
        if (initialized_) tovuTerminate();
        initialized_ = false;
    }
    // Valid only once ready() is true: before that peer_ may be null. The peer is a connection of
    // its own, so what it reads is what the server holds and not what the library remembers.
    X11Peer& peer() { return *peer_; }
    const std::string& display() const { return server_.display(); }

private:
    XServer server_;
    ChildProcess wm_;
    std::unique_ptr<X11Peer> peer_;
    // True from a successful tovuInit until terminate(). It serves both as the answer of ready()
    // and as the destructor's sign that the library still has to be shut down.
    bool initialized_ = false;
};

// A macro because GTEST_SKIP returns from the function it is expanded in; inside a helper function
// it would leave only the helper. Used in a loop or a block it ends the whole test, and the
// Desktop is still destroyed on the way out.
#define REQUIRE_DESKTOP(desktop) \
    if (!(desktop).ready()) GTEST_SKIP() << "server, window manager or tovuInit unavailable"

// Starts from the default hints on each call, so a hint set for an earlier window does not reach
// this one. The given pairs are applied in order, which means that a later pair for the same hint
// wins. Passing a monitor asks for a full-screen window.
TovuWindow* createWindow(int width, int height, const char* title,
                         std::initializer_list<std::pair<int, int>> hints = {},
                         TovuMonitor* monitor = nullptr) {
    tovuDefaultWindowHints();
    for (auto [hint, value] : hints) tovuWindowHint(hint, value);
    return tovuCreateWindow(width, height, title, monitor, nullptr);
}

// Properties of format 32 are read as long, while Atom is an unsigned long. The cast makes both
// sides of the comparison the same type.
bool contains(const std::vector<long>& items, Atom atom) {
    return std::find(items.begin(), items.end(), static_cast<long>(atom)) != items.end();
}

// ---- properties -------------------------------------------------------------------------

TEST(WindowProperties, TitleInBothEncodingsAndClassFromTitle) {
    // Xlib converts WM_NAME through the locale; a UTF-8 one keeps every character.
    setlocale(LC_CTYPE, "C.UTF-8");
    Desktop desktop(Desktop::kXvfb, "openbox");
    REQUIRE_DESKTOP(desktop);
    X11Peer& peer = desktop.peer();

    // Latin-1 could hold only the first of the three words. The check mark and the Cyrillic text
    // reveal any step that falls back to a single-byte encoding, since they would be lost or
    // replaced.
    const std::string title = "Grüße ✓ Привет";
    TovuWindow* window = createWindow(320, 240, title.c_str(), {{TOVU_VISIBLE, 0}});
    ASSERT_NE(window, nullptr);
    const Window handle = tovuGetX11Window(window);

    Atom type = None;
    // The peer reads the raw bytes, so the comparison is byte for byte in UTF-8. The type is
    // checked as well, because other clients choose their decoding by it.
    EXPECT_EQ(peer.bytes(handle, "_NET_WM_NAME", &type), title);
    EXPECT_EQ(type, peer.atom("UTF8_STRING"));
    EXPECT_EQ(peer.bytes(handle, "_NET_WM_ICON_NAME", &type), title);
    EXPECT_EQ(type, peer.atom("UTF8_STRING"));

    // The legacy names, in whatever encoding Xlib chose, decode to the same text.
    for (Atom legacy : {XA_WM_NAME, XA_WM_ICON_NAME}) {
        XTextProperty property{};
        ASSERT_TRUE(XGetTextProperty(peer.display(), handle, &property, legacy));
        char** list = nullptr;
        int count = 0;
        // The result is negative on failure, Success when all went well, or a positive number of
        // characters that could not be converted. The check therefore lets a partial conversion
        // through; the comparison of the string below is what catches lost characters.
        ASSERT_GE(Xutf8TextPropertyToTextList(peer.display(), &property, &list, &count), Success);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(std::string(list[0]), title);
        // Two allocations with two owners: the converted list goes back through XFreeStringList,
        // the property's raw value through XFree.
        XFreeStringList(list);
        XFree(property.value);
    }

    // XGetClassHint allocates the instance name and the class name separately, so both are freed.
    // The library fills both from the title when no other name is given, as here.
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(peer.display(), handle, &hint));
    EXPECT_STREQ(hint.res_name, title.c_str());
    EXPECT_STREQ(hint.res_class, title.c_str());
    XFree(hint.res_name);
    XFree(hint.res_class);

    // A new title replaces both encodings at once.
    tovuSetWindowTitle(window, "second");
    EXPECT_EQ(peer.bytes(handle, "_NET_WM_NAME"), "second");
    EXPECT_EQ(peer.bytes(handle, "WM_NAME"), "second");
    EXPECT_TRUE(reportedErrors().empty());
}

TEST(WindowProperties, EmptyTitleSetsNoClassHint) {
    Desktop desktop(Desktop::kXvfb);
    REQUIRE_DESKTOP(desktop);
    TovuWindow* window = createWindow(100, 100, "", {{TOVU_VISIBLE, 0}});
    ASSERT_NE(window, nullptr);
    // The two checks belong together: WM_NAME exists even for an empty title, so the missing
    // WM_CLASS is due to the empty title and not to a window whose properties were not written at
    // all.
    EXPECT_FALSE(desktop.peer().hasProperty(tovuGetX11Window(window), "WM_CLASS"));
    EXPECT_TRUE(desktop.peer().hasProperty(tovuGetX11Window(window), "WM_NAME"));
}

TEST(WindowProperties, ProtocolsPidHintsAndSelections) {
    Desktop desktop(Desktop::kXvfb, "openbox");
    REQUIRE_DESKTOP(desktop);
    X11Peer& peer = desktop.peer();
    TovuWindow* window = createWindow(300, 200, "props", {{TOVU_VISIBLE, 0}});
    ASSERT_NE(window, nullptr);
    const Window handle = tovuGetX11Window(window);

    const auto protocols = peer.longs(handle, "WM_PROTOCOLS", XA_ATOM);
    EXPECT_TRUE(contains(protocols, peer.atom("WM_DELETE_WINDOW")));
    EXPECT_TRUE(contains(protocols, peer.atom("_NET_WM_PING")));  // openbox supports pings

    // The library runs inside the test process, so the process id it announces is the one getpid()
    // gives here. Comparing with a vector also demands that the property holds exactly one item.
    EXPECT_EQ(peer.longs(handle, "_NET_WM_PID", XA_CARDINAL), std::vector<long>{getpid()});

    XWMHints* wmHints = XGetWMHints(peer.display(), handle);
    ASSERT_NE(wmHints, nullptr);
    // XWMHints fields count only when their flag is set, so StateHint is checked before
    // initial_state is given any meaning.
    EXPECT_TRUE(wmHints->flags & StateHint);
    EXPECT_EQ(wmHints->initial_state, NormalState);
    XFree(wmHints);

    // A resizable window announces its position but no size limits.
    XSizeHints sizeHints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(peer.display(), handle, &sizeHints, &supplied));
    EXPECT_TRUE(sizeHints.flags & PPosition);
    // The two flags are tested together, so the check fails if either a minimum or a maximum size
    // is announced.
    EXPECT_FALSE(sizeHints.flags & (PMinSize | PMaxSize));

    EXPECT_FALSE(peer.hasProperty(handle, "_MOTIF_WM_HINTS"));  // decorated by default

    // The library's own connection asked for all its events, XInput 2 motion included.
    Display* own = tovuGetX11Display();
    // your_event_mask, read below, is the selection of the connection that asks. Both queries must
    // go through the library's own display; through the peer they would describe the peer's
    // selection instead.
    EXPECT_EQ(own, _tovu.x11.display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(own, handle, &attributes);
    // An exact comparison, so an event selection added to or dropped from the library has to
    // change this number as well.
    EXPECT_EQ(attributes.your_event_mask, 0x63807F);
    if (_tovu.x11.xi.available) {
        int count = 0;
        XIEventMask* masks = XIGetSelectedEvents(own, handle, &count);
        // XInput 2 keeps one mask for each device selected. Exactly one is expected, for all
        // master devices together, so masks[0] is the entire selection.
        ASSERT_EQ(count, 1);
        EXPECT_EQ(masks[0].deviceid, XIAllMasterDevices);
        EXPECT_TRUE(XIMaskIsSet(masks[0].mask, XI_Motion));
        XFree(masks);
    }
    EXPECT_EQ(_tovuX11FindWindowByHandle(handle), window);

    // The lookup remembers the last window found: alternating windows, a window that is not
    // the library's, and a destroyed window right after it was found all still answer right.
    TovuWindow* other = tovuCreateWindow(64, 64, "other", nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    const Window otherHandle = tovuGetX11Window(other);
    // In each round a hit on one window is followed by a hit on the other and then by a miss on
    // the root window. The second round begins right after that miss, so it also shows that a
    // failed lookup does not spoil the next one.
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(_tovuX11FindWindowByHandle(otherHandle), other);
        EXPECT_EQ(_tovuX11FindWindowByHandle(handle), window);
        EXPECT_EQ(_tovuX11FindWindowByHandle(_tovu.x11.root), nullptr);
    }
    // This lookup makes `other` the remembered window just before it is destroyed. If destruction
    // did not clear the memory, the next lookup of the same handle would return a pointer to a
    // freed window.
    EXPECT_EQ(_tovuX11FindWindowByHandle(otherHandle), other);
    tovuDestroyWindow(other);
    EXPECT_EQ(_tovuX11FindWindowByHandle(otherHandle), nullptr);
    EXPECT_EQ(_tovuX11FindWindowByHandle(handle), window);
    // The same case for the last window of the library: it was found one line earlier, and
    // afterwards there is no other window left to find.
    tovuDestroyWindow(window);
    EXPECT_EQ(_tovuX11FindWindowByHandle(handle), nullptr);
}

// Size limits and Motif hints for the window kinds that carry them.
TEST(WindowProperties, SizeLimitsAndMotifHints) {
    Desktop desktop(Desktop::kXvfb);
    REQUIRE_DESKTOP(desktop);
    X11Peer& peer = desktop.peer();

    TovuWindow* fixed = createWindow(300, 200, "fixed", {{TOVU_VISIBLE, 0}, {TOVU_RESIZABLE, 0}});
    ASSERT_NE(fixed, nullptr);
    // Reads the limits as another client sees them and returns the flags that say which fields
    // count. Without the property it returns 0, so the flag check that follows fails and the
    // outputs keep their old values. The literal is 0L because both returns of the lambda must
    // have the type of hints.flags.
    auto limits = [&](int* minW, int* minH, int* maxW, int* maxH) {
        XSizeHints hints{};
        long supplied = 0;
        peer.sync();
        if (!XGetWMNormalHints(peer.display(), tovuGetX11Window(fixed), &hints, &supplied))
            return 0L;
        *minW = hints.min_width, *minH = hints.min_height;
        *maxW = hints.max_width, *maxH = hints.max_height;
        return hints.flags;
    };
    int minW = 0, minH = 0, maxW = 0, maxH = 0;
    long flags = limits(&minW, &minH, &maxW, &maxH);
    // Masked and compared with both bits: a plain truth test would already pass with only one of
    // the two limits set.
    EXPECT_EQ(flags & (PMinSize | PMaxSize), PMinSize | PMaxSize);
    // Minimum equal to maximum is how a window that cannot be resized is expressed: 300x200 as the
    // smallest and also the largest size.
    EXPECT_EQ((std::vector<int>{minW, minH, maxW, maxH}), (std::vector<int>{300, 200, 300, 200}));

    // Resizing through the library moves both limits to the new size.
    tovuSetWindowSize(fixed, 420, 260);
    flags = limits(&minW, &minH, &maxW, &maxH);
    EXPECT_EQ(flags & (PMinSize | PMaxSize), PMinSize | PMaxSize);
    EXPECT_EQ((std::vector<int>{minW, minH, maxW, maxH}), (std::vector<int>{420, 260, 420, 260}));
    peer.sync();
    // The limits alone could have moved; this confirms that the window itself took the new width
    // and was not held at 300 by its old limits.
    EXPECT_EQ(peer.attributes(tovuGetX11Window(fixed)).width, 420);

    TovuWindow* bare = createWindow(200, 100, "bare", {{TOVU_VISIBLE, 0}, {TOVU_DECORATED, 0}});
    ASSERT_NE(bare, nullptr);
    // This property uses its own name as its type, so the same atom is passed for both. The
    // comparison covers all five items, length included.
    EXPECT_EQ(peer.longs(tovuGetX11Window(bare), "_MOTIF_WM_HINTS", peer.atom("_MOTIF_WM_HINTS")),
              (std::vector<long>{2, 0, 0, 0, 0}));
    EXPECT_TRUE(reportedErrors().empty());
}

TEST(WindowProperties, FloatingWindowIsKeptAbove) {
    Desktop desktop(Desktop::kXvfb, "openbox");
    REQUIRE_DESKTOP(desktop);
    X11Peer& peer = desktop.peer();
    // The second window differs only in lacking the hint. It shows that the above state comes from
    // TOVU_FLOATING and is not something openbox gives to windows in general.
    TovuWindow* floating = createWindow(200, 150, "floating", {{TOVU_FLOATING, 1}});
    TovuWindow* plain = createWindow(200, 150, "plain");
    ASSERT_NE(floating, nullptr);
    ASSERT_NE(plain, nullptr);
    const Atom above = peer.atom("_NET_WM_STATE_ABOVE");
    // The window manager keeps the state once it manages the window.
    EXPECT_TRUE(eventually([&] {
        // WM_STATE is written by the window manager, so NormalState means that openbox has taken
        // the window over. Without that condition the check could pass on the value present before
        // the manager ever looked at it.
        return _tovuX11ReadWmState(floating) == NormalState &&
               contains(peer.longs(tovuGetX11Window(floating), "_NET_WM_STATE", XA_ATOM), above);
    }));
    EXPECT_TRUE(eventually([&] { return _tovuX11ReadWmState(plain) == NormalState; }));
    EXPECT_FALSE(contains(peer.longs(tovuGetX11Window(plain), "_NET_WM_STATE", XA_ATOM), above));
}

// XdndAware is looked up, never created: it appears only once a drag-and-drop peer has made
// the Xdnd atoms exist on the server.
TEST(WindowProperties, XdndAwareOnlyWithExistingAtoms) {
    {
        // Atoms last as long as the server does. Each half of the test therefore has a server of
        // its own; on a shared one the atoms made here would still exist in the second half.
        Desktop desktop(Desktop::kXvfb, nullptr, [](X11Peer& peer) {
            for (const char* name :
                 {"XdndAware", "XdndEnter", "XdndPosition", "XdndStatus", "XdndActionCopy",
                  "XdndDrop", "XdndLeave", "XdndFinished", "XdndSelection"})
                peer.atom(name);
        });
        REQUIRE_DESKTOP(desktop);
        TovuWindow* window = createWindow(100, 100, "dnd", {{TOVU_VISIBLE, 0}});
        ASSERT_NE(window, nullptr);
        // The single item is the XDND protocol version that the window accepts, 5.
        EXPECT_EQ(desktop.peer().longs(tovuGetX11Window(window), "XdndAware", XA_ATOM),
                  std::vector<long>{5});
    }
    {
        Desktop desktop(Desktop::kXvfb);
        REQUIRE_DESKTOP(desktop);
        ASSERT_NE(createWindow(100, 100, "no dnd", {{TOVU_VISIBLE, 0}}), nullptr);
        desktop.peer().sync();
        // The lookup must not create the atom, or it would itself produce what it looks for; false
        // asks only for an existing one. None means that creating a window did not make the atom
        // either.
        EXPECT_EQ(desktop.peer().atom("XdndAware", false), None);
    }
}

TEST(WindowProperties, WholePropertyReadsAndWrongType) {
    Desktop desktop(Desktop::kXvfb);
    REQUIRE_DESKTOP(desktop);
    TovuWindow* window = createWindow(100, 100, "property", {{TOVU_VISIBLE, 0}});
    ASSERT_NE(window, nullptr);
    const Window handle = tovuGetX11Window(window);

    // Longer than any single request chunk the server hands out by default.
    std::vector<long> many(100000);
    // Each item holds its own index, so checking item 99999 below proves that the last part
    // arrived and landed in the right place.
    for (size_t i = 0; i < many.size(); i++) many[i] = static_cast<long>(i);
    const Atom big = desktop.peer().atom("TOVU_TEST_BIG");
    // Format 32 data is handed to Xlib as an array of long, whatever the size of long, but travels
    // as 4 bytes an item. The 100000 items are therefore 400000 bytes on the server, the number
    // that the size limit further down is about.
    XChangeProperty(desktop.peer().display(), handle, big, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(many.data()), static_cast<int>(many.size()));
    desktop.peer().sync();

    TovuPropertyReaderX11 reader;
    // read() fetches the property once; items() then only views what was fetched, as a given type
    // and format. That is why one read serves all the accepted and refused views below.
    ASSERT_TRUE(reader.read(handle, big));
    const auto items = reader.items<32>(XA_CARDINAL);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), many.size());
    EXPECT_EQ((*items)[99999], 99999);
    EXPECT_FALSE(reader.items<32>(XA_STRING)) << "another type";
    EXPECT_FALSE(reader.items<8>(XA_CARDINAL)) << "another format";
    // The last two arguments bound the number of items. With 99999 as the maximum, a property of
    // 100000 is refused as a whole and not shortened.
    EXPECT_FALSE(reader.items<32>(XA_CARDINAL, 0, many.size() - 1)) << "too many items";
    EXPECT_EQ(reader.items<32>(AnyPropertyType)->size(), many.size());
    // Larger than the reader was allowed to take: present, without items, and left in place.
    EXPECT_FALSE(reader.read(handle, big, false, many.size() * 4 - 1));
    EXPECT_EQ(reader.type(), XA_CARDINAL);
    EXPECT_FALSE(reader.items<32>(XA_CARDINAL));
    // The limit counts bytes and is inclusive: 399999 was one too few, 400000 is enough. That this
    // read succeeds also proves that the refused one did not delete the property.
    EXPECT_TRUE(reader.read(handle, big, false, many.size() * 4));
    // The atom exists but the window has no such property. The reader still held the result of the
    // successful read just before, so the checks below also show that a failed read leaves none of
    // the earlier items behind.
    EXPECT_FALSE(reader.read(handle, desktop.peer().atom("TOVU_TEST_NONE")));
    EXPECT_FALSE(reader.present());
    EXPECT_FALSE(reader.items<32>(XA_CARDINAL));

    // WM_STATE of a window nobody manages: Withdrawn, also when it carries too few items.
    EXPECT_EQ(_tovuX11ReadWmState(window), WithdrawnState);
    // A single item where WM_STATE has two, the state and the icon window. The value itself says
    // iconic, so a reader that ignored the missing item would answer IconicState.
    const long iconic = IconicState;
    const Atom wmState = desktop.peer().atom("WM_STATE");
    XChangeProperty(desktop.peer().display(), handle, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&iconic), 1);
    desktop.peer().sync();
    EXPECT_EQ(_tovuX11ReadWmState(window), WithdrawnState);
    const long full[2] = {IconicState, None};
    XChangeProperty(desktop.peer().display(), handle, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(full), 2);
    desktop.peer().sync();
    EXPECT_EQ(_tovuX11ReadWmState(window), IconicState);
    // The public attribute follows the same property, so it reports iconified although no window
    // manager is running and the peer merely wrote the value.
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_ICONIFIED), 1);
}

// ---- full screen ------------------------------------------------------------------------

struct SaverSettings {
    // The four values in the order in which kSaver lists them. The defaulted comparison covers all
    // of them, so a restore that brought back only the timeout would not pass.
    int timeout, interval, blanking, exposure;
    bool operator==(const SaverSettings&) const = default;
};
// The screen saver settings belong to the server and not to a connection, so the peer sees the
// values that the library has set.
SaverSettings saverOf(X11Peer& peer) {
    SaverSettings s{};
    XGetScreenSaver(peer.display(), &s.timeout, &s.interval, &s.blanking, &s.exposure);
    return s;
}
// The timeout has to be non-zero: 0 is how X expresses a disabled saver, and the tests use it to
// tell "switched off by the library" from "given back".
constexpr SaverSettings kSaver{600, 30, PreferBlanking, AllowExposures};
// Handed to Desktop as beforeInit, so these are the settings the library finds, and the ones it
// has to give back when the last full-screen window goes.
void setSaver(X11Peer& peer) {
    XSetScreenSaver(peer.display(), kSaver.timeout, kSaver.interval, kSaver.blanking,
                    kSaver.exposure);
}

TEST(FullScreen, EwmhWayWithOpenboxAndNestedScreenSaver) {
    Desktop desktop(Desktop::kXvfb, "openbox", setSaver);
    REQUIRE_DESKTOP(desktop);
    X11Peer& peer = desktop.peer();
    // The library picks the full-screen method by this flag. Without it the test would run the
    // override-redirect way and check the wrong thing.
    ASSERT_TRUE(_tovu.x11.ewmhSupported);
    TovuMonitor* monitor = tovuGetPrimaryMonitor();
    const TovuVidMode* mode = tovuGetVideoMode(monitor);
    ASSERT_NE(mode, nullptr);

    TovuWindow* first = createWindow(mode->width, mode->height, "full 1", {}, monitor);
    ASSERT_NE(first, nullptr);
    const Window handle = tovuGetX11Window(first);
    // The window manager ignores override-redirect windows. On this way it has to stay in charge,
    // because it is the one that makes the window cover the monitor.
    EXPECT_FALSE(peer.attributes(handle).override_redirect);
    EXPECT_EQ(saverOf(peer).timeout, 0);

    const Atom fullscreen = peer.atom("_NET_WM_STATE_FULLSCREEN");
    // The manager acts in its own time, and the state property can be there before the window has
    // been moved and resized, so all conditions must hold in the same look. x and y start at -1 so
    // that a failed query cannot pass for the expected (0, 0).
    EXPECT_TRUE(eventually([&] {
        int x = -1, y = -1;
        peer.rootPosition(handle, &x, &y);
        const XWindowAttributes a = peer.attributes(handle);
        return contains(peer.longs(handle, "_NET_WM_STATE", XA_ATOM), fullscreen) && x == 0 &&
               y == 0 && a.width == mode->width && a.height == mode->height;
    })) << "openbox did not make the window cover the monitor";
    EXPECT_TRUE(eventually([&] { return tovuGetWindowAttrib(first, TOVU_FOCUSED) == 1; }));

    // Two full-screen windows overlap in time. Destroying the first leaves one, so the timeout
    // must stay 0; only when the second goes too must all four settings of kSaver return.
    TovuWindow* second = createWindow(mode->width, mode->height, "full 2", {}, monitor);
    ASSERT_NE(second, nullptr);
    tovuDestroyWindow(first);
    peer.sync();
    EXPECT_EQ(saverOf(peer).timeout, 0) << "the saver came back while a full-screen window lasts";
    tovuDestroyWindow(second);
    peer.sync();
    EXPECT_EQ(saverOf(peer), kSaver);
    EXPECT_TRUE(reportedErrors().empty()) << reportedErrors().front().description;
}

TEST(FullScreen, EwmhWayPutsTheWindowOnItsMonitor) {
    Desktop desktop(Desktop::kTwoMonitors, "openbox");
    REQUIRE_DESKTOP(desktop);
    X11Peer& peer = desktop.peer();
    TovuMonitor* monitor = tovuGetPrimaryMonitor();  // DUMMY1, 800x600 at (1024, 0)
    ASSERT_STREQ(tovuGetMonitorName(monitor), "DUMMY1");
    TovuWindow* window = createWindow(800, 600, "on DUMMY1", {}, monitor);
    ASSERT_NE(window, nullptr);
    const Window handle = tovuGetX11Window(window);
    // Only DUMMY1 begins at x = 1024; a window made full screen on the other monitor would be at x
    // = 0. The size equals the monitor's current mode, so position is the point of this test.
    EXPECT_TRUE(eventually([&] {
        int x = -1, y = -1;
        peer.rootPosition(handle, &x, &y);
        const XWindowAttributes a = peer.attributes(handle);
        return x == 1024 && y == 0 && a.width == 800 && a.height == 600;
    })) << "not full screen on the second monitor";
    EXPECT_FALSE(peer.attributes(handle).override_redirect);
}

TEST(FullScreen, OverrideRedirectWithoutWindowManager) {
    Desktop desktop(Desktop::kXvfb);
    REQUIRE_DESKTOP(desktop);
    X11Peer& peer = desktop.peer();
    // Nobody owns the EWMH properties on this server, which sends the library down the other way:
    // it places, raises and focuses the window itself.
    ASSERT_FALSE(_tovu.x11.ewmhSupported);
    TovuMonitor* monitor = tovuGetPrimaryMonitor();
    const TovuVidMode* mode = tovuGetVideoMode(monitor);

    // Created first and visible, so that the full-screen window has something to be raised above.
    TovuWindow* other = createWindow(200, 200, "behind");
    ASSERT_NE(other, nullptr);
    TovuWindow* window = createWindow(640, 480, "full", {}, monitor);
    ASSERT_NE(window, nullptr);
    const Window handle = tovuGetX11Window(window);
    peer.sync();

    // Read right after creation without polling: no window manager is involved, so by the time the
    // creation returns, the map, the position and the focus must all be done.
    const XWindowAttributes a = peer.attributes(handle);
    EXPECT_TRUE(a.override_redirect);
    EXPECT_EQ(a.map_state, IsViewable);
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 0);
    // Sized to the monitor's mode (Xvfb has only one), not to the requested size.
    EXPECT_EQ(a.width, mode->width);
    EXPECT_EQ(a.height, mode->height);
    EXPECT_EQ(peer.focus(), handle);
    // The children of the root window are listed from bottom to top, so the last one is the
    // topmost.
    EXPECT_EQ(peer.rootChildren().back(), handle) << "not raised above the other window";
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_FOCUSED), 1);

    // Nobody could give an override-redirect window back: iconification is refused.
    reportedErrors().clear();
    tovuIconifyWindow(window);
    tovuRestoreWindow(window);
    // One error for each of the two calls: restoring is refused just as iconifying is.
    ASSERT_EQ(reportedErrors().size(), 2u);
    for (const auto& e : reportedErrors()) {
        EXPECT_EQ(e.code, TOVU_PLATFORM_ERROR);
        EXPECT_EQ(e.description,
                  "X11: Iconification of full screen windows requires a WM that supports EWMH");
    }
    peer.sync();
    // The refusal must also have no effect: the window is still on the screen.
    EXPECT_EQ(peer.attributes(handle).map_state, IsViewable);
}

// A scripted window manager on the peer: announces EWMH support for the given atoms, maps what
// asks to be mapped and records the messages clients send to the root window.
class ScriptedManager {
public:
    // The order matters to the tests: all properties are on the server before the constructor
    // returns, and since it runs inside beforeInit, that is before tovuInit looks for a window
    // manager.
    ScriptedManager(X11Peer& peer, std::vector<const char*> supported) : peer_(peer) {
        Display* d = peer.display();
        check_ = XCreateSimpleWindow(d, peer.root(), 0, 0, 1, 1, 0, 0, 0);
        // EWMH wants the same property on the root and on the check window, both naming the check
        // window. A client that follows the root's value and finds it confirmed there knows that
        // the manager is alive and that the property is not a leftover.
        for (Window w : {peer.root(), check_})
            XChangeProperty(d, w, peer.atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32,
                            PropModeReplace, reinterpret_cast<unsigned char*>(&check_), 1);
        std::vector<long> atoms;
        for (const char* name : supported) atoms.push_back(static_cast<long>(peer.atom(name)));
        XChangeProperty(d, peer.root(), peer.atom("_NET_SUPPORTED"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(atoms.data()),
                        static_cast<int>(atoms.size()));
        // With the redirect selected, map and configure requests of other clients for top-level
        // windows no longer take effect but arrive here as events. Only one client may hold this
        // selection on the root, so these tests start their Desktop without a real window manager.
        XSelectInput(d, peer.root(), SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(d, False);
    }
    // Handles what arrived; returns the client messages in order.
    const std::vector<XClientMessageEvent>& pump() {
        Display* d = peer_.display();
        peer_.sync();
        while (XPending(d)) {
            XEvent event;
            XNextEvent(d, &event);
            // The client that holds the redirect is not redirected itself, so this request takes
            // effect instead of coming back as another MapRequest.
            if (event.type == MapRequest) XMapWindow(d, event.xmaprequest.window);
            if (event.type == ConfigureRequest) {
                // Grants the request unchanged. value_mask names the fields the client really
                // asked for; the others are filled in the event but must not be applied.
                const XConfigureRequestEvent& r = event.xconfigurerequest;
                XWindowChanges changes{r.x,     r.y,     r.width, r.height, r.border_width,
                                       r.above, r.detail};
                XConfigureWindow(d, r.window, static_cast<unsigned int>(r.value_mask), &changes);
            }
            if (event.type == ClientMessage) messages_.push_back(event.xclient);
        }
        // By the time the caller goes on, the server has carried out the maps and configures sent
        // above.
        XSync(d, False);
        return messages_;
    }

private:
    // Only borrowed. The tests declare their manager ahead of the Desktop, so it outlives the
    // peer; nothing may touch this connection while the manager is being destroyed. The check
    // window disappears with the connection.
    X11Peer& peer_;
    Window check_ = None;
    std::vector<XClientMessageEvent> messages_;
};

TEST(FullScreen, MessagesToAnEwmhManagerInOrder) {
    std::unique_ptr<ScriptedManager> manager;
    Desktop desktop(Desktop::kXvfb, nullptr, [&](X11Peer& peer) {
        // Built in the callback because the library decides during tovuInit which EWMH features it
        // may use. The atoms listed here are the ones it will find announced.
        manager = std::make_unique<ScriptedManager>(
            peer, std::vector<const char*>{"_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN",
                                           "_NET_WM_FULLSCREEN_MONITORS", "_NET_ACTIVE_WINDOW",
                                           "_NET_WM_BYPASS_COMPOSITOR"});
    });
    REQUIRE_DESKTOP(desktop);
    ASSERT_TRUE(_tovu.x11.ewmhSupported);
    X11Peer& peer = desktop.peer();
    TovuMonitor* monitor = tovuGetPrimaryMonitor();
    TovuWindow* window = createWindow(320, 240, "scripted", {}, monitor);
    ASSERT_NE(window, nullptr);
    const Window handle = tovuGetX11Window(window);
    EXPECT_FALSE(peer.attributes(handle).override_redirect);
    EXPECT_EQ(peer.longs(handle, "_NET_WM_BYPASS_COMPOSITOR", XA_CARDINAL), std::vector<long>{1});

    struct Expected {
        const char* type;
        std::vector<long> data;
    };
    const long state = static_cast<long>(peer.atom("_NET_WM_STATE_FULLSCREEN"));
    // Each message carries five values. For _NET_WM_STATE they are the action (1 adds, 0 removes),
    // up to two states, and the source, where 1 is an ordinary application. So {1, state, 0, 1, 0}
    // reads: add full screen, no second state, asked by an application.
    std::vector<Expected> expected = {{"_NET_ACTIVE_WINDOW", {1, 0, 0, 0, 0}},
                                      {"_NET_WM_STATE", {1, state, 0, 1, 0}}};
    // The monitors message exists only where Xinerama does, and it has to come before the other
    // two. Its first four values name the monitors for the top, bottom, left and right edges; one
    // monitor for all four keeps the window on just that one.
    if (_tovu.x11.xinerama.available) {
        const long index = monitor->x11.xineramaIndex;
        expected.insert(expected.begin(),
                        {"_NET_WM_FULLSCREEN_MONITORS", {index, index, index, index, 0}});
    }
    // Compares the number, order and content of the messages. A failed ASSERT leaves only this
    // lambda, so the test goes on after it; its early return also keeps the loop from indexing
    // past the end of expected.
    auto check = [&](const std::vector<XClientMessageEvent>& got) {
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].message_type, peer.atom(expected[i].type)) << expected[i].type;
            EXPECT_EQ(got[i].window, handle);
            EXPECT_EQ(got[i].format, 32);
            EXPECT_EQ(std::vector<long>(got[i].data.l, got[i].data.l + 5), expected[i].data)
                << expected[i].type;
        }
    };
    check(manager->pump());

    tovuDestroyWindow(window);
    // Since pump() returns the whole history, the expected list grows instead of starting anew.
    // The added message has action 0: the window leaves full screen before it is destroyed.
    expected.push_back({"_NET_WM_STATE", {0, state, 0, 1, 0}});
    check(manager->pump());
}

// The monitor's mode switched for the window and given back when it goes.
TEST(FullScreen, VideoModeOnTheSecondMonitor) {
    // The mode has to come back in both cases: when the window is destroyed and when the library
    // is shut down with the window still open. Each round has a server of its own, so one cannot
    // profit from what the other restored.
    for (bool destroyFirst : {true, false}) {
        SCOPED_TRACE(destroyFirst ? "destroyed" : "left to tovuTerminate");
        auto desktop = std::make_unique<Desktop>(Desktop::kTwoMonitors);
        // Without a window manager: the window is placed over the monitor by the library.
        REQUIRE_DESKTOP(*desktop);
        X11Peer& peer = desktop->peer();
        int count = 0;
        TovuMonitor** monitors = tovuGetMonitors(&count);
        ASSERT_EQ(count, 2);
        TovuMonitor* monitor = monitors[0];  // primary: DUMMY1, 800x600 right of DUMMY0
        ASSERT_STREQ(tovuGetMonitorName(monitor), "DUMMY1");
        int mx = 0, my = 0;
        tovuGetMonitorPos(monitor, &mx, &my);
        ASSERT_EQ(mx, 1024);

        // The size asked for differs from the current 800x600 of DUMMY1, which is what forces a
        // mode switch.
        TovuWindow* window = createWindow(640, 480, "mode", {}, monitor);
        ASSERT_NE(window, nullptr);
        unsigned int w = 0, h = 0;
        peer.sync();
        ASSERT_TRUE(peer.outputModeSize("DUMMY1", &w, &h));
        EXPECT_EQ(w, 640u);
        EXPECT_EQ(h, 480u);
        ASSERT_TRUE(peer.outputModeSize("DUMMY0", &w, &h));
        EXPECT_EQ(w, 1024u) << "the other monitor changed";

        const XWindowAttributes a = peer.attributes(tovuGetX11Window(window));
        EXPECT_EQ(a.x, 1024);
        EXPECT_EQ(a.y, 0);
        EXPECT_EQ(a.width, 640);
        EXPECT_EQ(a.height, 480);

        // A new size asks for the closest mode, and the window follows the mode.
        const Window handle = tovuGetX11Window(window);
        // The order matters: 800x600 is the mode the monitor had at first, 640x480 takes it away
        // again. Ending on 800x600 would let the last check of the test pass without anything
        // having been restored.
        for (auto [rw, rh] : {std::pair{800, 600}, std::pair{640, 480}}) {
            tovuSetWindowSize(window, rw, rh);
            peer.sync();
            ASSERT_TRUE(peer.outputModeSize("DUMMY1", &w, &h));
            EXPECT_EQ(w, static_cast<unsigned int>(rw));
            EXPECT_EQ(peer.attributes(handle).width, rw);
            EXPECT_EQ(peer.attributes(handle).height, rh);
        }

        if (destroyFirst)
            tovuDestroyWindow(window);
        else
            desktop->terminate();
        // The peer is still connected in both cases, as terminate() ends only the library. It can
        // therefore ask for the mode after the library's own connection is gone.
        peer.sync();
        ASSERT_TRUE(peer.outputModeSize("DUMMY1", &w, &h));
        EXPECT_EQ(w, 800u);
        EXPECT_EQ(h, 600u);
    }
}

// ---- geometry and frame extents -----------------------------------------------------------

TEST(WindowGeometry, PositionSizeAndFrameExtentsWithOpenbox) {
    Desktop desktop(Desktop::kXvfb, "openbox");
    REQUIRE_DESKTOP(desktop);
    X11Peer& peer = desktop.peer();
    TovuWindow* window = createWindow(300, 200, "geometry", {{TOVU_VISIBLE, 0}});
    ASSERT_NE(window, nullptr);
    const Window handle = tovuGetX11Window(window);

    // Not mapped yet: the library asks openbox to compute the extents and waits for them.
    int left = -1, top = -1, right = -1, bottom = -1;
    tovuGetWindowFrameSize(window, &left, &top, &right, &bottom);
    const auto published = peer.longs(handle, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    ASSERT_EQ(published.size(), 4u);
    // The two orders differ: the library hands out left, top, right, bottom, while the property
    // holds left, right, top, bottom. The vector is put together in the property's order.
    EXPECT_EQ((std::vector<long>{left, right, top, bottom}), published);
    EXPECT_GT(top, 0) << "openbox draws a title bar";

    tovuShowWindow(window);
    // The window manager maps and frames the window in its own time. Moving it before that would
    // mix the placement done by the manager with the position set here.
    ASSERT_TRUE(eventually([&] { return tovuGetWindowAttrib(window, TOVU_VISIBLE) == 1; }));

    // Positions are those of the client area, inside the frame.
    tovuSetWindowPos(window, 100, 120);
    int x = 0, y = 0;
    // x and y live outside the lambda so that the failure message can show the last position seen.
    EXPECT_TRUE(eventually([&] {
        tovuGetWindowPos(window, &x, &y);
        return x == 100 && y == 120;
    })) << x
        << "," << y;
    int cx = 0, cy = 0;
    // A second opinion from the server: the corner of the client window in root coordinates. If
    // the library reported the frame's corner instead, the two would differ by the frame's left
    // and top widths.
    peer.rootPosition(handle, &cx, &cy);
    EXPECT_EQ(cx, 100);
    EXPECT_EQ(cy, 120);

    tovuSetWindowSize(window, 350, 260);
    int width = 0, height = 0, fbWidth = 0, fbHeight = 0;
    EXPECT_TRUE(eventually([&] {
        tovuGetWindowSize(window, &width, &height);
        return width == 350 && height == 260;
    }));
    tovuGetFramebufferSize(window, &fbWidth, &fbHeight);
    EXPECT_EQ(fbWidth, 350);
    EXPECT_EQ(fbHeight, 260);
    // The cache the event processor keeps follows the server.
    EXPECT_TRUE(eventually([&] { return window->x11.width == 350 && window->x11.height == 260; }));

    // Mapped: read at once; null outputs are skipped.
    int again = -1;
    tovuGetWindowFrameSize(window, nullptr, &again, nullptr, nullptr);
    // `top` was obtained before the window was mapped, so this also shows that the extents openbox
    // computed in advance match those of the real frame.
    EXPECT_EQ(again, top);
    EXPECT_TRUE(reportedErrors().empty()) << reportedErrors().front().description;
}

// A new window's position and size are known without asking the server: what the library
// keeps is what the server and the window manager see, and without a manager showing the
// window changes nothing, so no geometry callback fires.
TEST(WindowGeometry, NewWindowGeometryIsTheServers) {
    // Static because the callbacks below are passed as plain function pointers: their lambdas
    // cannot capture a local variable.
    static int callbacks;
    using Size = std::pair<int, int>;
    // The cast gives both list elements the same type; a bare nullptr beside a string literal
    // would leave the element type of the list undecided.
    for (const char* manager : {static_cast<const char*>(nullptr), "openbox"}) {
        SCOPED_TRACE(manager ? manager : "no window manager");
        Desktop desktop(Desktop::kXvfb, manager);
        // An assertion and not a skip: if openbox is missing, this test fails.
        ASSERT_TRUE(desktop.ready());
        X11Peer& peer = desktop.peer();
        // The smallest size a window can have, an ordinary one, and a very wide and flat one. The
        // reported size must be exactly the requested one each time.
        for (const Size& size : {Size{1, 1}, Size{640, 480}, Size{3000, 20}}) {
            SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
            TovuWindow* window =
                createWindow(size.first, size.second, "geometry", {{TOVU_VISIBLE, 0}});
            ASSERT_NE(window, nullptr);
            const Window handle = tovuGetX11Window(window);
            XWindowAttributes attributes{};
            ASSERT_TRUE(XGetWindowAttributes(peer.display(), handle, &attributes));
            int x = -1, y = -1;
            peer.rootPosition(handle, &x, &y);
            // Reads the library's kept values directly, not through the getters, and compares them
            // with what the peer gets from the server. No event has been waited for, so the values
            // must be right from creation on.
            EXPECT_EQ((std::vector<int>{window->x11.xpos, window->x11.ypos, window->x11.width,
                                        window->x11.height}),
                      (std::vector<int>{x, y, attributes.width, attributes.height}));
            // A reparenting manager frames a window when it is mapped. This one is still hidden,
            // so its parent is the root under openbox as well.
            EXPECT_EQ(window->x11.parent, peer.root());
            int width = 0, height = 0;
            tovuGetWindowSize(window, &width, &height);
            EXPECT_EQ((Size{width, height}), size);

            // Only without a manager is silence required. Openbox may choose another place for the
            // window when it is shown, and a position callback would then be right.
            if (!manager) {
                callbacks = 0;
                tovuSetWindowPosCallback(window, [](TovuWindow*, int, int) { callbacks++; });
                tovuSetWindowSizeCallback(window, [](TovuWindow*, int, int) { callbacks++; });
                tovuSetFramebufferSizeCallback(window, [](TovuWindow*, int, int) { callbacks++; });
                tovuShowWindow(window);
                ASSERT_TRUE(
                    eventually([&] { return tovuGetWindowAttrib(window, TOVU_VISIBLE) == 1; }));
                // The condition does not become true, so this waits out its full limit and gives
                // late events time to turn up. The result is ignored on purpose.
                eventually([] { return false; }, 0.3);
                EXPECT_EQ(callbacks, 0) << "the kept geometry differed from the server's";
            }
            tovuDestroyWindow(window);
        }
        EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
    }
}

// One position model with and without a reparenting window manager: get, set, the position
// callback and drag positions all speak the client area's upper-left corner in root
// coordinates.
TEST(WindowGeometry, ClientAreaPositionEverywhere) {
    static std::vector<std::pair<int, int>> moves, cursor;
    using Point = std::pair<int, int>;
    for (const char* manager : {static_cast<const char*>(nullptr), "openbox"}) {
        SCOPED_TRACE(manager ? manager : "no window manager");
        // The library looks the XDND atoms up only if some client made them already.
        Desktop desktop(Desktop::kXvfb, manager, [](X11Peer& peer) {
            for (const char* name :
                 {"XdndAware", "XdndEnter", "XdndPosition", "XdndStatus", "XdndActionCopy",
                  "XdndLeave", "XdndDrop", "XdndFinished", "XdndSelection", "text/uri-list"})
                peer.atom(name);
        });
        ASSERT_TRUE(desktop.ready());
        X11Peer& peer = desktop.peer();
        Display* d = peer.display();
        // The vector is static and so outlives the round; without this the second round would
        // begin with the moves of the first.
        moves.clear();
        TovuWindow* window = createWindow(200, 150, "position", {{TOVU_VISIBLE, 0}});
        ASSERT_NE(window, nullptr);
        const Window handle = tovuGetX11Window(window);
        tovuSetWindowPosCallback(window, [](TovuWindow*, int x, int y) {
            moves.push_back({x, y});
        });
        tovuSetCursorPosCallback(window, [](TovuWindow*, double x, double y) {
            cursor.push_back({static_cast<int>(x), static_cast<int>(y)});
        });
        tovuShowWindow(window);
        ASSERT_TRUE(eventually([&] { return tovuGetWindowAttrib(window, TOVU_VISIBLE) == 1; }));
        eventually([] { return false; }, 0.3);

        // Whatever placement did, the callbacks end where the client area is.
        Point where, client;
        tovuGetWindowPos(window, &where.first, &where.second);
        peer.rootPosition(handle, &client.first, &client.second);
        EXPECT_EQ(where, client);
        // There may be no callback at all, since without a manager showing the window moves
        // nothing. If there were any, the last one must agree with the server.
        if (!moves.empty()) {
            EXPECT_EQ(moves.back(), client);
        }

        for (const Point& target : {Point{100, 120}, Point{300, 45}, Point{620, 400}}) {
            SCOPED_TRACE(std::to_string(target.first) + "," + std::to_string(target.second));
            moves.clear();
            cursor.clear();
            tovuSetWindowPos(window, target.first, target.second);
            // Waits for both answers, the getter and the callback, because the getter alone can be
            // right before the event has been delivered.
            EXPECT_TRUE(eventually([&] {
                tovuGetWindowPos(window, &where.first, &where.second);
                return where == target && !moves.empty() && moves.back() == target;
            })) << where.first
                << "," << where.second;
            peer.rootPosition(handle, &client.first, &client.second);
            EXPECT_EQ(client, target);
            // Looks at each callback and not just the last one. A reparented window could
            // otherwise report an intermediate position relative to its frame before the right
            // one.
            for (const Point& move : moves) EXPECT_EQ(move, target) << "a callback disagreed";

            // A drag over client point (50, 30): XDND gives root coordinates.
            const Window source = peer.createWindow();
            // Plays the dragging client. XDND messages name the source window in their first
            // value. Sent with an empty event mask, the event goes to the client that created the
            // target window, which is the library.
            auto message = [&](const char* type, long l1, long l2) {
                XEvent event{};
                event.xclient.type = ClientMessage;
                event.xclient.window = handle;
                event.xclient.format = 32;
                event.xclient.message_type = peer.atom(type);
                event.xclient.data.l[0] = static_cast<long>(source);
                event.xclient.data.l[1] = l1;
                event.xclient.data.l[2] = l2;
                XSendEvent(d, handle, False, NoEventMask, &event);
            };
            // The protocol version sits in the top byte of the second value, hence 5 shifted by
            // 24. The third value is the first data type on offer.
            message("XdndEnter", 5L << 24, static_cast<long>(peer.atom("text/uri-list")));
            // x goes into the upper and y into the lower 16 bits. For the target (100, 120) the
            // drag is at (150, 150), sent as 150 * 65536 + 150 = 9830550; subtracting the client
            // area's corner gives the expected (50, 30).
            message("XdndPosition", 0,
                    static_cast<long>((target.first + 50) << 16 | (target.second + 30)));
            // Ends the drag, so that the next target begins with a fresh XdndEnter from a new
            // source window.
            message("XdndLeave", 0, 0);
            peer.sync();
            EXPECT_TRUE(eventually([] { return !cursor.empty(); }));
            EXPECT_EQ(cursor, (std::vector<Point>{{50, 30}}));
            XDestroyWindow(d, source);
        }

        // Another client's window over the top-left corner is no frame of ours.
        XSetWindowAttributes attributes{};
        // Keeps openbox from framing or moving the cover. It has to stay at (600, 390) with its
        // 40x40 pixels, so that it lies over the corner at (620, 400).
        attributes.override_redirect = True;
        const Window cover =
            XCreateWindow(d, peer.root(), 600, 390, 40, 40, 0, CopyFromParent, InputOutput,
                          CopyFromParent, CWOverrideRedirect, &attributes);
        XMapRaised(d, cover);
        peer.sync();
        // The position must come from the window's own place in the tree. A lookup by what is
        // visible at that point would now find the cover.
        tovuGetWindowPos(window, &where.first, &where.second);
        EXPECT_EQ(where, (Point{620, 400}));
        XDestroyWindow(d, cover);
        EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
    }
}

TEST(WindowGeometry, NoFrameExtentsWithoutWindowManager) {
    Desktop desktop(Desktop::kXvfb);
    REQUIRE_DESKTOP(desktop);
    TovuWindow* window = createWindow(300, 200, "bare", {{TOVU_VISIBLE, 0}});
    ASSERT_NE(window, nullptr);
    int extents[4] = {-1, -1, -1, -1};
    const double start = tovuGetTime();
    // The outputs start at -1, so four zeros mean that they were written. The short time shows
    // that the library did not wait for an answer when there is no manager to give one.
    tovuGetWindowFrameSize(window, &extents[0], &extents[1], &extents[2], &extents[3]);
    EXPECT_LT(tovuGetTime() - start, 0.1);
    EXPECT_EQ((std::vector<int>(extents, extents + 4)), (std::vector<int>{0, 0, 0, 0}));

    tovuSetWindowPos(window, 30, 40);
    int x = 0, y = 0, width = 0, height = 0;
    tovuGetWindowPos(window, &x, &y);
    tovuGetWindowSize(window, &width, &height);
    // Asked once, without polling: with no manager to redirect it, the move is carried out by the
    // server directly.
    EXPECT_EQ((std::vector<int>{x, y, width, height}), (std::vector<int>{30, 40, 300, 200}));
    EXPECT_TRUE(reportedErrors().empty());
}

TEST(WindowGeometry, FrameExtentsFromAManagerThatNeverAnswers) {
    std::unique_ptr<ScriptedManager> manager;
    Desktop desktop(Desktop::kXvfb, nullptr, [&](X11Peer& peer) {
        // Announcing the request makes the library send it and wait. The scripted manager only
        // records messages and does not answer, which is the case under test.
        manager = std::make_unique<ScriptedManager>(
            peer, std::vector<const char*>{"_NET_FRAME_EXTENTS", "_NET_REQUEST_FRAME_EXTENTS"});
    });
    REQUIRE_DESKTOP(desktop);
    X11Peer& peer = desktop.peer();
    TovuWindow* window = createWindow(300, 200, "silent", {{TOVU_VISIBLE, 0}});
    ASSERT_NE(window, nullptr);
    const Window handle = tovuGetX11Window(window);

    int extents[4] = {0, 0, 0, 0};
    const double start = tovuGetTime();
    tovuGetWindowFrameSize(window, &extents[0], &extents[1], &extents[2], &extents[3]);
    const double waited = tovuGetTime() - start;
    // The two bounds enclose a wait of about half a second: it must give a slow manager time, yet
    // come to an end.
    EXPECT_GE(waited, 0.45);
    EXPECT_LT(waited, 1.0);
    ASSERT_EQ(reportedErrors().size(), 1u);
    EXPECT_EQ(reportedErrors()[0].code, TOVU_PLATFORM_ERROR);
    EXPECT_EQ(reportedErrors()[0].description,
              "X11: The window manager has a broken _NET_REQUEST_FRAME_EXTENTS implementation; "
              "please report this issue");
    EXPECT_EQ((std::vector<int>(extents, extents + 4)), (std::vector<int>{0, 0, 0, 0}));
    const auto& got = manager->pump();
    // The request had been lying in the peer's queue during the whole wait. Fetching it now proves
    // that the library really asked and did not merely sit out the time.
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().message_type, peer.atom("_NET_REQUEST_FRAME_EXTENTS"));

    // Once mapped the published extents are read without asking; only four items count.
    tovuShowWindow(window);
    // The map is redirected to the scripted manager, so it has to be pumped inside the condition.
    // Without that nobody would map the window and the wait would run out.
    ASSERT_TRUE(eventually([&] {
        manager->pump();  // the map request reaches it whenever the server passes it on
        return tovuGetWindowAttrib(window, TOVU_VISIBLE) == 1;
    }));
    struct Case {
        std::vector<long> published;
        std::vector<int> expected;  // left, top, right, bottom
    };
    // The first case shows the change of order: published left 1, right 2, top 3, bottom 4 comes
    // out as left 1, top 3, right 2, bottom 4. The second has only three items, so nothing of it
    // is used and all outputs stay 0.
    for (const Case& c : {Case{{1, 2, 3, 4}, {1, 3, 2, 4}}, Case{{5, 6, 7}, {0, 0, 0, 0}}}) {
        XChangeProperty(peer.display(), handle, peer.atom("_NET_FRAME_EXTENTS"), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(c.published.data()),
                        static_cast<int>(c.published.size()));
        peer.sync();
        reportedErrors().clear();
        int out[4] = {0, 0, 0, 0};
        tovuGetWindowFrameSize(window, &out[0], &out[1], &out[2], &out[3]);
        EXPECT_EQ(std::vector<int>(out, out + 4), c.expected);
        EXPECT_TRUE(reportedErrors().empty());
    }
}

// ---- iconify, show, hide and the live queries ----------------------------------------------

TEST(WindowState, IconifyRestoreShowAndHideWithOpenbox) {
    Desktop desktop(Desktop::kXvfb, "openbox");
    REQUIRE_DESKTOP(desktop);
    TovuWindow* window = createWindow(200, 150, "state", {{TOVU_VISIBLE, 0}});
    ASSERT_NE(window, nullptr);
    // Takes all three attributes together, so a step counts as reached only when they fit at the
    // same moment.
    auto state = [&] {
        return std::vector<int>{tovuGetWindowAttrib(window, TOVU_VISIBLE),
                                tovuGetWindowAttrib(window, TOVU_ICONIFIED),
                                tovuGetWindowAttrib(window, TOVU_FOCUSED)};
    };
    using Step = std::pair<std::function<void()>, std::vector<int>>;  // visible, iconic, focus
    // Each step starts from the state the one before it left, so the order cannot be changed
    // freely. The first does nothing and checks the starting point. Iconified and hidden windows
    // are both invisible; the second number is what tells them apart.
    const Step steps[] = {
        {[] {}, {0, 0, 0}},
        {[&] { tovuShowWindow(window); }, {1, 0, 1}},
        {[&] { tovuIconifyWindow(window); }, {0, 1, 0}},
        {[&] { tovuRestoreWindow(window); }, {1, 0, 1}},
        {[&] { tovuHideWindow(window); }, {0, 0, 0}},
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(index++);
        step.first();
        EXPECT_TRUE(eventually([&] { return state() == step.second; }))
            << state()[0] << state()[1] << state()[2];
    }
    // Hiding must withdraw the window in the sense of ICCCM and not merely unmap it: the manager
    // then gives it up and no longer counts it as iconic.
    EXPECT_TRUE(eventually([&] { return _tovuX11ReadWmState(window) == WithdrawnState; }));

    // Shown without focus: mapped through the unhide path, left unfocused.
    TovuWindow* quiet = createWindow(200, 150, "quiet", {{TOVU_FOCUSED, 0}});
    ASSERT_NE(quiet, nullptr);
    EXPECT_TRUE(eventually([&] { return tovuGetWindowAttrib(quiet, TOVU_VISIBLE) == 1; }));
    EXPECT_TRUE(reportedErrors().empty());
}

// The three queries ask the server, so a change another client makes shows at once, with no
// event processed in between.
TEST(WindowState, QueriesAreAnsweredLiveByTheServer) {
    Desktop desktop(Desktop::kXvfb);
    REQUIRE_DESKTOP(desktop);
    X11Peer& peer = desktop.peer();
    TovuWindow* window = createWindow(200, 150, "live", {{TOVU_VISIBLE, 0}});
    ASSERT_NE(window, nullptr);
    const Window handle = tovuGetX11Window(window);
    Display* d = peer.display();
    // Both items of WM_STATE are given, because a property with only the state is read as
    // Withdrawn.
    const long iconic[2] = {IconicState, None};
    const Atom wmState = peer.atom("WM_STATE");

    struct Case {
        const char* what;
        std::function<void()> change;
        int attrib;
        int expected;
    };
    // The order is part of the test: the server refuses focus for a window that is not viewable,
    // so mapping comes first, and the state has to be set before its removal can be seen.
    // Unmapping comes last.
    const Case cases[] = {
        {"mapped", [&] { XMapWindow(d, handle); }, TOVU_VISIBLE, 1},
        {"focused", [&] { XSetInputFocus(d, handle, RevertToNone, CurrentTime); }, TOVU_FOCUSED, 1},
        {"focus elsewhere", [&] { XSetInputFocus(d, peer.root(), RevertToNone, CurrentTime); },
         TOVU_FOCUSED, 0},
        {"iconic state",
         [&] {
             XChangeProperty(d, handle, wmState, wmState, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*>(iconic), 2);
         },
         TOVU_ICONIFIED, 1},
        {"state removed", [&] { XDeleteProperty(d, handle, wmState); }, TOVU_ICONIFIED, 0},
        {"unmapped", [&] { XUnmapWindow(d, handle); }, TOVU_VISIBLE, 0},
    };
    for (const Case& c : cases) {
        c.change();
        // The library asks over a connection of its own. The round trip makes sure that the change
        // has been carried out before that question arrives.
        XSync(d, False);
        EXPECT_EQ(tovuGetWindowAttrib(window, c.attrib), c.expected) << c.what;
    }
}

// ---- arguments the server would answer with a fatal error ----------------------------------

// Sizes beyond 16-bit coordinates are refused before any request (65536 would be a fatal
// BadValue, 65537 a 1x1 window); titles are cut at a character boundary to what one request
// carries (16 MiB would be a fatal BadLength).
TEST(WindowLimits, SizesBeyondSixteenBitCoordinatesAreRefused) {
    Desktop desktop(Desktop::kXvfb);
    REQUIRE_DESKTOP(desktop);
    X11Peer& peer = desktop.peer();
    TovuWindow* window = createWindow(200, 100, "limits", {{TOVU_VISIBLE, 0}});
    ASSERT_NE(window, nullptr);
    const Window handle = tovuGetX11Window(window);

    // In 16 bits the widths would become 0 and 1. The height 32768 still fits in 16 bits but is
    // one more than the largest accepted value, 32767, which is tried below.
    for (const auto& size : {std::pair{65536, 100}, std::pair{65537, 100}, std::pair{100, 32768}}) {
        reportedErrors().clear();
        tovuSetWindowSize(window, size.first, size.second);
        peer.sync();
        ASSERT_EQ(reportedErrors().size(), 1u) << describeErrors();
        EXPECT_EQ(reportedErrors()[0].code, TOVU_INVALID_VALUE);
        const XWindowAttributes attributes = peer.attributes(handle);
        // The size from creation is still there, so the refused request did not reach the server
        // in a shortened form.
        EXPECT_EQ(attributes.width, 200);
        EXPECT_EQ(attributes.height, 100);
    }
    reportedErrors().clear();
    // The largest accepted width must pass without an error; the count of 1 further down includes
    // this call.
    tovuSetWindowSize(window, 32767, 16);
    peer.sync();
    EXPECT_EQ(peer.attributes(handle).width, 32767);
    // Creation has the same limit as resizing. It returns null and reports one error.
    EXPECT_EQ(createWindow(32768, 32768, "huge"), nullptr);
    ASSERT_EQ(reportedErrors().size(), 1u);
    EXPECT_EQ(reportedErrors()[0].code, TOVU_INVALID_VALUE);
}

TEST(WindowLimits, TitlesAreCutToWhatOneRequestCarries) {
    // openbox, so that the EWMH name is written too.
    Desktop desktop(Desktop::kXvfb, "openbox");
    REQUIRE_DESKTOP(desktop);
    X11Peer& peer = desktop.peer();
    TovuWindow* window = createWindow(200, 100, "limits", {{TOVU_VISIBLE, 0}});
    ASSERT_NE(window, nullptr);
    const Window handle = tovuGetX11Window(window);

    // 8 Mi two-byte characters: 16 MiB.
    std::string title;
    for (int i = 0; i < (8 << 20); i++) title += "\xC3\xA9";
    // Measured in units of 4 bytes. The extended size is 0 when the server lacks the BIG-REQUESTS
    // extension, and then the ordinary limit applies. The peer gets the same answer as the
    // library, as both talk to the same server.
    long units = XExtendedMaxRequestSize(peer.display());
    if (units == 0) units = XMaxRequestSize(peer.display());
    // The expected cut, worked out from the server's limit. With 4194303 units, for example, it is
    // (16777212 - 64) / 4 = 4194287 bytes. The next line clears the lowest bit, which leaves
    // 4194286 bytes or 2097143 whole characters.
    const size_t limit = (static_cast<size_t>(units) * 4 - 64) / 4;
    const size_t kept = limit & ~size_t{1};  // whole characters only
    tovuSetWindowTitle(window, title.c_str());
    peer.sync();
    // Compared, not printed: the values are megabytes long.
    const std::string stored = peer.bytes(handle, "_NET_WM_NAME");
    EXPECT_EQ(stored.size(), kept);
    EXPECT_TRUE(stored == title.substr(0, kept));
    EXPECT_EQ(peer.property(handle, XA_WM_NAME).count, kept / 2) << "Latin-1: one byte each";

    // The title given at creation must be cut in the same way as one set later.
    TovuWindow* titled = createWindow(100, 100, title.c_str(), {{TOVU_VISIBLE, 0}});
    ASSERT_NE(titled, nullptr);
    peer.sync();
    EXPECT_EQ(peer.bytes(tovuGetX11Window(titled), "_NET_WM_NAME").size(), kept);
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

// Without RandR the library uses none of its requests: Xlib would print a complaint for each
// extension it is asked to use but the server lacks, and the library never prints.
TEST(WindowCreation, WithoutRandrNothingIsPrinted) {
    // Made without Desktop, which starts Xvfb without arguments, while this server has to lack
    // RANDR.
    XServer server = XServer::xvfb(1280, 1024, {"-extension", "RANDR"});
    ASSERT_TRUE(server.ok());
    server.makeDefault();
    char path[] = "/tmp/tovu-stderr-XXXXXX";
    const int capture = mkstemp(path);
    ASSERT_GE(capture, 0);
    // Writes out anything still buffered first, so that text from before the redirection cannot
    // end up in the capture.
    fflush(stderr);
    const int saved = dup(2);
    // Redirecting the descriptor, and not the stream, catches what Xlib prints too. No assertion
    // may stand between here and the line that puts descriptor 2 back: its early return would
    // leave the rest of the program without its stderr.
    dup2(capture, 2);

    const bool initialized = tovuInit();
    TovuWindow* window = initialized ? createWindow(100, 100, "no randr") : nullptr;
    if (window) {
        eventually([] { return false; }, 0.3);
        tovuDestroyWindow(window);
    }
    tovuTerminate();

    // Must come before the descriptor is put back, or buffered output of the library would go to
    // the real stderr and escape the check.
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string printed(4096, '\0');
    // Reads from offset 0 regardless of the file position, which the writes have moved to the end.
    const ssize_t length = pread(capture, printed.data(), printed.size(), 0);
    printed.resize(length > 0 ? static_cast<size_t>(length) : 0);
    close(capture);
    unlink(path);

    EXPECT_TRUE(initialized);
    EXPECT_NE(window, nullptr);
    EXPECT_EQ(printed, "");
}

// ---- creation refused by the server --------------------------------------------------------

TEST(WindowCreation, RefusedWindowFailsCleanly) {
    Desktop desktop(Desktop::kXvfb, nullptr, setSaver);
    REQUIRE_DESKTOP(desktop);
    X11Peer& peer = desktop.peer();
    TovuWindow* current = createWindow(100, 100, "current", {{TOVU_VISIBLE, 0}});
    ASSERT_NE(current, nullptr);
    // A failed creation must leave this context current, which is checked after each refusal.
    tovuMakeContextCurrent(current);
    // A lasting full-screen window has switched the saver off.
    TovuWindow* full = createWindow(100, 100, "full", {}, tovuGetPrimaryMonitor());
    ASSERT_NE(full, nullptr);
    peer.sync();
    // The list holds both existing windows in stacking order. Comparing it later shows a leftover
    // window as well as a change in the order.
    const auto before = peer.rootChildren();
    ASSERT_EQ(saverOf(peer).timeout, 0);

    // Both kinds of window take the same road.
    for (TovuMonitor* monitor : {static_cast<TovuMonitor*>(nullptr), tovuGetPrimaryMonitor()}) {
        SCOPED_TRACE(monitor ? "full screen" : "windowed");
        reportedErrors().clear();
        // Set for this one call and cleared before the first assertion that could leave the test;
        // otherwise the windows of later tests would be refused too.
        serverRefusesWindows = true;
        EXPECT_EQ(createWindow(100, 100, "refused", {}, monitor), nullptr);
        serverRefusesWindows = false;
        ASSERT_EQ(reportedErrors().size(), 1u);
        EXPECT_EQ(reportedErrors()[0].code, TOVU_PLATFORM_ERROR);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. The text after it is the server's error and is not fixed here.
        EXPECT_EQ(reportedErrors()[0].description.rfind("X11: Failed to create window: ", 0), 0u)
            << reportedErrors()[0].description;
        peer.sync();
        EXPECT_EQ(peer.rootChildren(), before) << "a window was left behind";
        EXPECT_EQ(tovuGetCurrentContext(), current);
        // New windows are put at the head of the list, so `full`, the last one created
        // successfully, must be there again and the failed one must be gone.
        EXPECT_EQ(_tovu.windowListHead, full);
        // The failed full-screen window never entered full screen: it gives nothing back.
        EXPECT_EQ(saverOf(peer).timeout, 0);
        // The one count belongs to `full`. If the failed window had lowered it, the saver would be
        // back already; if it had raised it, the last check of the test would find the saver still
        // off.
        EXPECT_EQ(_tovu.x11.saver.count, 1);
    }
    tovuDestroyWindow(full);
    peer.sync();
    EXPECT_EQ(saverOf(peer), kSaver);
}

// Needs no server: both functions have to notice the missing initialisation before they touch the
// display or the window, which is why even a null window is accepted here. Each call reports an
// error of its own.
TEST(NativeAccess, BeforeInitialisation) {
    watchErrors();
    EXPECT_EQ(tovuGetX11Display(), nullptr);
    EXPECT_EQ(tovuGetX11Window(nullptr), static_cast<Window>(None));
    ASSERT_EQ(reportedErrors().size(), 2u);
    EXPECT_EQ(reportedErrors()[0].code, TOVU_NOT_INITIALIZED);
    EXPECT_EQ(reportedErrors()[1].code, TOVU_NOT_INITIALIZED);
}

}  // namespace

// The X11 connection on real servers: opening and closing the display, the extension probes,
// the atoms, EWMH window-manager detection (with openbox, without one, and with the leftovers
// of one that is gone), the X error trap, the locale step and the version string.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dirent.h>
#include <pthread.h>
#include <stdlib.h>

#include <clocale>
#include <cstring>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/error_log.h"
#include "support/servers.h"
#include "support/x11_peer.h"
#include "x11/x11_internal.h"

namespace {

// What was reported beyond the joystick service, which complains where /dev/input is absent.
std::string unexpectedErrors() {
    return describeErrors(reportedErrorsStartingWith("Linux: ", false));
}

int openDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) count++;
        closedir(dir);
    }
    return count;
}

// The handler Xlib calls when nobody set one; XSetErrorHandler reports it as the previous one.
XErrorHandler defaultErrorHandler() {
    XErrorHandler current = XSetErrorHandler(nullptr);
    XErrorHandler builtin = XSetErrorHandler(current);
    return builtin;
}

XErrorHandler currentErrorHandler() {
    XErrorHandler current = XSetErrorHandler(nullptr);
    XSetErrorHandler(current);
    return current;
}

int applicationErrors = 0;
int countApplicationError(Display*, XErrorEvent*) {
    applicationErrors++;
    return 0;
}

// The backend started on its own, on a cleared library record, as tovuInit does.
class Backend {
public:
    Backend() {
        std::memset(&_tovu, 0, sizeof(_tovu));
        ok_ = _tovuPlatformInit();
    }
    ~Backend() {
        _tovuPlatformTerminate();
        std::memset(&_tovu, 0, sizeof(_tovu));
    }
    bool ok() const { return ok_; }

private:
    bool ok_;
};

class X11Init : public ::testing::Test {
protected:
    void SetUp() override { watchErrors(); }
    void TearDown() override { tovuSetErrorCallback(nullptr); }

    void startServer() {
        server_ = XServer::xvfb();
        ASSERT_TRUE(server_.ok());
        server_.makeDefault();
    }

    XServer server_;
};

TEST_F(X11Init, WithoutDisplayInitFailsOnceAndLeavesNothingOpen) {
    const char* saved = getenv("DISPLAY");
    const std::string display = saved ? saved : "";
    unsetenv("DISPLAY");

    // Key 0 is what a cleared record holds: it must survive a failed start-up, whoever owns it.
    pthread_key_t mine;
    ASSERT_EQ(pthread_key_create(&mine, nullptr), 0);
    int marker = 0;
    const pthread_key_t zero = 0;
    void* const before = pthread_getspecific(zero);
    // A sanitizer's run-time may own key 0 already: then its value is the one that must survive.
    void* const value = before ? before : &marker;
    ASSERT_EQ(pthread_setspecific(zero, value), 0);
    const int descriptors = openDescriptors();

    EXPECT_FALSE(tovuInit());

    ASSERT_EQ(reportedErrors().size(), 1u);
    EXPECT_EQ(reportedErrors()[0].code, TOVU_PLATFORM_ERROR);
    EXPECT_EQ(reportedErrors()[0].description, "X11: Failed to open X display");
    EXPECT_EQ(_tovu.x11.display, nullptr);
    EXPECT_EQ(openDescriptors(), descriptors);
    EXPECT_EQ(pthread_setspecific(zero, value), 0) << "a key the library never made was deleted";
    EXPECT_EQ(pthread_getspecific(zero), value);
    EXPECT_EQ(pthread_setspecific(mine, &marker), 0);

    // Termination of a record that never got anywhere is just as harmless.
    std::memset(&_tovu, 0, sizeof(_tovu));
    _tovuPlatformTerminate();
    EXPECT_EQ(pthread_getspecific(zero), value);

    pthread_setspecific(zero, before);
    pthread_key_delete(mine);
    if (saved) setenv("DISPLAY", display.c_str(), 1);
}

TEST_F(X11Init, ProbesExtensionsAndInternsAtomsOnXvfb) {
    startServer();
    X11Peer peer(server_.display());
    ASSERT_TRUE(peer.display());
    const int descriptors = openDescriptors();
    {
        Backend backend;
        ASSERT_TRUE(backend.ok());
        EXPECT_EQ(unexpectedErrors(), "");

        const auto& x11 = _tovu.x11;
        EXPECT_NE(x11.display, nullptr);
        EXPECT_EQ(x11.root, peer.root());
        EXPECT_NE(x11.windowContext, 0);
        EXPECT_NE(x11.invisibleCursor, 0u);

        // Xvfb: RandR 1.6 with gamma, Xinerama, XInput 2, Xkb with detectable repeat, no VidMode.
        EXPECT_TRUE(x11.randr.available);
        EXPECT_TRUE(x11.randr.versionMajor > 1 ||
                    (x11.randr.versionMajor == 1 && x11.randr.versionMinor >= 3));
        EXPECT_FALSE(x11.randr.gammaBroken);
        EXPECT_TRUE(x11.xinerama.available);
        EXPECT_TRUE(x11.xi.available);
        EXPECT_EQ(x11.xi.versionMajor, 2);
        EXPECT_NE(x11.xi.majorOpcode, 0);
        EXPECT_TRUE(x11.xkb.available);
        EXPECT_TRUE(x11.xkb.detectable);
        EXPECT_EQ(x11.xkb.versionMajor, 1);
        EXPECT_FALSE(x11.vidmode.available);

        // Created atoms exist and are the server's; the Xdnd ones were never created here.
        const struct {
            const char* name;
            Atom value;
        } created[] = {
            {"WM_PROTOCOLS", x11.WM_PROTOCOLS},
            {"WM_STATE", x11.WM_STATE},
            {"WM_DELETE_WINDOW", x11.WM_DELETE_WINDOW},
            {"_MOTIF_WM_HINTS", x11.MOTIF_WM_HINTS},
            {"TARGETS", x11.TARGETS},
            {"MULTIPLE", x11.MULTIPLE},
            {"CLIPBOARD", x11.CLIPBOARD},
            {"CLIPBOARD_MANAGER", x11.CLIPBOARD_MANAGER},
            {"SAVE_TARGETS", x11.SAVE_TARGETS},
            {"NULL", x11.NULL_},
            {"UTF8_STRING", x11.UTF8_STRING},
            {"COMPOUND_STRING", x11.COMPOUND_STRING},
            {"ATOM_PAIR", x11.ATOM_PAIR},
            {"TOVU_SELECTION", x11.TOVU_SELECTION},
        };
        for (const auto& atom : created) {
            EXPECT_NE(atom.value, static_cast<Atom>(None)) << atom.name;
            EXPECT_EQ(atom.value, peer.atom(atom.name, false)) << atom.name;
        }
        const Atom xdnd[] = {x11.XdndAware,  x11.XdndEnter,      x11.XdndPosition,
                             x11.XdndStatus, x11.XdndActionCopy, x11.XdndDrop,
                             x11.XdndLeave,  x11.XdndFinished,   x11.XdndSelection};
        for (Atom atom : xdnd) EXPECT_EQ(atom, static_cast<Atom>(None));

        // No window manager: no EWMH, every EWMH atom None.
        EXPECT_FALSE(x11.ewmhSupported);
        const Atom ewmh[] = {x11.NET_WM_NAME,
                             x11.NET_WM_ICON_NAME,
                             x11.NET_WM_PID,
                             x11.NET_WM_PING,
                             x11.NET_WM_STATE,
                             x11.NET_WM_STATE_ABOVE,
                             x11.NET_WM_STATE_FULLSCREEN,
                             x11.NET_WM_STATE_MAXIMIZED_VERT,
                             x11.NET_WM_STATE_MAXIMIZED_HORZ,
                             x11.NET_WM_BYPASS_COMPOSITOR,
                             x11.NET_WM_FULLSCREEN_MONITORS,
                             x11.NET_ACTIVE_WINDOW,
                             x11.NET_FRAME_EXTENTS,
                             x11.NET_REQUEST_FRAME_EXTENTS};
        for (Atom atom : ewmh) EXPECT_EQ(atom, static_cast<Atom>(None));

        // Every service started, the timer among them.
        EXPECT_TRUE(_tovu.contextKeyCreated);
        EXPECT_TRUE(_tovu.timer.monotonic);
        EXPECT_GE(_tovuPlatformGetTime(), 0.0);
        EXPECT_LT(_tovuPlatformGetTime(), 1.0);
    }
    EXPECT_EQ(openDescriptors(), descriptors) << "the connection outlived termination";
    EXPECT_EQ(currentErrorHandler(), defaultErrorHandler());
}

// The parts of the record that must come out the same on every connection to one server.
struct Findings {
    bool randr, gammaBroken, xinerama, xi, xkb, detectable, vidmode, ewmh;
    Atom atoms[8];
    short keyCodes[256];
    bool inputMethod;
    bool operator==(const Findings&) const = default;
};

Findings findings() {
    const auto& x11 = _tovu.x11;
    Findings f{};
    f.randr = x11.randr.available;
    f.gammaBroken = x11.randr.gammaBroken;
    f.xinerama = x11.xinerama.available;
    f.xi = x11.xi.available;
    f.xkb = x11.xkb.available;
    f.detectable = x11.xkb.detectable;
    f.vidmode = x11.vidmode.available;
    f.ewmh = x11.ewmhSupported;
    const Atom atoms[8] = {x11.WM_PROTOCOLS, x11.MOTIF_WM_HINTS,
                           x11.CLIPBOARD,    x11.TOVU_SELECTION,
                           x11.NET_WM_STATE, x11.NET_WM_STATE_FULLSCREEN,
                           x11.XdndAware,    x11.NET_WM_FULLSCREEN_MONITORS};
    std::memcpy(f.atoms, atoms, sizeof(atoms));
    std::memcpy(f.keyCodes, x11.keyCodes, sizeof(f.keyCodes));
    _tovuOpenInputMethod();  // as a window's first focus does
    f.inputMethod = x11.inputMethod != nullptr;
    return f;
}

TEST_F(X11Init, InitTerminateInitGivesAFreshConnectionWithTheSameResults) {
    startServer();
    ChildProcess wm = startWindowManager(server_.display());
    ASSERT_TRUE(wm.running());
    const int descriptors = openDescriptors();

    ASSERT_TRUE(tovuInit()) << unexpectedErrors();
    const Findings first = findings();
    const int running = openDescriptors();
    tovuTerminate();
    EXPECT_EQ(openDescriptors(), descriptors) << "the first connection is still open";
    EXPECT_EQ(_tovu.x11.display, nullptr);

    ASSERT_TRUE(tovuInit());
    const Findings second = findings();
    EXPECT_EQ(openDescriptors(), running);
    EXPECT_TRUE(first.ewmh);
    EXPECT_TRUE(first == second);
    EXPECT_NE(_tovu.x11.display, nullptr);
    EXPECT_EQ(XSync(_tovu.x11.display, False), 1) << "the new connection does not answer";
    tovuTerminate();
    EXPECT_EQ(unexpectedErrors(), "");
}

// The window-manager situations EWMH detection has to tell apart.
TEST_F(X11Init, DetectsEwmhOnlyWhereAWindowManagerKeepsItsCheckWindow) {
    startServer();
    const XErrorHandler builtin = defaultErrorHandler();

    {
        SCOPED_TRACE("openbox");
        ChildProcess wm = startWindowManager(server_.display());
        ASSERT_TRUE(wm.running());
        X11Peer peer(server_.display());
        Backend backend;
        ASSERT_TRUE(backend.ok());
        EXPECT_TRUE(_tovu.x11.ewmhSupported);
        EXPECT_EQ(_tovu.x11.NET_WM_STATE, peer.atom("_NET_WM_STATE", false));
        EXPECT_EQ(_tovu.x11.NET_WM_STATE_FULLSCREEN, peer.atom("_NET_WM_STATE_FULLSCREEN", false));
        EXPECT_EQ(_tovu.x11.NET_ACTIVE_WINDOW, peer.atom("_NET_ACTIVE_WINDOW", false));
        EXPECT_EQ(_tovu.x11.NET_REQUEST_FRAME_EXTENTS,
                  peer.atom("_NET_REQUEST_FRAME_EXTENTS", false));
        EXPECT_NE(_tovu.x11.NET_WM_PING, static_cast<Atom>(None));
        // openbox does not list these two.
        EXPECT_EQ(_tovu.x11.NET_WM_FULLSCREEN_MONITORS, static_cast<Atom>(None));
        EXPECT_EQ(_tovu.x11.NET_WM_BYPASS_COMPOSITOR, static_cast<Atom>(None));
        EXPECT_EQ(currentErrorHandler(), builtin);
        wm.stop();
    }

    X11Peer peer(server_.display());
    {
        SCOPED_TRACE("a manager that lists _NET_WM_STATE but not the full-screen state");
        const Window check = peer.createWindow();
        peer.setWindows(check, "_NET_SUPPORTING_WM_CHECK", check);
        peer.setWindows(peer.root(), "_NET_SUPPORTING_WM_CHECK", check);
        peer.setAtoms(peer.root(), "_NET_SUPPORTED", {"_NET_WM_STATE", "_NET_WM_NAME"});
        peer.atom("_NET_WM_STATE_FULLSCREEN");  // exists, but is not supported
        peer.sync();
        Backend backend;
        ASSERT_TRUE(backend.ok());
        EXPECT_TRUE(_tovu.x11.ewmhSupported);
        EXPECT_EQ(_tovu.x11.NET_WM_STATE, peer.atom("_NET_WM_STATE", false));
        EXPECT_EQ(_tovu.x11.NET_WM_NAME, peer.atom("_NET_WM_NAME", false));
        EXPECT_EQ(_tovu.x11.NET_WM_STATE_FULLSCREEN, static_cast<Atom>(None));
        EXPECT_EQ(_tovu.x11.NET_WM_PID, static_cast<Atom>(None));
        XDestroyWindow(peer.display(), check);
        peer.sync();
    }
    {
        SCOPED_TRACE("a live check window but no _NET_SUPPORTED list");
        const Window check = peer.createWindow();
        peer.setWindows(check, "_NET_SUPPORTING_WM_CHECK", check);
        peer.setWindows(peer.root(), "_NET_SUPPORTING_WM_CHECK", check);
        XDeleteProperty(peer.display(), peer.root(), peer.atom("_NET_SUPPORTED"));
        peer.sync();
        Backend backend;
        ASSERT_TRUE(backend.ok());
        EXPECT_TRUE(_tovu.x11.ewmhSupported);
        EXPECT_EQ(_tovu.x11.NET_WM_STATE, static_cast<Atom>(None));
        XDestroyWindow(peer.display(), check);
        peer.sync();
    }
    {
        SCOPED_TRACE("a check window that names another window");
        const Window check = peer.createWindow();
        const Window other = peer.createWindow();
        peer.setWindows(check, "_NET_SUPPORTING_WM_CHECK", other);
        peer.setWindows(peer.root(), "_NET_SUPPORTING_WM_CHECK", check);
        peer.sync();
        Backend backend;
        ASSERT_TRUE(backend.ok());
        EXPECT_FALSE(_tovu.x11.ewmhSupported);
        EXPECT_EQ(_tovu.x11.NET_WM_STATE, static_cast<Atom>(None));
        XDestroyWindow(peer.display(), check);
        XDestroyWindow(peer.display(), other);
        peer.sync();
    }
    {
        SCOPED_TRACE("a stale _NET_SUPPORTING_WM_CHECK naming a destroyed window");
        const Window gone = peer.createWindow();
        peer.setWindows(peer.root(), "_NET_SUPPORTING_WM_CHECK", gone);
        XDestroyWindow(peer.display(), gone);
        peer.sync();

        // The application's own handler sees no error from detection and is still in place.
        applicationErrors = 0;
        XSetErrorHandler(countApplicationError);
        {
            Backend backend;
            ASSERT_TRUE(backend.ok());
            EXPECT_FALSE(_tovu.x11.ewmhSupported);
            EXPECT_EQ(_tovu.x11.NET_WM_STATE, static_cast<Atom>(None));
            EXPECT_EQ(applicationErrors, 0);
            EXPECT_EQ(currentErrorHandler(), &countApplicationError);
        }
        XSetErrorHandler(nullptr);
        {
            Backend backend;
            ASSERT_TRUE(backend.ok());
            EXPECT_FALSE(_tovu.x11.ewmhSupported);
            EXPECT_EQ(currentErrorHandler(), builtin);
        }
    }
    EXPECT_EQ(unexpectedErrors(), "");
}

TEST_F(X11Init, ErrorTrapCatchesFailedRequestsAndReportsThem) {
    startServer();
    Backend backend;
    ASSERT_TRUE(backend.ok());
    Display* display = _tovu.x11.display;
    const XErrorHandler builtin = defaultErrorHandler();
    reportedErrors().clear();

    _tovuGrabXErrorHandler();
    XDestroyWindow(display, 0x7ffff);  // an id no client owns
    _tovuReleaseXErrorHandler();
    EXPECT_EQ(_tovu.x11.errorCode, BadWindow);
    EXPECT_EQ(currentErrorHandler(), builtin);

    char text[256];
    XGetErrorText(display, BadWindow, text, sizeof(text));
    _tovuInputXError(TOVU_PLATFORM_ERROR, "X11: Failed to create window");
    ASSERT_EQ(reportedErrors().size(), 1u);
    EXPECT_EQ(reportedErrors()[0].code, TOVU_PLATFORM_ERROR);
    EXPECT_EQ(reportedErrors()[0].description,
              std::string("X11: Failed to create window: ") + text);

    // A later error overwrites an earlier one; a clean grab starts again from Success.
    _tovuGrabXErrorHandler();
    XDestroyWindow(display, 0x7ffff);
    XFreeCursor(display, 0x7fffe);
    _tovuReleaseXErrorHandler();
    EXPECT_EQ(_tovu.x11.errorCode, BadCursor);
    _tovuGrabXErrorHandler();
    XSync(display, False);
    _tovuReleaseXErrorHandler();
    EXPECT_EQ(_tovu.x11.errorCode, Success);

    // The release waits for the server only when a request is still unanswered: an error
    // caught while a later reply was awaited, and one of a request sent after a reply, are
    // both the trap's, and the default handler (which ends the process) sees neither.
    _tovuGrabXErrorHandler();
    XFreeCursor(display, 0x7fffe);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(display, _tovu.x11.root, &root, &parent, &children, &count);
    if (children) XFree(children);
    EXPECT_EQ(LastKnownRequestProcessed(display), NextRequest(display) - 1);
    _tovuReleaseXErrorHandler();
    EXPECT_EQ(_tovu.x11.errorCode, BadCursor);
    _tovuGrabXErrorHandler();
    XQueryTree(display, _tovu.x11.root, &root, &parent, &children, &count);
    if (children) XFree(children);
    XDestroyWindow(display, 0x7ffff);
    _tovuReleaseXErrorHandler();
    EXPECT_EQ(_tovu.x11.errorCode, BadWindow);
    EXPECT_EQ(currentErrorHandler(), builtin);

    // A second grab without a release must not leave the trap installed for good.
    _tovuGrabXErrorHandler();
    _tovuGrabXErrorHandler();
    _tovuReleaseXErrorHandler();
    EXPECT_EQ(currentErrorHandler(), builtin);
}

TEST_F(X11Init, TwoMonitorXorgHasWorkingGammaAndVidMode) {
    XServer xorg = XServer::xorgTwoMonitors();
    if (!xorg.ok()) GTEST_SKIP() << "Xorg with the dummy driver is not available";
    xorg.makeDefault();
    Backend backend;
    ASSERT_TRUE(backend.ok());
    EXPECT_TRUE(_tovu.x11.randr.available);
    EXPECT_FALSE(_tovu.x11.randr.gammaBroken);
    EXPECT_TRUE(_tovu.x11.vidmode.available);
    EXPECT_TRUE(_tovu.x11.xinerama.available);
    EXPECT_GE(_tovu.x11.xinerama.versionMajor, 1);
    EXPECT_EQ(unexpectedErrors(), "");
}

// A server must be opened with the first window; Xlib's own method may wait for a key press.
TEST(X11InputMethodModifiers, OnlyANamedServerCountsAsServer) {
    const struct {
        const char* modifiers;
        bool server;
    } cases[] = {
        {nullptr, false},
        {"", false},
        {"@im=", false},
        {"@im=none", false},
        {"@im=local", false},
        {"@im=ibus", true},
        {"@im=fcitx@foo=bar", true},
        {"@foo=bar@im=SCIM", true},
        {"@foo=im=ibus", false},
        {"@im=none@x=ibus", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(_tovuX11NamesInputMethodServer(c.modifiers), c.server)
            << (c.modifiers ? c.modifiers : "null");
}

TEST_F(X11Init, LocaleIsTakenFromTheEnvironmentOnlyWhenStillC) {
    startServer();
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    const struct {
        const char* application;  // what the application set before initialisation
        const char* environment;  // LC_CTYPE in the environment
        const char* expected;
    } cases[] = {
        {"C", "C.UTF-8", "C.UTF-8"},
        {"C.UTF-8", "C", "C.UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.application);
        ASSERT_NE(std::setlocale(LC_CTYPE, c.application), nullptr);
        setenv("LC_CTYPE", c.environment, 1);
        unsetenv("LC_ALL");
        Backend backend;
        ASSERT_TRUE(backend.ok());
        EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), c.expected);
        // Opened by a window's first focus or key press, not by initialisation: it reads the
        // compose table.
        EXPECT_TRUE(_tovu.x11.inputMethodPending);
        EXPECT_EQ(_tovu.x11.inputMethod, nullptr);
        _tovuOpenInputMethod();
        // Xlib's built-in input method serves a UTF-8 locale with the plain style.
        EXPECT_NE(_tovu.x11.inputMethod, nullptr);
        EXPECT_FALSE(_tovu.x11.inputMethodPending);
    }
    std::setlocale(LC_CTYPE, saved.c_str());
    unsetenv("LC_CTYPE");
}

TEST_F(X11Init, TimerAndContextSlotThroughThePublicApi) {
    startServer();
    ASSERT_TRUE(tovuInit()) << unexpectedErrors();
    const double start = tovuGetTime();
    EXPECT_GE(start, 0.0);
    EXPECT_LT(start, 0.5);

    const auto before = std::chrono::steady_clock::now();
    tovuSetTime(10.5);
    const double read = tovuGetTime();
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    EXPECT_GE(read, 10.5);
    EXPECT_LE(read, 10.5 + elapsed);

    EXPECT_EQ(tovuGetCurrentContext(), nullptr);
    TovuWindow* seen = reinterpret_cast<TovuWindow*>(1);
    std::thread([&] { seen = tovuGetCurrentContext(); }).join();
    EXPECT_EQ(seen, nullptr);
    tovuTerminate();
}

TEST(X11Version, StringNamesTheBackendsChoices) {
    const char* expected =
        _TOVU_VERSION_NUMBER " X11 GLX glXGetProcAddress clock_gettime /dev/js shared";
    EXPECT_STREQ(_tovuPlatformGetVersionString(), expected);
    EXPECT_STREQ(tovuGetVersionString(), expected);
}

}  // namespace

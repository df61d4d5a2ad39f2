// The X11 connection: opening the display, extension probes, atoms, window-manager detection,
// the input method, start-up and shut-down of the backend, and the X error trap.
#include <sys/socket.h>
#include "x11/x11_internal.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/xf86vmode.h>

#include <clocale>
#include <cstring>
#include <iterator>
#include <memory>
#include <string_view>

namespace {

struct XFreeDeleter {
    void operator()(void* data) const {
        if (data) XFree(data);
    }
};

struct ScreenResourcesDeleter {
    void operator()(XRRScreenResources* resources) const { XRRFreeScreenResources(resources); }
};

// How each atom is interned:
//   FirstCreated, Created: created by the server where needed (the ICCCM and Motif atoms, then
//                 the selection ones);
//   Ewmh:         existing, kept only when the window manager lists it in _NET_SUPPORTED;
//   Existing:     looked up only, None where no client ever created it.
enum class Interning : unsigned char { FirstCreated, Ewmh, Created, Existing };

struct AtomEntry {
    const char* name;
    Interning rule;
    Atom TovuLibraryX11::*field;
};

// Every atom the backend uses, one row per atom field.
constexpr AtomEntry atomTable[] = {
    {"WM_PROTOCOLS", Interning::FirstCreated, &TovuLibraryX11::WM_PROTOCOLS},
    {"WM_STATE", Interning::FirstCreated, &TovuLibraryX11::WM_STATE},
    {"WM_DELETE_WINDOW", Interning::FirstCreated, &TovuLibraryX11::WM_DELETE_WINDOW},
    {"_MOTIF_WM_HINTS", Interning::FirstCreated, &TovuLibraryX11::MOTIF_WM_HINTS},

    {"_NET_WM_STATE", Interning::Ewmh, &TovuLibraryX11::NET_WM_STATE},
    {"_NET_WM_STATE_ABOVE", Interning::Ewmh, &TovuLibraryX11::NET_WM_STATE_ABOVE},
    {"_NET_WM_STATE_FULLSCREEN", Interning::Ewmh, &TovuLibraryX11::NET_WM_STATE_FULLSCREEN},
    {"_NET_WM_STATE_MAXIMIZED_VERT", Interning::Ewmh, &TovuLibraryX11::NET_WM_STATE_MAXIMIZED_VERT},
    {"_NET_WM_STATE_MAXIMIZED_HORZ", Interning::Ewmh, &TovuLibraryX11::NET_WM_STATE_MAXIMIZED_HORZ},
    {"_NET_WM_FULLSCREEN_MONITORS", Interning::Ewmh, &TovuLibraryX11::NET_WM_FULLSCREEN_MONITORS},
    {"_NET_WM_NAME", Interning::Ewmh, &TovuLibraryX11::NET_WM_NAME},
    {"_NET_WM_ICON_NAME", Interning::Ewmh, &TovuLibraryX11::NET_WM_ICON_NAME},
    {"_NET_WM_PID", Interning::Ewmh, &TovuLibraryX11::NET_WM_PID},
    {"_NET_WM_PING", Interning::Ewmh, &TovuLibraryX11::NET_WM_PING},
    {"_NET_ACTIVE_WINDOW", Interning::Ewmh, &TovuLibraryX11::NET_ACTIVE_WINDOW},
    {"_NET_FRAME_EXTENTS", Interning::Ewmh, &TovuLibraryX11::NET_FRAME_EXTENTS},
    {"_NET_REQUEST_FRAME_EXTENTS", Interning::Ewmh, &TovuLibraryX11::NET_REQUEST_FRAME_EXTENTS},
    {"_NET_WM_BYPASS_COMPOSITOR", Interning::Ewmh, &TovuLibraryX11::NET_WM_BYPASS_COMPOSITOR},

    {"NULL", Interning::Created, &TovuLibraryX11::NULL_},
    {"UTF8_STRING", Interning::Created, &TovuLibraryX11::UTF8_STRING},
    {"COMPOUND_STRING", Interning::Created, &TovuLibraryX11::COMPOUND_STRING},
    {"ATOM_PAIR", Interning::Created, &TovuLibraryX11::ATOM_PAIR},
    {"TOVU_SELECTION", Interning::Created, &TovuLibraryX11::TOVU_SELECTION},
    {"TARGETS", Interning::Created, &TovuLibraryX11::TARGETS},
    {"MULTIPLE", Interning::Created, &TovuLibraryX11::MULTIPLE},
    {"CLIPBOARD", Interning::Created, &TovuLibraryX11::CLIPBOARD},
    {"CLIPBOARD_MANAGER", Interning::Created, &TovuLibraryX11::CLIPBOARD_MANAGER},
    {"SAVE_TARGETS", Interning::Created, &TovuLibraryX11::SAVE_TARGETS},

    {"XdndAware", Interning::Existing, &TovuLibraryX11::XdndAware},
    {"XdndEnter", Interning::Existing, &TovuLibraryX11::XdndEnter},
    {"XdndPosition", Interning::Existing, &TovuLibraryX11::XdndPosition},
    {"XdndStatus", Interning::Existing, &TovuLibraryX11::XdndStatus},
    {"XdndActionCopy", Interning::Existing, &TovuLibraryX11::XdndActionCopy},
    {"XdndDrop", Interning::Existing, &TovuLibraryX11::XdndDrop},
    {"XdndLeave", Interning::Existing, &TovuLibraryX11::XdndLeave},
    {"XdndFinished", Interning::Existing, &TovuLibraryX11::XdndFinished},
    {"XdndSelection", Interning::Existing, &TovuLibraryX11::XdndSelection},
};
static_assert(std::size(atomTable) == 37, "one row per atom field of TovuLibraryX11");

// The two atoms of EWMH detection, looked up with the table's existing ones.
constexpr const char* kEwmhCheckNames[] = {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED"};
constexpr size_t kAtomCount = std::size(atomTable) + std::size(kEwmhCheckNames);

bool createsAtom(Interning rule) {
    return rule == Interning::FirstCreated || rule == Interning::Created;
}

// Every atom the backend needs, in two round trips: one batch that creates, one that only looks
// up (XInternAtoms sends a whole batch before it waits for the answers). The created atoms go
// straight into their fields; the looked-up ones into `lookedUp`, by table row, followed by the
// two EWMH detection atoms. None stands for an atom the server does not know.
void internAtoms(Atom (&lookedUp)[kAtomCount]) {
    char* names[kAtomCount];
    Atom created[std::size(atomTable)] = {};
    int count = 0;
    for (const AtomEntry& entry : atomTable)
        if (createsAtom(entry.rule)) names[count++] = const_cast<char*>(entry.name);
    // The result only says whether every atom exists; those that don't come back as None.
    XInternAtoms(_tovu.x11.display, names, count, False, created);
    int i = 0;
    for (const AtomEntry& entry : atomTable)
        if (createsAtom(entry.rule)) _tovu.x11.*entry.field = created[i++];

    Atom existing[kAtomCount] = {};
    count = 0;
    for (const AtomEntry& entry : atomTable)
        if (!createsAtom(entry.rule)) names[count++] = const_cast<char*>(entry.name);
    for (const char* name : kEwmhCheckNames) names[count++] = const_cast<char*>(name);
    XInternAtoms(_tovu.x11.display, names, count, True, existing);
    i = 0;
    for (size_t row = 0; row < std::size(atomTable); row++)
        lookedUp[row] = createsAtom(atomTable[row].rule) ? None : existing[i++];
    for (size_t extra = 0; extra < std::size(kEwmhCheckNames); extra++)
        lookedUp[std::size(atomTable) + extra] = existing[i++];
}

// The error handler that the application had, put back when the trap is released.
XErrorHandler previousErrorHandler = nullptr;

int trapXError(Display*, XErrorEvent* event) {
    _tovu.x11.errorCode = event->error_code;
    return 0;
}

// The atom as looked up (None where the server does not know it), if the list names it.
Atom findSupportedAtom(std::span<const long> supported, Atom atom) {
    if (atom == None) return None;
    for (const long item : supported)
        if (static_cast<Atom>(item) == atom) return atom;
    return None;
}

// EWMH: a compliant window manager keeps a check window whose _NET_SUPPORTING_WM_CHECK names
// itself; a root property naming a window that is gone is left over from one that has exited.
void detectEwmhSupport(const Atom (&lookedUp)[kAtomCount]) {
    const Atom supportingWmCheck = lookedUp[std::size(atomTable)];
    const Atom netSupported = lookedUp[std::size(atomTable) + 1];
    if (supportingWmCheck == None || netSupported == None) return;

    // Any client can set these, in any format and length; a value of another shape is none.
    TovuPropertyReaderX11 fromRoot;
    fromRoot.read(_tovu.x11.root, supportingWmCheck);
    const auto rootWindow = fromRoot.items<32>(XA_WINDOW, 1, 1);
    if (!rootWindow) return;
    const Window checkWindow = static_cast<Window>((*rootWindow)[0]);

    TovuPropertyReaderX11 fromCheck;
    _tovuGrabXErrorHandler();
    fromCheck.read(checkWindow, supportingWmCheck);
    _tovuReleaseXErrorHandler();
    const auto checkItself = fromCheck.items<32>(XA_WINDOW, 1, 1);
    if (!checkItself || static_cast<Window>((*checkItself)[0]) != checkWindow) return;

    TovuPropertyReaderX11 supportedList;
    supportedList.read(_tovu.x11.root, netSupported);
    // A manager with an empty list, or a list of another shape, supports nothing we use.
    const std::span<const long> supported =
        supportedList.items<32>(XA_ATOM).value_or(std::span<const long>());

    for (size_t row = 0; row < std::size(atomTable); row++) {
        if (atomTable[row].rule == Interning::Ewmh)
            _tovu.x11.*atomTable[row].field = findSupportedAtom(supported, lookedUp[row]);
    }
    _tovu.x11.ewmhSupported = true;
}

// The probe only needs per-CRTC gamma to answer; it runs under the error trap because the
// requests are RandR 1.2 ones and an older server answers them with an error.
void probeRandrGamma(void) {
    Display* display = _tovu.x11.display;
    _tovuGrabXErrorHandler();
    std::unique_ptr<XRRScreenResources, ScreenResourcesDeleter> resources(
        XRRGetScreenResources(display, _tovu.x11.root));
    const bool broken = !resources || resources->ncrtc == 0 ||
                        XRRGetCrtcGammaSize(display, resources->crtcs[0]) == 0;
    _tovuReleaseXErrorHandler();
    if (broken) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "X11: RandR gamma ramp support seems broken");
        _tovu.x11.randr.gammaBroken = true;
    }
}

bool initX11Extensions(void) {
    Display* display = _tovu.x11.display;
    auto& x11 = _tovu.x11;

    Atom lookedUp[kAtomCount];
    internAtoms(lookedUp);

    x11.vidmode.available =
        XF86VidModeQueryExtension(display, &x11.vidmode.eventBase, &x11.vidmode.errorBase);

    // Asked of the server itself first: on a server without RandR, libXrandr's own query keeps
    // a record for the display that it never frees.
    int randrOpcode = 0;
    x11.randr.available = XQueryExtension(display, "RANDR", &randrOpcode, &x11.randr.eventBase,
                                          &x11.randr.errorBase) &&
                          XRRQueryExtension(display, &x11.randr.eventBase, &x11.randr.errorBase);
    if (x11.randr.available) {
        if (!XRRQueryVersion(display, &x11.randr.versionMajor, &x11.randr.versionMinor)) {
            _tovuInputError(TOVU_PLATFORM_ERROR, "X11: Failed to query RandR version");
            return false;
        }
        // Outputs, CRTCs and their gamma came with 1.2; primary outputs with 1.3.
        if (x11.randr.versionMajor == 1 && x11.randr.versionMinor < 3) x11.randr.available = false;
        probeRandrGamma();
    }
    if (x11.randr.available) _tovuX11WatchMonitorChanges();

    // The extension query gives event and error bases; the version has a request of its own.
    int xineramaEventBase = 0, xineramaErrorBase = 0;
    if (XineramaQueryExtension(display, &xineramaEventBase, &xineramaErrorBase) &&
        XineramaQueryVersion(display, &x11.xinerama.versionMajor, &x11.xinerama.versionMinor)) {
        x11.xinerama.available = XineramaIsActive(display);
    }

    if (XQueryExtension(display, "XInputExtension", &x11.xi.majorOpcode, &x11.xi.eventBase,
                        &x11.xi.errorBase)) {
        x11.xi.versionMajor = 2;
        x11.xi.versionMinor = 0;
        if (XIQueryVersion(display, &x11.xi.versionMajor, &x11.xi.versionMinor) != BadRequest)
            x11.xi.available = true;
    }

    x11.xkb.versionMajor = 1;
    x11.xkb.versionMinor = 0;
    x11.xkb.available =
        XkbQueryExtension(display, &x11.xkb.majorOpcode, &x11.xkb.eventBase, &x11.xkb.errorBase,
                          &x11.xkb.versionMajor, &x11.xkb.versionMinor);
    if (x11.xkb.available) {
        Bool supported = False;
        if (XkbSetDetectableAutoRepeat(display, True, &supported) && supported)
            x11.xkb.detectable = true;
    }

    _tovuX11BuildKeyCodeTable();
    _tovuX11SelectKeyboardEvents();
    detectEwmhSupport(lookedUp);
    for (size_t row = 0; row < std::size(atomTable); row++) {
        if (atomTable[row].rule == Interning::Existing)
            _tovu.x11.*atomTable[row].field = lookedUp[row];
    }
    return true;
}

void createInvisibleCursor(void) {
    unsigned char pixels[16 * 16 * 4] = {};
    const TovuImage image = {16, 16, pixels};
    _tovu.x11.invisibleCursor = _tovuCreateCursor(&image, 0, 0);
}

// Windows get an input context only for the style with neither pre-edit nor status area.
bool inputMethodStyleUsable(void) {
    XIMStyles* styles = nullptr;
    if (XGetIMValues(_tovu.x11.inputMethod, XNQueryInputStyle, &styles, nullptr) != nullptr)
        return false;
    const std::unique_ptr<XIMStyles, XFreeDeleter> owner(styles);
    if (!styles) return false;

    for (unsigned short i = 0; i < styles->count_styles; i++) {
        if (styles->supported_styles[i] == (XIMPreeditNothing | XIMStatusNothing)) return true;
    }
    return false;
}

}  // namespace

// Xlib's modifiers ("@im=name@..."): an im name other than none or local (Xlib's own input
// method, also taken when no name is given) is an input method server.
bool _tovuX11NamesInputMethodServer(const char* modifiers) {
    if (!modifiers) return false;
    const char* im = std::strstr(modifiers, "@im=");
    if (!im) return false;
    const std::string_view name(im + 4, std::strcspn(im + 4, "@"));
    return !name.empty() && name != "none" && name != "local";
}

void _tovuOpenInputMethod(void) {
    if (!_tovu.x11.inputMethodPending) return;
    _tovu.x11.inputMethodPending = false;
    _tovu.x11.inputMethod = XOpenIM(_tovu.x11.display, nullptr, nullptr, nullptr);
    if (_tovu.x11.inputMethod && !inputMethodStyleUsable()) {
        XCloseIM(_tovu.x11.inputMethod);
        _tovu.x11.inputMethod = nullptr;
    }
}

void _tovuGrabXErrorHandler(void) {
    _tovu.x11.errorCode = Success;
    const XErrorHandler previous = XSetErrorHandler(trapXError);
    // Grabs do not nest; a second grab must not make the trap its own predecessor.
    if (previous != trapXError) previousErrorHandler = previous;
}

void _tovuReleaseXErrorHandler(void) {
    // Errors of the requests made under the trap arrive while it is still installed. When the
    // server has answered the last request Xlib sent (a request with a reply was the last
    // one), every error before it has been handled already and the round trip is saved.
    // Requests a library sends past Xlib (GLX over XCB) are not counted here: their callers
    // wait for the server themselves before the release.
    Display* display = _tovu.x11.display;
    if (display && LastKnownRequestProcessed(display) != NextRequest(display) - 1)
        XSync(display, False);
    // Back to what was there before: Xlib's default unless the application set its own.
    XSetErrorHandler(previousErrorHandler);
    previousErrorHandler = nullptr;
}

void _tovuInputXError(int code, const char* message) {
    char text[8192];
    XGetErrorText(_tovu.x11.display, _tovu.x11.errorCode, text, sizeof(text));
    _tovuInputError(code, "%s: %s", message, text);
}

int _tovuX11Init(void) {
    // Text input needs the environment's character type; a locale the application chose stays.
    const char* locale = std::setlocale(LC_CTYPE, nullptr);
    if (locale && std::strcmp(locale, "C") == 0) std::setlocale(LC_CTYPE, "");

    XInitThreads();

    _tovu.x11.display = XOpenDisplay(nullptr);
    if (!_tovu.x11.display) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "X11: Failed to open X display");
        return false;
    }
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    _tovu.x11.remoteServer = getsockname(ConnectionNumber(_tovu.x11.display),
                                         reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
                             address.ss_family != AF_UNIX;
    _tovu.x11.screen = DefaultScreen(_tovu.x11.display);
    _tovu.x11.root = RootWindow(_tovu.x11.display, _tovu.x11.screen);
    _tovu.x11.windowContext = static_cast<XContext>(XrmUniqueQuark());

    if (!initX11Extensions()) return false;
    _tovuX11InitContentScale();

    createInvisibleCursor();
    // The modifiers are taken from the environment now; the input method itself is opened
    // later (_tovuOpenInputMethod).
    if (XSupportsLocale()) {
        _tovu.x11.inputMethodServer = _tovuX11NamesInputMethodServer(XSetLocaleModifiers(""));
        _tovu.x11.inputMethodPending = true;
    }

    return _tovuInitContextAPI();
}

void _tovuX11Terminate(void) {
    if (_tovu.x11.invisibleCursor) {
        XFreeCursor(_tovu.x11.display, _tovu.x11.invisibleCursor);
        _tovu.x11.invisibleCursor = 0;
    }

    _tovuTerminateSelectionTransfers();
    _tovuFree(_tovu.x11.clipboardString);
    _tovu.x11.clipboardString = nullptr;

    if (_tovu.x11.inputMethod) {
        XCloseIM(_tovu.x11.inputMethod);
        _tovu.x11.inputMethod = nullptr;
    }

    _tovuTerminateContextAPI();

    if (_tovu.x11.display) {
        XCloseDisplay(_tovu.x11.display);
        _tovu.x11.display = nullptr;
    }
}

int _tovuX11GetPlatform(void) {
    return TOVU_PLATFORM_X11;
}

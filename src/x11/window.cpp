// X11 windows: creation, what the window manager is told (ICCCM, EWMH, Motif hints), full
// screen in and out, and the simple window requests and queries.
#include <X11/extensions/XInput2.h>
#include <unistd.h>

#include <initializer_list>

#include "x11/x11_internal.h"

#include <tovu/tovu_native.h>

namespace {

constexpr long kNetWmStateRemove = 0;
constexpr long kNetWmStateAdd = 1;
// EWMH source indication: the request comes from an ordinary application.
constexpr long kSourceApplication = 1;
// Motif hints: flags says the decorations field is valid, and decorations is 0.
constexpr long kMotifHintsDecorations = 2;
constexpr long kXdndVersion = 5;
constexpr double kFrameExtentsTimeout = 0.5;

constexpr long kWindowEventMask = KeyPressMask | KeyReleaseMask | ButtonPressMask |
                                  ButtonReleaseMask | EnterWindowMask | LeaveWindowMask |
                                  PointerMotionMask | ExposureMask | VisibilityChangeMask |
                                  StructureNotifyMask | FocusChangeMask | PropertyChangeMask;

Display* display() {
    return _tovu.x11.display;
}

void sendNetWmState(TovuWindow* window, Atom state, long action) {
    _tovuX11SendClientMessageToRoot(window->x11.handle, _tovu.x11.NET_WM_STATE, action, state, 0,
                                    kSourceApplication);
}

// A window title cut to what one request carries, in the encodings it is stored in; owns the
// cut copy when a cut was needed.
class TitleText {
public:
    explicit TitleText(const char* title) : text_(title) {
        // A quarter of the largest request: compound text, which WM_NAME may be converted to,
        // takes at most four bytes per UTF-8 byte (an escape sequence and the character), and
        // WM_CLASS holds the title twice.
        long units = XExtendedMaxRequestSize(display());
        if (units <= 0) units = XMaxRequestSize(display());
        const size_t limit = (static_cast<size_t>(units) * 4 - 64) / 4;
        length_ = _tovuUtf8PrefixLength(title, limit);
        if (title[length_] == '\0') return;
        copy_ = static_cast<char*>(_tovuCalloc(length_ + 1, 1));
        if (copy_) {
            for (size_t i = 0; i < length_; i++) copy_[i] = title[i];
            text_ = copy_;
        } else {
            text_ = "";
            length_ = 0;
        }
    }
    ~TitleText() { _tovuFree(copy_); }
    TitleText(const TitleText&) = delete;
    TitleText& operator=(const TitleText&) = delete;
    char* text() const { return const_cast<char*>(text_); }
    size_t length() const { return length_; }

private:
    const char* text_;
    char* copy_ = nullptr;
    size_t length_ = 0;
};

// The title in every property that carries it, unflushed.
void writeTitle(Window handle, const char* title) {
    // A longer title is cut at a character boundary: beyond one request the server would
    // answer BadLength, which ends the process.
    const TitleText cut(title);
    char* text = cut.text();
    Xutf8SetWMProperties(display(), handle, text, text, nullptr, 0, nullptr, nullptr, nullptr);
    for (Atom property : {_tovu.x11.NET_WM_NAME, _tovu.x11.NET_WM_ICON_NAME}) {
        if (!property) continue;
        XChangeProperty(display(), handle, property, _tovu.x11.UTF8_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text),
                        static_cast<int>(cut.length()));
    }
}

bool ewmhFullScreen() {
    return _tovu.x11.NET_WM_STATE && _tovu.x11.NET_WM_STATE_FULLSCREEN;
}

bool setProtocolsAndHints(TovuWindow* window, const TovuWndConfig* wndconfig) {
    const Window handle = window->x11.handle;

    Atom protocols[2];
    int protocolCount = 0;
    if (_tovu.x11.WM_DELETE_WINDOW) protocols[protocolCount++] = _tovu.x11.WM_DELETE_WINDOW;
    if (_tovu.x11.NET_WM_PING) protocols[protocolCount++] = _tovu.x11.NET_WM_PING;
    if (protocolCount > 0) XSetWMProtocols(display(), handle, protocols, protocolCount);

    if (_tovu.x11.NET_WM_PID) {
        const long pid = getpid();
        _tovuX11WriteProperty32(handle, _tovu.x11.NET_WM_PID, XA_CARDINAL, &pid, 1);
    }

    XOwner<XWMHints> hints(XAllocWMHints());
    if (!hints) {
        _tovuInputError(TOVU_OUT_OF_MEMORY, "X11: Failed to allocate WM hints");
        return false;
    }
    hints->flags = StateHint;
    hints->initial_state = NormalState;
    XSetWMHints(display(), handle, hints.get());

    _tovuX11WriteNormalHints(window, wndconfig->width, wndconfig->height, true);

    if (wndconfig->title && wndconfig->title[0]) {
        XOwner<XClassHint> classHint(XAllocClassHint());
        if (!classHint) {
            _tovuInputError(TOVU_OUT_OF_MEMORY, "X11: Failed to allocate class hint");
            return false;
        }
        const TitleText title(wndconfig->title);
        classHint->res_name = title.text();
        classHint->res_class = title.text();
        XSetClassHint(display(), handle, classHint.get());
    }
    return true;
}

void createInputContext(TovuWindow* window) {
    _tovuX11CreateInputContext(window);
}

bool createXWindow(TovuWindow* window, const TovuWndConfig* wndconfig) {
    // A window without a context has the screen's default visual (which Vulkan's presentation
    // support is asked about).
    const auto* info = static_cast<const XVisualInfo*>(window->glx.visual);
    Visual* visual = info ? info->visual : DefaultVisual(display(), _tovu.x11.screen);
    const int depth = info ? info->depth : DefaultDepth(display(), _tovu.x11.screen);
    window->x11.colormap = XCreateColormap(display(), _tovu.x11.root, visual, AllocNone);

    XSetWindowAttributes attributes{};
    attributes.colormap = window->x11.colormap;
    attributes.border_pixel = 0;
    attributes.event_mask = kWindowEventMask;

    _tovuGrabXErrorHandler();
    window->x11.handle = XCreateWindow(display(), _tovu.x11.root, 0, 0, wndconfig->width,
                                       wndconfig->height, 0, depth, InputOutput, visual,
                                       CWBorderPixel | CWEventMask | CWColormap, &attributes);
    _tovuReleaseXErrorHandler();
    // The visual is needed for the window's creation only.
    if (info) XFree(window->glx.visual);
    window->glx.visual = nullptr;
    // Xlib hands out the id before the server has answered, so a refused window still has a
    // non-zero id: the trapped error is what tells. The id names nothing and must not be used.
    if (!window->x11.handle || _tovu.x11.errorCode != Success) {
        window->x11.handle = 0;
        _tovuInputXError(TOVU_PLATFORM_ERROR, "X11: Failed to create window");
        return false;
    }
    const Window handle = window->x11.handle;

    if (!wndconfig->decorated) {
        const long motif[5] = {kMotifHintsDecorations, 0, 0, 0, 0};
        _tovuX11WriteProperty32(handle, _tovu.x11.MOTIF_WM_HINTS, _tovu.x11.MOTIF_WM_HINTS, motif,
                                5);
    }

    XSaveContext(display(), handle, _tovu.x11.windowContext, reinterpret_cast<XPointer>(window));

    if (wndconfig->monitor && !_tovu.x11.ewmhSupported) {
        // Without an EWMH window manager nothing else keeps a full-screen window on top.
        XSetWindowAttributes redirect{};
        redirect.override_redirect = True;
        XChangeWindowAttributes(display(), handle, CWOverrideRedirect, &redirect);
        window->x11.overrideRedirect = true;
    }

    if (!setProtocolsAndHints(window, wndconfig)) return false;

    if (_tovu.x11.xi.available) {
        unsigned char mask[XIMaskLen(XI_Motion)] = {};
        XISetMask(mask, XI_Motion);
        XIEventMask eventMask{XIAllMasterDevices, static_cast<int>(sizeof(mask)), mask};
        XISelectEvents(display(), handle, &eventMask, 1);
    }

    if (_tovu.x11.XdndAware)
        _tovuX11WriteProperty32(handle, _tovu.x11.XdndAware, XA_ATOM, &kXdndVersion, 1);

    // EWMH: a window manager reads the initial state from the property when it maps the
    // window and ignores state messages about windows it does not manage yet, so the still
    // unmapped window carries the state itself.
    long states[3];
    int stateCount = 0;
    const bool above = wndconfig->floating && !wndconfig->monitor && _tovu.x11.NET_WM_STATE &&
                       _tovu.x11.NET_WM_STATE_ABOVE;
    if (above) states[stateCount++] = static_cast<long>(_tovu.x11.NET_WM_STATE_ABOVE);
    if (wndconfig->maximized && !wndconfig->monitor && _tovuX11MaximizeAvailable()) {
        states[stateCount++] = static_cast<long>(_tovu.x11.NET_WM_STATE_MAXIMIZED_VERT);
        states[stateCount++] = static_cast<long>(_tovu.x11.NET_WM_STATE_MAXIMIZED_HORZ);
    }
    if (stateCount > 0)
        _tovuX11WriteProperty32(handle, _tovu.x11.NET_WM_STATE, XA_ATOM, states, stateCount);
    if (above) sendNetWmState(window, _tovu.x11.NET_WM_STATE_ABOVE, kNetWmStateAdd);

    // Sent with the rest of the creation: the requests that follow flush it.
    writeTitle(handle, wndconfig->title ? wndconfig->title : "");

    // Xlib complains on standard error about a request to an extension the server lacks.
    if (_tovu.x11.randr.available) XRRSelectInput(display(), handle, RRScreenChangeNotifyMask);

    if (_tovu.x11.inputMethodServer) _tovuOpenInputMethod();
    if (_tovu.x11.inputMethod)
        createInputContext(window);
    else
        window->x11.inputContextPending = _tovu.x11.inputMethodPending;

    // No window manager has seen the window yet: it is where and as large as it was created
    // (a child of the root at its origin, without border), so asking the server would only
    // cost two round trips.
    window->x11.parent = _tovu.x11.root;
    window->x11.xpos = 0;
    window->x11.ypos = 0;
    window->x11.width = wndconfig->width;
    window->x11.height = wndconfig->height;
    return true;
}

// The screen saver is off while any full-screen window lasts; the last one gives it back.
void holdScreenSaver() {
    auto& saver = _tovu.x11.saver;
    if (saver.count == 0) {
        XGetScreenSaver(display(), &saver.timeout, &saver.interval, &saver.blanking,
                        &saver.exposure);
        // A timeout of 0 switches the saver off.
        XSetScreenSaver(display(), 0, 0, DontPreferBlanking, DefaultExposures);
    }
    saver.count++;
}

void releaseScreenSaver() {
    auto& saver = _tovu.x11.saver;
    if (--saver.count == 0)
        XSetScreenSaver(display(), saver.timeout, saver.interval, saver.blanking, saver.exposure);
}

void startFullScreen(TovuWindow* window) {
    TovuMonitor* monitor = window->monitor;
    holdScreenSaver();
    window->x11.fullScreen = true;

    _tovuSetVideoMode(monitor, &window->videoMode);

    const Window handle = window->x11.handle;
    if (_tovu.x11.NET_WM_BYPASS_COMPOSITOR) {
        const long bypass = 1;
        _tovuX11WriteProperty32(handle, _tovu.x11.NET_WM_BYPASS_COMPOSITOR, XA_CARDINAL, &bypass,
                                1);
    }

    if (_tovu.x11.xinerama.available && _tovu.x11.NET_WM_FULLSCREEN_MONITORS) {
        // Top, bottom, left and right edge all on the one monitor.
        const long index = monitor->x11.xineramaIndex;
        _tovuX11SendClientMessageToRoot(handle, _tovu.x11.NET_WM_FULLSCREEN_MONITORS, index, index,
                                        index, index, 0);
    }

    if (ewmhFullScreen()) {
        int xpos = 0, ypos = 0;
        _tovuX11GetMonitorPos(monitor, &xpos, &ypos);
        _tovuX11SetWindowPos(window, xpos, ypos);
        if (_tovu.x11.NET_ACTIVE_WINDOW)
            _tovuX11SendClientMessageToRoot(handle, _tovu.x11.NET_ACTIVE_WINDOW, kSourceApplication,
                                            0, 0);
        sendNetWmState(window, _tovu.x11.NET_WM_STATE_FULLSCREEN, kNetWmStateAdd);
    } else if (window->x11.overrideRedirect) {
        // Nobody manages the window: place it over the monitor and take the focus ourselves.
        int xpos = 0, ypos = 0;
        TovuVidMode mode{};
        _tovuX11GetMonitorPos(monitor, &xpos, &ypos);
        _tovuX11GetVideoMode(monitor, &mode);
        XRaiseWindow(display(), handle);
        XSetInputFocus(display(), handle, RevertToParent, CurrentTime);
        XMoveWindow(display(), handle, xpos, ypos);
        XResizeWindow(display(), handle, mode.width, mode.height);
    }
    XFlush(display());
}

void stopFullScreen(TovuWindow* window) {
    window->x11.fullScreen = false;
    // A monitor that went away took its mode with it: nothing to restore there.
    if (window->monitor) _tovuRestoreVideoMode(window->monitor);

    releaseScreenSaver();

    if (_tovu.x11.NET_WM_BYPASS_COMPOSITOR) {
        const long bypass = 0;
        _tovuX11WriteProperty32(window->x11.handle, _tovu.x11.NET_WM_BYPASS_COMPOSITOR, XA_CARDINAL,
                                &bypass, 1);
    }
    if (ewmhFullScreen())
        sendNetWmState(window, _tovu.x11.NET_WM_STATE_FULLSCREEN, kNetWmStateRemove);
}

Bool isFrameExtentsNotify(Display*, XEvent* event, XPointer arg) {
    const auto* window = reinterpret_cast<const TovuWindow*>(arg);
    return event->type == PropertyNotify && event->xproperty.state == PropertyNewValue &&
           event->xproperty.window == window->x11.handle &&
           event->xproperty.atom == _tovu.x11.NET_FRAME_EXTENTS;
}

// Asks the window manager for the extents of a window it has not mapped yet and waits for
// them; false when it did not answer in time (the error is reported).
bool requestFrameExtents(TovuWindow* window) {
    _tovuX11SendClientMessageToRoot(window->x11.handle, _tovu.x11.NET_REQUEST_FRAME_EXTENTS, 0);
    const double start = _tovuPlatformGetTime();
    XEvent event;
    while (!XCheckIfEvent(display(), &event, isFrameExtentsNotify,
                          reinterpret_cast<XPointer>(window))) {
        const double remaining = start + kFrameExtentsTimeout - _tovuPlatformGetTime();
        if (remaining <= 0.0) {
            _tovuInputError(TOVU_PLATFORM_ERROR,
                            "X11: The window manager has a broken _NET_REQUEST_FRAME_EXTENTS "
                            "implementation; please report this issue");
            return false;
        }
        timeval timeout{0, static_cast<suseconds_t>(remaining * 1e6)};
        _tovuX11SelectDisplayConnection(&timeout);
    }
    return true;
}

// Adds or removes both maximised states: by a message to the window manager once the window was
// mapped (the manager handles the map request, which comes first, before the message), in the
// property itself for a window never mapped or unmapped since (the manager reads it when the
// window is mapped, and ignores messages about windows it does not manage).
void changeMaximized(TovuWindow* window, long action) {
    const Atom vertical = _tovu.x11.NET_WM_STATE_MAXIMIZED_VERT;
    const Atom horizontal = _tovu.x11.NET_WM_STATE_MAXIMIZED_HORZ;
    if (window->x11.mapAsked) {
        _tovuX11SendClientMessageToRoot(window->x11.handle, _tovu.x11.NET_WM_STATE, action,
                                        static_cast<long>(vertical), static_cast<long>(horizontal),
                                        kSourceApplication);
        XFlush(display());
        return;
    }
    long kept[64];
    int count = 0;
    TovuPropertyReaderX11 reader;
    reader.read(window->x11.handle, _tovu.x11.NET_WM_STATE, false, sizeof(kept) / 2);
    if (const auto states = reader.items<32>(XA_ATOM, 0, 60)) {
        for (long state : *states)
            if (static_cast<Atom>(state) != vertical && static_cast<Atom>(state) != horizontal)
                kept[count++] = state;
    }
    if (action == kNetWmStateAdd) {
        kept[count++] = static_cast<long>(vertical);
        kept[count++] = static_cast<long>(horizontal);
    }
    _tovuX11WriteProperty32(window->x11.handle, _tovu.x11.NET_WM_STATE, XA_ATOM, kept, count);
    XFlush(display());
}

bool iconificationAllowed(TovuWindow* window) {
    if (!window->x11.overrideRedirect) return true;
    _tovuInputError(TOVU_PLATFORM_ERROR,
                    "X11: Iconification of full screen windows requires a WM that supports EWMH");
    return false;
}

// ---- full screen switched at run time ----


// Without an EWMH window manager a full-screen window is override-redirect, so that no window
// manager places or covers it; a windowed one is managed again. The attribute counts only when
// the window is mapped, so a mapped window is unmapped around the change (and mapped again by
// the caller). Answers whether it was unmapped.
bool setOverrideRedirect(TovuWindow* window, bool redirect) {
    if (window->x11.overrideRedirect == redirect) return false;
    const Window handle = window->x11.handle;
    const bool unmapped = _tovuX11WindowVisible(window);
    if (unmapped) XUnmapWindow(display(), handle);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = redirect ? True : False;
    XChangeWindowAttributes(display(), handle, CWOverrideRedirect, &attributes);
    window->x11.overrideRedirect = redirect;
    return unmapped;
}

void enterFullScreen(TovuWindow* window) {
    if (!_tovu.x11.ewmhSupported) setOverrideRedirect(window, true);
    _tovuX11WriteNormalHints(window, 0, 0, false);
    // A full-screen window is always shown, as one created so is.
    _tovuX11ShowWindow(window);
    startFullScreen(window);
}

void becomeWindowed(TovuWindow* window, int xpos, int ypos, int width, int height) {
    const bool unmapped = setOverrideRedirect(window, false);
    _tovuX11WriteNormalHints(window, width, height, false);
    if (_tovu.x11.NET_WM_BYPASS_COMPOSITOR) {
        const long bypass = 0;
        _tovuX11WriteProperty32(window->x11.handle, _tovu.x11.NET_WM_BYPASS_COMPOSITOR, XA_CARDINAL,
                                &bypass, 1);
    }
    // The window manager handles the state change before this request (they arrive in order),
    // so the geometry it restores from before full screen gives way to the one asked for.
    XMoveResizeWindow(display(), window->x11.handle, xpos, ypos, static_cast<unsigned int>(width),
                      static_cast<unsigned int>(height));
    if (unmapped) XMapRaised(display(), window->x11.handle);
}

}  // namespace

void _tovuX11SetWindowMonitor(TovuWindow* window, TovuMonitor* previous, int xpos, int ypos,
                              int width, int height) {
    TovuMonitor* monitor = window->monitor;
    if (monitor && monitor == previous && window->x11.fullScreen) {
        // Only a new video mode on the same monitor.
        _tovuX11SetWindowSize(window, width, height);
        return;
    }

    // The monitor left gets its mode back first; the screen saver stays off until the window
    // is windowed, so that moving between monitors leaves it alone.
    const bool wasFullScreen = window->x11.fullScreen;
    if (wasFullScreen) {
        window->x11.fullScreen = false;
        if (previous) _tovuRestoreVideoMode(previous);
        if (ewmhFullScreen())
            sendNetWmState(window, _tovu.x11.NET_WM_STATE_FULLSCREEN, kNetWmStateRemove);
    }
    if (monitor)
        enterFullScreen(window);
    else
        becomeWindowed(window, xpos, ypos, width, height);
    if (wasFullScreen) releaseScreenSaver();
    XFlush(display());
}

void _tovuX11LeaveFullScreenOfLostMonitor(TovuWindow* window) {
    if (window->x11.fullScreen && !window->monitor) stopFullScreen(window);
}

void _tovuCreatePendingInputContext(TovuWindow* window) {
    if (!window->x11.inputContextPending) return;
    window->x11.inputContextPending = false;
    _tovuOpenInputMethod();
    if (_tovu.x11.inputMethod) createInputContext(window);
}

int _tovuX11CreateWindow(TovuWindow* window, const TovuWndConfig* wndconfig,
                         const TovuCtxConfig* ctxconfig, const TovuFbConfig* fbconfig) {
    // Without a compositing manager nothing would show through: an opaque window then.
    TovuFbConfig desired = *fbconfig;
    if (desired.transparent && !_tovuX11CompositingManagerRuns()) desired.transparent = false;
    if (ctxconfig->api != TOVU_NO_API && !_tovuCreateContext(window, ctxconfig, &desired))
        return false;
    window->transparent = ctxconfig->api != TOVU_NO_API && desired.transparent &&
                          _tovuX11VisualHasAlpha(window->glx.visual);
    TovuWndConfig scaled = *wndconfig;
    _tovuX11StartContentScale(window, &scaled);
    if (!createXWindow(window, &scaled)) return false;
    if (wndconfig->monitor) {
        _tovuX11ShowWindow(window);
        startFullScreen(window);
    }
    return true;
}

void _tovuX11DestroyWindow(TovuWindow* window) {
    // Only a window that reached full screen has a video mode and a screen saver to give back:
    // one whose creation failed earlier must not undo what other full-screen windows set.
    if (window->monitor && window->x11.fullScreen) stopFullScreen(window);

    if (window->x11.inputContext) {
        XDestroyIC(window->x11.inputContext);
        window->x11.inputContext = nullptr;
    }

    _tovuDestroyContext(window);

    if (window->x11.handle) {
        // ICCCM: text we own would die with the window; the clipboard manager keeps it alive.
        // Without text there is nothing to hand over, and no need to ask who owns it.
        if (_tovu.x11.clipboardString &&
            XGetSelectionOwner(display(), _tovu.x11.CLIPBOARD) == window->x11.handle)
            _tovuX11HandOverClipboard(window);
        _tovuX11ForgetWindowHandle(window->x11.handle);
        XUnmapWindow(display(), window->x11.handle);
        XDestroyWindow(display(), window->x11.handle);
        window->x11.handle = 0;
    }

    if (window->x11.colormap) {
        XFreeColormap(display(), window->x11.colormap);
        window->x11.colormap = 0;
    }

    XFlush(display());
}

void _tovuX11SetWindowTitle(TovuWindow* window, const char* title) {
    writeTitle(window->x11.handle, title);
    XFlush(display());
}

void _tovuX11GetWindowPos(TovuWindow* window, int* xpos, int* ypos) {
    // The client area's upper-left corner in root coordinates, frame or not.
    Window child = None;
    int x = 0, y = 0;
    XTranslateCoordinates(display(), window->x11.handle, _tovu.x11.root, 0, 0, &x, &y, &child);
    if (xpos) *xpos = x;
    if (ypos) *ypos = y;
}

void _tovuX11SetWindowPos(TovuWindow* window, int xpos, int ypos) {
    XMoveWindow(display(), window->x11.handle, xpos, ypos);
    XFlush(display());
}

void _tovuX11GetWindowSize(TovuWindow* window, int* width, int* height) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display(), window->x11.handle, &attributes);
    if (width) *width = attributes.width;
    if (height) *height = attributes.height;
}

void _tovuX11SetWindowSize(TovuWindow* window, int width, int height) {
    if (window->monitor) {
        _tovuSetVideoMode(window->monitor, &window->videoMode);
        if (window->x11.overrideRedirect) {
            TovuVidMode mode{};
            _tovuX11GetVideoMode(window->monitor, &mode);
            XResizeWindow(display(), window->x11.handle, mode.width, mode.height);
        }
    } else {
        if (!window->resizable) _tovuX11WriteNormalHints(window, width, height, false);
        XResizeWindow(display(), window->x11.handle, width, height);
    }
    XFlush(display());
}

void _tovuX11GetFramebufferSize(TovuWindow* window, int* width, int* height) {
    // X11 windows are sized in pixels.
    _tovuX11GetWindowSize(window, width, height);
}

void _tovuX11GetWindowFrameSize(TovuWindow* window, int* left, int* top, int* right, int* bottom) {
    if (!_tovu.x11.NET_FRAME_EXTENTS) return;
    if (!_tovuX11WindowVisible(window) && _tovu.x11.NET_REQUEST_FRAME_EXTENTS &&
        !requestFrameExtents(window))
        return;

    // EWMH: left, right, top, bottom.
    TovuPropertyReaderX11 reader;
    reader.read(window->x11.handle, _tovu.x11.NET_FRAME_EXTENTS);
    const auto extents = reader.items<32>(XA_CARDINAL, 4, 4);
    if (!extents) return;
    if (left) *left = static_cast<int>((*extents)[0]);
    if (top) *top = static_cast<int>((*extents)[2]);
    if (right) *right = static_cast<int>((*extents)[1]);
    if (bottom) *bottom = static_cast<int>((*extents)[3]);
}

void _tovuX11IconifyWindow(TovuWindow* window) {
    if (!iconificationAllowed(window)) return;
    XIconifyWindow(display(), window->x11.handle, _tovu.x11.screen);
    XFlush(display());
}

void _tovuX11RestoreWindow(TovuWindow* window) {
    if (!iconificationAllowed(window)) return;
    if (window->x11.maximized && _tovuX11MaximizeAvailable())
        changeMaximized(window, kNetWmStateRemove);
    XMapWindow(display(), window->x11.handle);
    window->x11.mapAsked = true;
    XFlush(display());
}

void _tovuX11MaximizeWindow(TovuWindow* window) {
    if (!_tovuX11MaximizeAvailable()) {
        // Nothing but a window manager maximises a window on X11.
        _tovuInputError(TOVU_FEATURE_UNAVAILABLE, nullptr);
        return;
    }
    if (window->x11.maximized) return;
    changeMaximized(window, kNetWmStateAdd);
}

int _tovuX11WindowMaximized(TovuWindow* window) {
    return window->x11.maximized ? 1 : 0;
}

void _tovuX11ShowWindow(TovuWindow* window) {
    XDeleteProperty(display(), window->x11.handle, _tovu.x11.NET_WM_USER_TIME);
    XMapRaised(display(), window->x11.handle);
    window->x11.mapAsked = true;
    XFlush(display());
}

void _tovuX11UnhideWindow(TovuWindow* window) {
    // EWMH: a user time of 0 asks the window manager not to focus the window as it maps it.
    const long never = 0;
    _tovuX11WriteProperty32(window->x11.handle, _tovu.x11.NET_WM_USER_TIME, XA_CARDINAL, &never, 1);
    XMapWindow(display(), window->x11.handle);
    window->x11.mapAsked = true;
    XFlush(display());
}

void _tovuX11HideWindow(TovuWindow* window) {
    XUnmapWindow(display(), window->x11.handle);
    window->x11.mapAsked = false;
    XFlush(display());
}

int _tovuX11WindowFocused(TovuWindow* window) {
    Window focused = None;
    int revertTo = 0;
    XGetInputFocus(display(), &focused, &revertTo);
    return focused == window->x11.handle;
}

int _tovuX11WindowIconified(TovuWindow* window) {
    return _tovuX11ReadWmState(window) == IconicState;
}

int _tovuX11WindowVisible(TovuWindow* window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display(), window->x11.handle, &attributes);
    return attributes.map_state == IsViewable;
}

extern "C" TOVUAPI Display* tovuGetX11Display(void) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);
    _TOVU_REQUIRE_X11_OR_RETURN(nullptr);
    return _tovu.x11.display;
}

extern "C" TOVUAPI Window tovuGetX11Window(TovuWindow* window) {
    _TOVU_REQUIRE_INIT_OR_RETURN(None);
    _TOVU_REQUIRE_X11_OR_RETURN(None);
    return window->x11.handle;
}

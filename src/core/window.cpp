// Window hints, window creation and destruction, window properties and attributes.
#include "internal.h"
#include "gl_calls.h"

#include <cstring>
#include <initializer_list>

namespace {

// Keeps the hint values in _tovu.hints and turns them into windows, then changes, queries and
// destroys those windows. The hint calls work through one table and tovuGetWindowAttrib through
// another, so a new token needs a new row and no new branch. tovuCreateWindow copies the hints
// into three config records, links a new window record into _tovu.windowListHead and lets the
// backend build the native window; tovuDestroyWindow undoes all of this and also serves as the
// cleanup of a failed creation. The other public calls first require an initialised library, then
// check arguments where needed, update the record and call the _tovuPlatform function.
struct HintField {
    int token;
    int TovuHints::*field;
    int defaultValue;
};

// Every hint the application may set, with the field it names and its default.
constexpr HintField hintFields[] = {
    {TOVU_RED_BITS, &TovuHints::redBits, 8},
    {TOVU_GREEN_BITS, &TovuHints::greenBits, 8},
    {TOVU_BLUE_BITS, &TovuHints::blueBits, 8},
    {TOVU_ALPHA_BITS, &TovuHints::alphaBits, 8},
    {TOVU_DEPTH_BITS, &TovuHints::depthBits, 24},
    {TOVU_STENCIL_BITS, &TovuHints::stencilBits, 8},
    {TOVU_ACCUM_RED_BITS, &TovuHints::accumRedBits, 0},
    {TOVU_ACCUM_GREEN_BITS, &TovuHints::accumGreenBits, 0},
    {TOVU_ACCUM_BLUE_BITS, &TovuHints::accumBlueBits, 0},
    {TOVU_ACCUM_ALPHA_BITS, &TovuHints::accumAlphaBits, 0},
    {TOVU_AUX_BUFFERS, &TovuHints::auxBuffers, 0},
    {TOVU_STEREO, &TovuHints::stereo, 0},
    {TOVU_RESIZABLE, &TovuHints::resizable, 1},
    {TOVU_VISIBLE, &TovuHints::visible, 1},
    {TOVU_DECORATED, &TovuHints::decorated, 1},
    {TOVU_FOCUSED, &TovuHints::focused, 1},
    {TOVU_AUTO_ICONIFY, &TovuHints::autoIconify, 1},
    {TOVU_FLOATING, &TovuHints::floating, 0},
    {TOVU_SAMPLES, &TovuHints::samples, 0},
    {TOVU_SRGB_CAPABLE, &TovuHints::sRGB, 0},
    {TOVU_REFRESH_RATE, &TovuHints::refreshRate, TOVU_DONT_CARE},
    {TOVU_DOUBLEBUFFER, &TovuHints::doublebuffer, 1},
    {TOVU_CLIENT_API, &TovuHints::api, TOVU_OPENGL_API},
    {TOVU_CONTEXT_VERSION_MAJOR, &TovuHints::major, 1},
    {TOVU_CONTEXT_VERSION_MINOR, &TovuHints::minor, 0},
    {TOVU_OPENGL_FORWARD_COMPAT, &TovuHints::forward, 0},
    {TOVU_OPENGL_DEBUG_CONTEXT, &TovuHints::debug, 0},
    {TOVU_OPENGL_PROFILE, &TovuHints::profile, TOVU_OPENGL_ANY_PROFILE},
    {TOVU_CONTEXT_ROBUSTNESS, &TovuHints::robustness, TOVU_NO_ROBUSTNESS},
    {TOVU_CONTEXT_RELEASE_BEHAVIOR, &TovuHints::release, TOVU_ANY_RELEASE_BEHAVIOR},
    // Content scale.
    {TOVU_SCALE_TO_MONITOR, &TovuHints::scaleToMonitor, 0},
    {TOVU_MAXIMIZED, &TovuHints::maximized, 0},
};
// Compares counts only: 32 rows against the number of ints in TovuHints. It works as long as that
// struct holds nothing but int fields, and a field listed twice would hide one that is absent.
static_assert(sizeof(hintFields) / sizeof(hintFields[0]) == sizeof(TovuHints) / sizeof(int),
              "every hint field has a token");

// Pairs an attribute token with the function that answers it. The lambdas of the table capture
// nothing, so they convert to this plain function pointer, but only if they return exactly int;
// hence the int{...} around the bool fields.
struct WindowAttrib {
    int token;
    int (*answer)(TovuWindow* window);
};

// Focus, iconified, visible and maximized states are asked of the backend at each query, since the
// user can change them at any time. The rest comes from the window record. A full screen window
// answers 0 for maximized without a backend call.
constexpr WindowAttrib windowAttribs[] = {
    {TOVU_FOCUSED, [](TovuWindow* w) { return _tovuPlatformWindowFocused(w); }},
    {TOVU_ICONIFIED, [](TovuWindow* w) { return _tovuPlatformWindowIconified(w); }},
    {TOVU_RESIZABLE, [](TovuWindow* w) { return int{w->resizable}; }},
    {TOVU_VISIBLE, [](TovuWindow* w) { return _tovuPlatformWindowVisible(w); }},
    {TOVU_DECORATED, [](TovuWindow* w) { return int{w->decorated}; }},
    {TOVU_FLOATING, [](TovuWindow* w) { return int{w->floating}; }},
    {TOVU_CLIENT_API, [](TovuWindow* w) { return w->context.api; }},
    {TOVU_CONTEXT_VERSION_MAJOR, [](TovuWindow* w) { return w->context.major; }},
    {TOVU_CONTEXT_VERSION_MINOR, [](TovuWindow* w) { return w->context.minor; }},
    {TOVU_CONTEXT_REVISION, [](TovuWindow* w) { return w->context.revision; }},
    {TOVU_CONTEXT_ROBUSTNESS, [](TovuWindow* w) { return w->context.robustness; }},
    {TOVU_OPENGL_FORWARD_COMPAT, [](TovuWindow* w) { return int{w->context.forward}; }},
    {TOVU_OPENGL_DEBUG_CONTEXT, [](TovuWindow* w) { return int{w->context.debug}; }},
    {TOVU_OPENGL_PROFILE, [](TovuWindow* w) { return w->context.profile; }},
    {TOVU_CONTEXT_RELEASE_BEHAVIOR, [](TovuWindow* w) { return w->context.release; }},
    {TOVU_MAXIMIZED,
     [](TovuWindow* w) { return w->monitor ? 0 : _tovuPlatformWindowMaximized(w); }},
};

// The three read-only records handed to the backend, made from the hints in force.
void configsFromHints(const TovuHints& h, TovuFbConfig* fb, TovuWndConfig* wnd,
                      TovuCtxConfig* ctx) {
    *fb = TovuFbConfig{};
    // Only fb is reset here; wnd and ctx must arrive zeroed, because their size, title, monitor
    // and share fields are left for tovuCreateWindow to fill in.
    fb->redBits = h.redBits;
    fb->greenBits = h.greenBits;
    fb->blueBits = h.blueBits;
    fb->alphaBits = h.alphaBits;
    fb->depthBits = h.depthBits;
    fb->stencilBits = h.stencilBits;
    fb->accumRedBits = h.accumRedBits;
    fb->accumGreenBits = h.accumGreenBits;
    fb->accumBlueBits = h.accumBlueBits;
    fb->accumAlphaBits = h.accumAlphaBits;
    fb->auxBuffers = h.auxBuffers;
    // Any non-zero hint counts as true, so a stereo hint of 5 reaches the backend as 1.
    fb->stereo = h.stereo ? 1 : 0;
    fb->samples = h.samples;
    fb->sRGB = h.sRGB;
    fb->doublebuffer = h.doublebuffer ? 1 : 0;

    wnd->resizable = h.resizable != 0;
    wnd->visible = h.visible != 0;
    wnd->decorated = h.decorated != 0;
    wnd->focused = h.focused != 0;
    wnd->autoIconify = h.autoIconify != 0;
    wnd->floating = h.floating != 0;
    wnd->scaleToMonitor = h.scaleToMonitor != 0;
    wnd->maximized = h.maximized != 0;

    ctx->api = h.api;
    ctx->major = h.major;
    ctx->minor = h.minor;
    ctx->forward = h.forward != 0;
    ctx->debug = h.debug != 0;
    ctx->profile = h.profile;
    ctx->robustness = h.robustness;
    ctx->release = h.release;
}

// The largest window every backend can hold. X11 coordinates are 16-bit signed, so nothing
// beyond 32767 pixels of a side can be drawn or reported, and Win32 reports sizes and positions
// in 16-bit words. A four-byte pixel buffer of the whole window must also stay below 2 GiB: the
// GL stacks size it with 32-bit arithmetic (Mesa's software path aborts at 32767 x 32767).
constexpr int kMaxWindowSide = 32767;
// In pixels: 2^29 pixels of four bytes make 2 GiB. The limit itself can't be reached, since 16384
// x 32768 breaks the side limit; the largest accepted area at full width is 32767 x 16384 =
// 536,854,528 pixels, or 2,147,418,112 bytes.
constexpr long long kMaxWindowArea = 1LL << 29;

// Both limits are needed: 32767 x 32767 passes the side checks but has 1,073,676,289 pixels and
// fails on area. Zero and negative sides are refused first.
bool validWindowSize(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxWindowSide && height <= kMaxWindowSide &&
           static_cast<long long>(width) * height <= kMaxWindowArea;
}

void unlinkWindow(TovuWindow* window) {
    // Walks the links rather than the windows, so removing the head needs no special case. If the
    // window isn't in the list, the walk ends on a null link and nothing changes.
    TovuWindow** link = &_tovu.windowListHead;
    while (*link && *link != window) link = &(*link)->next;
    if (*link) *link = window->next;
}

}  // namespace

// Hints outlive tovuCreateWindow, which reads them without resetting them. Call this between two
// windows to keep the hints of the first from shaping the second.
extern "C" TOVUAPI void tovuDefaultWindowHints(void) {
    _TOVU_REQUIRE_INIT();
    std::memset(&_tovu.hints, 0, sizeof(_tovu.hints));
    for (const HintField& hint : hintFields) _tovu.hints.*hint.field = hint.defaultValue;
}

// Stores the value unchecked; context hints are judged only when tovuCreateWindow passes them to
// _tovuIsValidContextConfig. An unknown token reports an error and leaves all hints as they were.
extern "C" TOVUAPI void tovuWindowHint(int hint, int value) {
    _TOVU_REQUIRE_INIT();
    for (const HintField& entry : hintFields) {
        if (entry.token == hint) {
            _tovu.hints.*entry.field = value;
            return;
        }
    }
    _tovuInputError(TOVU_INVALID_ENUM, "Invalid window hint");
}

extern "C" TOVUAPI TovuWindow* tovuCreateWindow(int width, int height, const char* title,
                                                TovuMonitor* monitor, TovuWindow* share) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);

    if (!validWindowSize(width, height)) {
        _tovuInputError(TOVU_INVALID_VALUE, "Invalid window size");
        return nullptr;
    }
    // Every backend hands the title to a string call of the window system.
    if (!title) {
        _tovuInputError(TOVU_INVALID_VALUE, "Invalid window title");
        return nullptr;
    }

    TovuFbConfig fbconfig;
    TovuWndConfig wndconfig{};
    TovuCtxConfig ctxconfig{};
    // Hints supply the defaults, the arguments complete the records. The hints themselves stay
    // untouched by the changes made to these copies below.
    configsFromHints(_tovu.hints, &fbconfig, &wndconfig, &ctxconfig);
    wndconfig.width = width;
    wndconfig.height = height;
    wndconfig.title = title;
    wndconfig.monitor = monitor;
    ctxconfig.share = share;

    // This test and the next one run before anything is allocated, so they can return without
    // cleanup.
    if (share && share->noContext) {
        _tovuInputError(TOVU_NO_WINDOW_CONTEXT, "The window to share with has no context");
        return nullptr;
    }
    if (!_tovuIsValidContextConfig(&ctxconfig)) return nullptr;

    // Once the record is linked, each failure has to go through tovuDestroyWindow, which unlinks
    // and frees it.
    TovuWindow* window = _tovuAllocRecord<TovuWindow>();
    window->next = _tovu.windowListHead;
    _tovu.windowListHead = window;

    // Full screen overrides four hints. The requested mode takes its size from the arguments and
    // its colour depth and refresh rate from the hints, where the rate may be TOVU_DONT_CARE.
    if (monitor) {
        wndconfig.resizable = true;
        wndconfig.visible = true;
        wndconfig.focused = true;
        wndconfig.maximized = false;

        window->videoMode.width = width;
        window->videoMode.height = height;
        window->videoMode.redBits = _tovu.hints.redBits;
        window->videoMode.greenBits = _tovu.hints.greenBits;
        window->videoMode.blueBits = _tovu.hints.blueBits;
        window->videoMode.refreshRate = _tovu.hints.refreshRate;
    }

    // Copied after the full screen overrides, so such a window is recorded as resizable even if
    // the hint said 0.
    window->monitor = monitor;
    window->resizable = wndconfig.resizable;
    window->decorated = wndconfig.decorated;
    window->autoIconify = wndconfig.autoIconify;
    window->floating = wndconfig.floating;
    window->scaleToMonitor = wndconfig.scaleToMonitor;
    window->cursorMode = TOVU_CURSOR_NORMAL;
    window->noContext = ctxconfig.api == TOVU_NO_API;

    // A window without a context (for Vulkan) gets no context call at all.
    const bool hasContext = !window->noContext;
    // Remembered so that the caller's current context is the same after the call, whether creation
    // succeeds or fails.
    TovuWindow* previous = _tovuPlatformGetCurrentContext();

    bool created = _tovuPlatformCreateWindow(window, &wndconfig, &ctxconfig, &fbconfig);
    if (created && hasContext) {
        // _tovuRefreshContextAttribs is given no window and works on the current context, so the
        // new one must be made current first. The result is then compared with what was asked for,
        // and a context that falls short fails the whole creation.
        _tovuPlatformMakeContextCurrent(window);
        created = _tovuRefreshContextAttribs(&ctxconfig) && _tovuIsValidContext(&ctxconfig);
    }
    if (!created) {
        // The order matters: destroying the window detaches its context if it is current, which
        // leaves none, and only then is the previous one put back.
        tovuDestroyWindow(window);
        if (hasContext) _tovuPlatformMakeContextCurrent(previous);
        return nullptr;
    }

    if (hasContext) {
        // Start from a defined picture rather than whatever the new buffer held.
        glClear(TOVU_GL_COLOR_BUFFER_BIT);
        // Clear and swap both belong to the new context, so the previous one returns only after
        // them.
        _tovuPlatformSwapBuffers(window);
        _tovuPlatformMakeContextCurrent(previous);
    }

    if (monitor) {
        int windowWidth = 0, windowHeight = 0;
        // The centre is taken from the size the backend reports, not from the arguments. Integer
        // division drops half a pixel: 1367 wide gives 683.
        _tovuPlatformGetWindowSize(window, &windowWidth, &windowHeight);
        window->cursorPosX = windowWidth / 2;
        window->cursorPosY = windowHeight / 2;
        _tovuPlatformSetCursorPos(window, window->cursorPosX, window->cursorPosY);
    } else if (wndconfig.visible) {
        // A visible window created without focus takes the unhide path instead of the show path.
        // With the visible hint at 0 neither call is made and the window waits for tovuShowWindow.
        if (wndconfig.focused)
            _tovuPlatformShowWindow(window);
        else
            _tovuPlatformUnhideWindow(window);
    }
    return window;
}

// Accepts null. The steps go from the outside in: silence callbacks, drop references, destroy the
// native window, and free the record last, because the backend still reads it.
extern "C" TOVUAPI void tovuDestroyWindow(TovuWindow* window) {
    _TOVU_REQUIRE_INIT();
    if (!window) return;

    // Nothing reaches the application while the window goes away, and every intake call whose
    // callback is running for it learns that it is gone.
    std::memset(&window->callbacks, 0, sizeof(window->callbacks));
    // Guards form a chain through outer, one for each callback in progress. The walk doesn't stop
    // at the first match, since callbacks for the same window can be nested.
    for (TovuCallbackGuard* guard = _tovu.callbackGuards; guard; guard = guard->outer)
        if (guard->window == window) guard->alive = false;

    // The context must not stay current once its window is gone, and focusedWindow must not point
    // at a freed record.
    if (_tovuPlatformGetCurrentContext() == window) _tovuPlatformMakeContextCurrent(nullptr);
    if (_tovu.focusedWindow == window) _tovu.focusedWindow = nullptr;

    _tovuPlatformDestroyWindow(window);

    unlinkWindow(window);
    _tovuFree(window);
}

extern "C" TOVUAPI int tovuWindowShouldClose(TovuWindow* window) {
    _TOVU_REQUIRE_INIT_OR_RETURN(0);
    return window->shouldClose;
}

// A close callback can pass 0 here to cancel the request, as _tovuInputWindowCloseRequest raises
// the flag before it calls back.
extern "C" TOVUAPI void tovuSetWindowShouldClose(TovuWindow* window, int value) {
    _TOVU_REQUIRE_INIT();
    window->shouldClose = static_cast<unsigned char>(value);
}

extern "C" TOVUAPI void tovuSetWindowTitle(TovuWindow* window, const char* title) {
    _TOVU_REQUIRE_INIT();
    if (!title) {
        _tovuInputError(TOVU_INVALID_VALUE, "Invalid window title");
        return;
    }
    _tovuPlatformSetWindowTitle(window, title);
}

extern "C" TOVUAPI void tovuGetWindowPos(TovuWindow* window, int* xpos, int* ypos) {
    // Outputs are zeroed before the initialisation check, so a caller that ignores the error reads
    // 0 rather than an unset variable. Either pointer may be null. The other size and position
    // getters follow the same pattern.
    if (xpos) *xpos = 0;
    if (ypos) *ypos = 0;
    _TOVU_REQUIRE_INIT();
    _tovuPlatformGetWindowPos(window, xpos, ypos);
}

extern "C" TOVUAPI void tovuSetWindowPos(TovuWindow* window, int xpos, int ypos) {
    _TOVU_REQUIRE_INIT();
    if (window->monitor) {
        _tovuInputError(TOVU_INVALID_VALUE, "Full screen windows cannot be moved");
        return;
    }
    _tovuPlatformSetWindowPos(window, xpos, ypos);
}

extern "C" TOVUAPI void tovuGetWindowSize(TovuWindow* window, int* width, int* height) {
    if (width) *width = 0;
    if (height) *height = 0;
    _TOVU_REQUIRE_INIT();
    _tovuPlatformGetWindowSize(window, width, height);
}

extern "C" TOVUAPI void tovuSetWindowSize(TovuWindow* window, int width, int height) {
    _TOVU_REQUIRE_INIT();
    // A zero size is a fatal protocol error on X11 and meaningless elsewhere; negative sizes
    // wrap to huge unsigned ones, and X11 takes sizes modulo 65536 or ends the process.
    if (!validWindowSize(width, height)) {
        _tovuInputError(TOVU_INVALID_VALUE, "Invalid window size");
        return;
    }
    // For a full screen window the size is also the wanted video mode, so it's recorded before the
    // backend acts on it.
    if (window->monitor) {
        window->videoMode.width = width;
        window->videoMode.height = height;
    }
    _tovuPlatformSetWindowSize(window, width, height);
}

extern "C" TOVUAPI void tovuGetFramebufferSize(TovuWindow* window, int* width, int* height) {
    if (width) *width = 0;
    if (height) *height = 0;
    _TOVU_REQUIRE_INIT();
    _tovuPlatformGetFramebufferSize(window, width, height);
}

extern "C" TOVUAPI void tovuGetWindowFrameSize(TovuWindow* window, int* left, int* top, int* right,
                                               int* bottom) {
    for (int* output : {left, top, right, bottom})
        if (output) *output = 0;
    _TOVU_REQUIRE_INIT();
    _tovuPlatformGetWindowFrameSize(window, left, top, right, bottom);
}

extern "C" TOVUAPI void tovuIconifyWindow(TovuWindow* window) {
    _TOVU_REQUIRE_INIT();
    _tovuPlatformIconifyWindow(window);
}

extern "C" TOVUAPI void tovuRestoreWindow(TovuWindow* window) {
    _TOVU_REQUIRE_INIT();
    _tovuPlatformRestoreWindow(window);
}

extern "C" TOVUAPI void tovuMaximizeWindow(TovuWindow* window) {
    _TOVU_REQUIRE_INIT();
    // Ignored silently in full screen, as in tovuShowWindow and tovuHideWindow, whereas
    // tovuSetWindowPos reports an error.
    if (window->monitor) return;
    _tovuPlatformMaximizeWindow(window);
}

extern "C" TOVUAPI void tovuShowWindow(TovuWindow* window) {
    _TOVU_REQUIRE_INIT();
    if (window->monitor) return;
    _tovuPlatformShowWindow(window);
}

extern "C" TOVUAPI void tovuHideWindow(TovuWindow* window) {
    _TOVU_REQUIRE_INIT();
    if (window->monitor) return;
    _tovuPlatformHideWindow(window);
}

// Null means the window is not full screen.
extern "C" TOVUAPI TovuMonitor* tovuGetWindowMonitor(TovuWindow* window) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);
    return window->monitor;
}

// ---- full screen switched at run time ----

extern "C" TOVUAPI void tovuSetWindowMonitor(TovuWindow* window, TovuMonitor* monitor, int xpos,
                                             int ypos, int width, int height, int refreshRate) {
    _TOVU_REQUIRE_INIT();
    if (!validWindowSize(width, height)) {
        _tovuInputError(TOVU_INVALID_VALUE, "Invalid window size");
        return;
    }
    // Checked even when monitor is null and the rate goes unused. Both checks come before the
    // record changes, so a refused call leaves the window as it was.
    if (refreshRate != TOVU_DONT_CARE && refreshRate <= 0) {
        _tovuInputError(TOVU_INVALID_VALUE, "Invalid refresh rate %d", refreshRate);
        return;
    }

    // The record says where the window is going before the backend moves it, so the callbacks
    // the move runs already see the new monitor; the backend is told where it came from. A
    // callback may destroy the window: nothing of it is touched after the backend's call.
    TovuMonitor* previous = window->monitor;
    window->monitor = monitor;
    if (monitor) {
        // A window that never had a mode asks for the colour depth of the hints in force, as a
        // window created full screen now would; one that had keeps its own.
        if (window->videoMode.width == 0) {
            window->videoMode.redBits = _tovu.hints.redBits;
            window->videoMode.greenBits = _tovu.hints.greenBits;
            window->videoMode.blueBits = _tovu.hints.blueBits;
        }
        // Stored widths are at least 1, because validWindowSize refuses 0; that is why a width of
        // 0 can mark a window without a mode. Going back to windowed leaves videoMode alone, so
        // its colour depth serves the next switch.
        window->videoMode.width = width;
        window->videoMode.height = height;
        window->videoMode.refreshRate = refreshRate;
    }
    _tovuPlatformSetWindowMonitor(window, previous, xpos, ypos, width, height);
}

// 0 is also a regular answer, so only the reported error tells an unknown attribute apart.
extern "C" TOVUAPI int tovuGetWindowAttrib(TovuWindow* window, int attrib) {
    _TOVU_REQUIRE_INIT_OR_RETURN(0);
    for (const WindowAttrib& entry : windowAttribs)
        if (entry.token == attrib) return entry.answer(window);
    _tovuInputError(TOVU_INVALID_ENUM, "Invalid window attribute");
    return 0;
}

// Only the pointer is kept. tovuDestroyWindow doesn't free what it points to, which remains the
// application's.
extern "C" TOVUAPI void tovuSetWindowUserPointer(TovuWindow* window, void* pointer) {
    _TOVU_REQUIRE_INIT();
    window->userPointer = pointer;
}

extern "C" TOVUAPI void* tovuGetWindowUserPointer(TovuWindow* window) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);
    return window->userPointer;
}

size_t _tovuUtf8PrefixLength(const char* text, size_t limit) {
    // Stops at limit + 1 bytes, so a very long text is not read to its end.
    size_t length = 0;
    while (length <= limit && text[length]) length++;
    if (length <= limit) return length;
    // Back to the first byte of the character that does not fit (continuation bytes are
    // 10xxxxxx).
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) cut--;
    // With the bytes 61 C3 A9 and a limit of 2, the scan counts 3; byte 2 (A9) is a continuation,
    // so the cut moves to 1 and only the first letter is kept. With a limit of 3 the whole text
    // fits.
    return cut;
}

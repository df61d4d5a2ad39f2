// Windows as canvases with WebGL contexts, their cursors as CSS, and the clipboard text.
#include "web/web_internal.h"

#include <emscripten/html5_webgl.h>

#include <cstring>

namespace {

// Makes a window out of a canvas in the page and keeps the page's script and the window record in
// step. Creation takes a fresh id, gets a canvas and its CSS selector from the page, records the
// sizes, then makes a WebGL context on that selector; later calls name the canvas to the page by
// the id alone. Sizes, focus and visibility are asked of the page at each call, while the
// iconified state and cursor position are read from the record. Cursors follow the same id scheme,
// with 0 kept for the page's default. The clipboard answer and the current-context slot are shared
// by all windows.
bool createContext(TovuWindow* window, const char* selector, const TovuCtxConfig* ctxconfig,
                   const TovuFbConfig* fbconfig) {
    // Tested first, so a window without an API succeeds whatever version or share settings come
    // with it.
    if (ctxconfig->api == TOVU_NO_API) return true;  // a canvas alone
    if (ctxconfig->api != TOVU_OPENGL_ES_API) {
        _tovuInputError(TOVU_API_UNAVAILABLE,
                        "Web: Browsers offer OpenGL ES (as WebGL), not desktop OpenGL");
        return false;
    }
    // The minor version must be 0 for both majors: 2.0 and 3.0 pass, 3.1 is refused.
    if (ctxconfig->major < 2 || ctxconfig->major > 3 || ctxconfig->minor != 0) {
        _tovuInputError(TOVU_VERSION_UNAVAILABLE,
                        "Web: WebGL offers OpenGL ES 2.0 (WebGL 1) and 3.0 (WebGL 2), not %i.%i",
                        ctxconfig->major, ctxconfig->minor);
        return false;
    }
    if (ctxconfig->share) {
        _tovuInputError(TOVU_FEATURE_UNAVAILABLE, "Web: WebGL contexts cannot share objects");
        return false;
    }

    EmscriptenWebGLContextAttributes attributes;
    // Fills in Emscripten's defaults first; attributes not assigned below keep them.
    emscripten_webgl_init_context_attributes(&attributes);
    // WebGL takes yes-or-no requests, so bit and sample counts collapse: 16 and 24 depth bits both
    // ask for a depth buffer, and 4 samples just ask for antialiasing.
    attributes.alpha = fbconfig->alphaBits != 0;
    attributes.depth = fbconfig->depthBits != 0;
    attributes.stencil = fbconfig->stencilBits != 0;
    attributes.antialias = fbconfig->samples > 0;
    // WebGL numbers run one behind OpenGL ES: ES 3.0 asks for WebGL 2, ES 2.0 for WebGL 1.
    attributes.majorVersion = ctxconfig->major == 3 ? 2 : 1;
    attributes.minorVersion = 0;
    window->web.context = emscripten_webgl_create_context(selector, &attributes);
    if (window->web.context <= 0) {
        _tovuInputError(ctxconfig->major == 3 ? TOVU_VERSION_UNAVAILABLE : TOVU_API_UNAVAILABLE,
                        "Web: The browser made no WebGL %i context (error %i; WebGL 2 also needs "
                        "the program linked with -sMAX_WEBGL_VERSION=2)",
                        attributes.majorVersion, static_cast<int>(window->web.context));
        // Cleared only after the message has printed the error code. Destruction takes any nonzero
        // value for a live context, so a negative code must not stay here.
        window->web.context = 0;
        return false;
    }
    return true;
}

// The page's own mode numbers: 1 hidden, 2 disabled, and 0 for every other mode.
int cursorModeForPage(int mode) {
    switch (mode) {
        case TOVU_CURSOR_HIDDEN: return 1;
        case TOVU_CURSOR_DISABLED: return 2;
        default: return 0;
    }
}

// Takes the cursor as an argument instead of reading window->cursor, because
// _tovuPlatformSetCursor runs before the core records the new one. A null cursor becomes id 0;
// real ids start at 1.
void applyCursor(TovuWindow* window, const TovuCursor* cursor) {
    _tovuWebApplyCursor(window->web.id, cursor ? cursor->web.id : 0,
                        cursorModeForPage(window->cursorMode));
}

}  // namespace

int _tovuPlatformCreateWindow(TovuWindow* window, const TovuWndConfig* wndconfig,
                              const TovuCtxConfig* ctxconfig, const TovuFbConfig* fbconfig) {
    // The number is used up even if creation fails below, so no id ever names two windows.
    const int id = _tovu.web.nextWindowId++;
    char selector[128];
    if (!_tovuWebCreateCanvas(id, wndconfig->width, wndconfig->height, selector,
                              sizeof(selector))) {
        _tovuInputError(TOVU_PLATFORM_ERROR,
                        "Web: No document to put a canvas in (the library runs on a page's "
                        "main thread)");
        return 0;
    }
    // Set only once the canvas exists: a zero id tells _tovuPlatformDestroyWindow that there is
    // nothing to remove.
    window->web.id = id;
    // The canvas starts hidden and unfocused; only the full-screen branch below displays it during
    // creation.
    _tovuWebSetDisplayed(id, 0, 0);
    int sizes[4] = {};
    // Fills CSS width and height, then device-pixel width and height. At a pixel ratio of 2, a 640
    // by 480 canvas gives 640, 480, 1280, 960.
    _tovuWebSyncCanvas(id, sizes);
    window->web.width = sizes[0];
    window->web.height = sizes[1];
    window->web.fbWidth = sizes[2];
    window->web.fbHeight = sizes[3];
    // A window created while its page is hidden, as in a background tab, starts out iconified.
    window->web.iconified = _tovuWebPageHidden() != 0;
    _tovuWebSetTitle(id, wndconfig->title);
    // On failure the canvas and the id stay in place, which is what _tovuPlatformDestroyWindow
    // needs to remove them.
    if (!createContext(window, selector, ctxconfig, fbconfig)) return 0;
    if (wndconfig->monitor) {
        // The core shows no full-screen window itself.
        _tovuWebSetDisplayed(id, 1, 1);
        // A refusal does not fail the creation: the monitor is cleared so the record describes an
        // ordinary window, and the function still returns 1.
        if (!_tovuWebRequestFullscreen(id)) {
            // Reported, and the window stays a canvas on the page.
            window->monitor = nullptr;
            _tovuInputError(
                TOVU_PLATFORM_ERROR,
                "Web: The browser grants full screen only in answer to the user's "
                "input (a click or a key shortly before); the window stays on the page");
        }
    }
    return 1;
}

void _tovuPlatformDestroyWindow(TovuWindow* window) {
    // Makes a second call harmless, since the id is zeroed at the end.
    if (!window->web.id) return;
    // The context goes before the canvas it draws to; it is 0 for a window made without an API.
    if (window->web.context) emscripten_webgl_destroy_context(window->web.context);
    _tovuWebDestroyCanvas(window->web.id);
    window->web.context = 0;
    window->web.id = 0;
}

void _tovuPlatformSetWindowTitle(TovuWindow* window, const char* title) {
    _tovuWebSetTitle(window->web.id, title);
}

void _tovuPlatformGetWindowPos(TovuWindow*, int* xpos, int* ypos) {
    *xpos = 0;
    *ypos = 0;
}

void _tovuPlatformSetWindowPos(TovuWindow*, int, int) {
    _tovuInputError(TOVU_FEATURE_UNAVAILABLE, "Web: A canvas has no position of its own");
}

void _tovuPlatformGetWindowSize(TovuWindow* window, int* width, int* height) {
    int sizes[4] = {};
    // Measures the canvas now instead of returning web.width and web.height, and also resizes the
    // backing store to match.
    _tovuWebSyncCanvas(window->web.id, sizes);
    *width = sizes[0];
    *height = sizes[1];
}

void _tovuPlatformSetWindowSize(TovuWindow* window, int width, int height) {
    // The callbacks follow from the canvas's size observation, as on the desktop from the
    // window system's answer.
    _tovuWebSetCanvasSize(window->web.id, width, height);
}

void _tovuPlatformGetFramebufferSize(TovuWindow* window, int* width, int* height) {
    int sizes[4] = {};
    _tovuWebSyncCanvas(window->web.id, sizes);
    *width = sizes[2];
    *height = sizes[3];
}

void _tovuPlatformGetWindowFrameSize(TovuWindow*, int* left, int* top, int* right, int* bottom) {
    *left = *top = *right = *bottom = 0;
}

void _tovuPlatformIconifyWindow(TovuWindow*) {
    _tovuInputError(TOVU_FEATURE_UNAVAILABLE,
                    "Web: A page cannot hide itself; iconification follows page visibility");
}

void _tovuPlatformRestoreWindow(TovuWindow* window) {
    // Silent when the page is visible, as there is then nothing to restore.
    if (window->web.iconified)
        _tovuInputError(TOVU_FEATURE_UNAVAILABLE, "Web: A page cannot show itself");
}

void _tovuPlatformShowWindow(TovuWindow* window) {
    _tovuWebSetDisplayed(window->web.id, 1, 1);
}

void _tovuPlatformUnhideWindow(TovuWindow* window) {
    // Displays the canvas without asking for focus, unlike _tovuPlatformShowWindow.
    _tovuWebSetDisplayed(window->web.id, 1, 0);
}

void _tovuPlatformHideWindow(TovuWindow* window) {
    _tovuWebSetDisplayed(window->web.id, 0, 0);
}

int _tovuPlatformWindowFocused(TovuWindow* window) {
    return _tovuWebIsFocused(window->web.id);
}

int _tovuPlatformWindowIconified(TovuWindow* window) {
    return window->web.iconified ? 1 : 0;
}

int _tovuPlatformWindowVisible(TovuWindow* window) {
    return _tovuWebIsDisplayed(window->web.id);
}

// ---- cursor -----------------------------------------------------------------------------------
void _tovuPlatformGetCursorPos(TovuWindow* window, double* xpos, double* ypos) {
    *xpos = window->web.cursorX;
    *ypos = window->web.cursorY;
}

// A page cannot move the pointer: the position is the library's own until the next motion.
void _tovuPlatformSetCursorPos(TovuWindow* window, double xpos, double ypos) {
    window->web.cursorX = xpos;
    window->web.cursorY = ypos;
}

void _tovuPlatformApplyCursorMode(TovuWindow* window) {
    // Reads window->cursorMode, so the new mode must be in the record before this call.
    applyCursor(window, window->cursor);
}

int _tovuPlatformCreateCursor(TovuCursor* cursor, const TovuImage* image, int xhot, int yhot) {
    cursor->web.id = _tovu.web.nextCursorId++;
    if (!_tovuWebCreateImageCursor(cursor->web.id, image->pixels, image->width, image->height, xhot,
                                   yhot)) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Web: The page could not draw the cursor image");
        return 0;
    }
    return 1;
}

int _tovuPlatformCreateStandardCursor(TovuCursor* cursor, int shape) {
    const char* css = nullptr;
    switch (shape) {
        case TOVU_ARROW_CURSOR: css = "default"; break;
        case TOVU_IBEAM_CURSOR: css = "text"; break;
        case TOVU_CROSSHAIR_CURSOR: css = "crosshair"; break;
        case TOVU_HAND_CURSOR: css = "pointer"; break;
        case TOVU_HRESIZE_CURSOR: css = "ew-resize"; break;
        case TOVU_VRESIZE_CURSOR: css = "ns-resize"; break;
        default:
            _tovuInputError(TOVU_INVALID_ENUM, "Web: Invalid standard cursor 0x%08X", shape);
            return 0;
    }
    // Taken after the switch, so an invalid shape uses up no id.
    cursor->web.id = _tovu.web.nextCursorId++;
    return _tovuWebCreateStandardCursor(cursor->web.id, css);
}

void _tovuPlatformDestroyCursor(TovuCursor* cursor) {
    if (cursor->web.id) _tovuWebDestroyCursor(cursor->web.id);
}

// The core records the window's cursor after this call.
void _tovuPlatformSetCursor(TovuWindow* window, TovuCursor* cursor) {
    applyCursor(window, cursor);
}

// ---- clipboard: the text the page last set or received in a paste event ----------------
void _tovuPlatformSetClipboardString(TovuWindow*, const char* string) {
    _tovuWebSetClipboard(string);
}

const char* _tovuPlatformGetClipboardString(TovuWindow*) {
    // The size counts UTF-8 bytes with the terminator: "abc" gives 4.
    const int size = _tovuWebClipboardSize();
    if (size <= 0) {
        _tovuInputError(TOVU_FORMAT_UNAVAILABLE,
                        "Web: No text was pasted into the page or set by it");
        return nullptr;
    }
    // The library owns the returned text, and it lasts until the next successful call or
    // termination. Freeing only after the size check keeps the previous answer valid when there is
    // no text.
    _tovuFree(_tovu.web.clipboard);
    _tovu.web.clipboard = static_cast<char*>(_tovuCalloc(static_cast<size_t>(size), 1));
    _tovuWebCopyClipboard(_tovu.web.clipboard, size);
    return _tovu.web.clipboard;
}

// ---- contexts ---------------------------------------------------------------------------------
void _tovuPlatformMakeContextCurrent(TovuWindow* window) {
    // Must compare before the slot is overwritten below. Emscripten caches GL strings across
    // contexts, so without this a WebGL 2 window could be told the version of a WebGL 1 window.
    // Making the same window current again keeps the cache.
    if (window && window != _tovu.currentContext) _tovuWebForgetGLStrings();
    // Handle 0 leaves no context current.
    emscripten_webgl_make_context_current(window ? window->web.context : 0);
    _tovu.currentContext = window;
}

// The browser presents the canvas's drawing buffer when the script returns to it.
void _tovuPlatformSwapBuffers(TovuWindow*) {}

// The browser paces frames itself (requestAnimationFrame through emscripten_set_main_loop).
void _tovuPlatformSwapInterval(int) {}

// WebGL's extensions are in the context's own list, which the core reads.
int _tovuPlatformExtensionSupported(const char*) {
    return 0;
}

TovuGLProc _tovuPlatformGetProcAddress(const char* procname) {
    return reinterpret_cast<TovuGLProc>(emscripten_webgl_get_proc_address(procname));
}

// Windows as xdg_toplevels on a wl_surface, rendered through a wl_egl_window. A hidden window
// has no toplevel and no buffer: showing it makes the toplevel anew, as xdg-shell asks for a
// surface that has been unmapped. Wayland never tells a position, so windows sit at (0, 0).
#include <string.h>

#include "wayland/wayland_internal.h"

namespace {

// A compositor that has not sent the first configure within this is not going to.
constexpr double kConfigureSeconds = 10.0;
// A shown window's last frame is drawn within a few refresh periods.
constexpr double kFrameSeconds = 0.25;

char* copyString(const char* text) {
    const size_t length = strlen(text);
    auto* copy = static_cast<char*>(_tovuCalloc(length + 1, 1));
    memcpy(copy, text, length);
    return copy;
}

void applySizeLimits(TovuWindow* window) {
    xdg_toplevel* toplevel = window->wl.toplevel;
    if (!toplevel) return;
    // A full-screen window takes the output's size, whatever its own limits.
    if (window->resizable || window->monitor) {
        xdg_toplevel_set_min_size(toplevel, 0, 0);
        xdg_toplevel_set_max_size(toplevel, 0, 0);
    } else {
        // In window geometry, which includes the decorations the library draws.
        int left, top, right, bottom;
        _tovuWaylandGetWindowFrameSize(window, &left, &top, &right, &bottom);
        const int width = window->wl.width + left + right;
        const int height = window->wl.height + top + bottom;
        xdg_toplevel_set_min_size(toplevel, width, height);
        xdg_toplevel_set_max_size(toplevel, width, height);
    }
}

// Full screen ends without a mode to restore (Wayland switches none): the window asks for the
// size it had before, which the compositor's next configure may still override.
bool leaveFullScreen(TovuWindow* window) {
    window->wl.fullScreen = false;
    if (window->wl.toplevel) xdg_toplevel_unset_fullscreen(window->wl.toplevel);
    return _tovuWaylandUpdateSize(window, window->videoMode.width, window->videoMode.height);
}

void handleToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height,
                             wl_array* states) {
    auto* window = static_cast<TovuWindow*>(data);
    window->wl.pendingWidth = width;
    window->wl.pendingHeight = height;
    window->wl.pendingActivated = false;
    window->wl.pendingMaximized = false;
    _tovuWaylandDecorationStates(window, states);
    const auto* state = static_cast<const uint32_t*>(states->data);
    for (size_t i = 0; i < states->size / sizeof(uint32_t); i++) {
        if (state[i] == XDG_TOPLEVEL_STATE_ACTIVATED) window->wl.pendingActivated = true;
        if (state[i] == XDG_TOPLEVEL_STATE_MAXIMIZED) window->wl.pendingMaximized = true;
    }
}

void handleToplevelClose(void* data, xdg_toplevel*) {
    _tovuInputWindowCloseRequest(static_cast<TovuWindow*>(data));
}

void handleConfigureBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void handleWmCapabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_toplevel_listener kToplevelListener = {handleToplevelConfigure, handleToplevelClose,
                                                 handleConfigureBounds, handleWmCapabilities};

void handleSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    auto* window = static_cast<TovuWindow*>(data);
    xdg_surface_ack_configure(surface, serial);
    const bool first = !window->wl.configured;
    window->wl.configured = true;
    if (_tovuWaylandConfigureDecorations(window)) applySizeLimits(window);

    // Zero leaves the size to the client; a window that is not resizable keeps its size. The
    // compositor's size includes the decorations the library draws.
    int width = window->wl.width, height = window->wl.height;
    const bool maximizeChanged = window->wl.pendingMaximized != window->wl.maximized;
    if (maximizeChanged && window->wl.pendingMaximized) {
        window->wl.unmaximizedWidth = width;
        window->wl.unmaximizedHeight = height;
    } else if (maximizeChanged && window->wl.unmaximizedWidth > 0) {
        // Without a size of its own in the configure the window takes back the earlier one.
        width = window->wl.unmaximizedWidth;
        height = window->wl.unmaximizedHeight;
    }
    if (window->resizable || window->monitor) {
        int left, top, right, bottom;
        _tovuWaylandGetWindowFrameSize(window, &left, &top, &right, &bottom);
        if (window->wl.pendingWidth > 0) width = window->wl.pendingWidth - left - right;
        if (window->wl.pendingHeight > 0) height = window->wl.pendingHeight - top - bottom;
        if (width < 1) width = 1;
        if (height < 1) height = 1;
    }
    if (!_tovuWaylandUpdateSize(window, width, height)) return;
    if (maximizeChanged) {
        window->wl.maximized = window->wl.pendingMaximized;
        if (!_tovuInputWindowMaximize(window, window->wl.maximized)) return;
    }
    if (!_tovu.wl.keyboard && window->wl.pendingActivated != window->wl.activated) {
        window->wl.activated = window->wl.pendingActivated;
        _tovuInputWindowFocus(window, window->wl.activated);
        if (!_tovuWaylandWindowAlive(window)) return;
        _tovuWaylandCursorFocusChanged(window);
    }
    _tovuWaylandDrawDecorations(window);
    if (first) _tovuInputWindowDamage(window);
}

const xdg_surface_listener kSurfaceListener = {handleSurfaceConfigure};

void forgetIconified(TovuWindow* window) {
    TovuWindowWayland& wl = window->wl;
    if (wl.iconifySync) wl_callback_destroy(wl.iconifySync);
    if (wl.restoreFrame) wl_callback_destroy(wl.restoreFrame);
    wl.iconifySync = nullptr;
    wl.restoreFrame = nullptr;
    wl.minimizeRequested = false;
    wl.iconified = false;
}

// The compositor has handled the minimise request.
void handleIconifySync(void* data, wl_callback* callback, uint32_t) {
    auto* window = static_cast<TovuWindow*>(data);
    wl_callback_destroy(callback);
    window->wl.iconifySync = nullptr;
    if (!window->wl.minimizeRequested || window->wl.iconified) return;
    window->wl.iconified = true;
    _tovuInputWindowIconify(window, 1);
}

const wl_callback_listener kIconifySyncListener = {handleIconifySync};

// The compositor drew the window again: it was restored.
void handleRestoreFrame(void* data, wl_callback* callback, uint32_t) {
    auto* window = static_cast<TovuWindow*>(data);
    wl_callback_destroy(callback);
    window->wl.restoreFrame = nullptr;
    const bool wasIconified = window->wl.iconified;
    forgetIconified(window);
    if (wasIconified) _tovuInputWindowIconify(window, 0);
}

const wl_callback_listener kRestoreFrameListener = {handleRestoreFrame};

void handleFrameDrawn(void* data, wl_callback* callback, uint32_t) {
    *static_cast<bool*>(data) = true;
    wl_callback_destroy(callback);
}

const wl_callback_listener kFrameDrawnListener = {handleFrameDrawn};

// Waits, bounded, until the compositor has drawn the window's last frame. EGL waits at each
// swap for the frame event the previous swap asked for; a window minimised or unmapped before
// that event is sent never gets it, and its next swap would wait forever. False when a
// callback run meanwhile destroyed the window.
bool waitForLastFrame(TovuWindow* window) {
    if (!window->wl.bufferAttached || window->wl.minimizeRequested) return true;
    bool drawn = false;
    wl_callback* frame = wl_surface_frame(window->wl.surface);
    wl_callback_add_listener(frame, &kFrameDrawnListener, &drawn);
    wl_surface_commit(window->wl.surface);
    _tovuWaylandWaitFor(&drawn, kFrameSeconds);
    if (!drawn) wl_callback_destroy(frame);
    return _tovuWaylandWindowAlive(window);
}

void destroyShellObjects(TovuWindow* window) {
    forgetIconified(window);
    window->wl.bufferAttached = false;
    _tovuWaylandDetachDecorations(window);
    if (window->wl.toplevel) xdg_toplevel_destroy(window->wl.toplevel);
    if (window->wl.xdgSurface) xdg_surface_destroy(window->wl.xdgSurface);
    window->wl.toplevel = nullptr;
    window->wl.xdgSurface = nullptr;
    window->wl.configured = false;
    window->wl.fullScreen = false;
}

}  // namespace

void _tovuWaylandUnhideWindow(TovuWindow* window);
void _tovuWaylandHideWindow(TovuWindow* window);

bool _tovuWaylandWindowAlive(const TovuWindow* window) {
    for (const TovuWindow* w = _tovu.windowListHead; w; w = w->next)
        if (w == window) return true;
    return false;
}

bool _tovuWaylandUpdateSize(TovuWindow* window, int width, int height) {
    TovuWindowWayland& wl = window->wl;
    int fbWidth = 0, fbHeight = 0;
    _tovuWaylandFramebufferSize(window, width, height, &fbWidth, &fbHeight);
    const bool sized = width != wl.width || height != wl.height;
    const bool fbSized = fbWidth != wl.fbWidth || fbHeight != wl.fbHeight;
    wl.width = width;
    wl.height = height;
    wl.fbWidth = fbWidth;
    wl.fbHeight = fbHeight;
    // The new size reaches the EGL window at once and takes effect with the next frame.
    if (wl.viewport && wl.scale120 && (sized || fbSized))
        wp_viewport_set_destination(wl.viewport, width, height);
    if (fbSized && wl.eglWindow) wl_egl_window_resize(wl.eglWindow, fbWidth, fbHeight, 0, 0);
    // Without an EGL window the buffers are Vulkan's: their scale goes with the next commit.
    if (fbSized && !wl.eglWindow) _tovuWaylandPrepareFrame(window);
    if (fbSized && !_tovuInputFramebufferSize(window, fbWidth, fbHeight)) return false;
    if (sized) return _tovuInputWindowSize(window, width, height);
    return true;
}

void _tovuWaylandOutputsChanged(void) {
    // Leaving full screen runs callbacks, which may destroy any window: each step starts from
    // the list's head and finds the next window to mend.
    for (;;) {
        TovuWindow* window = _tovu.windowListHead;
        while (window && !(window->wl.fullScreen && !window->monitor)) window = window->next;
        if (!window) break;
        leaveFullScreen(window);
    }
    _tovuWaylandRefreshScales();
}

int _tovuWaylandCreateWindow(TovuWindow* window, const TovuWndConfig* wndconfig,
                             const TovuCtxConfig* ctxconfig, const TovuFbConfig* fbconfig) {
    window->wl.width = wndconfig->width;
    window->wl.height = wndconfig->height;
    window->wl.title = copyString(wndconfig->title ? wndconfig->title : "");

    window->wl.surface = wl_compositor_create_surface(_tovu.wl.compositor);
    if (!window->wl.surface) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Wayland: Failed to create the window's surface");
        return false;
    }
    wl_surface_set_user_data(window->wl.surface, window);
    // A window without a context (for Vulkan) has neither an EGL window nor a context.
    const bool hasContext = ctxconfig->api != TOVU_NO_API;
    if (hasContext) {
        window->wl.eglWindow =
            wl_egl_window_create(window->wl.surface, window->wl.width, window->wl.height);
        if (!window->wl.eglWindow) {
            _tovuInputError(TOVU_PLATFORM_ERROR, "Wayland: Failed to create the EGL window");
            return false;
        }
    }
    _tovuWaylandInitScale(window);
    window->wl.maximizeWhenShown = wndconfig->maximized && !wndconfig->monitor;
    if (hasContext && !_tovuEGLCreateContext(window, ctxconfig, fbconfig)) return false;
    // A full-screen window is shown here, on its monitor's output, at the output's size.
    if (wndconfig->monitor) {
        _tovuWaylandStartOnOutput(window, wndconfig->monitor->wl.output);
        _tovuWaylandUnhideWindow(window);
    }
    return true;
}

void _tovuWaylandDestroyWindow(TovuWindow* window) {
    if (_tovu.focusedWindow == window) _tovu.focusedWindow = nullptr;
    _tovuWaylandForgetWindow(window);
    _tovuEGLDestroyContext(window);
    // Destroying the toplevel ends full screen as well: the compositor has no state to undo.
    destroyShellObjects(window);
    _tovuWaylandDestroyScale(window);
    _tovuWaylandDestroyDecorations(window);
    if (window->wl.eglWindow) wl_egl_window_destroy(window->wl.eglWindow);
    if (window->wl.surface) wl_surface_destroy(window->wl.surface);
    _tovuFree(window->wl.title);
    window->wl = TovuWindowWayland{};
    if (_tovu.wl.display) wl_display_flush(_tovu.wl.display);
}

void _tovuWaylandSetWindowTitle(TovuWindow* window, const char* title) {
    _tovuFree(window->wl.title);
    window->wl.title = copyString(title);
    if (window->wl.toplevel) xdg_toplevel_set_title(window->wl.toplevel, window->wl.title);
    _tovuWaylandDrawDecorations(window);
}

void _tovuWaylandGetWindowPos(TovuWindow*, int* xpos, int* ypos) {
    if (xpos) *xpos = 0;
    if (ypos) *ypos = 0;
}

void _tovuWaylandSetWindowPos(TovuWindow*, int, int) {
    // Clients cannot place their windows on Wayland.
}

void _tovuWaylandGetWindowSize(TovuWindow* window, int* width, int* height) {
    if (width) *width = window->wl.width;
    if (height) *height = window->wl.height;
}

void _tovuWaylandSetWindowSize(TovuWindow* window, int width, int height) {
    // A full-screen window keeps its output's size (no mode to switch to); the core kept the
    // new size as the one it returns to when full screen ends.
    if (window->wl.fullScreen) return;
    // The client chooses its size on Wayland: the new one holds from the next frame on.
    if (!_tovuWaylandUpdateSize(window, width, height)) return;
    applySizeLimits(window);
    if (window->wl.toplevel) wl_surface_commit(window->wl.surface);
    _tovuWaylandDrawDecorations(window);
}

// ---- full screen switched at run time ----

void _tovuWaylandSetWindowMonitor(TovuWindow* window, TovuMonitor* previous, int, int, int width,
                                  int height) {
    TovuWindowWayland& wl = window->wl;
    TovuMonitor* monitor = window->monitor;
    if (monitor) {
        // Wayland switches no mode: on the same output nothing changes.
        if (monitor == previous && wl.fullScreen) return;
        if (wl.fullScreen && wl.toplevel) {
            // weston keeps a full-screen toplevel on its output when asked for another one, and
            // answers no set_fullscreen after an unset_fullscreen until the client has drawn a
            // frame in between: the window gets a new toplevel there instead, as one created
            // full screen on it does.
            _tovuWaylandHideWindow(window);
            if (!_tovuWaylandWindowAlive(window)) return;
        }
        // The buffer takes the output's scale at once, as at creation; the configure that
        // answers the request gives the size.
        _tovuWaylandStartOnOutput(window, monitor->wl.output);
        if (!_tovuWaylandWindowAlive(window)) return;
        if (!wl.toplevel) {
            // A hidden window is shown, as a full-screen one is created shown.
            _tovuWaylandUnhideWindow(window);
            return;
        }
        xdg_toplevel_set_fullscreen(wl.toplevel, monitor->wl.output);
        wl.fullScreen = true;
        applySizeLimits(window);
        wl_surface_commit(wl.surface);
        wl_display_flush(_tovu.wl.display);
        return;
    }

    // Clients cannot place their windows: the position is not the client's to choose.
    const bool wasFullScreen = wl.fullScreen;
    wl.fullScreen = false;
    if (wasFullScreen && wl.toplevel) xdg_toplevel_unset_fullscreen(wl.toplevel);
    if (!_tovuWaylandUpdateSize(window, width, height)) return;
    applySizeLimits(window);
    if (wl.toplevel) wl_surface_commit(wl.surface);
    _tovuWaylandDrawDecorations(window);
    wl_display_flush(_tovu.wl.display);
}

void _tovuWaylandGetFramebufferSize(TovuWindow* window, int* width, int* height) {
    if (width) *width = window->wl.fbWidth;
    if (height) *height = window->wl.fbHeight;
}

void _tovuWaylandIconifyWindow(TovuWindow* window) {
    TovuWindowWayland& wl = window->wl;
    if (!wl.toplevel) return;
    // A callback run during the wait may have hidden the window.
    if (!waitForLastFrame(window) || !wl.toplevel) return;
    xdg_toplevel_set_minimized(wl.toplevel);
    wl.minimizeRequested = true;
    // The answer to a sync after the request says the compositor has handled it; a frame
    // asked for after it comes once the compositor draws the window again.
    if (!wl.iconifySync) {
        wl.iconifySync = wl_display_sync(_tovu.wl.display);
        wl_callback_add_listener(wl.iconifySync, &kIconifySyncListener, window);
    }
    if (!wl.restoreFrame) {
        wl.restoreFrame = wl_surface_frame(wl.surface);
        wl_callback_add_listener(wl.restoreFrame, &kRestoreFrameListener, window);
        wl_surface_commit(wl.surface);
    }
    wl_display_flush(_tovu.wl.display);
}

void _tovuWaylandRestoreWindow(TovuWindow* window) {
    // Only the compositor brings a minimised window back; xdg-shell offers no request for it.
    // A maximised one is asked to give its earlier size back.
    TovuWindowWayland& wl = window->wl;
    if (!wl.toplevel) {
        wl.maximizeWhenShown = false;
        if (wl.maximized) {
            wl.maximized = false;
            _tovuInputWindowMaximize(window, 0);
        }
        return;
    }
    if (!wl.maximized) return;
    xdg_toplevel_unset_maximized(wl.toplevel);
    wl_display_flush(_tovu.wl.display);
}

void _tovuWaylandMaximizeWindow(TovuWindow* window) {
    TovuWindowWayland& wl = window->wl;
    if (!wl.toplevel) {
        wl.maximizeWhenShown = true;
        return;
    }
    if (wl.maximized) return;
    xdg_toplevel_set_maximized(wl.toplevel);
    wl_display_flush(_tovu.wl.display);
}

int _tovuWaylandWindowMaximized(TovuWindow* window) {
    return window->wl.maximized;
}

void _tovuWaylandUnhideWindow(TovuWindow* window) {
    if (window->wl.toplevel) return;
    TovuWindowWayland& wl = window->wl;
    wl.xdgSurface = xdg_wm_base_get_xdg_surface(_tovu.wl.wmBase, wl.surface);
    xdg_surface_add_listener(wl.xdgSurface, &kSurfaceListener, window);
    wl.toplevel = xdg_surface_get_toplevel(wl.xdgSurface);
    xdg_toplevel_add_listener(wl.toplevel, &kToplevelListener, window);
    _tovuWaylandAttachDecorations(window);
    xdg_toplevel_set_title(wl.toplevel, wl.title);
    applySizeLimits(window);
    if (window->monitor) {
        xdg_toplevel_set_fullscreen(wl.toplevel, window->monitor->wl.output);
        wl.fullScreen = true;
    } else if (wl.maximizeWhenShown) {
        xdg_toplevel_set_maximized(wl.toplevel);
    }
    wl.maximizeWhenShown = false;
    // The first commit carries no buffer: the compositor answers it with the first configure,
    // which must be acknowledged before anything is drawn.
    wl_surface_commit(wl.surface);
    wl.visible = true;

    // The wait ends early when a callback run meanwhile destroys the window.
    const double deadline = _tovuPlatformGetTime() + kConfigureSeconds;
    bool pending = true;
    while (pending) {
        const bool progressed = _tovuWaylandRoundtrip();
        if (!_tovuWaylandWindowAlive(window)) return;
        pending = !window->wl.configured && progressed && _tovuPlatformGetTime() < deadline;
    }
    if (!window->wl.configured)
        _tovuInputError(TOVU_PLATFORM_ERROR,
                        "Wayland: The compositor did not configure the window");
    if (window->wl.restoreWhenShown) {
        window->wl.restoreWhenShown = false;
        _tovuInputWindowIconify(window, 0);
    }
}

void _tovuWaylandShowWindow(TovuWindow* window) {
    // Without xdg-activation a client cannot ask for focus: showing is all there is.
    _tovuWaylandUnhideWindow(window);
}

void _tovuWaylandHideWindow(TovuWindow* window) {
    if (!window->wl.toplevel) return;
    if (!waitForLastFrame(window) || !window->wl.toplevel) return;
    // A new toplevel is never minimised: showing the window again restores it, as mapping a
    // withdrawn window does on X11.
    window->wl.restoreWhenShown = window->wl.iconified;
    // A new toplevel starts unmaximised: a maximised window asks for it again when shown.
    window->wl.maximizeWhenShown = window->wl.maximized;
    destroyShellObjects(window);
    wl_surface_attach(window->wl.surface, nullptr, 0, 0);
    wl_surface_commit(window->wl.surface);
    wl_display_flush(_tovu.wl.display);
    window->wl.visible = false;
    if (window->wl.activated) {
        window->wl.activated = false;
        if (!_tovuInputWindowFocus(window, false)) return;
        _tovuWaylandCursorFocusChanged(window);
    }
}

void _tovuWaylandKeyboardFocus(TovuWindow* window, bool focused) {
    if (window->wl.activated == focused) return;
    window->wl.activated = focused;
    // The title bar shows the focus too.
    _tovuWaylandDrawDecorations(window);
    _tovuInputWindowFocus(window, focused);
}

int _tovuWaylandWindowFocused(TovuWindow* window) {
    return window->wl.activated;
}

int _tovuWaylandWindowIconified(TovuWindow* window) {
    // xdg-shell never tells a client that it was minimised: this is what the library saw.
    return window->wl.iconified;
}

int _tovuWaylandWindowVisible(TovuWindow* window) {
    return window->wl.visible;
}

extern "C" TOVUAPI wl_display* tovuGetWaylandDisplay(void) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);
    _TOVU_REQUIRE_WAYLAND_OR_RETURN(nullptr);
    return _tovu.wl.display;
}

extern "C" TOVUAPI wl_surface* tovuGetWaylandWindow(TovuWindow* window) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);
    _TOVU_REQUIRE_WAYLAND_OR_RETURN(nullptr);
    return window->wl.surface;
}

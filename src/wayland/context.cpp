// The Wayland backend's contexts, through the EGL module: the display on the wl_display, window
// surfaces on each window's wl_egl_window, swaps that carry the buffer's scale and wait for the
// window to be configured, and the EGL native accessors.
#include "wayland/wayland_internal.h"

#include <tovu/tovu_native.h>

bool _tovuWaylandInitContexts(void) {
    const TovuEGLPlatform platform = {EGL_PLATFORM_WAYLAND_KHR, "EGL_KHR_platform_wayland",
                                      "EGL_EXT_platform_wayland", _tovu.wl.display};
    return _tovuEGLInit(&platform);
}

bool _tovuWaylandCreateContext(TovuWindow* window, const TovuCtxConfig* ctxconfig,
                               const TovuFbConfig* fbconfig) {
    return _tovuEGLCreateContext(window, ctxconfig, fbconfig, window->wl.eglWindow);
}

void _tovuWaylandMakeContextCurrent(TovuWindow* window) {
    _tovuEGLMakeContextCurrent(window);
}

void _tovuWaylandSwapBuffers(TovuWindow* window) {
    // A hidden window has no buffer attached, and a shown one none before its first configure:
    // the frame stays in the back buffer. So it does while the window may be minimised: the
    // compositor sends no frame events then, and EGL's wait for the one the last frame asked
    // for would never end. That frame event comes when the window is drawn again, which ends
    // the minimised state (window.cpp).
    if (!window->wl.visible || !window->wl.configured || window->wl.minimizeRequested) return;
    // A buffer the driver took before the window's last resize is swapped at its old size (Mesa's
    // software path keeps it for one more frame): it keeps the scale it was made for, and the
    // application is asked to draw again, at the new size.
    int width = 0, height = 0;
    _tovuEGLSurfaceSize(window, &width, &height);
    const bool stale = !_tovuWaylandPrepareFrame(window, width, height);
    if (!_tovuEGLSwapBuffers(window)) return;
    window->wl.bufferAttached = true;
    if (stale) window->wl.redrawPending = true;
}

bool _tovuWaylandPresentClearedFrame(TovuWindow* window) {
    if (!window->egl.context || !window->egl.surface) return false;
    TovuWindow* previous = _tovuPlatformGetCurrentContext();
    if (previous != window) _tovuEGLMakeContextCurrent(window);
    if (_tovuEGLClearColorBuffer()) _tovuWaylandSwapBuffers(window);
    if (previous != window) _tovuEGLMakeContextCurrent(previous);
    return window->wl.bufferAttached;
}

void _tovuWaylandSwapInterval(int interval) {
    _tovuEGLSwapInterval(interval);
}

int _tovuWaylandExtensionSupported(const char* extension) {
    return _tovuEGLExtensionSupported(extension);
}

TovuGLProc _tovuWaylandGetProcAddress(const char* procname) {
    return _tovuEGLGetProcAddress(procname);
}

extern "C" TOVUAPI EGLDisplay tovuGetEGLDisplay(void) {
    _TOVU_REQUIRE_INIT_OR_RETURN(EGL_NO_DISPLAY);
    _TOVU_REQUIRE_WAYLAND_OR_RETURN(EGL_NO_DISPLAY);
    return _tovu.egl.display;
}

extern "C" TOVUAPI EGLContext tovuGetEGLContext(TovuWindow* window) {
    _TOVU_REQUIRE_INIT_OR_RETURN(EGL_NO_CONTEXT);
    _TOVU_REQUIRE_WAYLAND_OR_RETURN(EGL_NO_CONTEXT);
    return window ? window->egl.context : EGL_NO_CONTEXT;
}

extern "C" TOVUAPI EGLSurface tovuGetEGLSurface(TovuWindow* window) {
    _TOVU_REQUIRE_INIT_OR_RETURN(EGL_NO_SURFACE);
    _TOVU_REQUIRE_WAYLAND_OR_RETURN(EGL_NO_SURFACE);
    return window ? window->egl.surface : EGL_NO_SURFACE;
}

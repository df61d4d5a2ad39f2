// The context operations of the calling thread: making current, swapping, the swap interval and
// the native accessor.
#include "win32/win32_internal.h"

#include <tovu/tovu_native.h>

void _tovuPlatformMakeContextCurrent(TovuWindow* window) {
    if (window)
        wglMakeCurrent(window->wgl.dc, window->wgl.context);
    else
        wglMakeCurrent(nullptr, nullptr);
    _tovuSetCurrentContext(window);
}

void _tovuPlatformSwapBuffers(TovuWindow* window) {
    SwapBuffers(window->wgl.dc);
}

void _tovuPlatformSwapInterval(int interval) {
    // Composition is handled where it changes (the window procedure sets such windows to 0).
    const TovuWindow* window = _tovuPlatformGetCurrentContext();
    if (window && window->wgl.EXT_swap_control) window->wgl.wglSwapIntervalEXT(interval);
}

extern "C" TOVUAPI HGLRC tovuGetWGLContext(TovuWindow* window) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);
    return window ? window->wgl.context : nullptr;
}

// Content scale: how large the application should draw, from the window system's DPI.
#include "internal.h"

extern "C" TOVUAPI void tovuGetWindowContentScale(TovuWindow* window, float* xscale,
                                                  float* yscale) {
    if (xscale) *xscale = 0.f;
    if (yscale) *yscale = 0.f;
    _TOVU_REQUIRE_INIT();
    _tovuPlatformGetWindowContentScale(window, xscale, yscale);
}

extern "C" TOVUAPI void tovuGetMonitorContentScale(TovuMonitor* monitor, float* xscale,
                                                   float* yscale) {
    if (xscale) *xscale = 0.f;
    if (yscale) *yscale = 0.f;
    _TOVU_REQUIRE_INIT();
    _tovuPlatformGetMonitorContentScale(monitor, xscale, yscale);
}

extern "C" TOVUAPI TovuWindowContentScaleFun
tovuSetWindowContentScaleCallback(TovuWindow* window, TovuWindowContentScaleFun callback) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);
    const TovuWindowContentScaleFun previous = window->callbacks.contentScale;
    window->callbacks.contentScale = callback;
    return previous;
}

bool _tovuInputWindowContentScale(TovuWindow* window, float xscale, float yscale) {
    return _tovuCallWindow(window, window->callbacks.contentScale, xscale, yscale);
}

// Content scale: how large the application should draw, from the window system's DPI.
#include "internal.h"

#include <algorithm>
#include <cmath>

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

void _tovuScaleWindowSize(int* width, int* height, float factor) {
    // The limits of tovuCreateWindow: 16-bit coordinates, a buffer below 2 GiB.
    constexpr double kMaxSide = 32767, kMaxArea = 1 << 29;
    const double w = *width, h = *height;
    if (!(factor > 0) || w < 1 || h < 1) return;
    const double limit = std::min({kMaxSide / w, kMaxSide / h, std::sqrt(kMaxArea / (w * h))});
    const bool capped = factor >= limit;
    const double f = capped ? limit : factor;
    // At the cap the size is rounded down, so that it stays within the limits.
    const double scaledW = capped ? std::floor(w * f) : std::round(w * f);
    const double scaledH = capped ? std::floor(h * f) : std::round(h * f);
    *width = std::max(1, static_cast<int>(scaledW));
    *height = std::max(1, static_cast<int>(scaledH));
}

// Content scale on Wayland: the scale the window's buffers are rendered at, which the scale
// code (scale.cpp) decides: the compositor's preferred fractional scale, or the integer scale
// of the outputs the window is on.
#include "wayland/wayland_internal.h"

namespace {

float currentScale(const TovuWindow* window) {
    const TovuWindowWayland& wl = window->wl;
    // As scale.cpp: a fractional scale is in force only with the viewport that maps it.
    if (wl.scale120 != 0 && wl.viewport) return static_cast<float>(wl.scale120) / 120.f;
    return static_cast<float>(wl.bufferScale > 0 ? wl.bufferScale : 1);
}

}  // namespace

bool _tovuWaylandReportContentScale(TovuWindow* window) {
    const float scale = currentScale(window);
    // Every window starts with buffers at scale 1.
    const float before = window->wl.contentScale > 0 ? window->wl.contentScale : 1.f;
    window->wl.contentScale = scale;
    if (scale == before) return true;
    return _tovuInputWindowContentScale(window, scale, scale);
}

void _tovuWaylandGetWindowContentScale(TovuWindow* window, float* xscale, float* yscale) {
    const float scale = currentScale(window);
    if (xscale) *xscale = scale;
    if (yscale) *yscale = scale;
}

// A window's scale: window sizes are in the compositor's logical units, the framebuffer in
// pixels. With the compositor's preferred fractional scale (wp_fractional_scale_v1 with
// wp_viewporter), the buffer has that many pixels per unit at buffer scale 1 and the viewport
// maps it onto the logical size; otherwise the buffer scale is the largest integer scale of the
// outputs the surface is on (wl_surface.enter/leave), and stays as it was while it is on none.
#include "wayland/wayland_internal.h"

namespace {

constexpr int kEnteredSlots = static_cast<int>(sizeof(TovuWindowWayland::enteredOutputs) /
                                               sizeof(TovuWindowWayland::enteredOutputs[0]));

// The output's integer scale; 0 for an output the library does not follow.
int scaleOfOutput(const wl_output* output) {
    for (int i = 0; i < _tovu.wl.outputCount; i++)
        if (_tovu.wl.outputs[i].output == output) return _tovu.wl.outputs[i].scale;
    return 0;
}

// Buffer scales came with wl_surface version 3; older compositors see every buffer at 1.
bool scalable() {
    return _tovu.wl.compositorVersion >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION;
}

bool fractional(const TovuWindow* window) {
    return window->wl.scale120 != 0 && window->wl.viewport;
}

int integerScale(const TovuWindow* window) {
    const TovuWindowWayland& wl = window->wl;
    int scale = 0;
    for (int i = 0; i < wl.enteredCount; i++) {
        const int outputScale = scaleOfOutput(wl.enteredOutputs[i]);
        if (outputScale > scale) scale = outputScale;
    }
    return scale > 0 ? scale : wl.bufferScale;
}

void removeEntered(TovuWindow* window, const wl_output* output) {
    TovuWindowWayland& wl = window->wl;
    for (int i = 0; i < wl.enteredCount; i++) {
        if (wl.enteredOutputs[i] != output) continue;
        wl.enteredOutputs[i] = wl.enteredOutputs[--wl.enteredCount];
        wl.enteredOutputs[wl.enteredCount] = nullptr;
        return;
    }
}

void handleEnter(void* data, wl_surface*, wl_output* output) {
    auto* window = static_cast<TovuWindow*>(data);
    TovuWindowWayland& wl = window->wl;
    // A null output is one whose proxy this client has destroyed already.
    if (!output || scaleOfOutput(output) == 0) return;
    for (int i = 0; i < wl.enteredCount; i++)
        if (wl.enteredOutputs[i] == output) return;
    if (wl.enteredCount == kEnteredSlots) return;
    wl.enteredOutputs[wl.enteredCount++] = output;
    _tovuWaylandRefreshScale(window);
}

void handleLeave(void* data, wl_surface*, wl_output* output) {
    auto* window = static_cast<TovuWindow*>(data);
    if (!output) return;
    removeEntered(window, output);
    _tovuWaylandRefreshScale(window);
}

const wl_surface_listener kSurfaceListener = {handleEnter, handleLeave};

// A window at a new scale shows the pointer's cursor at that scale.
void refreshCursorScale(TovuWindow* window, int before) {
    const int scale = _tovuWaylandCursorScale(window);
    if (scale == before) return;
    _tovuWaylandPrepareCursorScale(scale);
    _tovuWaylandShowCursor(window, window->cursor);
}

void handlePreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale) {
    auto* window = static_cast<TovuWindow*>(data);
    const int before = _tovuWaylandCursorScale(window);
    window->wl.scale120 = scale;
    refreshCursorScale(window, before);
    _tovuWaylandRefreshScale(window);
}

const wp_fractional_scale_v1_listener kFractionalScaleListener = {handlePreferredScale};

}  // namespace

void _tovuWaylandInitScale(TovuWindow* window) {
    TovuWindowWayland& wl = window->wl;
    wl.bufferScale = 1;
    wl.sentScale = 1;  // a surface's buffer scale until it is set
    wl.fbWidth = wl.width;
    wl.fbHeight = wl.height;
    wl_surface_add_listener(wl.surface, &kSurfaceListener, window);
    // A fractional scale needs the viewport that maps the larger buffer onto the surface.
    if (!_tovu.wl.fractionalScaleManager || !_tovu.wl.viewporter) return;
    wl.viewport = wp_viewporter_get_viewport(_tovu.wl.viewporter, wl.surface);
    wl.fractionalScale = wp_fractional_scale_manager_v1_get_fractional_scale(
        _tovu.wl.fractionalScaleManager, wl.surface);
    wp_fractional_scale_v1_add_listener(wl.fractionalScale, &kFractionalScaleListener, window);
}

void _tovuWaylandDestroyScale(TovuWindow* window) {
    TovuWindowWayland& wl = window->wl;
    if (wl.fractionalScale) wp_fractional_scale_v1_destroy(wl.fractionalScale);
    if (wl.viewport) wp_viewport_destroy(wl.viewport);
    wl.fractionalScale = nullptr;
    wl.viewport = nullptr;
}

void _tovuWaylandFramebufferSize(const TovuWindow* window, int width, int height, int* fbWidth,
                                 int* fbHeight) {
    if (fractional(window)) {
        // Rounded half away from zero, as the fractional-scale protocol asks.
        const int64_t scale = window->wl.scale120;
        *fbWidth = static_cast<int>((width * scale + 60) / 120);
        *fbHeight = static_cast<int>((height * scale + 60) / 120);
    } else {
        *fbWidth = width * window->wl.bufferScale;
        *fbHeight = height * window->wl.bufferScale;
    }
    // A surface never has an empty buffer while it has a size.
    if (*fbWidth < 1) *fbWidth = 1;
    if (*fbHeight < 1) *fbHeight = 1;
}

int _tovuWaylandCursorScale(const TovuWindow* window) {
    if (fractional(window)) return static_cast<int>((window->wl.scale120 + 119) / 120);
    return window->wl.bufferScale;
}

bool _tovuWaylandRefreshScale(TovuWindow* window) {
    TovuWindowWayland& wl = window->wl;
    const int before = _tovuWaylandCursorScale(window);
    wl.bufferScale = fractional(window) || !scalable() ? 1 : integerScale(window);
    refreshCursorScale(window, before);
    if (!_tovuWaylandUpdateSize(window, wl.width, wl.height)) return false;
    return _tovuWaylandReportContentScale(window);
}

void _tovuWaylandStartOnOutput(TovuWindow* window, const wl_output* output) {
    TovuWindowWayland& wl = window->wl;
    const int scale = scaleOfOutput(output);
    if (fractional(window) || !scalable() || scale == 0) return;
    const int before = _tovuWaylandCursorScale(window);
    wl.bufferScale = scale;
    refreshCursorScale(window, before);
    _tovuWaylandUpdateSize(window, wl.width, wl.height);
}

void _tovuWaylandPrepareFrame(TovuWindow* window) {
    TovuWindowWayland& wl = window->wl;
    if (wl.sentScale == wl.bufferScale) return;
    wl.sentScale = wl.bufferScale;
    wl_surface_set_buffer_scale(wl.surface, wl.bufferScale);
}

void _tovuWaylandRefreshScales(void) {
    // A callback may destroy any window; the list is walked again from its head when the one
    // whose callback ran is gone. Each window settles after one refresh, so this ends.
    bool restart = true;
    while (restart) {
        restart = false;
        for (TovuWindow* window = _tovu.windowListHead; window; window = window->next) {
            if (!_tovuWaylandRefreshScale(window)) {
                restart = true;
                break;
            }
        }
    }
}

void _tovuWaylandForgetOutput(const wl_output* output) {
    for (TovuWindow* window = _tovu.windowListHead; window; window = window->next)
        removeEntered(window, output);
}

// Wayland window management: size limits through xdg_toplevel, the aspect ratio kept by the
// library in the sizes it acknowledges, decorations and resizability switched at run time.
// Focus and attention go through xdg-activation where the compositor offers it. xdg-shell has no
// icon, opacity or stacking requests, and the library binds no protocol that adds them: those
// report TOVU_FEATURE_UNAVAILABLE, as focus and attention do without xdg-activation.
#include "wayland/wayland_internal.h"

namespace {

// xdg-activation: the token's done event carries the token, with which the window asks to be
// activated.
void handleActivationDone(void* data, xdg_activation_token_v1* token, const char* text) {
    auto* window = static_cast<TovuWindow*>(data);
    if (window->wl.activationToken == token) window->wl.activationToken = nullptr;
    xdg_activation_token_v1_destroy(token);
    xdg_activation_v1_activate(_tovu.wl.activation.manager, text, window->wl.surface);
    wl_display_flush(_tovu.wl.display);
}

const xdg_activation_token_v1_listener kActivationTokenListener = {handleActivationDone};

// A token for the window's own surface. With the newest input event's serial it asks for the
// focus; without one, compositors take the request as one for attention.
void requestActivation(TovuWindow* window, bool withSerial) {
    TovuWindowWayland& wl = window->wl;
    if (wl.activationToken) xdg_activation_token_v1_destroy(wl.activationToken);
    wl.activationToken = xdg_activation_v1_get_activation_token(_tovu.wl.activation.manager);
    xdg_activation_token_v1_add_listener(wl.activationToken, &kActivationTokenListener, window);
    if (withSerial && _tovu.wl.input.seat && _tovu.wl.data.haveInputSerial)
        xdg_activation_token_v1_set_serial(wl.activationToken, _tovu.wl.data.inputSerial,
                                           _tovu.wl.input.seat);
    xdg_activation_token_v1_set_surface(wl.activationToken, wl.surface);
    xdg_activation_token_v1_commit(wl.activationToken);
    wl_display_flush(_tovu.wl.display);
}

}  // namespace

void _tovuWaylandApplySizeLimits(TovuWindow* window) {
    xdg_toplevel* toplevel = window->wl.toplevel;
    if (!toplevel) return;
    // In window geometry, which includes the decorations the library draws.
    int left, top, right, bottom;
    _tovuWaylandGetWindowFrameSize(window, &left, &top, &right, &bottom);
    const int frameWidth = left + right, frameHeight = top + bottom;
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;  // 0: no limit
    if (window->monitor) {
    } else if (!window->resizable) {
        minWidth = maxWidth = window->wl.width + frameWidth;
        minHeight = maxHeight = window->wl.height + frameHeight;
    } else {
        if (window->minwidth != TOVU_DONT_CARE) minWidth = window->minwidth + frameWidth;
        if (window->minheight != TOVU_DONT_CARE) minHeight = window->minheight + frameHeight;
        if (window->maxwidth != TOVU_DONT_CARE) maxWidth = window->maxwidth + frameWidth;
        if (window->maxheight != TOVU_DONT_CARE) maxHeight = window->maxheight + frameHeight;
    }
    xdg_toplevel_set_min_size(toplevel, minWidth, minHeight);
    xdg_toplevel_set_max_size(toplevel, maxWidth, maxHeight);
}

void _tovuWaylandApplyTransparency(TovuWindow* window) {
    EGLint alpha = 0;
    _tovuEGL.GetConfigAttrib(_tovu.egl.display, window->egl.config, EGL_ALPHA_SIZE, &alpha);
    window->transparent = window->transparent && alpha > 0;
    if (window->transparent) return;
    // The compositor clips the region to the surface, so one as large as any surface holds for
    // every later size.
    wl_region* region = wl_compositor_create_region(_tovu.wl.compositor);
    if (!region) return;
    wl_region_add(region, 0, 0, 32767, 32767);
    wl_surface_set_opaque_region(window->wl.surface, region);
    wl_region_destroy(region);
}

void _tovuWaylandKeepAspectRatio(TovuWindow* window, int* width, int* height) {
    if (window->monitor) return;
    // Compositors need not keep to the limits while the user resizes (weston does not).
    if (window->minwidth != TOVU_DONT_CARE && *width < window->minwidth) *width = window->minwidth;
    if (window->minheight != TOVU_DONT_CARE && *height < window->minheight)
        *height = window->minheight;
    if (window->maxwidth != TOVU_DONT_CARE && *width > window->maxwidth) *width = window->maxwidth;
    if (window->maxheight != TOVU_DONT_CARE && *height > window->maxheight)
        *height = window->maxheight;
    if (window->numer == TOVU_DONT_CARE || window->denom == TOVU_DONT_CARE) return;
    // The largest size of the ratio within the proposed one. In floating point: sizes and ratio
    // terms are ints, whose products need more than 32 bits, and 64-bit division is a run-time
    // library call on i386.
    const double ratio = static_cast<double>(window->numer) / window->denom;
    if (*width > *height * ratio)
        *width = static_cast<int>(*height * ratio + 1e-9);
    else
        *height = static_cast<int>(*width / ratio + 1e-9);
    if (*width < 1) *width = 1;
    if (*height < 1) *height = 1;
}

void _tovuWaylandSetWindowSizeLimits(TovuWindow* window, int, int, int, int) {
    _tovuWaylandApplySizeLimits(window);
    if (window->wl.toplevel) wl_surface_commit(window->wl.surface);
    wl_display_flush(_tovu.wl.display);
}

void _tovuWaylandSetWindowAspectRatio(TovuWindow* window, int, int) {
    // Applied to the compositor's next proposal; the current size stays.
    (void)window;
}

void _tovuWaylandSetWindowIcon(TovuWindow*, int, const TovuImage*) {
    _tovuInputError(TOVU_FEATURE_UNAVAILABLE,
                    "Wayland: The platform does not support setting the window icon");
}

void _tovuWaylandRequestWindowAttention(TovuWindow* window) {
    if (!_tovu.wl.activation.manager) {
        _tovuInputError(TOVU_FEATURE_UNAVAILABLE,
                        "Wayland: The platform does not support requesting attention");
        return;
    }
    requestActivation(window, false);
}

void _tovuWaylandFocusWindow(TovuWindow* window) {
    if (!_tovu.wl.activation.manager) {
        _tovuInputError(TOVU_FEATURE_UNAVAILABLE,
                        "Wayland: The platform does not support setting the input focus");
        return;
    }
    requestActivation(window, true);
}

bool _tovuWaylandSetWindowOpacity(TovuWindow*, float) {
    _tovuInputError(TOVU_FEATURE_UNAVAILABLE,
                    "Wayland: The platform does not support setting the window opacity");
    return false;
}

void _tovuWaylandSetWindowAttrib(TovuWindow* window, int attrib, bool value) {
    TovuWindowWayland& wl = window->wl;
    switch (attrib) {
        case TOVU_FLOATING:
            _tovuInputError(TOVU_FEATURE_UNAVAILABLE,
                            "Wayland: The platform does not support keeping a window on top");
            return;
        case TOVU_DECORATED:
            if (wl.decorations.toplevelDecoration) {
                // Taken at its word until it answers, as at creation.
                wl.decorations.serverSide = value;
                zxdg_toplevel_decoration_v1_set_mode(
                    wl.decorations.toplevelDecoration,
                    value ? ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE
                          : ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
            }
            // A hidden window draws them when it is shown.
            if (wl.toplevel) _tovuWaylandDrawDecorations(window);
            _tovuWaylandApplySizeLimits(window);
            break;
        case TOVU_RESIZABLE: _tovuWaylandApplySizeLimits(window); break;
        default: return;
    }
    if (wl.toplevel) wl_surface_commit(wl.surface);
    wl_display_flush(_tovu.wl.display);
}

int _tovuWaylandWindowHovered(TovuWindow* window) {
    return _tovu.wl.input.pointerFocus == window;
}

bool _tovuWaylandBindActivationGlobal(const TovuGlobalWayland& global) {
    return _tovuWaylandBindSlots(global, TovuGlobalSlotWayland{&xdg_activation_v1_interface, 1,
                                                               &_tovu.wl.activation.manager});
}

void _tovuWaylandTerminateActivation(void) {
    if (_tovu.wl.activation.manager) xdg_activation_v1_destroy(_tovu.wl.activation.manager);
    _tovu.wl.activation = TovuActivationWayland{};
}

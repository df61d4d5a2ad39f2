// X11 window management: WM_NORMAL_HINTS written whole from the record, the EWMH icon,
// attention, activation and opacity properties, attributes changed after creation, the hovered
// state and the compositing manager that a transparent window needs.
#include "x11/x11_internal.h"

#include <cstdio>

namespace {

constexpr long kNetWmStateRemove = 0;
constexpr long kNetWmStateAdd = 1;
constexpr long kSourceApplication = 1;
// Motif hints: flags says the decorations field is valid; decorations 1 is all of them.
constexpr long kMotifHintsDecorations = 2;
constexpr long kMotifDecorAll = 1;
// ChangeProperty's own fields, in four-byte units.
constexpr long kChangePropertyHeader = 6;

Display* display() {
    return _tovu.x11.display;
}

long limitOr(int value, long unset) {
    return value == TOVU_DONT_CARE ? unset : value;
}

bool isViewable(TovuWindow* window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display(), window->x11.handle, &attributes);
    return attributes.map_state == IsViewable;
}

}  // namespace

void _tovuX11WriteNormalHints(TovuWindow* window, int width, int height, bool withPosition) {
    XOwner<XSizeHints> hints(XAllocSizeHints());
    if (!hints) {
        _tovuInputError(TOVU_OUT_OF_MEMORY, "X11: Failed to allocate size hints");
        return;
    }
    // ICCCM 4.1.2.3: static gravity makes the window manager keep the client area where the
    // window asks to be, so positions set and read are those of the client area.
    hints->flags = PWinGravity;
    hints->win_gravity = StaticGravity;
    if (withPosition) {
        hints->flags |= PPosition;
        if (window->monitor) _tovuX11GetMonitorPos(window->monitor, &hints->x, &hints->y);
    }
    // A full-screen window follows its monitor, whatever the limits.
    if (!window->monitor) {
        if (!window->resizable) {
            hints->flags |= PMinSize | PMaxSize;
            hints->min_width = hints->max_width = width;
            hints->min_height = hints->max_height = height;
        } else {
            if (window->minwidth != TOVU_DONT_CARE || window->minheight != TOVU_DONT_CARE) {
                hints->flags |= PMinSize;
                hints->min_width = static_cast<int>(limitOr(window->minwidth, 0));
                hints->min_height = static_cast<int>(limitOr(window->minheight, 0));
            }
            if (window->maxwidth != TOVU_DONT_CARE || window->maxheight != TOVU_DONT_CARE) {
                hints->flags |= PMaxSize;
                hints->max_width = static_cast<int>(limitOr(window->maxwidth, 32767));
                hints->max_height = static_cast<int>(limitOr(window->maxheight, 32767));
            }
            if (window->numer != TOVU_DONT_CARE && window->denom != TOVU_DONT_CARE) {
                hints->flags |= PAspect;
                hints->min_aspect.x = hints->max_aspect.x = window->numer;
                hints->min_aspect.y = hints->max_aspect.y = window->denom;
            }
        }
    }
    XSetWMNormalHints(display(), window->x11.handle, hints.get());
}

bool _tovuX11CompositingManagerRuns(void) {
    char name[32];
    std::snprintf(name, sizeof(name), "_NET_WM_CM_S%d", _tovu.x11.screen);
    // An atom nobody created has no owner either.
    const Atom selection = XInternAtom(display(), name, True);
    return selection != None && XGetSelectionOwner(display(), selection) != None;
}

bool _tovuX11VisualHasAlpha(const void* visualInfo) {
    const auto* info = static_cast<const XVisualInfo*>(visualInfo);
    if (!info || info->depth != 32) return false;
    const unsigned long colour = info->red_mask | info->green_mask | info->blue_mask;
    return (colour & 0xffffffffu) != 0xffffffffu;
}

void _tovuX11SetWindowSizeLimits(TovuWindow* window, int, int, int, int) {
    _tovuX11WriteNormalHints(window, window->x11.width, window->x11.height, false);
    XFlush(display());
}

void _tovuX11SetWindowAspectRatio(TovuWindow* window, int, int) {
    _tovuX11WriteNormalHints(window, window->x11.width, window->x11.height, false);
    XFlush(display());
}

void _tovuX11SetWindowIcon(TovuWindow* window, int count, const TovuImage* images) {
    const Window handle = window->x11.handle;
    if (count == 0) {
        XDeleteProperty(display(), handle, _tovu.x11.NET_WM_ICON);
        XFlush(display());
        return;
    }

    // What one request carries; sizes beyond it are left out rather than ending the process
    // with BadLength.
    long units = XExtendedMaxRequestSize(display());
    if (units <= 0) units = XMaxRequestSize(display());
    const long limit = units - kChangePropertyHeader;
    long total = 0;
    for (int i = 0; i < count; i++) {
        const long items = 2 + static_cast<long>(images[i].width) * images[i].height;
        if (total + items <= limit) total += items;
    }
    if (total == 0) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "X11: The icon images are too large");
        return;
    }

    // Format 32 travels as longs in Xlib, each holding one ARGB cardinal.
    auto* cardinals = static_cast<long*>(_tovuCalloc(static_cast<size_t>(total), sizeof(long)));
    if (!cardinals) {
        _tovuInputError(TOVU_OUT_OF_MEMORY, "X11: Failed to allocate the icon");
        return;
    }
    long used = 0;
    for (int i = 0; i < count; i++) {
        const TovuImage& image = images[i];
        const long pixels = static_cast<long>(image.width) * image.height;
        if (used + 2 + pixels > total) continue;
        cardinals[used++] = image.width;
        cardinals[used++] = image.height;
        const unsigned char* p = image.pixels;
        for (long j = 0; j < pixels; j++, p += 4) {
            cardinals[used++] = static_cast<long>((static_cast<unsigned long>(p[3]) << 24) |
                                                  (static_cast<unsigned long>(p[0]) << 16) |
                                                  (static_cast<unsigned long>(p[1]) << 8) |
                                                  static_cast<unsigned long>(p[2]));
        }
    }
    XChangeProperty(display(), handle, _tovu.x11.NET_WM_ICON, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(cardinals), static_cast<int>(used));
    _tovuFree(cardinals);
    XFlush(display());
}

void _tovuX11RequestWindowAttention(TovuWindow* window) {
    if (_tovu.x11.NET_WM_STATE && _tovu.x11.NET_WM_STATE_DEMANDS_ATTENTION) {
        _tovuX11SendClientMessageToRoot(window->x11.handle, _tovu.x11.NET_WM_STATE, kNetWmStateAdd,
                                        _tovu.x11.NET_WM_STATE_DEMANDS_ATTENTION, 0,
                                        kSourceApplication);
    } else {
        // ICCCM's urgency hint, for window managers without EWMH.
        XOwner<XWMHints> hints(XGetWMHints(display(), window->x11.handle));
        if (!hints) hints.reset(XAllocWMHints());
        if (!hints) {
            _tovuInputError(TOVU_OUT_OF_MEMORY, "X11: Failed to allocate WM hints");
            return;
        }
        hints->flags |= XUrgencyHint;
        XSetWMHints(display(), window->x11.handle, hints.get());
    }
    XFlush(display());
}

void _tovuX11FocusWindow(TovuWindow* window) {
    if (_tovu.x11.NET_ACTIVE_WINDOW) {
        _tovuX11SendClientMessageToRoot(window->x11.handle, _tovu.x11.NET_ACTIVE_WINDOW,
                                        kSourceApplication, CurrentTime, None);
    } else if (isViewable(window)) {
        // Nobody manages the focus: take it. A window that is not viewable cannot have it.
        XRaiseWindow(display(), window->x11.handle);
        _tovuGrabXErrorHandler();
        XSetInputFocus(display(), window->x11.handle, RevertToParent, CurrentTime);
        _tovuReleaseXErrorHandler();
        if (_tovu.x11.errorCode != Success)
            _tovuInputXError(TOVU_PLATFORM_ERROR, "X11: Failed to set the input focus");
    }
    XFlush(display());
}

bool _tovuX11SetWindowOpacity(TovuWindow* window, float opacity) {
    const Window handle = window->x11.handle;
    if (opacity >= 1.0f) {
        // No property is opaque: compositing managers then leave the window alone.
        XDeleteProperty(display(), handle, _tovu.x11.NET_WM_WINDOW_OPACITY);
    } else {
        // Through unsigned: a 32-bit long holds no opacity above one half.
        const auto cardinal =
            static_cast<unsigned long>(static_cast<double>(opacity) * 0xffffffffu);
        const long value = static_cast<long>(cardinal);
        _tovuX11WriteProperty32(handle, _tovu.x11.NET_WM_WINDOW_OPACITY, XA_CARDINAL, &value, 1);
    }
    XFlush(display());
    return true;
}

void _tovuX11SetWindowAttrib(TovuWindow* window, int attrib, bool value) {
    const Window handle = window->x11.handle;
    switch (attrib) {
        case TOVU_RESIZABLE:
            _tovuX11WriteNormalHints(window, window->x11.width, window->x11.height, false);
            break;
        case TOVU_DECORATED: {
            const long motif[5] = {kMotifHintsDecorations, 0, value ? kMotifDecorAll : 0, 0, 0};
            _tovuX11WriteProperty32(handle, _tovu.x11.MOTIF_WM_HINTS, _tovu.x11.MOTIF_WM_HINTS,
                                    motif, 5);
            break;
        }
        case TOVU_FLOATING: {
            if (window->monitor || !_tovu.x11.NET_WM_STATE || !_tovu.x11.NET_WM_STATE_ABOVE) break;
            if (isViewable(window)) {
                _tovuX11SendClientMessageToRoot(
                    handle, _tovu.x11.NET_WM_STATE, value ? kNetWmStateAdd : kNetWmStateRemove,
                    _tovu.x11.NET_WM_STATE_ABOVE, 0, kSourceApplication);
            } else {
                // EWMH: the window manager reads an unmapped window's state from the property
                // when it maps it; the library's windows carry no other state before that.
                const long above = static_cast<long>(_tovu.x11.NET_WM_STATE_ABOVE);
                _tovuX11WriteProperty32(handle, _tovu.x11.NET_WM_STATE, XA_ATOM, &above,
                                        value ? 1 : 0);
            }
            break;
        }
        default: break;
    }
    XFlush(display());
}

int _tovuX11WindowHovered(TovuWindow* window) {
    if (!window->x11.hovered) return false;
    // Enter and leave may lag behind, or stop during another client's grab: the pointer itself
    // says where it is.
    Window root = None, child = None;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display(), window->x11.handle, &root, &child, &rootX, &rootY, &x, &y, &mask))
        return false;
    return x >= 0 && y >= 0 && x < window->x11.width && y < window->x11.height;
}

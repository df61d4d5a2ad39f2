// Cursor objects (images and the cursor font), a window's cursor, the three cursor modes and the
// pointer position.
#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XInput2.h>

#include <climits>
#include <cmath>
#include <cstdint>

#include "linux/cursor_names.h"
#include "x11/x11_events.h"

namespace {

struct ShapeGlyph {
    int shape;
    unsigned int glyph;
};

constexpr ShapeGlyph kShapeGlyphs[] = {
    {TOVU_ARROW_CURSOR, XC_arrow},
    {TOVU_IBEAM_CURSOR, XC_xterm},
    {TOVU_CROSSHAIR_CURSOR, XC_crosshair},
    {TOVU_HAND_CURSOR, XC_hand1},
    {TOVU_HRESIZE_CURSOR, XC_sb_h_double_arrow},
    {TOVU_VRESIZE_CURSOR, XC_sb_v_double_arrow},
    {TOVU_RESIZE_ALL_CURSOR, XC_fleur},
};

// The theme's cursor by the shape's names, best first. XcursorLibraryLoadImages looks in the
// theme only (XcursorLibraryLoadCursor would fall back to the cursor font by itself, before the
// shape's better names were tried).
Cursor themedCursor(int shape) {
    const TovuCursorShapeNames* entry = _tovuFindCursorShapeNames(shape);
    if (!entry) return 0;
    Display* display = _tovu.x11.display;
    const char* theme = XcursorGetTheme(display);
    const int size = XcursorGetDefaultSize(display);
    for (const char* name : entry->names) {
        if (!name) break;
        const XOwner<XcursorImages, XcursorImagesDestroy> images(
            XcursorLibraryLoadImages(name, theme, size));
        if (!images || images->nimage <= 0) continue;
        const Cursor cursor = XcursorImagesLoadCursor(display, images.get());
        if (cursor) return cursor;
    }
    return 0;
}

}  // namespace

unsigned int _tovuX11CursorFontShape(int shape) {
    for (const ShapeGlyph& entry : kShapeGlyphs) {
        if (entry.shape == shape) return entry.glyph;
    }
    return 0;
}

int _tovuX11WarpCoordinate(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

Cursor _tovuCreateCursor(const TovuImage* image, int xhot, int yhot) {
    // The core passes the application's image unchecked: an empty or absent image would make
    // the server answer with an X error, which ends the process under Xlib's default handler.
    if (!image || !image->pixels || image->width <= 0 || image->height <= 0) return 0;

    // Freed on every path out of here. Xcursor refuses images above 32767 pixels a side.
    const XOwner<XcursorImage, XcursorImageDestroy> owner(
        XcursorImageCreate(image->width, image->height));
    if (!owner) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "X11: Failed to create cursor image");
        return 0;
    }
    owner->xhot = static_cast<XcursorDim>(xhot);
    owner->yhot = static_cast<XcursorDim>(yhot);

    const size_t count = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
    const unsigned char* source = image->pixels;
    XcursorPixel* target = owner->pixels;
    for (size_t i = 0; i < count; i++, source += 4) {
        // Straight (not premultiplied) colour, as the image gives it.
        target[i] = static_cast<XcursorPixel>(source[3]) << 24 |
                    static_cast<XcursorPixel>(source[0]) << 16 |
                    static_cast<XcursorPixel>(source[1]) << 8 |
                    static_cast<XcursorPixel>(source[2]);
    }

    // Should the server refuse the cursor (RenderCreateCursor answers a hot spot outside the
    // image with BadMatch), the error is caught instead of reaching Xlib's default handler,
    // which would end the process, and the creation fails.
    _tovuGrabXErrorHandler();
    Cursor cursor = XcursorImageLoadCursor(_tovu.x11.display, owner.get());
    _tovuReleaseXErrorHandler();
    if (_tovu.x11.errorCode != Success) {
        _tovuInputXError(TOVU_PLATFORM_ERROR, "X11: Failed to create cursor");
        if (cursor) XFreeCursor(_tovu.x11.display, cursor);
        return 0;
    }
    if (!cursor) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "X11: Failed to create cursor");
        return 0;
    }
    return cursor;
}

int _tovuX11CreateCursor(TovuCursor* cursor, const TovuImage* image, int xhot, int yhot) {
    cursor->x11.handle = _tovuCreateCursor(image, xhot, yhot);
    return cursor->x11.handle != 0;
}

int _tovuX11CreateStandardCursor(TovuCursor* cursor, int shape) {
    cursor->x11.handle = themedCursor(shape);
    if (cursor->x11.handle) return 1;
    const unsigned int glyph = _tovuX11CursorFontShape(shape);
    if (!glyph) {
        _tovuInputError(TOVU_CURSOR_UNAVAILABLE,
                        "X11: Neither the cursor theme nor the cursor font has the shape");
        return 0;
    }
    cursor->x11.handle = XCreateFontCursor(_tovu.x11.display, glyph);
    if (!cursor->x11.handle) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "X11: Failed to create standard cursor");
        return 0;
    }
    return 1;
}

void _tovuX11DestroyCursor(TovuCursor* cursor) {
    if (cursor->x11.handle) XFreeCursor(_tovu.x11.display, cursor->x11.handle);
}

void _tovuX11SetCursor(TovuWindow* window, TovuCursor* cursor) {
    // In the hidden and disabled modes the core only stores the cursor; _tovuX11ReleaseCursorGrab
    // shows it when the mode returns to normal.
    if (window->cursorMode != TOVU_CURSOR_NORMAL) return;
    if (cursor)
        XDefineCursor(_tovu.x11.display, window->x11.handle, cursor->x11.handle);
    else
        XUndefineCursor(_tovu.x11.display, window->x11.handle);
    XFlush(_tovu.x11.display);
}

// None of the mode functions flushes: their requests leave with the next flush, at the latest
// at the next event poll.
void _tovuX11ApplyHiddenCursor(TovuWindow* window) {
    XUngrabPointer(_tovu.x11.display, CurrentTime);
    XDefineCursor(_tovu.x11.display, window->x11.handle, _tovu.x11.invisibleCursor);
}

void _tovuX11GrabDisabledCursor(TovuWindow* window) {
    // A refused grab leaves the mode disabled without confinement; relative motion and the
    // re-centring at every poll still apply.
    XGrabPointer(_tovu.x11.display, window->x11.handle, True,
                 ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, window->x11.handle, _tovu.x11.invisibleCursor, CurrentTime);
}

void _tovuX11ReleaseCursorGrab(TovuWindow* window) {
    XUngrabPointer(_tovu.x11.display, CurrentTime);
    if (window->cursor)
        XDefineCursor(_tovu.x11.display, window->x11.handle, window->cursor->x11.handle);
    else
        XUndefineCursor(_tovu.x11.display, window->x11.handle);
}

void _tovuX11ApplyCursorMode(TovuWindow* window) {
    switch (window->cursorMode) {
        case TOVU_CURSOR_NORMAL: _tovuX11ReleaseCursorGrab(window); break;
        case TOVU_CURSOR_HIDDEN: _tovuX11ApplyHiddenCursor(window); break;
        case TOVU_CURSOR_DISABLED: _tovuX11GrabDisabledCursor(window); break;
        default: break;
    }
    _tovuX11UpdateRawMotion();
}

// XInput 2 raw motion carries the device's own deltas, before the server's acceleration.
int _tovuX11RawMouseMotionSupported(void) {
    return _tovu.x11.xi.available;
}

void _tovuX11SetRawMouseMotion(TovuWindow*, bool) {
    _tovuX11UpdateRawMotion();
}

// Raw motion is selected on the root only while the focused window has a disabled cursor in
// raw mode: the server then sends it for every device motion, which no one else should pay for.
void _tovuX11UpdateRawMotion(void) {
    if (!_tovu.x11.xi.available) return;
    const TovuWindow* window = _tovu.focusedWindow;
    const bool wanted =
        window && window->cursorMode == TOVU_CURSOR_DISABLED && window->rawMouseMotion;
    if (wanted == _tovu.x11.xi.rawMotionSelected) return;
    unsigned char mask[XIMaskLen(XI_RawMotion)] = {};
    if (wanted) XISetMask(mask, XI_RawMotion);
    XIEventMask eventMask{XIAllMasterDevices, static_cast<int>(sizeof(mask)), mask};
    XISelectEvents(_tovu.x11.display, _tovu.x11.root, &eventMask, 1);
    _tovu.x11.xi.rawMotionSelected = wanted;
}

void _tovuX11GetCursorPos(TovuWindow* window, double* xpos, double* ypos) {
    Window root = None, child = None;
    int rootX = 0, rootY = 0, childX = 0, childY = 0;
    unsigned int mask = 0;
    XQueryPointer(_tovu.x11.display, window->x11.handle, &root, &child, &rootX, &rootY, &childX,
                  &childY, &mask);
    if (xpos) *xpos = childX;
    if (ypos) *ypos = childY;
}

void _tovuX11SetCursorPos(TovuWindow* window, double xpos, double ypos) {
    // Recorded so that the one motion event this warp causes is recognised and not reported.
    window->x11.warpTargetX = _tovuX11WarpCoordinate(xpos);
    window->x11.warpTargetY = _tovuX11WarpCoordinate(ypos);
    window->x11.warpSerial = NextRequest(_tovu.x11.display);
    if (!window->x11.warpPending) window->x11.warpFirstSerial = window->x11.warpSerial;
    window->x11.warpPending = true;
    XWarpPointer(_tovu.x11.display, None, window->x11.handle, 0, 0, 0, 0, window->x11.warpTargetX,
                 window->x11.warpTargetY);
}

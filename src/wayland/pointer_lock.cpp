// The cursor modes on Wayland and the pointer position. A disabled cursor locks the pointer in
// place (pointer constraints) and moves the core's virtual position by relative motion; a
// client cannot move the pointer, so a position the library sets becomes the lock's hint of
// where the compositor shows the pointer once the lock ends. A compositor without the two
// protocols gets a hidden cursor whose virtual position follows the pointer's own motion.
#include <math.h>

#include "linux/event_time.h"
#include "wayland/wayland_internal.h"

namespace {

void handleLocked(void*, zwp_locked_pointer_v1*) {}
// A persistent lock the compositor suspends (the pointer left, the focus moved) comes back by
// itself.
void handleUnlocked(void*, zwp_locked_pointer_v1*) {}

const zwp_locked_pointer_v1_listener kLockListener = {handleLocked, handleUnlocked};

void handleRelativeMotion(void*, zwp_relative_pointer_v1*, uint32_t timeHigh, uint32_t timeLow,
                          wl_fixed_t dx, wl_fixed_t dy, wl_fixed_t dxUnaccel,
                          wl_fixed_t dyUnaccel) {
    // Microseconds on the compositor's clock, as its millisecond stamps are; the milliseconds
    // modulo 2^32 in floating point (no 64-bit division, which the i386 build would take from
    // the compiler's run-time library).
    const double millis = (timeHigh * 4294967296.0 + timeLow) / 1000.0;
    const TovuEventTimeScope eventTime(
        _tovuLinuxEventTime(static_cast<uint32_t>(fmod(millis, 4294967296.0))));
    // Relative motion is the pointer focus's; it belongs to the window holding the pointer only
    // while the pointer is over it. The accelerated motion, as the X11 backend's pointer moves,
    // unless the window asked for the device's own.
    TovuWindow* window = _tovu.wl.pointerHolder;
    if (!window || window != _tovu.wl.pointerFocus || window != _tovu.focusedWindow ||
        window->cursorMode != TOVU_CURSOR_DISABLED)
        return;
    const bool raw = window->rawMouseMotion;
    if (!_tovuInputCursorMotion(window, wl_fixed_to_double(raw ? dxUnaccel : dx),
                                wl_fixed_to_double(raw ? dyUnaccel : dy)))
        return;
    window->wl.virtualX = window->cursorPosX;
    window->wl.virtualY = window->cursorPosY;
}

const zwp_relative_pointer_v1_listener kRelativeListener = {handleRelativeMotion};

// The hint is a position on the surface: one outside it would put the pointer elsewhere on the
// desktop when the lock ends.
double clampTo(double value, int size) {
    if (isnan(value) || value < 0.0) return 0.0;
    const double last = size > 0 ? size - 1 : 0;
    return value > last ? last : value;
}

void hint(TovuWindow* window, double x, double y) {
    zwp_locked_pointer_v1_set_cursor_position_hint(
        _tovu.wl.lockedPointer, wl_fixed_from_double(clampTo(x, window->wl.width)),
        wl_fixed_from_double(clampTo(y, window->wl.height)));
}

}  // namespace

void _tovuWaylandHoldPointer(TovuWindow* window) {
    TovuLibraryWayland& wl = _tovu.wl;
    if (wl.pointerHolder && wl.pointerHolder != window) _tovuWaylandReleasePointer();
    wl.pointerHolder = window;
    window->wl.virtualX = window->cursorPosX;
    window->wl.virtualY = window->cursorPosY;
    _tovuWaylandShowCursor(window, window->cursor);
    // Until the seat has a pointer there is nothing to lock; the seat takes it then.
    if (!wl.pointer) return;
    if (wl.relativePointerManager && !wl.relativePointer) {
        wl.relativePointer = zwp_relative_pointer_manager_v1_get_relative_pointer(
            wl.relativePointerManager, wl.pointer);
        zwp_relative_pointer_v1_add_listener(wl.relativePointer, &kRelativeListener, nullptr);
    }
    // Locking without relative motion would freeze the virtual position: both or neither.
    if (wl.pointerConstraints && wl.relativePointer && !wl.lockedPointer) {
        // Persistent: the lock outlives the compositor suspending it, until the mode changes
        // or the focus goes.
        wl.lockedPointer = zwp_pointer_constraints_v1_lock_pointer(
            wl.pointerConstraints, window->wl.surface, wl.pointer, nullptr,
            ZWP_POINTER_CONSTRAINTS_V1_LIFETIME_PERSISTENT);
        zwp_locked_pointer_v1_add_listener(wl.lockedPointer, &kLockListener, nullptr);
    }
    // Motion that comes before the compositor knows of the relative pointer is lost to it.
    wl_display_flush(wl.display);
}

void _tovuWaylandReleasePointer(void) {
    TovuLibraryWayland& wl = _tovu.wl;
    if (wl.lockedPointer) zwp_locked_pointer_v1_destroy(wl.lockedPointer);
    if (wl.relativePointer) zwp_relative_pointer_v1_destroy(wl.relativePointer);
    wl.lockedPointer = nullptr;
    wl.relativePointer = nullptr;
    wl.pointerHolder = nullptr;
}

bool _tovuWaylandRelativeMotion(const TovuWindow* window) {
    return _tovu.wl.relativePointer && _tovu.wl.pointerHolder == window;
}

void _tovuWaylandCursorFocusChanged(TovuWindow* window) {
    if (window->cursorMode != TOVU_CURSOR_DISABLED) return;
    if (_tovu.focusedWindow == window) {
        _tovuWaylandHoldPointer(window);
    } else {
        if (_tovu.wl.pointerHolder == window) _tovuWaylandReleasePointer();
        // As on X11, a window that lost the focus shows its cursor again.
        _tovuWaylandShowCursor(window, window->cursor);
    }
}

void _tovuWaylandUpdateLockHint(void) {
    TovuWindow* window = _tovu.wl.pointerHolder;
    if (!window || !_tovu.wl.lockedPointer) return;
    if (window->cursorPosX == window->wl.virtualX && window->cursorPosY == window->wl.virtualY)
        return;
    // The application placed its virtual cursor (tovuSetCursorPos). The hint takes effect with
    // the surface's next commit, which the application's next frame makes.
    window->wl.virtualX = window->cursorPosX;
    window->wl.virtualY = window->cursorPosY;
    hint(window, window->cursorPosX, window->cursorPosY);
}

void _tovuWaylandApplyCursorMode(TovuWindow* window) {
    if (window->cursorMode == TOVU_CURSOR_DISABLED) {
        _tovuWaylandHoldPointer(window);
        return;
    }
    if (_tovu.wl.pointerHolder == window) _tovuWaylandReleasePointer();
    _tovuWaylandShowCursor(window, window->cursor);
    wl_display_flush(_tovu.wl.display);
}

void _tovuWaylandGetCursorPos(TovuWindow* window, double* xpos, double* ypos) {
    // The last position the compositor reported over the window.
    if (xpos) *xpos = window->wl.cursorX;
    if (ypos) *ypos = window->wl.cursorY;
}

void _tovuWaylandSetCursorPos(TovuWindow* window, double xpos, double ypos) {
    // Wayland lets no client move the pointer. The core moves it while the pointer is held
    // (to the centre) and just before it is given back (to where it was): the lock's hint says
    // where the compositor is to show the pointer when the lock ends, so it is committed now.
    TovuLibraryWayland& wl = _tovu.wl;
    if (wl.pointerHolder != window || !wl.lockedPointer) return;
    hint(window, xpos, ypos);
    wl_surface_commit(window->wl.surface);
    // Where the pointer will be, until the compositor reports it moving.
    window->wl.cursorX = clampTo(xpos, window->wl.width);
    window->wl.cursorY = clampTo(ypos, window->wl.height);
}

// The relative pointer's unaccelerated deltas are the raw motion.
int _tovuWaylandRawMouseMotionSupported(void) {
    return _tovu.wl.relativePointerManager != nullptr;
}

// The deltas are chosen as each motion arrives.
void _tovuWaylandSetRawMouseMotion(TovuWindow*, bool) {}

// The seat's pointer on Wayland (enter, leave, motion, buttons, scroll). Cursor images are
// cursor.cpp's, the cursor modes pointer_lock.cpp's; the clipboard is clipboard.cpp's.
#include <linux/input-event-codes.h>
#include <string.h>

#include "linux/event_time.h"
#include "wayland/wayland_internal.h"

namespace {

TovuWindow* windowOfSurface(wl_surface* surface) {
    if (!surface) return nullptr;
    // Only the library's own surfaces carry a window, and only while it lives.
    for (TovuWindow* window = _tovu.windowListHead; window; window = window->next)
        if (window->wl.surface == surface) return window;
    return nullptr;
}

void handleEnter(void*, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x,
                 wl_fixed_t y) {
    // Crossings carry no stamp: their time is their dispatch.
    const TovuEventTimeScope eventTime(_tovuPlatformGetTime());
    TovuWindow* window = windowOfSurface(surface);
    _tovu.wl.pointerSerial = serial;
    _tovu.wl.pointerEnterSerial = serial;
    _tovuWaylandNoteInputSerial(serial);
    _tovu.wl.pointerFocus = window;
    if (!window) {
        _tovuWaylandDecorationPointerEnter(surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
        return;
    }
    _tovuWaylandShowCursor(window, window->cursor);
    window->wl.cursorX = wl_fixed_to_double(x);
    window->wl.cursorY = wl_fixed_to_double(y);
    _tovuInputCursorEnter(window, true);
    if (!_tovuWaylandWindowAlive(window)) return;
    // A disabled cursor takes motion, not positions: where the pointer came in moves nothing.
    if (window->cursorMode == TOVU_CURSOR_DISABLED) return;
    _tovuInputCursorMotion(window, window->wl.cursorX, window->wl.cursorY);
}

void handleLeave(void*, wl_pointer*, uint32_t serial, wl_surface*) {
    const TovuEventTimeScope eventTime(_tovuPlatformGetTime());
    TovuWindow* window = _tovu.wl.pointerFocus;
    _tovu.wl.pointerSerial = serial;
    _tovuWaylandNoteInputSerial(serial);
    _tovu.wl.pointerFocus = nullptr;
    _tovuWaylandDecorationPointerLeave();
    if (window) _tovuInputCursorEnter(window, false);
}

void handleMotion(void*, wl_pointer*, uint32_t time, wl_fixed_t x, wl_fixed_t y) {
    const TovuEventTimeScope eventTime(_tovuLinuxEventTime(time));
    TovuWindow* window = _tovu.wl.pointerFocus;
    if (!window)
        return _tovuWaylandDecorationPointerMotion(wl_fixed_to_double(x), wl_fixed_to_double(y));
    const double lastX = window->wl.cursorX, lastY = window->wl.cursorY;
    window->wl.cursorX = wl_fixed_to_double(x);
    window->wl.cursorY = wl_fixed_to_double(y);
    if (window->cursorMode != TOVU_CURSOR_DISABLED) {
        _tovuInputCursorMotion(window, window->wl.cursorX, window->wl.cursorY);
        return;
    }
    // A disabled cursor moves only in the focused window, by relative motion where the
    // compositor offers it, else by the pointer's own steps.
    if (_tovu.focusedWindow != window || _tovuWaylandRelativeMotion(window)) return;
    _tovuInputCursorMotion(window, window->wl.cursorX - lastX, window->wl.cursorY - lastY);
}

void handleButton(void*, wl_pointer*, uint32_t serial, uint32_t time, uint32_t button,
                  uint32_t state) {
    const TovuEventTimeScope eventTime(_tovuLinuxEventTime(time));
    TovuWindow* window = _tovu.wl.pointerFocus;
    _tovu.wl.pointerSerial = serial;
    _tovuWaylandNoteInputSerial(serial);
    if (!window) return _tovuWaylandDecorationPointerButton(serial, button, state);
    if (button < BTN_LEFT) return;
    // Left, right, middle, then the side buttons: the order of the X11 backend's indices.
    // Indices past the core's last button are dropped by the core.
    const int index = static_cast<int>(button - BTN_LEFT);
    _tovuInputMouseClick(window, index,
                         state == WL_POINTER_BUTTON_STATE_PRESSED ? TOVU_PRESS : TOVU_RELEASE,
                         _tovu.wl.modifiers);
}

// Scrolling within one pointer frame: wheel steps as discrete counts (seat version 5) and as
// distances (10 a step), smooth sources as distances alone. Discrete counts win where given.
struct AxisFrame {
    double distance[2];
    int steps[2];
    bool discrete[2];
    bool any;
    double time;  // the frame's first axis event's stamp
};
AxisFrame axisFrame;

void flushScroll(void) {
    TovuWindow* window = _tovu.wl.pointerFocus;
    const AxisFrame frame = axisFrame;
    axisFrame = AxisFrame{};
    if (!window || !frame.any) return;
    const TovuEventTimeScope eventTime(frame.time);
    double offsets[2];
    for (int axis = 0; axis < 2; axis++)
        offsets[axis] = frame.discrete[axis] ? frame.steps[axis] : frame.distance[axis] / 10.0;
    // Positive is down and right on Wayland, up and left in tovu (as X11's buttons 4 and 6).
    // Subtracted from zero: a still axis stays +0, not -0.
    _tovuInputScroll(window, 0.0 - offsets[WL_POINTER_AXIS_HORIZONTAL_SCROLL],
                     0.0 - offsets[WL_POINTER_AXIS_VERTICAL_SCROLL]);
}

void handleAxis(void*, wl_pointer* pointer, uint32_t time, uint32_t axis, wl_fixed_t value) {
    if (axis > WL_POINTER_AXIS_HORIZONTAL_SCROLL) return;
    if (!axisFrame.any) axisFrame.time = _tovuLinuxEventTime(time);
    axisFrame.distance[axis] += wl_fixed_to_double(value);
    axisFrame.any = true;
    // Before version 5 no frame event groups the axes: each event stands alone.
    if (wl_pointer_get_version(pointer) < WL_POINTER_FRAME_SINCE_VERSION) flushScroll();
}

void handleAxisDiscrete(void*, wl_pointer*, uint32_t axis, int32_t discrete) {
    if (axis > WL_POINTER_AXIS_HORIZONTAL_SCROLL) return;
    if (!axisFrame.any) axisFrame.time = _tovuPlatformGetTime();
    axisFrame.steps[axis] += discrete;
    axisFrame.discrete[axis] = true;
    axisFrame.any = true;
}

void handleFrame(void*, wl_pointer*) {
    flushScroll();
}
void handleAxisSource(void*, wl_pointer*, uint32_t) {}
void handleAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void handleAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

const wl_pointer_listener kPointerListener = {
    handleEnter, handleLeave,      handleMotion,   handleButton,       handleAxis,
    handleFrame, handleAxisSource, handleAxisStop, handleAxisDiscrete, handleAxisValue120,
};

void handleCapabilities(void*, wl_seat* seat, uint32_t capabilities) {
    TovuLibraryWayland& wl = _tovu.wl;
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !wl.pointer) {
        wl.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(wl.pointer, &kPointerListener, nullptr);
        // A disabled cursor that waited for a pointer takes it now.
        TovuWindow* focused = _tovu.focusedWindow;
        if (focused && focused->cursorMode == TOVU_CURSOR_DISABLED)
            _tovuWaylandHoldPointer(focused);
    } else if (!(capabilities & WL_SEAT_CAPABILITY_POINTER) && wl.pointer) {
        _tovuWaylandReleasePointer();
        wl_pointer_destroy(wl.pointer);
        wl.pointer = nullptr;
        wl.pointerFocus = nullptr;
    }
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !wl.keyboard) {
        wl.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(wl.keyboard, &_tovuWaylandKeyboardListener, nullptr);
    } else if (!(capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && wl.keyboard) {
        wl_keyboard_destroy(wl.keyboard);
        wl.keyboard = nullptr;
        wl.keyboardFocus = nullptr;
    }
}

void handleSeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {handleCapabilities, handleSeatName};

}  // namespace

void _tovuWaylandSeatChanged(void) {
    if (_tovu.wl.seat) wl_seat_add_listener(_tovu.wl.seat, &kSeatListener, nullptr);
}

void _tovuWaylandDestroyInput(void) {
    TovuLibraryWayland& wl = _tovu.wl;
    _tovuWaylandReleasePointer();
    if (wl.keyboard) wl_keyboard_destroy(wl.keyboard);
    if (wl.pointer) wl_pointer_destroy(wl.pointer);
    wl.keyboard = nullptr;
    wl.pointer = nullptr;
    wl.pointerFocus = nullptr;
    wl.keyboardFocus = nullptr;
    axisFrame = AxisFrame{};
    _tovuWaylandTerminateKeyboard();
}

void _tovuWaylandForgetWindow(const TovuWindow* window) {
    if (_tovu.wl.pointerHolder == window) _tovuWaylandReleasePointer();
    if (_tovu.wl.pointerFocus == window) _tovu.wl.pointerFocus = nullptr;
    if (_tovu.wl.keyboardFocus == window) _tovu.wl.keyboardFocus = nullptr;
    _tovuWaylandDataForgetWindow(window);
}

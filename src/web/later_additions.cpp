// What the web backend gives of window management, gamepads and input-method composition: a
// canvas has no window manager, so what only one can do is reported as unavailable.
#include "web/web_internal.h"

// ---- window management -------------------------------------------------------------------

// A canvas is sized only by the application: the limits and the ratio kept in the record are
// all there is to keep.
void _tovuPlatformSetWindowSizeLimits(TovuWindow*, int, int, int, int) {}

void _tovuPlatformSetWindowAspectRatio(TovuWindow*, int, int) {}

void _tovuPlatformSetWindowIcon(TovuWindow*, int, const TovuImage*) {
    _tovuInputError(TOVU_FEATURE_UNAVAILABLE, "Web: A canvas has no icon");
}

void _tovuPlatformRequestWindowAttention(TovuWindow*) {
    _tovuInputError(TOVU_FEATURE_UNAVAILABLE, "Web: A page cannot ask for the user's attention");
}

void _tovuPlatformFocusWindow(TovuWindow*) {
    _tovuInputError(TOVU_FEATURE_UNAVAILABLE, "Web: The library does not move the page's focus");
}

bool _tovuPlatformSetWindowOpacity(TovuWindow*, float) {
    _tovuInputError(TOVU_FEATURE_UNAVAILABLE, "Web: A canvas's opacity is the page's style");
    return false;
}

void _tovuPlatformSetWindowAttrib(TovuWindow*, int attrib, bool) {
    // Focus on show and auto-iconify live in the record; a canvas has no frame, no size of the
    // user's choosing and no stacking of its own.
    if (attrib == TOVU_DECORATED || attrib == TOVU_RESIZABLE || attrib == TOVU_FLOATING)
        _tovuInputError(TOVU_FEATURE_UNAVAILABLE, "Web: A canvas has no window manager");
}

int _tovuPlatformWindowHovered(TovuWindow* window) {
    return window->web.hovered;
}

// ---- gamepads --------------------------------------------------------------------------

bool _tovuPlatformGetJoystickView(int joy, TovuJoystickView* view) {
    *view = TovuJoystickView{};
    if (!_tovuWebGamepadPresent(joy)) return false;
    int axisCount = 0, buttonCount = 0;
    view->axes = _tovuPlatformGetJoystickAxes(joy, &axisCount);
    view->axisCount = axisCount;
    view->buttons = _tovuPlatformGetJoystickButtons(joy, &buttonCount);
    view->buttonCount = buttonCount;
    view->name = _tovuPlatformGetJoystickName(joy);
    return true;
}

bool _tovuPlatformSetJoystickRumble(int, float, float) {
    _tovuInputError(TOVU_FEATURE_UNAVAILABLE, "Web: The library does not drive a pad's motors");
    return false;
}

// The Gamepad API is asked when the pads are read; connections are not watched.
void _tovuPlatformUpdateJoystickConnections(void) {}

// ---- input-method composition -----------------------------------------------------------

// The browser's composition events are not taken in: the page draws compositions itself.
void _tovuPlatformUpdatePreeditStyle(TovuWindow*) {}

void _tovuPlatformSetPreeditCursorRectangle(TovuWindow*) {
    _tovuInputError(TOVU_FEATURE_UNAVAILABLE, "Web: Input-method composition is the browser's");
}

void _tovuPlatformResetPreedit(TovuWindow*) {
    _tovuInputError(TOVU_FEATURE_UNAVAILABLE, "Web: Input-method composition is the browser's");
}

// The core drops the characters while text input is off.
void _tovuPlatformSetTextInput(TovuWindow*, bool) {}

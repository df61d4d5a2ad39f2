// Input-method composition on Wayland. The compositors this backend runs on here offer no
// text-input protocol, so keys are composed with xkbcommon's compose tables (keyboard.cpp):
// the preedit callback never runs, and the text cursor and cancelling have nothing to reach.
#include "wayland/wayland_internal.h"

void _tovuWaylandUpdatePreeditStyle(TovuWindow*) {}

void _tovuWaylandSetPreeditCursorRectangle(TovuWindow*) {
    _tovuInputError(TOVU_FEATURE_UNAVAILABLE,
                    "Wayland: The compositor offers no text input for the cursor rectangle");
}

void _tovuWaylandResetPreedit(TovuWindow*) {
    _tovuInputError(TOVU_FEATURE_UNAVAILABLE,
                    "Wayland: The compositor offers no text input to cancel a composition in");
}

// With text input off the core passes no characters on; the compose state is the keyboard's.
void _tovuWaylandSetTextInput(TovuWindow*, bool) {}

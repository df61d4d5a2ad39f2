// Pointer, cursors and clipboard on Wayland, as far as they go without a seat's input: the
// cursor records exist (so an application's cursor code runs unchanged) but are not shown, and
// the clipboard holds only what this library set.
#include <string.h>

#include "wayland/wayland_internal.h"

void _tovuWaylandGetCursorPos(TovuWindow* window, double* xpos, double* ypos) {
    if (xpos) *xpos = window->cursorPosX;
    if (ypos) *ypos = window->cursorPosY;
}

void _tovuWaylandSetCursorPos(TovuWindow*, double, double) {
    // Wayland lets no client move the pointer.
}

void _tovuWaylandApplyCursorMode(TovuWindow*) {}

int _tovuWaylandCreateCursor(TovuCursor*, const TovuImage*, int, int) {
    return true;
}

int _tovuWaylandCreateStandardCursor(TovuCursor* cursor, int shape) {
    cursor->wl.shape = shape;
    return true;
}

void _tovuWaylandDestroyCursor(TovuCursor*) {}

void _tovuWaylandSetCursor(TovuWindow*, TovuCursor*) {}

void _tovuWaylandSetClipboardString(TovuWindow*, const char* string) {
    const size_t length = strlen(string);
    char* copy = static_cast<char*>(_tovuCalloc(length + 1, 1));
    memcpy(copy, string, length);
    _tovuFree(_tovu.wl.clipboardString);
    _tovu.wl.clipboardString = copy;
}

const char* _tovuWaylandGetClipboardString(TovuWindow*) {
    if (!_tovu.wl.clipboardString) {
        _tovuInputError(TOVU_FORMAT_UNAVAILABLE, "Wayland: Failed to convert clipboard to string");
        return nullptr;
    }
    return _tovu.wl.clipboardString;
}

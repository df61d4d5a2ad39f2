// Key and button state, input modes, the cursor position and the input intake.
#include "internal.h"

#include <span>

namespace {

// Turning a sticky mode off drops the presses that were never read.
void changeSticky(bool* flag, std::span<unsigned char> states, bool enabled) {
    // Setting the value already in force changes nothing, so repeated calls keep any unread
    // presses.
    if (*flag == enabled) return;
    if (!enabled) {
        // Only the stick marker is rewritten, so a key still held stays TOVU_PRESS. A marker left
        // behind would make readState report a press even though the mode is off.
        for (unsigned char& state : states)
            if (state == _TOVU_STICK) state = TOVU_RELEASE;
    }
    *flag = enabled;
}

void changeStickyKeys(TovuWindow* window, bool enabled) {
    changeSticky(&window->stickyKeys, window->keys, enabled);
}

void changeStickyButtons(TovuWindow* window, bool enabled) {
    changeSticky(&window->stickyMouseButtons, window->mouseButtons, enabled);
}

// The mode is recorded for any window, but the pointer is moved only for the focused one. An
// invalid or unchanged mode leaves everything as it was.
void changeCursorMode(TovuWindow* window, int mode) {
    if (mode != TOVU_CURSOR_NORMAL && mode != TOVU_CURSOR_HIDDEN && mode != TOVU_CURSOR_DISABLED) {
        _tovuInputError(TOVU_INVALID_ENUM, "Invalid cursor mode");
        return;
    }

    const int oldMode = window->cursorMode;
    if (oldMode == mode) return;
    // Stored before the backend call below, which is given only the window and no mode.
    window->cursorMode = mode;

    // An unfocused window gets its mode applied by the backend when it gains focus.
    if (_tovu.focusedWindow != window) return;

    // Leaving the disabled mode puts the pointer back where it was on entry. The saved position is
    // a single pair in _tovu, shared by all windows.
    if (oldMode == TOVU_CURSOR_DISABLED) {
        _tovuPlatformSetCursorPos(window, _tovu.savedCursorPosX, _tovu.savedCursorPosY);
    } else if (mode == TOVU_CURSOR_DISABLED) {
        // The real position is saved before the pointer is centred, and the virtual position
        // starts from it, so tovuGetCursorPos shows no jump on entry.
        _tovuPlatformGetCursorPos(window, &_tovu.savedCursorPosX, &_tovu.savedCursorPosY);
        window->cursorPosX = _tovu.savedCursorPosX;
        window->cursorPosY = _tovu.savedCursorPosY;

        int width = 0, height = 0;
        _tovuPlatformGetWindowSize(window, &width, &height);
        // Integer halves: a 641 by 480 window puts the pointer at 320, 240.
        _tovuPlatformSetCursorPos(window, width / 2, height / 2);
    }

    _tovuPlatformApplyCursorMode(window);
}

void changeRawMouseMotion(TovuWindow* window, bool enabled) {
    // Support is checked only for switching on; switching off is accepted everywhere.
    if (enabled && !_tovuPlatformRawMouseMotionSupported()) {
        _tovuInputError(TOVU_FEATURE_UNAVAILABLE, "Raw mouse motion is not supported");
        return;
    }
    if (window->rawMouseMotion == enabled) return;
    window->rawMouseMotion = enabled;
    _tovuPlatformSetRawMouseMotion(window, enabled);
}

// Answers a stored state, consuming the stick marker: a sticky press is seen exactly once.
int readState(unsigned char* state) {
    if (*state == _TOVU_STICK) {
        *state = TOVU_RELEASE;
        return TOVU_PRESS;
    }
    return *state;
}

// Backends always report the lock keys; only windows that asked for them see them.
int visibleMods(const TovuWindow* window, int mods) {
    // Shift with Caps Lock arrives as Shift alone unless lockKeyMods is set; the other modifier
    // bits pass through.
    return window->lockKeyMods ? mods : mods & ~(TOVU_MOD_CAPS_LOCK | TOVU_MOD_NUM_LOCK);
}

}  // namespace

extern "C" TOVUAPI int tovuRawMouseMotionSupported(void) {
    _TOVU_REQUIRE_INIT_OR_RETURN(TOVU_FALSE);
    return _tovuPlatformRawMouseMotionSupported() ? TOVU_TRUE : TOVU_FALSE;
}

extern "C" TOVUAPI int tovuGetInputMode(TovuWindow* window, int mode) {
    _TOVU_REQUIRE_INIT_OR_RETURN(0);
    switch (mode) {
        case TOVU_CURSOR: return window->cursorMode;
        case TOVU_STICKY_KEYS: return window->stickyKeys;
        case TOVU_STICKY_MOUSE_BUTTONS: return window->stickyMouseButtons;
        case TOVU_LOCK_KEY_MODS: return window->lockKeyMods;
        case TOVU_RAW_MOUSE_MOTION: return window->rawMouseMotion;
        default: _tovuInputError(TOVU_INVALID_ENUM, "Invalid input mode"); return 0;
    }
}

// The switches take any nonzero value as on, while the cursor mode goes on unconverted and is
// validated by changeCursorMode.
extern "C" TOVUAPI void tovuSetInputMode(TovuWindow* window, int mode, int value) {
    _TOVU_REQUIRE_INIT();
    switch (mode) {
        case TOVU_CURSOR: changeCursorMode(window, value); break;
        case TOVU_STICKY_KEYS: changeStickyKeys(window, value != 0); break;
        case TOVU_STICKY_MOUSE_BUTTONS: changeStickyButtons(window, value != 0); break;
        case TOVU_LOCK_KEY_MODS: window->lockKeyMods = value != 0; break;
        case TOVU_RAW_MOUSE_MOTION: changeRawMouseMotion(window, value != 0); break;
        default: _tovuInputError(TOVU_INVALID_ENUM, "Invalid input mode"); break;
    }
}

extern "C" TOVUAPI int tovuGetKey(TovuWindow* window, int key) {
    _TOVU_REQUIRE_INIT_OR_RETURN(TOVU_RELEASE);
    // keys has TOVU_KEY_LAST + 1 entries, so the last token is still a valid index while -1 is
    // refused.
    if (key < 0 || key > TOVU_KEY_LAST) {
        _tovuInputError(TOVU_INVALID_ENUM, "Invalid key");
        return TOVU_RELEASE;
    }
    return readState(&window->keys[key]);
}

extern "C" TOVUAPI int tovuGetMouseButton(TovuWindow* window, int button) {
    _TOVU_REQUIRE_INIT_OR_RETURN(TOVU_RELEASE);
    if (button < 0 || button > TOVU_MOUSE_BUTTON_LAST) {
        _tovuInputError(TOVU_INVALID_ENUM, "Invalid mouse button");
        return TOVU_RELEASE;
    }
    return readState(&window->mouseButtons[button]);
}

extern "C" TOVUAPI void tovuGetCursorPos(TovuWindow* window, double* xpos, double* ypos) {
    // Cleared before the initialisation check, so a failed call leaves zeros in the outputs.
    if (xpos) *xpos = 0;
    if (ypos) *ypos = 0;
    _TOVU_REQUIRE_INIT();

    // A disabled cursor answers with the virtual position that _tovuInputCursorMotion accumulates,
    // not the pointer's real place.
    if (window->cursorMode == TOVU_CURSOR_DISABLED) {
        if (xpos) *xpos = window->cursorPosX;
        if (ypos) *ypos = window->cursorPosY;
    } else {
        _tovuPlatformGetCursorPos(window, xpos, ypos);
    }
}

extern "C" TOVUAPI void tovuSetCursorPos(TovuWindow* window, double xpos, double ypos) {
    _TOVU_REQUIRE_INIT();
    // Ignored without an error when the window lacks the focus.
    if (_tovu.focusedWindow != window) return;

    // Only the virtual position moves here, and later deltas add to it: after setting x to 100, a
    // delta of 5 gives 105.
    if (window->cursorMode == TOVU_CURSOR_DISABLED) {
        window->cursorPosX = xpos;
        window->cursorPosY = ypos;
    } else {
        _tovuPlatformSetCursorPos(window, xpos, ypos);
    }
}

// A key outside the table, such as -1, has no stored state but still reaches the callback with its
// scancode.
bool _tovuInputKey(TovuWindow* window, int key, int scancode, int action, int mods) {
    if (key >= 0 && key <= TOVU_KEY_LAST) {
        unsigned char& state = window->keys[key];
        if (action == TOVU_RELEASE && state == TOVU_RELEASE) return true;

        // Must be read before the state is overwritten below.
        const bool repeated = action == TOVU_PRESS && state == TOVU_PRESS;
        if (action == TOVU_RELEASE && window->stickyKeys)
            state = _TOVU_STICK;
        else
            state = static_cast<unsigned char>(action);

        // Changed after the store, so the table keeps TOVU_PRESS and the next press counts as a
        // repeat too: three presses in a row are reported as press, repeat, repeat.
        if (repeated) action = TOVU_REPEAT;
    }

    // The state is already updated, so a callback that calls tovuGetKey sees this event. Nothing
    // may touch the window afterwards, since the callback may have destroyed it.
    return _tovuCallWindow(window, window->callbacks.key, key, scancode, action,
                           visibleMods(window, mods));
}

// Text goes to charMods first, and to the character callback only when plain is true.
bool _tovuInputChar(TovuWindow* window, unsigned int codepoint, int mods, bool plain) {
    // C0 and C1 control characters carry no text.
    if (codepoint < 32 || (codepoint >= 127 && codepoint <= 159)) return true;

    // False means the callback destroyed the window, so its record must not be read for the second
    // callback.
    if (!_tovuCallWindow(window, window->callbacks.charMods, codepoint, visibleMods(window, mods)))
        return false;
    return !plain || _tovuCallWindow(window, window->callbacks.character, codepoint);
}

bool _tovuInputScroll(TovuWindow* window, double xoffset, double yoffset) {
    return _tovuCallWindow(window, window->callbacks.scroll, xoffset, yoffset);
}

bool _tovuInputMouseClick(TovuWindow* window, int button, int action, int mods) {
    // Unlike unknown keys, buttons outside the table are dropped without a callback.
    if (button < 0 || button > TOVU_MOUSE_BUTTON_LAST) return true;

    // With sticky buttons, a click that starts and ends between two queries leaves the marker, and
    // the next tovuGetMouseButton still answers a press.
    if (action == TOVU_RELEASE && window->stickyMouseButtons)
        window->mouseButtons[button] = _TOVU_STICK;
    else
        window->mouseButtons[button] = static_cast<unsigned char>(action);

    return _tovuCallWindow(window, window->callbacks.mouseButton, button, action,
                           visibleMods(window, mods));
}

// The meaning of x and y depends on the mode: movement since the last report when the cursor is
// disabled, otherwise a position that is passed on without being stored.
bool _tovuInputCursorMotion(TovuWindow* window, double x, double y) {
    if (window->cursorMode == TOVU_CURSOR_DISABLED) {
        // Deltas of a disabled cursor; a zero delta is no motion at all.
        if (x == 0.0 && y == 0.0) return true;
        // The callback gets the running total: from 100, 50 a delta of 3, -2 reports 103, 48. The
        // total is not limited to the window's size.
        window->cursorPosX += x;
        window->cursorPosY += y;
        x = window->cursorPosX;
        y = window->cursorPosY;
    }

    return _tovuCallWindow(window, window->callbacks.cursorPos, x, y);
}

bool _tovuInputCursorEnter(TovuWindow* window, int entered) {
    return _tovuCallWindow(window, window->callbacks.cursorEnter, entered);
}

// The callback receives the caller's own array, which must stay valid until this returns; no
// reference is kept here.
bool _tovuInputDrop(TovuWindow* window, int count, const char** paths) {
    return _tovuCallWindow(window, window->callbacks.drop, count, paths);
}

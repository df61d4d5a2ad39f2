// Keyboard, text, mouse button, wheel and pointer motion events (core and XInput 2).
#include <X11/extensions/XInput2.h>

#include <cstdint>

#include "x11/x11_events.h"

namespace {

// The core's index of X buttons 1, 2 and 3 (X numbers the middle button 2).
constexpr int kCoreButtonIndex[3] = {TOVU_MOUSE_BUTTON_1, TOVU_MOUSE_BUTTON_3, TOVU_MOUSE_BUTTON_2};

// Scroll steps of the wheel buttons 4 to 7: up, down, left, right.
struct ScrollStep {
    double x, y;
};
constexpr ScrollStep kWheelSteps[4] = {{0.0, 1.0}, {0.0, -1.0}, {1.0, 0.0}, {-1.0, 0.0}};

// Largest lookup, in wide characters, that is fetched after XBufferOverflow; anything bigger is
// not a key press's text and is dropped.
constexpr int kMaxOverflowLength = 1 << 16;

// A fake release that the server puts right before the next press of a held key, when it does
// not report repeats itself: the press follows within 20 ms.
bool isAutoRepeatRelease(const XKeyEvent* release) {
    Display* display = _tovu.x11.display;
    if (!XEventsQueued(display, QueuedAfterReading)) return false;

    XEvent next;
    XPeekEvent(display, &next);
    if (next.type != KeyPress || next.xkey.window != release->window ||
        next.xkey.keycode != release->keycode)
        return false;
    // Server time is 32 bits and wraps; the difference is taken in those 32 bits.
    const uint32_t elapsed =
        static_cast<uint32_t>(next.xkey.time) - static_cast<uint32_t>(release->time);
    return elapsed < 20;
}

// Key presses that the input method took, latest last. An input method server hands each press
// it does not use back to the client, and Xlib queues it again as the same event (same window,
// key code, time and request serial), which the filter then lets through: its key event was
// reported already.
// Several presses may be on their way at once (a modifier and its key, fast typing).
struct FilteredPress {
    Window window;
    unsigned int keycode;
    Time time;
    unsigned long serial;
};
constexpr int kFilteredPressSlots = 16;
FilteredPress filteredPresses[kFilteredPressSlots];
int nextFilteredPress;

void rememberFilteredPress(const XKeyEvent* press) {
    filteredPresses[nextFilteredPress] = {press->window, press->keycode, press->time,
                                          press->serial};
    nextFilteredPress = (nextFilteredPress + 1) % kFilteredPressSlots;
}

// True, once, for a press that comes back from the input method server.
bool takeHandedBackPress(const XKeyEvent* press) {
    if (press->keycode == 0) return false;
    for (FilteredPress& slot : filteredPresses) {
        if (slot.keycode == press->keycode && slot.time == press->time &&
            slot.serial == press->serial && slot.window == press->window) {
            slot = {};
            return true;
        }
    }
    return false;
}

// Hands characters to the core in order; false when a callback destroyed the window.
bool emitCharacters(TovuWindow* window, const wchar_t* text, int count, int mods, bool plain) {
    for (int i = 0; i < count; i++)
        if (!_tovuInputChar(window, static_cast<unsigned int>(text[i]), mods, plain)) return false;
    return true;
}

// Text of a key press that the input method did not filter.
void emitInputMethodText(TovuWindow* window, XKeyEvent* event, int mods, bool plain) {
    wchar_t buffer[kTextBufferLength];
    Status status = 0;
    int count = XwcLookupString(window->x11.inputContext, event, buffer, kTextBufferLength, nullptr,
                                &status);

    if (status == XBufferOverflow) {
        // The buffer was left untouched and count is the length the text needs. The input
        // method keeps the text for a second lookup of the same event, so it is fetched once
        // more into a buffer of that length: this one allocation happens only when a single
        // key press commits more than the fixed buffer holds, and the text is not lost.
        if (count <= 0 || count > kMaxOverflowLength) return;
        auto* large =
            static_cast<wchar_t*>(_tovuCalloc(static_cast<size_t>(count), sizeof(wchar_t)));
        if (!large) return;
        const int capacity = count;
        count = XwcLookupString(window->x11.inputContext, event, large, capacity, nullptr, &status);
        if ((status == XLookupChars || status == XLookupBoth) && count > 0)
            emitCharacters(window, large, count < capacity ? count : capacity, mods, plain);
        _tovuFree(large);
        return;
    }

    if (status != XLookupChars && status != XLookupBoth) return;
    // Never more than the buffer holds, whatever the count says.
    if (count > kTextBufferLength) count = kTextBufferLength;
    if (count > 0) emitCharacters(window, buffer, count, mods, plain);
}

}  // namespace

void _tovuX11HandleKeyPress(TovuWindow* window, XEvent* event) {
    // A window that never had the focus gets its input context (and the input method is
    // opened) with its first key press, before the press goes through them.
    _tovuCreatePendingInputContext(window);
    XKeyEvent* key = &event->xkey;
    const int keycode = static_cast<int>(key->keycode);
    const int mods = _tovuX11ModifiersFromState(key->state);
    const bool plain = !(mods & (TOVU_MOD_CONTROL | TOVU_MOD_ALT));

    const bool handedBack = window->x11.inputContext && takeHandedBackPress(key);

    // An input method's own key events (code 0) carry only characters.
    if (keycode && !handedBack) {
        if (!_tovuInputKey(window, _tovuX11LookupKeyToken(keycode), keycode, TOVU_PRESS, mods))
            return;
    }

    if (window->x11.inputContext) {
        // Taken by the input method: a dead key, a step of a composition, or a press on its
        // way to the input method server.
        if (XFilterEvent(event, None)) {
            rememberFilteredPress(key);
            return;
        }
        emitInputMethodText(window, key, mods, plain);
        return;
    }

    KeySym keysym = NoSymbol;
    XLookupString(key, nullptr, 0, &keysym, nullptr);
    const long long codepoint = _tovuKeySym2Unicode(static_cast<unsigned int>(keysym));
    if (codepoint != -1) _tovuInputChar(window, static_cast<unsigned int>(codepoint), mods, plain);
}

void _tovuX11HandleKeyRelease(TovuWindow* window, const XKeyEvent* event) {
    const int keycode = static_cast<int>(event->keycode);
    const int mods = _tovuX11ModifiersFromState(event->state);

    // With detectable auto-repeat the server sends no fake releases and nothing is filtered.
    if (!_tovu.x11.xkb.detectable && isAutoRepeatRelease(event)) return;

    _tovuInputKey(window, _tovuX11LookupKeyToken(keycode), keycode, TOVU_RELEASE, mods);
}

void _tovuX11HandleButton(TovuWindow* window, const XButtonEvent* event) {
    const bool press = event->type == ButtonPress;
    const int action = press ? TOVU_PRESS : TOVU_RELEASE;
    const int mods = _tovuX11ModifiersFromState(event->state);
    const unsigned int button = event->button;

    if (button >= Button1 && button <= Button3) {
        _tovuInputMouseClick(window, kCoreButtonIndex[button - Button1], action, mods);
    } else if (button >= Button4 && button <= 7) {
        // Wheel steps; their releases carry nothing.
        if (press) {
            const ScrollStep& step = kWheelSteps[button - Button4];
            _tovuInputScroll(window, step.x, step.y);
        }
    } else {
        // The extra buttons follow the three main ones: X 8 is index 3. Indices past the
        // core's last button are dropped by the core.
        _tovuInputMouseClick(window, static_cast<int>(button) - 5, action, mods);
    }
}

void _tovuX11HandlePointerMotion(TovuWindow* window, double x, double y, unsigned long serial) {
    TovuWindowX11& x11 = window->x11;
    if (x11.warpPending) {
        // The server reports the motion of a warp while it runs the warp request, so the echo
        // carries that request's serial: motion at the target from the first unanswered warp
        // on is an echo. Motion after a request later than the last warp ends the wait.
        const long sinceFirst = static_cast<long>(serial - x11.warpFirstSerial);
        const long sinceLast = static_cast<long>(serial - x11.warpSerial);
        if (sinceFirst >= 0 && x == x11.warpTargetX && y == x11.warpTargetY) {
            if (sinceLast >= 0) x11.warpPending = false;
            x11.lastCursorX = x;
            x11.lastCursorY = y;
            return;
        }
        if (sinceLast > 0) x11.warpPending = false;
    }

    if (window->cursorMode == TOVU_CURSOR_DISABLED) {
        // Relative motion belongs only to the window that holds the pointer.
        if (_tovu.focusedWindow != window) return;
        const double dx = x - x11.lastCursorX, dy = y - x11.lastCursorY;
        x11.lastCursorX = x;
        x11.lastCursorY = y;
        // In raw mode the deltas come from the raw motion events instead.
        if (window->rawMouseMotion && _tovu.x11.xi.rawMotionSelected) return;
        _tovuInputCursorMotion(window, dx, dy);
    } else {
        x11.lastCursorX = x;
        x11.lastCursorY = y;
        _tovuInputCursorMotion(window, x, y);
    }
}

namespace {

// The device's unaccelerated deltas of valuators 0 and 1 (x and y), added to the focused
// window's virtual position.
void handleRawMotion(const XIRawEvent* raw) {
    TovuWindow* window = _tovu.focusedWindow;
    if (!window || window->cursorMode != TOVU_CURSOR_DISABLED || !window->rawMouseMotion) return;
    const unsigned char* mask = raw->valuators.mask;
    const double* value = raw->raw_values;
    double dx = 0, dy = 0;
    for (int axis = 0; axis < 2 && axis < raw->valuators.mask_len * 8; axis++) {
        if (!XIMaskIsSet(mask, axis)) continue;
        (axis == 0 ? dx : dy) = *value++;
    }
    if (dx != 0 || dy != 0) _tovuInputCursorMotion(window, dx, dy);
}

}  // namespace

void _tovuX11HandleGenericEvent(XEvent* event) {
    Display* display = _tovu.x11.display;
    XGenericEventCookie* cookie = &event->xcookie;
    if (cookie->extension != _tovu.x11.xi.majorOpcode || !XGetEventData(display, cookie)) return;

    // The cookie data is released on every path out of here.
    struct CookieOwner {
        Display* display;
        XGenericEventCookie* cookie;
        ~CookieOwner() { XFreeEventData(display, cookie); }
    } owner{display, cookie};

    if (cookie->evtype == XI_RawMotion) {
        const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
        const TovuEventTimeScope eventTime(_tovuX11StampTime(raw->time));
        handleRawMotion(raw);
        return;
    }
    if (cookie->evtype != XI_Motion) return;
    const auto* device = static_cast<const XIDeviceEvent*>(cookie->data);
    const TovuEventTimeScope eventTime(_tovuX11StampTime(device->time));
    TovuWindow* window = _tovuX11FindWindowByHandle(device->event);
    if (window)
        _tovuX11HandlePointerMotion(window, device->event_x, device->event_y, device->serial);
}

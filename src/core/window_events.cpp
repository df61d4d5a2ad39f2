// Window event intake, the callback setters of windows and input, and event pumping.
#include "internal.h"

namespace {

// Carries window events from the backend to the application's callbacks and lets the application
// set those callbacks and pump events. The setters swap one slot of window->callbacks; the
// _tovuInput functions update the library's state first and then call the slot through
// _tovuCallWindow. Their bool result must be heeded: false means the window was destroyed during
// the callback and its record must not be touched again.
template <typename T>
struct SlotType;
// Takes the callback type out of a pointer to member, so exchangeCallback needs only the slot as
// its template argument.
template <typename Fun>
struct SlotType<Fun TovuWindowCallbacks::*> {
    using type = Fun;
};

// Stores a callback in one slot of the window and answers the one it replaces.
template <auto Slot>
typename SlotType<decltype(Slot)>::type exchangeCallback(
    TovuWindow* window, typename SlotType<decltype(Slot)>::type callback) {
    // An uninitialised library also yields nullptr, the same answer as for a slot that was empty.
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);
    auto previous = window->callbacks.*Slot;
    window->callbacks.*Slot = callback;
    return previous;
}

}  // namespace

// The setters, one per slot of TovuWindowCallbacks.
#define TOVU_CALLBACK_SETTER(name, Fun, slot)                                  \
    extern "C" TOVUAPI Fun name(TovuWindow* window, Fun callback) {            \
        return exchangeCallback<&TovuWindowCallbacks::slot>(window, callback); \
    }

// Macros produce these because a template can't have C linkage. The function type must match the
// slot's type, or the line doesn't compile.
TOVU_CALLBACK_SETTER(tovuSetWindowPosCallback, TovuWindowPosFun, pos)
TOVU_CALLBACK_SETTER(tovuSetWindowSizeCallback, TovuWindowSizeFun, size)
TOVU_CALLBACK_SETTER(tovuSetWindowCloseCallback, TovuWindowCloseFun, close)
TOVU_CALLBACK_SETTER(tovuSetWindowRefreshCallback, TovuWindowRefreshFun, refresh)
TOVU_CALLBACK_SETTER(tovuSetWindowFocusCallback, TovuWindowFocusFun, focus)
TOVU_CALLBACK_SETTER(tovuSetWindowIconifyCallback, TovuWindowIconifyFun, iconify)
TOVU_CALLBACK_SETTER(tovuSetFramebufferSizeCallback, TovuFramebufferSizeFun, fbsize)
TOVU_CALLBACK_SETTER(tovuSetMouseButtonCallback, TovuMouseButtonFun, mouseButton)
TOVU_CALLBACK_SETTER(tovuSetCursorPosCallback, TovuCursorPosFun, cursorPos)
TOVU_CALLBACK_SETTER(tovuSetCursorEnterCallback, TovuCursorEnterFun, cursorEnter)
TOVU_CALLBACK_SETTER(tovuSetScrollCallback, TovuScrollFun, scroll)
TOVU_CALLBACK_SETTER(tovuSetKeyCallback, TovuKeyFun, key)
TOVU_CALLBACK_SETTER(tovuSetCharCallback, TovuCharFun, character)
TOVU_CALLBACK_SETTER(tovuSetCharModsCallback, TovuCharModsFun, charMods)
TOVU_CALLBACK_SETTER(tovuSetDropCallback, TovuDropFun, drop)
TOVU_CALLBACK_SETTER(tovuSetWindowMaximizeCallback, TovuWindowMaximizeFun, maximize)

#undef TOVU_CALLBACK_SETTER

bool _tovuInputWindowFocus(TovuWindow* window, bool focused) {
    if (focused) {
        // Set before the callback, which therefore already finds this window as the focused one.
        _tovu.focusedWindow = window;
        return _tovuCallWindow(window, window->callbacks.focus, 1);
    }

    _tovu.focusedWindow = nullptr;
    // The callback learns of the lost focus before the releases below arrive. If it destroys the
    // window, the key and button arrays are gone with it, hence the early return.
    if (!_tovuCallWindow(window, window->callbacks.focus, 0)) return false;

    // The window will not see the releases of what is still held; report them now.
    for (int key = 0; key <= TOVU_KEY_LAST; key++) {
        // Only keys recorded as pressed get a release, with scancode and modifiers 0. Each release
        // can run a callback, so its result is checked before the next key is read.
        if (window->keys[key] == TOVU_PRESS && !_tovuInputKey(window, key, 0, TOVU_RELEASE, 0))
            return false;
    }
    for (int button = 0; button <= TOVU_MOUSE_BUTTON_LAST; button++) {
        if (window->mouseButtons[button] == TOVU_PRESS &&
            !_tovuInputMouseClick(window, button, TOVU_RELEASE, 0))
            return false;
    }
    return true;
}

bool _tovuInputWindowPos(TovuWindow* window, int xpos, int ypos) {
    return _tovuCallWindow(window, window->callbacks.pos, xpos, ypos);
}

bool _tovuInputWindowSize(TovuWindow* window, int width, int height) {
    return _tovuCallWindow(window, window->callbacks.size, width, height);
}

bool _tovuInputWindowIconify(TovuWindow* window, int iconified) {
    return _tovuCallWindow(window, window->callbacks.iconify, iconified);
}

bool _tovuInputWindowMaximize(TovuWindow* window, int maximized) {
    return _tovuCallWindow(window, window->callbacks.maximize, maximized);
}

bool _tovuInputFramebufferSize(TovuWindow* window, int width, int height) {
    return _tovuCallWindow(window, window->callbacks.fbsize, width, height);
}

bool _tovuInputWindowDamage(TovuWindow* window) {
    return _tovuCallWindow(window, window->callbacks.refresh);
}

bool _tovuInputWindowCloseRequest(TovuWindow* window) {
    // The flag comes first so that the callback can cancel the request.
    window->shouldClose = 1;
    // The application cancels by calling tovuSetWindowShouldClose with 0 inside this callback.
    return _tovuCallWindow(window, window->callbacks.close);
}

extern "C" TOVUAPI void tovuPollEvents(void) {
    _TOVU_REQUIRE_INIT();
    _tovuPlatformPollEvents();
}

extern "C" TOVUAPI void tovuWaitEvents(void) {
    _TOVU_REQUIRE_INIT();
    // Without a window no event could ever wake the wait.
    if (!_tovu.windowListHead) return;
    _tovuPlatformWaitEvents();
}

extern "C" TOVUAPI void tovuPostEmptyEvent(void) {
    _TOVU_REQUIRE_INIT();
    // tovuWaitEvents returns at once without a window, so there is no wait to end.
    if (!_tovu.windowListHead) return;
    _tovuPlatformPostEmptyEvent();
}

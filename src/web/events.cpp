// The DOM's events, queued by the page-side listeners, delivered by tovuPollEvents; the key
// tokens of KeyboardEvent.code.
#include "web/web_internal.h"

#include <cstring>

namespace {

TovuWebQueue queue;

// KeyboardEvent.code names physical keys by their place on a US keyboard, as the key tokens do.
struct CodeKey {
    const char* code;
    int key;
};
constexpr CodeKey kCodeKeys[] = {
    {"Space", TOVU_KEY_SPACE},
    {"Quote", TOVU_KEY_APOSTROPHE},
    {"Comma", TOVU_KEY_COMMA},
    {"Minus", TOVU_KEY_MINUS},
    {"Period", TOVU_KEY_PERIOD},
    {"Slash", TOVU_KEY_SLASH},
    {"Digit0", TOVU_KEY_0},
    {"Digit1", TOVU_KEY_1},
    {"Digit2", TOVU_KEY_2},
    {"Digit3", TOVU_KEY_3},
    {"Digit4", TOVU_KEY_4},
    {"Digit5", TOVU_KEY_5},
    {"Digit6", TOVU_KEY_6},
    {"Digit7", TOVU_KEY_7},
    {"Digit8", TOVU_KEY_8},
    {"Digit9", TOVU_KEY_9},
    {"Semicolon", TOVU_KEY_SEMICOLON},
    {"Equal", TOVU_KEY_EQUAL},
    {"KeyA", TOVU_KEY_A},
    {"KeyB", TOVU_KEY_B},
    {"KeyC", TOVU_KEY_C},
    {"KeyD", TOVU_KEY_D},
    {"KeyE", TOVU_KEY_E},
    {"KeyF", TOVU_KEY_F},
    {"KeyG", TOVU_KEY_G},
    {"KeyH", TOVU_KEY_H},
    {"KeyI", TOVU_KEY_I},
    {"KeyJ", TOVU_KEY_J},
    {"KeyK", TOVU_KEY_K},
    {"KeyL", TOVU_KEY_L},
    {"KeyM", TOVU_KEY_M},
    {"KeyN", TOVU_KEY_N},
    {"KeyO", TOVU_KEY_O},
    {"KeyP", TOVU_KEY_P},
    {"KeyQ", TOVU_KEY_Q},
    {"KeyR", TOVU_KEY_R},
    {"KeyS", TOVU_KEY_S},
    {"KeyT", TOVU_KEY_T},
    {"KeyU", TOVU_KEY_U},
    {"KeyV", TOVU_KEY_V},
    {"KeyW", TOVU_KEY_W},
    {"KeyX", TOVU_KEY_X},
    {"KeyY", TOVU_KEY_Y},
    {"KeyZ", TOVU_KEY_Z},
    {"BracketLeft", TOVU_KEY_LEFT_BRACKET},
    {"Backslash", TOVU_KEY_BACKSLASH},
    {"BracketRight", TOVU_KEY_RIGHT_BRACKET},
    {"Backquote", TOVU_KEY_GRAVE},
    {"IntlBackslash", TOVU_KEY_NON_US_2},
    {"Escape", TOVU_KEY_ESCAPE},
    {"Enter", TOVU_KEY_ENTER},
    {"Tab", TOVU_KEY_TAB},
    {"Backspace", TOVU_KEY_BACKSPACE},
    {"Insert", TOVU_KEY_INSERT},
    {"Delete", TOVU_KEY_DELETE},
    {"ArrowRight", TOVU_KEY_RIGHT},
    {"ArrowLeft", TOVU_KEY_LEFT},
    {"ArrowDown", TOVU_KEY_DOWN},
    {"ArrowUp", TOVU_KEY_UP},
    {"PageUp", TOVU_KEY_PAGE_UP},
    {"PageDown", TOVU_KEY_PAGE_DOWN},
    {"Home", TOVU_KEY_HOME},
    {"End", TOVU_KEY_END},
    {"CapsLock", TOVU_KEY_CAPS_LOCK},
    {"ScrollLock", TOVU_KEY_SCROLL_LOCK},
    {"NumLock", TOVU_KEY_NUM_LOCK},
    {"PrintScreen", TOVU_KEY_PRINT_SCREEN},
    {"Pause", TOVU_KEY_PAUSE},
    {"F1", TOVU_KEY_F1},
    {"F2", TOVU_KEY_F2},
    {"F3", TOVU_KEY_F3},
    {"F4", TOVU_KEY_F4},
    {"F5", TOVU_KEY_F5},
    {"F6", TOVU_KEY_F6},
    {"F7", TOVU_KEY_F7},
    {"F8", TOVU_KEY_F8},
    {"F9", TOVU_KEY_F9},
    {"F10", TOVU_KEY_F10},
    {"F11", TOVU_KEY_F11},
    {"F12", TOVU_KEY_F12},
    {"F13", TOVU_KEY_F13},
    {"F14", TOVU_KEY_F14},
    {"F15", TOVU_KEY_F15},
    {"F16", TOVU_KEY_F16},
    {"F17", TOVU_KEY_F17},
    {"F18", TOVU_KEY_F18},
    {"F19", TOVU_KEY_F19},
    {"F20", TOVU_KEY_F20},
    {"F21", TOVU_KEY_F21},
    {"F22", TOVU_KEY_F22},
    {"F23", TOVU_KEY_F23},
    {"F24", TOVU_KEY_F24},
    {"Numpad0", TOVU_KEY_KP_0},
    {"Numpad1", TOVU_KEY_KP_1},
    {"Numpad2", TOVU_KEY_KP_2},
    {"Numpad3", TOVU_KEY_KP_3},
    {"Numpad4", TOVU_KEY_KP_4},
    {"Numpad5", TOVU_KEY_KP_5},
    {"Numpad6", TOVU_KEY_KP_6},
    {"Numpad7", TOVU_KEY_KP_7},
    {"Numpad8", TOVU_KEY_KP_8},
    {"Numpad9", TOVU_KEY_KP_9},
    {"NumpadDecimal", TOVU_KEY_KP_DECIMAL},
    {"NumpadDivide", TOVU_KEY_KP_DIVIDE},
    {"NumpadMultiply", TOVU_KEY_KP_MULTIPLY},
    {"NumpadSubtract", TOVU_KEY_KP_SUBTRACT},
    {"NumpadAdd", TOVU_KEY_KP_ADD},
    {"NumpadEnter", TOVU_KEY_KP_ENTER},
    {"NumpadEqual", TOVU_KEY_KP_EQUAL},
    {"ShiftLeft", TOVU_KEY_LEFT_SHIFT},
    {"ControlLeft", TOVU_KEY_LEFT_CONTROL},
    {"AltLeft", TOVU_KEY_LEFT_ALT},
    {"MetaLeft", TOVU_KEY_LEFT_SUPER},
    {"ShiftRight", TOVU_KEY_RIGHT_SHIFT},
    {"ControlRight", TOVU_KEY_RIGHT_CONTROL},
    {"AltRight", TOVU_KEY_RIGHT_ALT},
    {"MetaRight", TOVU_KEY_RIGHT_SUPER},
    {"ContextMenu", TOVU_KEY_MENU},
};

// The page's modifier bits (shift 1, control 2, alt 4, meta 8, Caps Lock 16, Num Lock 32).
int modsFromPage(int bits) {
    int mods = 0;
    if (bits & 1) mods |= TOVU_MOD_SHIFT;
    if (bits & 2) mods |= TOVU_MOD_CONTROL;
    if (bits & 4) mods |= TOVU_MOD_ALT;
    if (bits & 8) mods |= TOVU_MOD_SUPER;
    return mods;
}

// MouseEvent.button: 0 main, 1 middle (wheel), 2 secondary, 3 back, 4 forward.
int buttonFromPage(int button) {
    switch (button) {
        case 0: return TOVU_MOUSE_BUTTON_LEFT;
        case 1: return TOVU_MOUSE_BUTTON_MIDDLE;
        case 2: return TOVU_MOUSE_BUTTON_RIGHT;
        default: return button >= 0 && button <= TOVU_MOUSE_BUTTON_LAST ? button : -1;
    }
}

// One wheel step of the desktop builds: 100 pixels (Chromium's step), 3 lines (Firefox's), or
// one page. The wheel's positive deltas point down and right; a positive y offset is up.
double wheelStep(int deltaMode) {
    switch (deltaMode) {
        case 1: return 3.0;
        case 2: return 1.0;
        default: return 100.0;
    }
}

// Reads the canvas's sizes again and reports the ones that changed.
void deliverResize(TovuWindow* window) {
    int sizes[4] = {};
    _tovuWebSyncCanvas(window->web.id, sizes);
    if (sizes[0] != window->web.width || sizes[1] != window->web.height) {
        window->web.width = sizes[0];
        window->web.height = sizes[1];
        if (!_tovuInputWindowSize(window, sizes[0], sizes[1])) return;
    }
    if (sizes[2] != window->web.fbWidth || sizes[3] != window->web.fbHeight) {
        window->web.fbWidth = sizes[2];
        window->web.fbHeight = sizes[3];
        if (!_tovuInputFramebufferSize(window, sizes[2], sizes[3])) return;
        _tovuInputWindowDamage(window);
    }
}

// Hands the drop's paths to the window's drop callback; the files stay in the file system.
void deliverDrop(TovuWindow* window, int drop) {
    int bytes = 0;
    const int count = _tovuWebDropCount(drop, &bytes);
    if (count < 0) {
        _tovuWebDropForget(drop);
        _tovuInputError(TOVU_PLATFORM_ERROR,
                        "Web: Dropped files need Emscripten's file system (link with "
                        "-sFORCE_FILESYSTEM=1)");
        return;
    }
    if (count == 0) return;
    // One block: the pointers, then the paths they point into.
    const size_t pointers = sizeof(const char*) * static_cast<size_t>(count);
    auto* block = static_cast<char*>(_tovuCalloc(1, pointers + static_cast<size_t>(bytes)));
    auto** paths = reinterpret_cast<const char**>(block);
    char* text = block + pointers;
    _tovuWebDropCopy(drop, text);
    _tovuWebDropForget(drop);
    for (int i = 0; i < count; i++) {
        paths[i] = text;
        text += std::strlen(text) + 1;
    }
    _tovuInputDrop(window, count, paths);
    _tovuFree(block);
}

void deliver(const TovuWebEvent& event) {
    TovuWindow* window = _tovuWebFindWindow(event.window);
    if (!window) return;
    const int mods = modsFromPage(event.c);
    switch (event.type) {
        case TOVU_WEB_KEY: {
            int scancode = -1;
            const int key = _tovuWebKeyFromCode(event.code, &scancode);
            const int action =
                event.a == 1 ? TOVU_PRESS : (event.a == 2 ? TOVU_REPEAT : TOVU_RELEASE);
            _tovuInputKey(window, key, scancode, action, mods);
            break;
        }
        case TOVU_WEB_CHAR:
            _tovuInputChar(window, static_cast<unsigned int>(event.a), mods, true);
            break;
        case TOVU_WEB_BUTTON: {
            const int button = buttonFromPage(event.a);
            if (button >= 0)
                _tovuInputMouseClick(window, button, event.b ? TOVU_PRESS : TOVU_RELEASE, mods);
            break;
        }
        case TOVU_WEB_MOTION: {
            // The core moves a disabled cursor by deltas: the movements under pointer lock, or
            // the differences of positions while the browser has not granted the lock.
            const bool disabled = window->cursorMode == TOVU_CURSOR_DISABLED;
            double x = event.x, y = event.y;
            if (!event.a) {
                if (disabled) {
                    x -= window->web.cursorX;
                    y -= window->web.cursorY;
                }
                window->web.cursorX = event.x;
                window->web.cursorY = event.y;
            } else if (!disabled) {
                break;  // movements of a lock still being released
            }
            _tovuInputCursorMotion(window, x, y);
            break;
        }
        case TOVU_WEB_ENTER:
            window->web.hovered = event.a != 0;
            _tovuInputCursorEnter(window, event.a);
            break;
        case TOVU_WEB_SCROLL: {
            const double step = wheelStep(event.a);
            // Subtracted from zero, so that no delta comes out as -0.
            _tovuInputScroll(window, (0.0 - event.x) / step, (0.0 - event.y) / step);
            break;
        }
        case TOVU_WEB_RESIZE: deliverResize(window); break;
        case TOVU_WEB_VISIBILITY:
            if (window->web.iconified != (event.a != 0)) {
                window->web.iconified = event.a != 0;
                _tovuInputWindowIconify(window, event.a != 0);
            }
            break;
        case TOVU_WEB_DROP: deliverDrop(window, event.a); break;
        case TOVU_WEB_FULLSCREEN:
            // Leaving full screen (the user's Escape, or the page's) puts the canvas back on
            // the page.
            if (!event.a) window->monitor = nullptr;
            break;
        case TOVU_WEB_FOCUS:
            // The core leaves the cursor mode of an unfocused window to be applied here.
            if (_tovuInputWindowFocus(window, event.a != 0) && event.a)
                _tovuPlatformApplyCursorMode(window);
            break;
        default: break;
    }
}

}  // namespace

const char* _tovuWebCodeOfScancode(int scancode) {
    const int count = static_cast<int>(sizeof(kCodeKeys) / sizeof(kCodeKeys[0]));
    return scancode >= 0 && scancode < count ? kCodeKeys[scancode].code : nullptr;
}

int _tovuWebScancodeOfKey(int key) {
    for (size_t i = 0; i < sizeof(kCodeKeys) / sizeof(kCodeKeys[0]); i++)
        if (kCodeKeys[i].key == key) return static_cast<int>(i);
    return -1;
}

int _tovuWebKeyFromCode(const char* code, int* scancode) {
    // The place in the table stands for the scan code: the browser gives none.
    for (size_t i = 0; i < sizeof(kCodeKeys) / sizeof(kCodeKeys[0]); i++) {
        if (std::strcmp(kCodeKeys[i].code, code) == 0) {
            *scancode = static_cast<int>(i);
            return kCodeKeys[i].key;
        }
    }
    *scancode = -1;
    return TOVU_KEY_UNKNOWN;
}

bool _tovuWebInstallQueue(void) {
    queue.head = queue.tail = queue.dropped = 0;
    queue.size = TOVU_WEB_QUEUE_SIZE;
    return _tovuWebInstall(&queue);
}

TovuWindow* _tovuWebFindWindow(int id) {
    for (TovuWindow* window = _tovu.windowListHead; window; window = window->next)
        if (window->web.id == id) return window;
    return nullptr;
}

void _tovuPlatformPollEvents(void) {
    _tovuWebCheckRatio();
    // Copied out before delivery: a callback may make the page queue more (focusing a canvas
    // fires its focus event at once).
    while (queue.tail != queue.head) {
        const TovuWebEvent event = queue.events[queue.tail];
        queue.tail = (queue.tail + 1) % TOVU_WEB_QUEUE_SIZE;
        deliver(event);
    }
}

// A page's script cannot block: the browser delivers events only once it returns.
void _tovuPlatformWaitEvents(void) {
    _tovuInputError(TOVU_FEATURE_UNAVAILABLE,
                    "Web: A page cannot wait for events; run each frame from "
                    "emscripten_set_main_loop and call tovuPollEvents");
    _tovuPlatformPollEvents();
}

// Nothing ever waits, so there is nothing to wake.
void _tovuPlatformPostEmptyEvent(void) {}

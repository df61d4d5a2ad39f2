// The window procedure of the library's window class and the event pump: Win32 messages
// become the core's intake calls, with the keyboard fix-ups Win32 needs.
#include "win32/win32_internal.h"

#include <shellapi.h>

namespace {

// Messages and values that older SDK headers guard behind _WIN32_WINNT.
constexpr UINT kMouseHWheel = 0x020E;            // WM_MOUSEHWHEEL
constexpr UINT kDwmCompositionChanged = 0x031E;  // WM_DWMCOMPOSITIONCHANGED
constexpr UINT kUniChar = 0x0109;                // WM_UNICHAR
constexpr UINT kDpiChanged = 0x02E0;             // WM_DPICHANGED (content scale)
constexpr WPARAM kUnicodeNoChar = 0xFFFF;        // UNICODE_NOCHAR
constexpr WPARAM kDevNodesChanged = 0x0007;      // DBT_DEVNODES_CHANGED (dbt.h)
constexpr UINT kQueryFileCount = 0xFFFFFFFF;
constexpr double kWheelDelta = WHEEL_DELTA;
// Key-translation answer for a message that must produce no key event (Alt Gr's fake Ctrl).
constexpr int kNoKeyEvent = -2;

struct ModifierKey {
    int virtualKey;
    int bit;
};
constexpr ModifierKey kModifierKeys[] = {
    {VK_SHIFT, TOVU_MOD_SHIFT}, {VK_CONTROL, TOVU_MOD_CONTROL}, {VK_MENU, TOVU_MOD_ALT},
    {VK_LWIN, TOVU_MOD_SUPER},  {VK_RWIN, TOVU_MOD_SUPER},
};

template <typename KeyState>
int modifierBits(KeyState keyState) {
    int mods = 0;
    for (const ModifierKey& key : kModifierKeys)
        if (keyState(key.virtualKey) & 0x8000) mods |= key.bit;
    // The lock keys' toggle state is the low bit of the key state at the message.
    if (GetKeyState(VK_CAPITAL) & 1) mods |= TOVU_MOD_CAPS_LOCK;
    if (GetKeyState(VK_NUMLOCK) & 1) mods |= TOVU_MOD_NUM_LOCK;
    return mods;
}

TovuWindow* windowFromHandle(HWND hWnd) {
    return reinterpret_cast<TovuWindow*>(GetWindowLongPtrW(hWnd, 0));
}

int signedLow(LPARAM value) {
    return static_cast<short>(LOWORD(value));
}

int signedHigh(LPARAM value) {
    return static_cast<short>(HIWORD(value));
}

bool cursorDisabledAndFocused(TovuWindow* window) {
    return window == _tovu.focusedWindow && window->cursorMode == TOVU_CURSOR_DISABLED;
}

void handleFocus(TovuWindow* window, bool focused) {
    if (focused) {
        if (window->cursorMode != TOVU_CURSOR_NORMAL) _tovuPlatformApplyCursorMode(window);
        if (window->monitor && window->autoIconify) _tovuEnterFullScreenWin32(window);
    } else {
        if (window->cursorMode != TOVU_CURSOR_NORMAL) _tovuApplyNormalCursorWin32(window);
        _tovuUpdateRawInputWin32(window, false);
        if (window->monitor && window->autoIconify) {
            _tovuPlatformIconifyWindow(window);
            _tovuLeaveFullScreenWin32(window);
        }
    }
    _tovuInputWindowFocus(window, focused);
}

// False when a callback destroyed the window.
bool handleKey(TovuWindow* window, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // VK_PACKET carries an injected character (SendInput with KEYEVENTF_UNICODE) in the scan
    // code field; it names no key, and its character follows as WM_CHAR.
    if (wParam == VK_PACKET) return true;

    const int key = _tovuKeyFromMessageWin32(wParam, lParam);
    if (key == kNoKeyEvent) return true;

    const int scancode = static_cast<int>((lParam >> 16) & 0x1FF);
    const int mods = _tovuKeyModsWin32();

    if (uMsg == WM_KEYDOWN || uMsg == WM_SYSKEYDOWN)
        return _tovuInputKey(window, key, scancode, TOVU_PRESS, mods);
    if (wParam == VK_SHIFT) {
        // With both Shift keys held, Win32 reports only the last release: release both.
        return _tovuInputKey(window, TOVU_KEY_LEFT_SHIFT, scancode, TOVU_RELEASE, mods) &&
               _tovuInputKey(window, TOVU_KEY_RIGHT_SHIFT, scancode, TOVU_RELEASE, mods);
    }
    if (wParam == VK_SNAPSHOT) {
        // Print Screen has no key-down message.
        return _tovuInputKey(window, key, scancode, TOVU_PRESS, mods) &&
               _tovuInputKey(window, key, scancode, TOVU_RELEASE, mods);
    }
    return _tovuInputKey(window, key, scancode, TOVU_RELEASE, mods);
}

// WM_CHAR carries UTF-16 units: a character outside the Basic Multilingual Plane comes as two
// messages, joined here so the core sees one code point and never a lone surrogate.
void handleCharUnit(TovuWindow* window, WPARAM unit, bool plain) {
    const wchar_t high = window->win32.highSurrogate;
    window->win32.highSurrogate = 0;

    if (unit >= 0xD800 && unit <= 0xDBFF) {
        window->win32.highSurrogate = static_cast<wchar_t>(unit);
        return;
    }
    unsigned int codepoint = static_cast<unsigned int>(unit);
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (!high) return;
        codepoint =
            0x10000 + ((static_cast<unsigned int>(high) - 0xD800) << 10) + (codepoint - 0xDC00);
    }
    _tovuInputChar(window, codepoint, _tovuKeyModsWin32(), plain);
}

struct ButtonMessage {
    UINT message;
    int button;  // -1: an X button, named by the high word of wParam
    int action;
};
constexpr ButtonMessage kButtonMessages[] = {
    {WM_LBUTTONDOWN, TOVU_MOUSE_BUTTON_LEFT, TOVU_PRESS},
    {WM_RBUTTONDOWN, TOVU_MOUSE_BUTTON_RIGHT, TOVU_PRESS},
    {WM_MBUTTONDOWN, TOVU_MOUSE_BUTTON_MIDDLE, TOVU_PRESS},
    {WM_XBUTTONDOWN, -1, TOVU_PRESS},
    {WM_LBUTTONUP, TOVU_MOUSE_BUTTON_LEFT, TOVU_RELEASE},
    {WM_RBUTTONUP, TOVU_MOUSE_BUTTON_RIGHT, TOVU_RELEASE},
    {WM_MBUTTONUP, TOVU_MOUSE_BUTTON_MIDDLE, TOVU_RELEASE},
    {WM_XBUTTONUP, -1, TOVU_RELEASE},
};

const ButtonMessage* findButtonMessage(UINT uMsg) {
    for (const ButtonMessage& entry : kButtonMessages)
        if (entry.message == uMsg) return &entry;
    return nullptr;
}

LRESULT handleButton(TovuWindow* window, HWND hWnd, const ButtonMessage& entry, WPARAM wParam) {
    // Capture keeps the messages coming while a button is held outside the window.
    if (entry.action == TOVU_PRESS)
        SetCapture(hWnd);
    else
        ReleaseCapture();

    int button = entry.button;
    if (button < 0) {
        const WORD xbutton = HIWORD(wParam);
        button = xbutton == XBUTTON1   ? TOVU_MOUSE_BUTTON_4
                 : xbutton == XBUTTON2 ? TOVU_MOUSE_BUTTON_5
                                       : -1;
    }
    if (button >= 0) _tovuInputMouseClick(window, button, entry.action, _tovuKeyModsWin32());

    // X-button messages must answer true.
    return entry.button < 0 ? TRUE : 0;
}

// The device's own motion, read into a record on the stack (a mouse's report is fixed in size).
void handleRawInput(TovuWindow* window, LPARAM lParam) {
    if (window->cursorMode != TOVU_CURSOR_DISABLED || window != _tovu.focusedWindow ||
        _tovu.win32.rawInputWindow != window->win32.handle)
        return;
    RAWINPUT data;
    UINT size = sizeof(data);
    if (GetRawInputData(reinterpret_cast<HRAWINPUT>(lParam), RID_INPUT, &data, &size,
                        sizeof(RAWINPUTHEADER)) == static_cast<UINT>(-1) ||
        data.header.dwType != RIM_TYPEMOUSE)
        return;
    double dx = data.data.mouse.lLastX, dy = data.data.mouse.lLastY;
    // Remote and virtual devices report absolute positions: their motion is the difference.
    if (data.data.mouse.usFlags & MOUSE_MOVE_ABSOLUTE) {
        const LONG x = data.data.mouse.lLastX, y = data.data.mouse.lLastY;
        dx = window->win32.rawStarted ? x - window->win32.lastRawX : 0;
        dy = window->win32.rawStarted ? y - window->win32.lastRawY : 0;
        window->win32.lastRawX = x;
        window->win32.lastRawY = y;
        window->win32.rawStarted = true;
    }
    if (dx != 0 || dy != 0) _tovuInputCursorMotion(window, dx, dy);
}

LRESULT handleMouseMove(TovuWindow* window, HWND hWnd, WPARAM wParam, LPARAM lParam) {
    const int x = signedLow(lParam);
    const int y = signedHigh(lParam);

    double reportX = x, reportY = y;
    if (window->cursorMode == TOVU_CURSOR_DISABLED) {
        if (window != _tovu.focusedWindow)
            return DefWindowProcW(hWnd, WM_MOUSEMOVE, wParam, lParam);
        reportX = x - window->win32.lastCursorPosX;
        reportY = y - window->win32.lastCursorPosY;
    }
    window->win32.lastCursorPosX = x;
    window->win32.lastCursorPosY = y;
    // In raw mode a disabled cursor moves by the raw input messages instead.
    const bool raw = window->cursorMode == TOVU_CURSOR_DISABLED &&
                     _tovu.win32.rawInputWindow == window->win32.handle;
    if (!raw && !_tovuInputCursorMotion(window, reportX, reportY)) return 0;

    if (!window->win32.cursorTracked) {
        TRACKMOUSEEVENT tme = {};
        tme.cbSize = sizeof(tme);
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = hWnd;
        TrackMouseEvent(&tme);
        window->win32.cursorTracked = true;
        _tovuInputCursorEnter(window, true);
    }
    return 0;
}

void handleSize(TovuWindow* window, WPARAM wParam, LPARAM lParam) {
    if (cursorDisabledAndFocused(window)) _tovuClipCursorToClientWin32(window);

    if (!window->win32.iconified && wParam == SIZE_MINIMIZED) {
        window->win32.iconified = true;
        if (!_tovuInputWindowIconify(window, true)) return;
    } else if (window->win32.iconified && (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED)) {
        window->win32.iconified = false;
        if (!_tovuInputWindowIconify(window, false)) return;
    }
    // An iconified window keeps its maximised state (SIZE_MINIMIZED says nothing of it).
    if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) {
        const bool maximized = wParam == SIZE_MAXIMIZED;
        if (maximized != window->win32.maximized) {
            window->win32.maximized = maximized;
            if (!_tovuInputWindowMaximize(window, maximized)) return;
        }
    }

    if (!_tovuInputFramebufferSize(window, LOWORD(lParam), HIWORD(lParam))) return;
    _tovuInputWindowSize(window, LOWORD(lParam), HIWORD(lParam));
}

bool handleSetCursor(TovuWindow* window, LPARAM lParam) {
    if (window != _tovu.focusedWindow || LOWORD(lParam) != HTCLIENT) return false;
    if (window->cursorMode == TOVU_CURSOR_HIDDEN || window->cursorMode == TOVU_CURSOR_DISABLED) {
        SetCursor(nullptr);
        return true;
    }
    if (window->cursor) {
        SetCursor(window->cursor->win32.handle);
        return true;
    }
    return false;
}

// A composited desktop paces presentation itself; a swap interval on top would halve the rate.
void handleCompositionChange(TovuWindow* window) {
    if (!_tovuCompositionActiveWin32() || !window->wgl.context) return;
    TovuWindow* previous = _tovuPlatformGetCurrentContext();
    _tovuPlatformMakeContextCurrent(window);
    _tovuPlatformSwapInterval(0);
    _tovuPlatformMakeContextCurrent(previous);
}

// Frees what a drop collected, on every path out of handleDrop.
struct DropPaths {
    char** paths = nullptr;
    int count = 0;
    ~DropPaths() {
        for (int i = 0; i < count; i++) _tovuFree(paths[i]);
        _tovuFree(paths);
    }
};

void handleDrop(TovuWindow* window, HDROP drop) {
    const UINT fileCount = DragQueryFileW(drop, kQueryFileCount, nullptr, 0);

    // A disabled cursor takes motions as deltas: an absolute drop point would throw the
    // virtual cursor position off, so it is reported only while the cursor is free.
    POINT point = {};
    DragQueryPoint(drop, &point);
    if (window->cursorMode != TOVU_CURSOR_DISABLED &&
        !_tovuInputCursorMotion(window, point.x, point.y)) {
        DragFinish(drop);
        return;
    }

    DropPaths dropped;
    dropped.paths = static_cast<char**>(_tovuCalloc(fileCount ? fileCount : 1, sizeof(char*)));
    if (dropped.paths) {
        for (UINT i = 0; i < fileCount; i++) {
            const UINT length = DragQueryFileW(drop, i, nullptr, 0);
            wchar_t* buffer = static_cast<wchar_t*>(_tovuCalloc(length + 1, sizeof(wchar_t)));
            if (!buffer) continue;
            DragQueryFileW(drop, i, buffer, length + 1);
            // A path that cannot be converted is left out: the callback sees valid strings only.
            if (char* path = _tovuUTF8FromWideWin32(buffer)) dropped.paths[dropped.count++] = path;
            _tovuFree(buffer);
        }
        if (dropped.count > 0)
            _tovuInputDrop(window, dropped.count, const_cast<const char**>(dropped.paths));
    }

    DragFinish(drop);
}

}  // namespace

int _tovuKeyModsWin32(void) {
    return modifierBits([](int key) { return GetKeyState(key); });
}

int _tovuAsyncKeyModsWin32(void) {
    return modifierBits([](int key) { return GetAsyncKeyState(key); });
}

namespace {

// An input message's stamp (the tick count when it was queued) on the library's clock; none for
// other messages. Characters are the key's: TranslateMessage posts them at dispatch, stamped
// then.
double inputMessageTime(UINT uMsg) {
    const bool character = uMsg == WM_CHAR || uMsg == WM_SYSCHAR || uMsg == kUniChar ||
                           uMsg == WM_DEADCHAR || uMsg == WM_SYSDEADCHAR;
    if (character) return _tovu.win32.lastKeyTime;
    const bool input = (uMsg >= WM_KEYFIRST && uMsg <= WM_KEYLAST) ||
                       (uMsg >= WM_MOUSEFIRST && uMsg <= WM_MOUSELAST) || uMsg == WM_MOUSELEAVE ||
                       uMsg == WM_DROPFILES || uMsg == WM_INPUT;
    if (!input) return 0.0;
    const uint32_t ticks[] = {static_cast<uint32_t>(GetTickCount())};
    const double time = _tovuMapEventTime(
        &_tovu.eventClock, static_cast<uint32_t>(GetMessageTime()), _tovuPlatformGetTime(), ticks);
    if (uMsg >= WM_KEYFIRST && uMsg <= WM_KEYLAST) _tovu.win32.lastKeyTime = time;
    return time;
}

}  // namespace

LRESULT CALLBACK _tovuHandleMessageWin32(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_NCCREATE) {
        const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hWnd, 0, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }

    TovuWindow* window = windowFromHandle(hWnd);
    if (!window) return DefWindowProcW(hWnd, uMsg, wParam, lParam);

    const TovuEventTimeScope eventTime(inputMessageTime(uMsg));
    if (const ButtonMessage* entry = findButtonMessage(uMsg))
        return handleButton(window, hWnd, *entry, wParam);

    switch (uMsg) {
        case WM_SETFOCUS: handleFocus(window, true); return 0;

        case WM_KILLFOCUS: handleFocus(window, false); return 0;

        case WM_SYSCOMMAND:
            switch (wParam & 0xFFF0) {
                case SC_SCREENSAVE:
                case SC_MONITORPOWER:
                    // A full-screen window keeps the screen saver and power-down away.
                    if (window->monitor) return 0;
                    break;
                case SC_KEYMENU:
                    // The Alt key never opens the window menu.
                    return 0;
            }
            break;

        case WM_CLOSE: _tovuInputWindowCloseRequest(window); return 0;

        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP:
            // A destroyed window's message goes no further.
            if (!handleKey(window, uMsg, wParam, lParam)) return 0;
            break;

        case WM_CHAR: handleCharUnit(window, wParam, true); return 0;

        case WM_SYSCHAR: handleCharUnit(window, wParam, false); return 0;

        case kUniChar:
            // Answering true to UNICODE_NOCHAR tells the sender this window takes WM_UNICHAR.
            if (wParam == kUnicodeNoChar) return TRUE;
            _tovuInputChar(window, static_cast<unsigned int>(wParam), _tovuKeyModsWin32(), true);
            return 0;

        case WM_MOUSEMOVE: return handleMouseMove(window, hWnd, wParam, lParam);

        case WM_INPUT:
            handleRawInput(window, lParam);
            // The system frees the input's data.
            return DefWindowProcW(hWnd, uMsg, wParam, lParam);

        case WM_MOUSELEAVE:
            window->win32.cursorTracked = false;
            _tovuInputCursorEnter(window, false);
            return 0;

        case WM_MOUSEWHEEL:
            _tovuInputScroll(window, 0.0, static_cast<short>(HIWORD(wParam)) / kWheelDelta);
            return 0;

        case kMouseHWheel:
            // Tilting right gives a negative x offset, as on the other backend.
            _tovuInputScroll(window, -(static_cast<short>(HIWORD(wParam)) / kWheelDelta), 0.0);
            return 0;

        case WM_SIZE: handleSize(window, wParam, lParam); return 0;

        case WM_MOVE:
            if (cursorDisabledAndFocused(window)) _tovuClipCursorToClientWin32(window);
            _tovuInputWindowPos(window, signedLow(lParam), signedHigh(lParam));
            return 0;

        case WM_PAINT:
            if (!_tovuInputWindowDamage(window)) return 0;
            break;

        case WM_ERASEBKGND: return TRUE;

        case WM_SETCURSOR:
            if (handleSetCursor(window, lParam)) return TRUE;
            break;

        case WM_DEVICECHANGE:
            if (wParam == kDevNodesChanged) {
                _tovuInputMonitorChange();
                return TRUE;
            }
            break;

        case kDwmCompositionChanged: handleCompositionChange(window); break;

        case WM_DROPFILES: handleDrop(window, reinterpret_cast<HDROP>(wParam)); return 0;

        case kDpiChanged: _tovuHandleDpiChangeWin32(window, wParam, lParam); return 0;
    }

    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

void _tovuPlatformPollEvents(void) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // A quit request asks every window to close; the application decides.
            TovuWindow* window = _tovu.windowListHead;
            while (window) {
                TovuWindow* next = window->next;
                _tovuInputWindowCloseRequest(window);
                window = next;
            }
        } else {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    TovuWindow* window = _tovu.focusedWindow;
    if (!window) return;

    // A Shift key released while the other one was held sent no message.
    const int mods = _tovuAsyncKeyModsWin32();
    constexpr struct {
        int virtualKey;
        int key;
    } kShiftKeys[] = {{VK_LSHIFT, TOVU_KEY_LEFT_SHIFT}, {VK_RSHIFT, TOVU_KEY_RIGHT_SHIFT}};
    for (const auto& shift : kShiftKeys) {
        // A key callback may have moved the focus.
        if (_tovu.focusedWindow != window) return;
        if (!(GetAsyncKeyState(shift.virtualKey) & 0x8000) &&
            window->keys[shift.key] == TOVU_PRESS &&
            !_tovuInputKey(window, shift.key, 0, TOVU_RELEASE, mods))
            return;
    }

    // The disabled cursor goes back to the centre, so the next motion is measured from there.
    if (_tovu.focusedWindow == window && window->cursorMode == TOVU_CURSOR_DISABLED) {
        int width = 0, height = 0;
        _tovuPlatformGetWindowSize(window, &width, &height);
        _tovuPlatformSetCursorPos(window, width / 2, height / 2);
    }
}

void _tovuPlatformWaitEvents(void) {
    WaitMessage();
    _tovuPlatformPollEvents();
}

void _tovuPlatformPostEmptyEvent(void) {
    TovuWindow* window = _tovu.windowListHead;
    if (window) PostMessageW(window->win32.handle, WM_NULL, 0, 0);
}

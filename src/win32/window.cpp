// Win32 windows: the library's window class, styles and outer sizes, creation (with the one
// recreation the WGL backend may ask for), full screen in and out, and the simple window
// operations and queries.
#include "win32/win32_internal.h"

#include <shellapi.h>

#include <tovu/tovu_native.h>

namespace {

constexpr wchar_t kWindowClassName[] = L"TOVU30";
constexpr wchar_t kIconResourceName[] = L"TOVU_ICON";
// The first pointer-sized slot holds the TovuWindow; the class reserves 8 bytes, enough for a
// pointer in the 64-bit build as in the 32-bit one.
constexpr int kWindowExtraBytes = 8;
static_assert(kWindowExtraBytes >= sizeof(LONG_PTR));

// Answers of _tovuNeedsRecreationWGL.
constexpr int kKeepWindow = 0;
constexpr int kRecreateWindow = 1;

// Sent by a less privileged process for drops; not named by every SDK (undocumented).
constexpr UINT kCopyGlobalData = 0x0049;
constexpr UINT kFilteredMessages[] = {WM_DROPFILES, WM_COPYDATA, kCopyGlobalData};

// Longest title kept, in UTF-8 bytes; a longer one is cut at a character boundary. Wine hands
// titles to X11 properties, and under Wine a title of a few MiB stalls window creation for
// minutes; 32 KiB stays within one X request in any encoding even without BIG-REQUESTS.
constexpr size_t kMaxTitleBytes = 32 * 1024;

// A window title as UTF-16, cut to kMaxTitleBytes; null when it cannot be converted.
struct WideTitle {
    wchar_t* text = nullptr;
    explicit WideTitle(const char* utf8) {
        const int length = static_cast<int>(_tovuUtf8PrefixLength(utf8, kMaxTitleBytes));
        const int count = length ? MultiByteToWideChar(CP_UTF8, 0, utf8, length, nullptr, 0) : 0;
        if (length && !count) return;
        text = static_cast<wchar_t*>(_tovuCalloc(static_cast<size_t>(count) + 1, sizeof(wchar_t)));
        if (text && count) MultiByteToWideChar(CP_UTF8, 0, utf8, length, text, count);
    }
    ~WideTitle() { _tovuFree(text); }
    WideTitle(const WideTitle&) = delete;
    WideTitle& operator=(const WideTitle&) = delete;
};

HINSTANCE processModule() {
    return GetModuleHandleW(nullptr);
}

void chooseStyles(TovuWindow* window, const TovuWndConfig* wndconfig) {
    DWORD style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    DWORD exStyle = WS_EX_APPWINDOW;

    if (window->monitor || !wndconfig->decorated) {
        style |= WS_POPUP;
    } else {
        style |= WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        if (wndconfig->resizable) {
            style |= WS_MAXIMIZEBOX | WS_THICKFRAME;
            exStyle |= WS_EX_WINDOWEDGE;
        }
    }

    window->win32.style = style;
    window->win32.exStyle = exStyle;
}

RECT adjustedRect(const TovuWindow* window, int left, int top, int right, int bottom) {
    RECT rect = {left, top, right, bottom};
    // The frame at the window's own DPI where the system can tell it (content scale).
    if (!_tovuAdjustRectForDpiWin32(window, &rect))
        AdjustWindowRectEx(&rect, window->win32.style, FALSE, window->win32.exStyle);
    return rect;
}

}  // namespace

bool _tovuAddWindowClassWin32(void) {
    WNDCLASSW wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    wc.lpfnWndProc = _tovuHandleMessageWin32;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = kWindowExtraBytes;
    wc.hInstance = processModule();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClassName;

    // An application may ship its own icon under this name; otherwise the system default.
    wc.hIcon = LoadIconW(processModule(), kIconResourceName);
    if (!wc.hIcon) wc.hIcon = LoadIconW(nullptr, IDI_WINLOGO);

    if (!RegisterClassW(&wc)) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Win32: Failed to register window class");
        return false;
    }
    return true;
}

void _tovuRemoveWindowClassWin32(void) {
    UnregisterClassW(kWindowClassName, processModule());
}

void _tovuOuterSizeWin32(TovuWindow* window, int clientWidth, int clientHeight, int* outerWidth,
                         int* outerHeight) {
    const RECT rect = adjustedRect(window, 0, 0, clientWidth, clientHeight);
    *outerWidth = rect.right - rect.left;
    *outerHeight = rect.bottom - rect.top;
}

bool _tovuCreateNativeWindowWin32(TovuWindow* window, const TovuWndConfig* wndconfig,
                                  const TovuCtxConfig* ctxconfig, const TovuFbConfig* fbconfig) {
    chooseStyles(window, wndconfig);

    int xpos = CW_USEDEFAULT, ypos = CW_USEDEFAULT;
    int width = wndconfig->width, height = wndconfig->height;
    if (window->monitor) {
        // Full screen: the popup covers the monitor at the requested size; the video mode
        // switch that follows makes the two agree.
        xpos = ypos = 0;
        if (wndconfig->monitor) _tovuPlatformGetMonitorPos(wndconfig->monitor, &xpos, &ypos);
    } else {
        _tovuOuterSizeWin32(window, wndconfig->width, wndconfig->height, &width, &height);
    }

    {
        const WideTitle title(wndconfig->title);
        if (!title.text) {
            _tovuInputError(TOVU_PLATFORM_ERROR, "Win32: Failed to convert window title to UTF-16");
            return false;
        }

        // Created hidden: showing is the core's decision. The window procedure stores the
        // record pointer while handling WM_NCCREATE, so messages sent during creation find it.
        window->win32.handle = CreateWindowExW(window->win32.exStyle, kWindowClassName, title.text,
                                               window->win32.style, xpos, ypos, width, height,
                                               nullptr, nullptr, processModule(), window);
    }
    if (!window->win32.handle) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Win32: Failed to create window");
        return false;
    }

    // Let drops from less privileged programs through User Interface Privilege Isolation.
    if (_tovu.win32.user32.ChangeWindowMessageFilterEx) {
        for (const UINT message : kFilteredMessages)
            _tovu.win32.user32.ChangeWindowMessageFilterEx(window->win32.handle, message,
                                                           MSGFLT_ALLOW, nullptr);
    }

    if (wndconfig->floating && !wndconfig->monitor) {
        SetWindowPos(window->win32.handle, HWND_TOPMOST, 0, 0, 0, 0,
                     SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    }

    DragAcceptFiles(window->win32.handle, TRUE);
    _tovuStartContentScaleWin32(window, wndconfig);

    // A window without a context (for Vulkan) gets no pixel format and no WGL call.
    return ctxconfig->api == TOVU_NO_API || _tovuCreateContext(window, ctxconfig, fbconfig);
}

void _tovuDestroyNativeWindowWin32(TovuWindow* window) {
    _tovuDestroyContext(window);

    if (window->win32.handle) {
        DestroyWindow(window->win32.handle);
        window->win32.handle = nullptr;
    }
}

int _tovuPlatformCreateWindow(TovuWindow* window, const TovuWndConfig* wndconfig,
                              const TovuCtxConfig* ctxconfig, const TovuFbConfig* fbconfig) {
    if (!_tovuCreateNativeWindowWin32(window, wndconfig, ctxconfig, fbconfig)) return false;

    // A pixel format is fixed for the life of a window, so a context made through the WGL
    // extensions the first context revealed needs a fresh window.
    const int verdict = ctxconfig->api == TOVU_NO_API
                            ? kKeepWindow
                            : _tovuNeedsRecreationWGL(window, ctxconfig, fbconfig);
    if (verdict == kRecreateWindow) {
        _tovuPlatformMakeContextCurrent(nullptr);
        _tovuDestroyNativeWindowWin32(window);
        // The second window starts afresh: nothing the first one's messages left counts.
        window->win32 = TovuWindowWin32{};
        if (!_tovuCreateNativeWindowWin32(window, wndconfig, ctxconfig, fbconfig)) return false;
    } else if (verdict != kKeepWindow) {
        return false;
    }

    if (window->monitor) {
        _tovuPlatformShowWindow(window);
        if (!_tovuEnterFullScreenWin32(window)) return false;
    }
    // The maximised hint takes effect when the window is first shown.
    window->win32.maximizeOnShow = wndconfig->maximized && !window->monitor;
    return true;
}

void _tovuPlatformDestroyWindow(TovuWindow* window) {
    if (window->monitor) _tovuLeaveFullScreenWin32(window);
    _tovuUpdateRawInputWin32(window, false);
    _tovuDestroyNativeWindowWin32(window);
}

bool _tovuEnterFullScreenWin32(TovuWindow* window) {
    TovuMonitor* monitor = window->monitor;
    if (!monitor) return false;

    const bool modeSet = _tovuSetVideoMode(monitor, &window->videoMode);

    // The mode switch broadcasts WM_DISPLAYCHANGE, whose re-enumeration may have taken the
    // monitor away; its record is then gone and nothing more can be read from it.
    if (window->monitor != monitor) return modeSet;

    TovuVidMode mode = {};
    int xpos = 0, ypos = 0;
    _tovuPlatformGetVideoMode(monitor, &mode);
    _tovuPlatformGetMonitorPos(monitor, &xpos, &ypos);

    // Cover the monitor at whatever mode it has now, even if the switch failed.
    SetWindowPos(window->win32.handle, HWND_TOPMOST, xpos, ypos, mode.width, mode.height,
                 SWP_NOCOPYBITS);
    return modeSet;
}

void _tovuLeaveFullScreenWin32(TovuWindow* window) {
    if (window->monitor) _tovuRestoreVideoMode(window->monitor);
}

// ---- full screen switched at run time ----

namespace {

// The styles for what the window is now (popup when full screen), keeping what the system
// holds in the same words: visibility, minimised and maximised state, and top-most.
void applyStyles(TovuWindow* window) {
    TovuWndConfig config{};
    config.decorated = window->decorated;
    config.resizable = window->resizable;
    chooseStyles(window, &config);
    const HWND handle = window->win32.handle;
    const LONG_PTR kept =
        GetWindowLongPtrW(handle, GWL_STYLE) & (WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    const LONG_PTR topmost = GetWindowLongPtrW(handle, GWL_EXSTYLE) & WS_EX_TOPMOST;
    SetWindowLongPtrW(handle, GWL_STYLE, static_cast<LONG_PTR>(window->win32.style) | kept);
    SetWindowLongPtrW(handle, GWL_EXSTYLE, static_cast<LONG_PTR>(window->win32.exStyle) | topmost);
}

}  // namespace

void _tovuPlatformSetWindowMonitor(TovuWindow* window, TovuMonitor* previous, int xpos, int ypos,
                                   int width, int height) {
    TovuMonitor* monitor = window->monitor;
    if (monitor && monitor == previous) {
        // Only a new display mode on the same monitor.
        _tovuEnterFullScreenWin32(window);
        return;
    }

    // Every step below may send the window messages whose callbacks destroy it (the mode
    // switches broadcast WM_DISPLAYCHANGE, whose monitor callback may, too): the guard says
    // whether it is still there.
    TovuCallbackGuard guard{window, _tovu.callbackGuards, true};
    _tovu.callbackGuards = &guard;

    // The monitor left gets its mode back before another one is switched.
    if (previous) _tovuRestoreVideoMode(previous);
    if (guard.alive) {
        const HWND handle = window->win32.handle;
        applyStyles(window);
        SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The re-enumeration after a mode change may have taken the new monitor away.
        monitor = guard.alive ? window->monitor : nullptr;
        if (monitor) {
            // Shown and focused, as a window created full screen is, then switched.
            _tovuPlatformShowWindow(window);
            if (guard.alive) _tovuSetVideoMode(monitor, &window->videoMode);
            if (guard.alive && window->monitor == monitor) {
                TovuVidMode mode = {};
                int x = 0, y = 0;
                _tovuPlatformGetVideoMode(monitor, &mode);
                _tovuPlatformGetMonitorPos(monitor, &x, &y);
                SetWindowPos(handle, HWND_TOPMOST, x, y, mode.width, mode.height, SWP_NOCOPYBITS);
            }
        } else if (guard.alive && !window->monitor) {
            const RECT rect = adjustedRect(window, xpos, ypos, xpos + width, ypos + height);
            SetWindowPos(handle, window->floating ? HWND_TOPMOST : HWND_NOTOPMOST, rect.left,
                         rect.top, rect.right - rect.left, rect.bottom - rect.top,
                         SWP_NOACTIVATE | SWP_NOCOPYBITS);
        }
    }
    _tovu.callbackGuards = guard.outer;
}

void _tovuPlatformSetWindowTitle(TovuWindow* window, const char* title) {
    const WideTitle wide(title);
    if (!wide.text) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Win32: Failed to convert window title to UTF-16");
        return;
    }
    SetWindowTextW(window->win32.handle, wide.text);
}

void _tovuPlatformGetWindowPos(TovuWindow* window, int* xpos, int* ypos) {
    POINT pos = {0, 0};
    ClientToScreen(window->win32.handle, &pos);
    if (xpos) *xpos = pos.x;
    if (ypos) *ypos = pos.y;
}

void _tovuPlatformSetWindowPos(TovuWindow* window, int xpos, int ypos) {
    const RECT rect = adjustedRect(window, xpos, ypos, xpos, ypos);
    SetWindowPos(window->win32.handle, nullptr, rect.left, rect.top, 0, 0,
                 SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
}

void _tovuPlatformGetWindowSize(TovuWindow* window, int* width, int* height) {
    RECT area = {};
    GetClientRect(window->win32.handle, &area);
    if (width) *width = area.right;
    if (height) *height = area.bottom;
}

void _tovuPlatformSetWindowSize(TovuWindow* window, int width, int height) {
    if (window->monitor) {
        // The core has stored the new size as the desired video mode.
        _tovuEnterFullScreenWin32(window);
        return;
    }

    int outerWidth = 0, outerHeight = 0;
    _tovuOuterSizeWin32(window, width, height, &outerWidth, &outerHeight);
    SetWindowPos(window->win32.handle, HWND_TOP, 0, 0, outerWidth, outerHeight,
                 SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOMOVE | SWP_NOZORDER);
}

void _tovuPlatformGetFramebufferSize(TovuWindow* window, int* width, int* height) {
    _tovuPlatformGetWindowSize(window, width, height);
}

void _tovuPlatformGetWindowFrameSize(TovuWindow* window, int* left, int* top, int* right,
                                     int* bottom) {
    int width = 0, height = 0;
    _tovuPlatformGetWindowSize(window, &width, &height);
    const RECT rect = adjustedRect(window, 0, 0, width, height);
    if (left) *left = -rect.left;
    if (top) *top = -rect.top;
    if (right) *right = rect.right - width;
    if (bottom) *bottom = rect.bottom - height;
}

void _tovuPlatformIconifyWindow(TovuWindow* window) {
    ShowWindow(window->win32.handle, SW_MINIMIZE);
}

void _tovuPlatformRestoreWindow(TovuWindow* window) {
    window->win32.maximizeOnShow = false;
    ShowWindow(window->win32.handle, SW_RESTORE);
}

// SW_MAXIMIZE shows a hidden window too: a hidden one is maximised when it is shown.
void _tovuPlatformMaximizeWindow(TovuWindow* window) {
    if (IsWindowVisible(window->win32.handle))
        ShowWindow(window->win32.handle, SW_MAXIMIZE);
    else
        window->win32.maximizeOnShow = true;
}

int _tovuPlatformWindowMaximized(TovuWindow* window) {
    return IsZoomed(window->win32.handle) ? 1 : 0;
}

namespace {

int showCommand(TovuWindow* window) {
    if (!window->win32.maximizeOnShow) return SW_SHOW;
    window->win32.maximizeOnShow = false;
    return SW_SHOWMAXIMIZED;
}

}  // namespace

void _tovuPlatformShowWindow(TovuWindow* window) {
    ShowWindow(window->win32.handle, showCommand(window));
    BringWindowToTop(window->win32.handle);
    SetForegroundWindow(window->win32.handle);
    SetFocus(window->win32.handle);
}

void _tovuPlatformUnhideWindow(TovuWindow* window) {
    ShowWindow(window->win32.handle, showCommand(window));
}

void _tovuPlatformHideWindow(TovuWindow* window) {
    ShowWindow(window->win32.handle, SW_HIDE);
}

int _tovuPlatformWindowFocused(TovuWindow* window) {
    return window->win32.handle && window->win32.handle == GetActiveWindow();
}

int _tovuPlatformWindowIconified(TovuWindow* window) {
    return IsIconic(window->win32.handle) ? 1 : 0;
}

int _tovuPlatformWindowVisible(TovuWindow* window) {
    return IsWindowVisible(window->win32.handle) ? 1 : 0;
}

extern "C" TOVUAPI HWND tovuGetWin32Window(TovuWindow* window) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);
    return window->win32.handle;
}

// What the files of the Windows backend (Win32, WGL, winmm) offer one another.
// Backend files include this instead of the core header: it brings in windows.h first.
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "core/internal.h"

// ---- initialisation, run-time libraries, key table, text (init.cpp, keyboard.cpp, text.cpp) ----
bool _tovuLoadLibrariesWin32(void);
void _tovuFreeLibrariesWin32(void);
void _tovuBuildKeyTableWin32(void);
int _tovuKeyFromMessageWin32(WPARAM wParam, LPARAM lParam);
wchar_t* _tovuWideFromUTF8Win32(const char* source);
char* _tovuUTF8FromWideWin32(const wchar_t* source);
bool _tovuCompositionActiveWin32(void);

// ---- windows (window.cpp) ----
bool _tovuAddWindowClassWin32(void);
void _tovuRemoveWindowClassWin32(void);
bool _tovuCreateNativeWindowWin32(TovuWindow* window, const TovuWndConfig* wndconfig,
                                  const TovuCtxConfig* ctxconfig, const TovuFbConfig* fbconfig);
void _tovuDestroyNativeWindowWin32(TovuWindow* window);
void _tovuOuterSizeWin32(TovuWindow* window, int clientWidth, int clientHeight, int* outerWidth,
                         int* outerHeight);
bool _tovuEnterFullScreenWin32(TovuWindow* window);
void _tovuLeaveFullScreenWin32(TovuWindow* window);

// ---- content scale (content_scale.cpp) ----
// Loads the DPI calls and makes the process per-monitor DPI aware, as far as the system can.
void _tovuInitDpiAwarenessWin32(void);
void _tovuFreeDpiWin32(void);
// The window's frame around the rectangle at the window's own DPI; false where the system has
// no such call (or the window no DPI yet), the rectangle untouched.
bool _tovuAdjustRectForDpiWin32(const TovuWindow* window, RECT* rect);
// Right after the native window exists: its DPI, and its client area at the requested size (at
// the monitor's scale with the scale-to-monitor hint).
void _tovuStartContentScaleWin32(TovuWindow* window, const TovuWndConfig* wndconfig);
void _tovuHandleDpiChangeWin32(TovuWindow* window, WPARAM wParam, LPARAM lParam);

// ---- window procedure and event pumping (events.cpp) ----
LRESULT CALLBACK _tovuHandleMessageWin32(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
int _tovuKeyModsWin32(void);
int _tovuAsyncKeyModsWin32(void);

// ---- monitors, video modes, gamma (monitor.cpp, gamma.cpp) ----
bool _tovuSetVideoMode(TovuMonitor* monitor, const TovuVidMode* desired);
void _tovuRestoreVideoMode(TovuMonitor* monitor);

// ---- cursors and clipboard (cursor.cpp, clipboard.cpp) ----
void _tovuClipCursorToClientWin32(TovuWindow* window);
void _tovuApplyNormalCursorWin32(TovuWindow* window);
// Raw mouse input is registered only while a focused window with a disabled cursor wants it.
void _tovuUpdateRawInputWin32(TovuWindow* window, bool focused);
void _tovuApplyHiddenCursorWin32(TovuWindow* window);
void _tovuApplyDisabledCursorWin32(TovuWindow* window);
LPCWSTR _tovuCursorResourceWin32(int shape);

// ---- joysticks, timer, context slot (joystick.cpp, time.cpp, tls.cpp) ----
bool _tovuInitJoysticks(void);
void _tovuTerminateJoysticks(void);
float _tovuNormalizeAxisWin32(DWORD position, DWORD minimum, DWORD maximum);
void _tovuInitTimer(void);
uint64_t _tovuRawTimeWin32(void);
bool _tovuInitTLS(void);
void _tovuTerminateTLS(void);
void _tovuSetCurrentContext(TovuWindow* window);

// ---- WGL (src/wgl/) ----
bool _tovuInitContextAPI(void);
void _tovuTerminateContextAPI(void);
bool _tovuCreateContext(TovuWindow* window, const TovuCtxConfig* ctxconfig,
                        const TovuFbConfig* fbconfig);
void _tovuDestroyContext(TovuWindow* window);
int _tovuNeedsRecreationWGL(TovuWindow* window, const TovuCtxConfig* ctxconfig,
                            const TovuFbConfig* fbconfig);
void _tovuLoadWGLExtensions(TovuWindow* window);
int _tovuPixelFormatAttribWGL(TovuWindow* window, int pixelFormat, int attrib);
bool _tovuChoosePixelFormatWGL(TovuWindow* window, const TovuFbConfig* desired, int* result);

// The Windows build's parts of the core records: Win32, WGL, winmm joysticks, timer and context
// slot. Included by the core's internal header through TOVU_PLATFORM_HEADER. It names the Win32
// handle types by the same declarations windows.h uses (STRICT handles are pointers to distinct
// structs; repeating the declarations is allowed), so the core compiles without windows.h.
#pragma once

#include <stdint.h>
#include <wchar.h>

struct HWND__;
struct HDC__;
struct HGLRC__;
struct HICON__;
struct HINSTANCE__;
typedef struct HWND__* HWND;
typedef struct HDC__* HDC;
typedef struct HGLRC__* HGLRC;
typedef struct HICON__* HICON;
typedef HICON HCURSOR;
typedef struct HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;

struct tagJOYCAPSW;
struct joyinfo_tag;
struct joyinfoex_tag;

#define TOVU_WINAPI __stdcall

// Entry points loaded by name at initialisation; null when absent.
typedef unsigned int(TOVU_WINAPI* PFN_tovuJoyGetDevCapsW)(uintptr_t, struct tagJOYCAPSW*,
                                                          unsigned int);
typedef unsigned int(TOVU_WINAPI* PFN_tovuJoyGetPos)(unsigned int, struct joyinfo_tag*);
typedef unsigned int(TOVU_WINAPI* PFN_tovuJoyGetPosEx)(unsigned int, struct joyinfoex_tag*);
typedef unsigned long(TOVU_WINAPI* PFN_tovuTimeGetTime)(void);
typedef int(TOVU_WINAPI* PFN_tovuSetProcessDPIAware)(void);
typedef int(TOVU_WINAPI* PFN_tovuChangeWindowMessageFilterEx)(HWND, unsigned int, unsigned long,
                                                              void*);
typedef long(TOVU_WINAPI* PFN_tovuDwmIsCompositionEnabled)(int*);

// Content scale: the DPI calls of newer systems (user32, shcore), loaded by name.
struct HMONITOR__;
struct tagRECT;
struct DPI_AWARENESS_CONTEXT__;
typedef struct HMONITOR__* HMONITOR;
typedef int(TOVU_WINAPI* PFN_tovuSetProcessDpiAwarenessContext)(struct DPI_AWARENESS_CONTEXT__*);
typedef unsigned int(TOVU_WINAPI* PFN_tovuGetDpiForWindow)(HWND);
typedef int(TOVU_WINAPI* PFN_tovuAdjustWindowRectExForDpi)(struct tagRECT*, unsigned long, int,
                                                           unsigned long, unsigned int);
typedef long(TOVU_WINAPI* PFN_tovuSetProcessDpiAwareness)(int);
typedef long(TOVU_WINAPI* PFN_tovuGetDpiForMonitor)(HMONITOR, int, unsigned int*, unsigned int*);

// ---- Win32 (initialisation, run-time libraries, key table, clipboard text) -----------------
struct TovuLibraryWin32 {
    unsigned long foregroundLockTimeout;
    char* clipboardString;
    short keyCodes[512];
    char keyName[8];       // the last answer of the key-name query
    double lastKeyTime;    // the last key message's stamp, for the characters it makes
    void* rawInputWindow;  // the window raw mouse input is registered for (an HWND), or null
    struct {
        HINSTANCE instance;
        PFN_tovuJoyGetDevCapsW joyGetDevCapsW;
        PFN_tovuJoyGetPos joyGetPos;
        PFN_tovuJoyGetPosEx joyGetPosEx;
        PFN_tovuTimeGetTime timeGetTime;
    } winmm;
    struct {
        HINSTANCE instance;
        PFN_tovuSetProcessDPIAware SetProcessDPIAware;
        PFN_tovuChangeWindowMessageFilterEx ChangeWindowMessageFilterEx;
    } user32;
    struct {
        HINSTANCE instance;
        PFN_tovuDwmIsCompositionEnabled DwmIsCompositionEnabled;
    } dwmapi;
    // Content scale: null where the system lacks them (shcore.dll came with Windows 8.1).
    struct {
        HINSTANCE shcore;
        PFN_tovuSetProcessDpiAwarenessContext SetProcessDpiAwarenessContext;
        PFN_tovuGetDpiForWindow GetDpiForWindow;
        PFN_tovuAdjustWindowRectExForDpi AdjustWindowRectExForDpi;
        PFN_tovuSetProcessDpiAwareness SetProcessDpiAwareness;
        PFN_tovuGetDpiForMonitor GetDpiForMonitor;
    } dpi;
};

struct TovuWindowWin32 {
    HWND handle;
    unsigned long style;
    unsigned long exStyle;
    bool cursorTracked;
    bool iconified;
    bool maximized;       // as WM_SIZE last said
    bool maximizeOnShow;  // maximised while hidden, or by the hint: SW_SHOWMAXIMIZED when shown
    int lastCursorPosX, lastCursorPosY;
    long lastRawX, lastRawY;  // the last absolute raw position, for devices that report those
    bool rawStarted;
    // First half of a UTF-16 surrogate pair from WM_CHAR, waiting for its second half.
    wchar_t highSurrogate;
    unsigned int dpi;  // content scale: the window's DPI as last learnt; 0 before creation
};

struct TovuMonitorWin32 {
    wchar_t adapterName[32];
    wchar_t displayName[32];
    char publicAdapterName[64];
    char publicDisplayName[64];
    bool modeChanged;
};

struct TovuCursorWin32 {
    HCURSOR handle;
};

// ---- WGL ----------------------------------------------------------------------------------
typedef int(TOVU_WINAPI* PFN_tovuWglSwapIntervalEXT)(int);
typedef int(TOVU_WINAPI* PFN_tovuWglGetPixelFormatAttribivARB)(HDC, int, int, unsigned int,
                                                               const int*, int*);
typedef const char*(TOVU_WINAPI* PFN_tovuWglGetExtensionsStringEXT)(void);
typedef const char*(TOVU_WINAPI* PFN_tovuWglGetExtensionsStringARB)(HDC);
typedef HGLRC(TOVU_WINAPI* PFN_tovuWglCreateContextAttribsARB)(HDC, HGLRC, const int*);

struct TovuLibraryWGL {
    HINSTANCE instance;
};

struct TovuContextWGL {
    HDC dc;
    HGLRC context;
    PFN_tovuWglSwapIntervalEXT wglSwapIntervalEXT;
    PFN_tovuWglGetPixelFormatAttribivARB wglGetPixelFormatAttribivARB;
    PFN_tovuWglGetExtensionsStringEXT wglGetExtensionsStringEXT;
    PFN_tovuWglGetExtensionsStringARB wglGetExtensionsStringARB;
    PFN_tovuWglCreateContextAttribsARB wglCreateContextAttribsARB;
    bool EXT_swap_control;
    bool ARB_multisample;
    bool ARB_framebuffer_sRGB;
    bool ARB_pixel_format;
    bool ARB_create_context;
    bool ARB_create_context_profile;
    bool EXT_create_context_es2_profile;
    bool ARB_create_context_robustness;
    bool ARB_context_flush_control;
};

// ---- winmm joysticks, timer and context slot ----------------------------------------------
struct TovuTimerWin32 {
    bool hasPerformanceCounter;
    double resolution;
    uint64_t base;
};

struct TovuWinmmJoystick {
    float axes[6];
    unsigned char buttons[36];
    char* name;
};

#define TOVU_PLATFORM_LIBRARY_STATE  \
    TovuLibraryWin32 win32;          \
    TovuLibraryWGL wgl;              \
    TovuTimerWin32 timer;            \
    TovuWinmmJoystick joysticks[16]; \
    bool contextSlotAllocated;       \
    unsigned long contextSlot;
#define TOVU_PLATFORM_WINDOW_STATE \
    TovuWindowWin32 win32;         \
    TovuContextWGL wgl;
#define TOVU_PLATFORM_MONITOR_STATE TovuMonitorWin32 win32;
#define TOVU_PLATFORM_CURSOR_STATE TovuCursorWin32 win32;

// The core's records, the platform contract and the intake functions.
// Nothing here includes a window-system header: the backend's parts of the records come from the
// one platform header of the build (TOVU_PLATFORM_HEADER), which defines the four
// TOVU_PLATFORM_*_STATE macros that close each record.
#pragma once

#include <tovu/tovu.h>

#include <cstdint>

#if defined(TOVU_PLATFORM_HEADER)
#include TOVU_PLATFORM_HEADER
#else
#error "TOVU_PLATFORM_HEADER names the backend's record header"
#endif

// The header's version numbers as text, "major.minor.revision": every version string starts
// with it, so the version is written in the header alone.
#define _TOVU_TEXT(x) #x
#define _TOVU_NUMBER_TEXT(x) _TOVU_TEXT(x)
#define _TOVU_VERSION_NUMBER              \
    _TOVU_NUMBER_TEXT(TOVU_VERSION_MAJOR) \
    "." _TOVU_NUMBER_TEXT(TOVU_VERSION_MINOR) "." _TOVU_NUMBER_TEXT(TOVU_VERSION_REVISION)

// Stored state of a key or button released with a press not read yet (sticky modes).
#define _TOVU_STICK 3

// Pending hints: thirty ints, in this order.
struct TovuHints {
    int redBits, greenBits, blueBits, alphaBits;
    int depthBits, stencilBits;
    int accumRedBits, accumGreenBits, accumBlueBits, accumAlphaBits;
    int auxBuffers;
    int stereo;
    int resizable, visible, decorated, focused, autoIconify, floating;
    int samples;
    int sRGB;
    int refreshRate;
    int doublebuffer;
    int api, major, minor;
    int forward, debug;
    int profile, robustness, release;
};

struct TovuWndConfig {
    int width;
    int height;
    const char* title;
    bool resizable;
    bool visible;
    bool decorated;
    bool focused;
    bool autoIconify;
    bool floating;
    TovuMonitor* monitor;
};

struct TovuCtxConfig {
    int api;
    int major;
    int minor;
    bool forward;
    bool debug;
    int profile;
    int robustness;
    int release;
    TovuWindow* share;
};

struct TovuFbConfig {
    int redBits, greenBits, blueBits, alphaBits;
    int depthBits, stencilBits;
    int accumRedBits, accumGreenBits, accumBlueBits, accumAlphaBits;
    int auxBuffers;
    int stereo;
    int samples;
    int sRGB;
    int doublebuffer;
    uintptr_t handle;
};

// The fifteen window callbacks, in slot order.
struct TovuWindowCallbacks {
    TovuWindowPosFun pos;
    TovuWindowSizeFun size;
    TovuWindowCloseFun close;
    TovuWindowRefreshFun refresh;
    TovuWindowFocusFun focus;
    TovuWindowIconifyFun iconify;
    TovuFramebufferSizeFun fbsize;
    TovuMouseButtonFun mouseButton;
    TovuCursorPosFun cursorPos;
    TovuCursorEnterFun cursorEnter;
    TovuScrollFun scroll;
    TovuKeyFun key;
    TovuCharFun character;
    TovuCharModsFun charMods;
    TovuDropFun drop;
};

#if defined(_WIN32)
#define TOVU_GL_CALL __stdcall
#else
#define TOVU_GL_CALL
#endif
typedef const unsigned char*(TOVU_GL_CALL* TovuGetStringiFun)(unsigned int name, unsigned int index);

struct TovuContextAttribs {
    int api;
    int major, minor, revision;
    bool forward, debug;
    int profile;
    int robustness;
    int release;
    TovuGetStringiFun GetStringi;
};

struct TovuWindow {
    TovuWindow* next;
    bool resizable;
    bool decorated;
    bool autoIconify;
    bool floating;
    unsigned char shouldClose;
    void* userPointer;
    TovuVidMode videoMode;
    TovuMonitor* monitor;
    TovuCursor* cursor;
    bool stickyKeys;
    bool stickyMouseButtons;
    double cursorPosX, cursorPosY;
    int cursorMode;
    unsigned char mouseButtons[TOVU_MOUSE_BUTTON_LAST + 1];
    unsigned char keys[TOVU_KEY_LAST + 1];
    TovuContextAttribs context;
    TovuWindowCallbacks callbacks;
    // Input-method composition: the callback, text input switched off (zero is the default,
    // on), a non-empty composition handed out and not yet ended, and the text cursor.
    TovuPreeditFun preeditCallback;
    bool textInputOff;
    bool preeditShown;
    struct {
        int x, y, width, height;
    } preeditCursor;
    TOVU_PLATFORM_WINDOW_STATE
};

struct TovuMonitor {
    char* name;
    int widthMM, heightMM;
    TovuVidMode* modes;
    int modeCount;
    TovuVidMode currentMode;
    TovuGammaRamp savedRamp;
    TovuGammaRamp currentRamp;
    TOVU_PLATFORM_MONITOR_STATE
};

struct TovuCursor {
    TovuCursor* next;
    TOVU_PLATFORM_CURSOR_STATE
};

// One intake call that runs a callback of the window; tovuDestroyWindow clears `alive` on every
// one naming the window it destroys, so the caller learns of it without any lookup.
struct TovuCallbackGuard {
    TovuWindow* window;
    TovuCallbackGuard* outer;
    bool alive;
};

struct TovuLibrary {
    TovuHints hints;
    TovuCallbackGuard* callbackGuards;  // innermost first
    double savedCursorPosX, savedCursorPosY;
    TovuCursor* cursorListHead;
    TovuWindow* windowListHead;
    TovuWindow* focusedWindow;
    TovuMonitor** monitors;
    int monitorCount;
    TovuMonitorFun monitorCallback;
    TOVU_PLATFORM_LIBRARY_STATE
};

extern bool _tovuInitialized;
extern TovuLibrary _tovu;

// The check every exported function starts with (after zeroing its outputs).
#define _TOVU_REQUIRE_INIT()                          \
    if (!_tovuInitialized) {                          \
        _tovuInputError(TOVU_NOT_INITIALIZED, nullptr); \
        return;                                       \
    }
#define _TOVU_REQUIRE_INIT_OR_RETURN(x)               \
    if (!_tovuInitialized) {                          \
        _tovuInputError(TOVU_NOT_INITIALIZED, nullptr); \
        return x;                                     \
    }

// Platform contract: implemented by exactly one backend per build.
int _tovuPlatformInit(void);
void _tovuPlatformTerminate(void);
const char* _tovuPlatformGetVersionString(void);

TovuMonitor** _tovuPlatformGetMonitors(int* count);
bool _tovuPlatformIsSameMonitor(TovuMonitor* first, TovuMonitor* second);
void _tovuPlatformGetMonitorPos(TovuMonitor* monitor, int* xpos, int* ypos);
TovuVidMode* _tovuPlatformGetVideoModes(TovuMonitor* monitor, int* count);
void _tovuPlatformGetVideoMode(TovuMonitor* monitor, TovuVidMode* mode);
void _tovuPlatformGetGammaRamp(TovuMonitor* monitor, TovuGammaRamp* ramp);
void _tovuPlatformSetGammaRamp(TovuMonitor* monitor, const TovuGammaRamp* ramp);

int _tovuPlatformCreateWindow(TovuWindow* window, const TovuWndConfig* wndconfig,
                              const TovuCtxConfig* ctxconfig, const TovuFbConfig* fbconfig);
void _tovuPlatformDestroyWindow(TovuWindow* window);
void _tovuPlatformSetWindowTitle(TovuWindow* window, const char* title);
void _tovuPlatformGetWindowPos(TovuWindow* window, int* xpos, int* ypos);
void _tovuPlatformSetWindowPos(TovuWindow* window, int xpos, int ypos);
void _tovuPlatformGetWindowSize(TovuWindow* window, int* width, int* height);
void _tovuPlatformSetWindowSize(TovuWindow* window, int width, int height);
void _tovuPlatformGetFramebufferSize(TovuWindow* window, int* width, int* height);
void _tovuPlatformGetWindowFrameSize(TovuWindow* window, int* left, int* top, int* right,
                                     int* bottom);
void _tovuPlatformIconifyWindow(TovuWindow* window);
void _tovuPlatformRestoreWindow(TovuWindow* window);
void _tovuPlatformShowWindow(TovuWindow* window);
void _tovuPlatformUnhideWindow(TovuWindow* window);
void _tovuPlatformHideWindow(TovuWindow* window);
int _tovuPlatformWindowFocused(TovuWindow* window);
int _tovuPlatformWindowIconified(TovuWindow* window);
int _tovuPlatformWindowVisible(TovuWindow* window);

void _tovuPlatformPollEvents(void);
void _tovuPlatformWaitEvents(void);
void _tovuPlatformPostEmptyEvent(void);

void _tovuPlatformGetCursorPos(TovuWindow* window, double* xpos, double* ypos);
void _tovuPlatformSetCursorPos(TovuWindow* window, double xpos, double ypos);
void _tovuPlatformApplyCursorMode(TovuWindow* window);
int _tovuPlatformCreateCursor(TovuCursor* cursor, const TovuImage* image, int xhot, int yhot);
int _tovuPlatformCreateStandardCursor(TovuCursor* cursor, int shape);
void _tovuPlatformDestroyCursor(TovuCursor* cursor);
void _tovuPlatformSetCursor(TovuWindow* window, TovuCursor* cursor);

void _tovuPlatformSetClipboardString(TovuWindow* window, const char* string);
const char* _tovuPlatformGetClipboardString(TovuWindow* window);

int _tovuPlatformJoystickPresent(int joy);
const float* _tovuPlatformGetJoystickAxes(int joy, int* count);
const unsigned char* _tovuPlatformGetJoystickButtons(int joy, int* count);
const char* _tovuPlatformGetJoystickName(int joy);

double _tovuPlatformGetTime(void);
void _tovuPlatformSetTime(double time);

void _tovuPlatformMakeContextCurrent(TovuWindow* window);
TovuWindow* _tovuPlatformGetCurrentContext(void);
void _tovuPlatformSwapBuffers(TovuWindow* window);
void _tovuPlatformSwapInterval(int interval);
int _tovuPlatformExtensionSupported(const char* extension);
TovuGLProc _tovuPlatformGetProcAddress(const char* procname);

// Input-method composition: the preedit callback was set or removed (the input style may
// change), the window's text cursor changed, the composition is to be cancelled, text input
// was switched.
void _tovuPlatformUpdatePreeditStyle(TovuWindow* window);
void _tovuPlatformSetPreeditCursorRectangle(TovuWindow* window);
void _tovuPlatformResetPreedit(TovuWindow* window);
void _tovuPlatformSetTextInput(TovuWindow* window, bool enabled);

// Intake: the backend reports what the window system said. None of these fails. Those that take
// a window answer whether it still exists afterwards: a callback may destroy it, and then the
// caller must not touch the record or its native window again.
bool _tovuInputWindowFocus(TovuWindow* window, bool focused);
bool _tovuInputWindowPos(TovuWindow* window, int xpos, int ypos);
bool _tovuInputWindowSize(TovuWindow* window, int width, int height);
bool _tovuInputWindowIconify(TovuWindow* window, int iconified);
bool _tovuInputFramebufferSize(TovuWindow* window, int width, int height);
bool _tovuInputWindowDamage(TovuWindow* window);
bool _tovuInputWindowCloseRequest(TovuWindow* window);
bool _tovuInputKey(TovuWindow* window, int key, int scancode, int action, int mods);
bool _tovuInputChar(TovuWindow* window, unsigned int codepoint, int mods, bool plain);
bool _tovuInputScroll(TovuWindow* window, double xoffset, double yoffset);
bool _tovuInputMouseClick(TovuWindow* window, int button, int action, int mods);
bool _tovuInputCursorMotion(TovuWindow* window, double x, double y);
bool _tovuInputCursorEnter(TovuWindow* window, int entered);
bool _tovuInputDrop(TovuWindow* window, int count, const char** paths);
void _tovuInputMonitorChange(void);
// The input method's composition: `length` bytes of text that should be UTF-8 (malformed
// sequences become U+FFFD, the text is cut at TOVU_PREEDIT_MAX_BYTES and at a zero byte),
// the caret and the converted segment in code points (clamped to the text). An empty text
// ends the composition and is passed on only when a non-empty one was.
bool _tovuInputPreedit(TovuWindow* window, const char* text, size_t length, int caret,
                       int selectionStart, int selectionLength);
// Writes the UTF-8 form of a code point (at most 4 bytes; invalid ones as U+FFFD) and answers
// its length.
size_t _tovuEncodeUtf8(char* out, uint32_t codepoint);

// Switches the input mode TOVU_TEXT_INPUT (core/preedit.cpp).
void _tovuChangeTextInput(TovuWindow* window, bool enabled);

// Core services for backends.
#if defined(__GNUC__)
#define TOVU_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define TOVU_PRINTF(fmt, args)
#endif
void _tovuInputError(int code, const char* format, ...) TOVU_PRINTF(2, 3);
const char* tovuErrorString(int code);

TovuMonitor* _tovuAllocMonitor(const char* name, int widthMM, int heightMM);
void _tovuFreeMonitor(TovuMonitor* monitor);
void _tovuFreeMonitors(TovuMonitor** monitors, int count);

const TovuVidMode* _tovuChooseVideoMode(TovuMonitor* monitor, const TovuVidMode* desired);
int _tovuCompareVideoModes(const TovuVidMode* first, const TovuVidMode* second);
void _tovuSplitBPP(int bpp, int* red, int* green, int* blue);

void _tovuAllocGammaArrays(TovuGammaRamp* ramp, unsigned int size);
void _tovuFreeGammaArrays(TovuGammaRamp* ramp);

const TovuFbConfig* _tovuChooseFBConfig(const TovuFbConfig* desired,
                                        const TovuFbConfig* alternatives, unsigned int count);
bool _tovuStringInExtensionString(const char* string, const char* extensions);
// The length of the longest start of the UTF-8 text that has at most limit bytes and ends at a
// character boundary.
size_t _tovuUtf8PrefixLength(const char* text, size_t limit);
// Reads the client API and version from a GL_VERSION string ("4.5 (Core Profile) Mesa ...",
// "OpenGL ES 3.2 Mesa ..."); the numbers it does not find are left as they were. False when no
// version number follows.
bool _tovuParseVersionString(const char* version, int* api, int* major, int* minor,
                             int* revision);

bool _tovuIsValidContextConfig(const TovuCtxConfig* ctxconfig);
bool _tovuIsValidContext(const TovuCtxConfig* ctxconfig);
bool _tovuRefreshContextAttribs(const TovuCtxConfig* ctxconfig);

// Runs one callback of the window (when set) and answers whether the window outlived it.
template <typename Fun, typename... Args>
bool _tovuCallWindow(TovuWindow* window, Fun callback, Args... args) {
    if (!callback) return true;
    TovuCallbackGuard guard{window, _tovu.callbackGuards, true};
    _tovu.callbackGuards = &guard;
    callback(window, args...);
    _tovu.callbackGuards = guard.outer;
    return guard.alive;
}

// Zero-filled allocation for records; freed with _tovuFree.
void* _tovuCalloc(size_t count, size_t size);
void _tovuFree(void* pointer);
template <typename T>
T* _tovuAllocRecord() {
    return static_cast<T*>(_tovuCalloc(1, sizeof(T)));
}

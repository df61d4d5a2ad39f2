// The core's records, the platform contract and the intake functions.
// Nothing here includes a window-system header: the backend's parts of the records come from the
// one platform header of the build (TOVU_PLATFORM_HEADER), which defines the four
// TOVU_PLATFORM_*_STATE macros that close each record.
#pragma once

#include <tovu/tovu.h>

#include <cstdint>
#include <span>

#include "core/vulkan_types.h"

#include "core/gamepad.h"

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

// Pending hints, all ints (the window management ones last).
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
    // Content scale.
    int scaleToMonitor;
    int maximized;
    int focusOnShow, transparent;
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
    // Content scale: the size is in units of the default DPI, to be multiplied by the scale.
    bool scaleToMonitor;
    bool maximized;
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
    bool transparent;  // the framebuffer's alpha is the window's transparency
};

// The window callbacks, in slot order.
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
    // Content scale.
    TovuWindowContentScaleFun contentScale;
    TovuWindowMaximizeFun maximize;
};

#if defined(_WIN32)
#define TOVU_GL_CALL __stdcall
#else
#define TOVU_GL_CALL
#endif
typedef const unsigned char*(TOVU_GL_CALL* TovuGetStringiFun)(unsigned int name,
                                                              unsigned int index);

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
    bool scaleToMonitor;  // content scale: the size follows the scale (X11, Windows)
    unsigned char shouldClose;
    void* userPointer;
    TovuVidMode videoMode;
    TovuMonitor* monitor;
    TovuCursor* cursor;
    bool stickyKeys;
    bool stickyMouseButtons;
    bool lockKeyMods;
    bool rawMouseMotion;
    double cursorPosX, cursorPosY;
    int cursorMode;
    unsigned char mouseButtons[TOVU_MOUSE_BUTTON_LAST + 1];
    unsigned char keys[TOVU_KEY_LAST + 1];
    TovuContextAttribs context;
    bool noContext;  // created with TOVU_NO_API (for Vulkan): no context at all
    TovuWindowCallbacks callbacks;
    // Window management: the size limits and aspect ratio in force (TOVU_DONT_CARE where
    // unset; backends apply them from here), the opacity last set, whether showing gives the
    // focus, and whether the framebuffer's alpha is the window's (the backend clears it when
    // it cannot make it so).
    int minwidth, minheight, maxwidth, maxheight;
    int numer, denom;
    float opacity;
    bool focusOnShow;
    bool transparent;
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

// What maps a window system's 32-bit millisecond event stamps to the library's clock: one of
// the backend's reference clocks (the one the stamps come from), or else an offset measured
// from the events themselves.
struct TovuEventClock {
    int source;  // 1 + the index of the reference clock the stamps came from last, else 0
    bool started;
    uint32_t lastMs;
    int64_t unwrappedMs;
    double offset;  // seconds from a stamp to the library's clock, the least delay seen
    double windowBest, windowStart;
    bool windowSample;
    double lastMapped;
};

struct TovuLibrary {
    TovuHints hints;
    double eventTime;  // the stamp of the input event being dispatched, else 0
    TovuEventClock eventClock;
    TovuCallbackGuard* callbackGuards;  // innermost first
    double savedCursorPosX, savedCursorPosY;
    TovuCursor* cursorListHead;
    TovuWindow* windowListHead;
    TovuWindow* focusedWindow;
    TovuMonitor** monitors;
    int monitorCount;
    TovuMonitorFun monitorCallback;
    TovuLibraryVulkan vk;
    TovuGamepadLibrary gamepads;
    TOVU_PLATFORM_LIBRARY_STATE
};

extern bool _tovuInitialized;
extern TovuLibrary _tovu;

// Init hints (tovuInitHint): outside _tovu, they survive termination.
struct TovuInitHints {
    int platform;  // TOVU_ANY_PLATFORM or the one tovuInit must start
};
extern TovuInitHints _tovuInitHints;

// The check every exported function starts with (after zeroing its outputs).
#define _TOVU_REQUIRE_INIT()                            \
    if (!_tovuInitialized) {                            \
        _tovuInputError(TOVU_NOT_INITIALIZED, nullptr); \
        return;                                         \
    }
#define _TOVU_REQUIRE_INIT_OR_RETURN(x)                 \
    if (!_tovuInitialized) {                            \
        _tovuInputError(TOVU_NOT_INITIALIZED, nullptr); \
        return x;                                       \
    }

// Platform contract: implemented by exactly one backend per build.
int _tovuPlatformInit(void);
void _tovuPlatformTerminate(void);
const char* _tovuPlatformGetVersionString(void);
// Whether the backend of a platform token is built in and its libraries load; callable before
// initialisation. The token is a known platform.
bool _tovuPlatformSupported(int platform);
int _tovuPlatformGetPlatform(void);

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
// Restores an iconified window, and a maximised one to its earlier size.
void _tovuPlatformRestoreWindow(TovuWindow* window);
// Asks the window manager to maximise; reports TOVU_FEATURE_UNAVAILABLE where nothing can.
void _tovuPlatformMaximizeWindow(TovuWindow* window);
// The maximised state as the window system last reported it.
int _tovuPlatformWindowMaximized(TovuWindow* window);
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
// Gamepad services of the joystick backend. The view is taken with one look at the devices,
// so its arrays stay valid together; false (and an empty view) when the slot is empty.
bool _tovuPlatformGetJoystickView(int joy, TovuJoystickView* view);
// Sets the motors (0 to 1 each, already checked); reports its own errors.
bool _tovuPlatformSetJoystickRumble(int joy, float low, float high);
// Takes in connections and disconnections (reported with _tovuInputJoystickConnection).
void _tovuPlatformUpdateJoystickConnections(void);

double _tovuPlatformGetTime(void);
void _tovuPlatformSetTime(double time);

void _tovuPlatformMakeContextCurrent(TovuWindow* window);
TovuWindow* _tovuPlatformGetCurrentContext(void);
void _tovuPlatformSwapBuffers(TovuWindow* window);
void _tovuPlatformSwapInterval(int interval);
int _tovuPlatformExtensionSupported(const char* extension);
TovuGLProc _tovuPlatformGetProcAddress(const char* procname);

// Content scale.
void _tovuPlatformGetWindowContentScale(TovuWindow* window, float* xscale, float* yscale);
void _tovuPlatformGetMonitorContentScale(TovuMonitor* monitor, float* xscale, float* yscale);
// Full screen switched at run time: the core has already set window->monitor (and, with a
// monitor, window->videoMode) to what is asked for; `previous` is the monitor the window was
// full screen on before, or null. Without a monitor the window becomes a windowed one at the
// given client-area position and size.
void _tovuPlatformSetWindowMonitor(TovuWindow* window, TovuMonitor* previous, int xpos, int ypos,
                                   int width, int height);
// Shared libraries loaded at run time (the Vulkan loader and what surfaces need): null when
// the library is missing or lacks the name.
void* _tovuPlatformLoadModule(const char* name);
void _tovuPlatformFreeModule(void* module);
TovuVkVoidFunction _tovuPlatformGetModuleSymbol(void* module, const char* name);

// The backend's part of Vulkan: its platform surface extension (among those the loader offers,
// or null), presentation support, and a surface for a window without a context. The core has
// checked the arguments and that the loader offers the extensions.
const char* _tovuPlatformGetVulkanSurfaceExtension(void);
int _tovuPlatformGetPhysicalDevicePresentationSupport(VkInstance instance, VkPhysicalDevice device,
                                                      uint32_t queuefamily);
TovuVkResult _tovuPlatformCreateWindowSurface(VkInstance instance, TovuWindow* window,
                                              const VkAllocationCallbacks* allocator,
                                              VkSurfaceKHR* surface);
// The platform scancode of a key token, -1 when no key has it; and what the scancode's key
// types without modifiers in the current layout, as UTF-8 kept by the backend until the next
// call, or null (reported as TOVU_INVALID_VALUE when the scancode is out of the platform's
// range).
int _tovuPlatformGetKeyScancode(int key);
// Whether the platform can report unaccelerated pointer motion, and the window's mode changed:
// while its cursor is disabled and it has the focus, its virtual position moves by that motion.
int _tovuPlatformRawMouseMotionSupported(void);
void _tovuPlatformSetRawMouseMotion(TovuWindow* window, bool enabled);
const char* _tovuPlatformGetScancodeName(int scancode);
// Window management. Limits, aspect ratio, opacity and attributes are in the record before the
// call; SetWindowOpacity answers whether the window system applied the opacity.
void _tovuPlatformSetWindowSizeLimits(TovuWindow* window, int minwidth, int minheight, int maxwidth,
                                      int maxheight);
void _tovuPlatformSetWindowAspectRatio(TovuWindow* window, int numer, int denom);
void _tovuPlatformSetWindowIcon(TovuWindow* window, int count, const TovuImage* images);
void _tovuPlatformRequestWindowAttention(TovuWindow* window);
void _tovuPlatformFocusWindow(TovuWindow* window);
bool _tovuPlatformSetWindowOpacity(TovuWindow* window, float opacity);
void _tovuPlatformSetWindowAttrib(TovuWindow* window, int attrib, bool value);
int _tovuPlatformWindowHovered(TovuWindow* window);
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
bool _tovuInputWindowMaximize(TovuWindow* window, int maximized);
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
// Content scale: the window's scale changed to these values.
bool _tovuInputWindowContentScale(TovuWindow* window, float xscale, float yscale);
// A joystick slot was filled or emptied; the callback runs at the end of the next event call.
void _tovuInputJoystickConnection(int joy, bool connected);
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
// Content scale: multiplies a window size by the factor, rounded, within the sizes every
// backend can hold (the factor is lowered as far as needed); each side stays at least 1.
void _tovuScaleWindowSize(int* width, int* height, float factor);

void _tovuAllocGammaArrays(TovuGammaRamp* ramp, unsigned int size);
void _tovuFreeGammaArrays(TovuGammaRamp* ramp);

const TovuFbConfig* _tovuChooseFBConfig(const TovuFbConfig* desired,
                                        const TovuFbConfig* alternatives, unsigned int count);
bool _tovuStringInExtensionString(const char* string, const char* extensions);
// The length of the longest start of the UTF-8 text that has at most limit bytes and ends at a
// character boundary.
size_t _tovuUtf8PrefixLength(const char* text, size_t limit);
// A key name's UTF-8 form in `out` (five bytes), empty for a code point that is no character.
void _tovuEncodeNameUtf8(unsigned int codepoint, char* out);
// Reads the client API and version from a GL_VERSION string ("4.5 (Core Profile) Mesa ...",
// "OpenGL ES 3.2 Mesa ..."); the numbers it does not find are left as they were. False when no
// version number follows.
bool _tovuParseVersionString(const char* version, int* api, int* major, int* minor, int* revision);

// Vulkan for the backends (vulkan.cpp): whether the loader offers an instance extension, and
// an instance function through the loader (null when the instance lacks it).
bool _tovuVulkanOffers(const char* extension);
TovuVkVoidFunction _tovuVulkanInstanceFunction(VkInstance instance, const char* name);
// Releases the loader and what the surfaces loaded (at termination).
void _tovuTerminateVulkan(void);

// Gamepads (gamepad.cpp): the slots present at initialisation count as reported; the event
// functions deliver the connection changes; termination frees the mappings.
void _tovuInitGamepads(void);
void _tovuDeliverJoystickEvents(void);
// Takes in joystick changes and answers whether the next delivery has any to report (for a
// backend whose wait must look for them itself).
bool _tovuJoystickConnectionsChanged(void);
void _tovuTerminateGamepads(void);
// Parses one mapping line (without its line break) into `mapping`. Answers 1 for a mapping of
// this platform, 0 for a line to skip (blank, comment, other platform), -1 when malformed, with
// a short reason.
int _tovuParseGamepadMapping(const char* line, size_t length, TovuGamepadMapping* mapping,
                             const char** reason);
// The standard-layout state of the view through the mapping.
void _tovuEvaluateGamepad(const TovuGamepadMapping* mapping, const TovuJoystickView* view,
                          TovuGamepadState* state);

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

// The library-clock time of an event stamped `ms` by the window system, dispatched `now`:
// `references` are the backend's candidate clocks for the stamps, read now, in milliseconds
// modulo 2^32. Never later than now, never earlier than the last one mapped.
double _tovuMapEventTime(TovuEventClock* clock, uint32_t ms, double now,
                         std::span<const uint32_t> references);

// Makes an input event's time what tovuGetEventTime answers while its callbacks run.
class TovuEventTimeScope {
public:
    explicit TovuEventTimeScope(double time) : saved_(_tovu.eventTime) { _tovu.eventTime = time; }
    ~TovuEventTimeScope() { _tovu.eventTime = saved_; }
    TovuEventTimeScope(const TovuEventTimeScope&) = delete;
    TovuEventTimeScope& operator=(const TovuEventTimeScope&) = delete;

private:
    double saved_;
};

// Zero-filled allocation for records; freed with _tovuFree.
void* _tovuCalloc(size_t count, size_t size);
void _tovuFree(void* pointer);
template <typename T>
T* _tovuAllocRecord() {
    return static_cast<T*>(_tovuCalloc(1, sizeof(T)));
}

/* tovu: windows, OpenGL contexts, input, monitors, clipboard, joysticks and time.
 * The one public header. Valid C99 and C++11. */
#ifndef TOVU_TOVU_H
#define TOVU_TOVU_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One export macro: the library is built with hidden visibility, so only what carries it is
 * exported. Applications see plain declarations (or dllimport on Windows). */
#if defined(_WIN32)
#  if defined(TOVU_BUILD_DLL)
#    define TOVUAPI __declspec(dllexport)
#  else
#    define TOVUAPI __declspec(dllimport)
#  endif
#elif defined(TOVU_BUILD_DLL)
#  define TOVUAPI __attribute__((visibility("default")))
#else
#  define TOVUAPI
#endif

#define TOVU_VERSION_MAJOR    3
#define TOVU_VERSION_MINOR    1
#define TOVU_VERSION_REVISION 1

#define TOVU_TRUE  1
#define TOVU_FALSE 0

/* Actions */
#define TOVU_RELEASE 0
#define TOVU_PRESS   1
#define TOVU_REPEAT  2

/* Keys: physical positions, named after the unshifted US character where there is one */
#define TOVU_KEY_UNKNOWN             -1
#define TOVU_KEY_SPACE               32
#define TOVU_KEY_APOSTROPHE          39
#define TOVU_KEY_COMMA               44
#define TOVU_KEY_MINUS               45
#define TOVU_KEY_PERIOD              46
#define TOVU_KEY_SLASH               47
#define TOVU_KEY_0                   48
#define TOVU_KEY_1                   49
#define TOVU_KEY_2                   50
#define TOVU_KEY_3                   51
#define TOVU_KEY_4                   52
#define TOVU_KEY_5                   53
#define TOVU_KEY_6                   54
#define TOVU_KEY_7                   55
#define TOVU_KEY_8                   56
#define TOVU_KEY_9                   57
#define TOVU_KEY_SEMICOLON           59
#define TOVU_KEY_EQUAL               61
#define TOVU_KEY_A                   65
#define TOVU_KEY_B                   66
#define TOVU_KEY_C                   67
#define TOVU_KEY_D                   68
#define TOVU_KEY_E                   69
#define TOVU_KEY_F                   70
#define TOVU_KEY_G                   71
#define TOVU_KEY_H                   72
#define TOVU_KEY_I                   73
#define TOVU_KEY_J                   74
#define TOVU_KEY_K                   75
#define TOVU_KEY_L                   76
#define TOVU_KEY_M                   77
#define TOVU_KEY_N                   78
#define TOVU_KEY_O                   79
#define TOVU_KEY_P                   80
#define TOVU_KEY_Q                   81
#define TOVU_KEY_R                   82
#define TOVU_KEY_S                   83
#define TOVU_KEY_T                   84
#define TOVU_KEY_U                   85
#define TOVU_KEY_V                   86
#define TOVU_KEY_W                   87
#define TOVU_KEY_X                   88
#define TOVU_KEY_Y                   89
#define TOVU_KEY_Z                   90
#define TOVU_KEY_LEFT_BRACKET        91
#define TOVU_KEY_BACKSLASH           92
#define TOVU_KEY_RIGHT_BRACKET       93
#define TOVU_KEY_GRAVE               96
#define TOVU_KEY_NON_US_1            161
#define TOVU_KEY_NON_US_2            162
#define TOVU_KEY_ESCAPE              256
#define TOVU_KEY_ENTER               257
#define TOVU_KEY_TAB                 258
#define TOVU_KEY_BACKSPACE           259
#define TOVU_KEY_INSERT              260
#define TOVU_KEY_DELETE              261
#define TOVU_KEY_RIGHT               262
#define TOVU_KEY_LEFT                263
#define TOVU_KEY_DOWN                264
#define TOVU_KEY_UP                  265
#define TOVU_KEY_PAGE_UP             266
#define TOVU_KEY_PAGE_DOWN           267
#define TOVU_KEY_HOME                268
#define TOVU_KEY_END                 269
#define TOVU_KEY_CAPS_LOCK           280
#define TOVU_KEY_SCROLL_LOCK         281
#define TOVU_KEY_NUM_LOCK            282
#define TOVU_KEY_PRINT_SCREEN        283
#define TOVU_KEY_PAUSE               284
#define TOVU_KEY_F1                  290
#define TOVU_KEY_F2                  291
#define TOVU_KEY_F3                  292
#define TOVU_KEY_F4                  293
#define TOVU_KEY_F5                  294
#define TOVU_KEY_F6                  295
#define TOVU_KEY_F7                  296
#define TOVU_KEY_F8                  297
#define TOVU_KEY_F9                  298
#define TOVU_KEY_F10                 299
#define TOVU_KEY_F11                 300
#define TOVU_KEY_F12                 301
#define TOVU_KEY_F13                 302
#define TOVU_KEY_F14                 303
#define TOVU_KEY_F15                 304
#define TOVU_KEY_F16                 305
#define TOVU_KEY_F17                 306
#define TOVU_KEY_F18                 307
#define TOVU_KEY_F19                 308
#define TOVU_KEY_F20                 309
#define TOVU_KEY_F21                 310
#define TOVU_KEY_F22                 311
#define TOVU_KEY_F23                 312
#define TOVU_KEY_F24                 313
#define TOVU_KEY_F25                 314
#define TOVU_KEY_KP_0                320
#define TOVU_KEY_KP_1                321
#define TOVU_KEY_KP_2                322
#define TOVU_KEY_KP_3                323
#define TOVU_KEY_KP_4                324
#define TOVU_KEY_KP_5                325
#define TOVU_KEY_KP_6                326
#define TOVU_KEY_KP_7                327
#define TOVU_KEY_KP_8                328
#define TOVU_KEY_KP_9                329
#define TOVU_KEY_KP_DECIMAL          330
#define TOVU_KEY_KP_DIVIDE           331
#define TOVU_KEY_KP_MULTIPLY         332
#define TOVU_KEY_KP_SUBTRACT         333
#define TOVU_KEY_KP_ADD              334
#define TOVU_KEY_KP_ENTER            335
#define TOVU_KEY_KP_EQUAL            336
#define TOVU_KEY_LEFT_SHIFT          340
#define TOVU_KEY_LEFT_CONTROL        341
#define TOVU_KEY_LEFT_ALT            342
#define TOVU_KEY_LEFT_SUPER          343
#define TOVU_KEY_RIGHT_SHIFT         344
#define TOVU_KEY_RIGHT_CONTROL       345
#define TOVU_KEY_RIGHT_ALT           346
#define TOVU_KEY_RIGHT_SUPER         347
#define TOVU_KEY_MENU                348
#define TOVU_KEY_LAST                TOVU_KEY_MENU

/* Modifier bits */
#define TOVU_MOD_SHIFT   0x0001
#define TOVU_MOD_CONTROL 0x0002
#define TOVU_MOD_ALT     0x0004
#define TOVU_MOD_SUPER   0x0008

/* Mouse buttons */
#define TOVU_MOUSE_BUTTON_1      0
#define TOVU_MOUSE_BUTTON_2      1
#define TOVU_MOUSE_BUTTON_3      2
#define TOVU_MOUSE_BUTTON_4      3
#define TOVU_MOUSE_BUTTON_5      4
#define TOVU_MOUSE_BUTTON_6      5
#define TOVU_MOUSE_BUTTON_7      6
#define TOVU_MOUSE_BUTTON_8      7
#define TOVU_MOUSE_BUTTON_LAST   TOVU_MOUSE_BUTTON_8
#define TOVU_MOUSE_BUTTON_LEFT   TOVU_MOUSE_BUTTON_1
#define TOVU_MOUSE_BUTTON_RIGHT  TOVU_MOUSE_BUTTON_2
#define TOVU_MOUSE_BUTTON_MIDDLE TOVU_MOUSE_BUTTON_3

/* Joysticks */
#define TOVU_JOYSTICK_1    0
#define TOVU_JOYSTICK_2    1
#define TOVU_JOYSTICK_3    2
#define TOVU_JOYSTICK_4    3
#define TOVU_JOYSTICK_5    4
#define TOVU_JOYSTICK_6    5
#define TOVU_JOYSTICK_7    6
#define TOVU_JOYSTICK_8    7
#define TOVU_JOYSTICK_9    8
#define TOVU_JOYSTICK_10   9
#define TOVU_JOYSTICK_11   10
#define TOVU_JOYSTICK_12   11
#define TOVU_JOYSTICK_13   12
#define TOVU_JOYSTICK_14   13
#define TOVU_JOYSTICK_15   14
#define TOVU_JOYSTICK_16   15
#define TOVU_JOYSTICK_LAST TOVU_JOYSTICK_16

/* Error codes */
#define TOVU_NOT_INITIALIZED     0x00010001
#define TOVU_NO_CURRENT_CONTEXT  0x00010002
#define TOVU_INVALID_ENUM        0x00010003
#define TOVU_INVALID_VALUE       0x00010004
#define TOVU_OUT_OF_MEMORY       0x00010005
#define TOVU_API_UNAVAILABLE     0x00010006
#define TOVU_VERSION_UNAVAILABLE 0x00010007
#define TOVU_PLATFORM_ERROR      0x00010008
#define TOVU_FORMAT_UNAVAILABLE  0x00010009

/* Window hints and attributes */
#define TOVU_FOCUSED      0x00020001
#define TOVU_ICONIFIED    0x00020002
#define TOVU_RESIZABLE    0x00020003
#define TOVU_VISIBLE      0x00020004
#define TOVU_DECORATED    0x00020005
#define TOVU_AUTO_ICONIFY 0x00020006
#define TOVU_FLOATING     0x00020007

/* Framebuffer hints */
#define TOVU_RED_BITS         0x00021001
#define TOVU_GREEN_BITS       0x00021002
#define TOVU_BLUE_BITS        0x00021003
#define TOVU_ALPHA_BITS       0x00021004
#define TOVU_DEPTH_BITS       0x00021005
#define TOVU_STENCIL_BITS     0x00021006
#define TOVU_ACCUM_RED_BITS   0x00021007
#define TOVU_ACCUM_GREEN_BITS 0x00021008
#define TOVU_ACCUM_BLUE_BITS  0x00021009
#define TOVU_ACCUM_ALPHA_BITS 0x0002100A
#define TOVU_AUX_BUFFERS      0x0002100B
#define TOVU_STEREO           0x0002100C
#define TOVU_SAMPLES          0x0002100D
#define TOVU_SRGB_CAPABLE     0x0002100E
#define TOVU_REFRESH_RATE     0x0002100F
#define TOVU_DOUBLEBUFFER     0x00021010

/* Context hints and attributes */
#define TOVU_CLIENT_API               0x00022001
#define TOVU_CONTEXT_VERSION_MAJOR    0x00022002
#define TOVU_CONTEXT_VERSION_MINOR    0x00022003
#define TOVU_CONTEXT_REVISION         0x00022004
#define TOVU_CONTEXT_ROBUSTNESS       0x00022005
#define TOVU_OPENGL_FORWARD_COMPAT    0x00022006
#define TOVU_OPENGL_DEBUG_CONTEXT     0x00022007
#define TOVU_OPENGL_PROFILE           0x00022008
#define TOVU_CONTEXT_RELEASE_BEHAVIOR 0x00022009

/* Client APIs, profiles, robustness and release behaviour */
#define TOVU_OPENGL_API             0x00030001
#define TOVU_OPENGL_ES_API          0x00030002
#define TOVU_NO_ROBUSTNESS          0
#define TOVU_NO_RESET_NOTIFICATION  0x00031001
#define TOVU_LOSE_CONTEXT_ON_RESET  0x00031002
#define TOVU_OPENGL_ANY_PROFILE     0
#define TOVU_OPENGL_CORE_PROFILE    0x00032001
#define TOVU_OPENGL_COMPAT_PROFILE  0x00032002
#define TOVU_ANY_RELEASE_BEHAVIOR   0
#define TOVU_RELEASE_BEHAVIOR_FLUSH 0x00035001
#define TOVU_RELEASE_BEHAVIOR_NONE  0x00035002

/* Input modes and cursor modes */
#define TOVU_CURSOR               0x00033001
#define TOVU_STICKY_KEYS          0x00033002
#define TOVU_STICKY_MOUSE_BUTTONS 0x00033003
#define TOVU_CURSOR_NORMAL        0x00034001
#define TOVU_CURSOR_HIDDEN        0x00034002
#define TOVU_CURSOR_DISABLED      0x00034003

/* Standard cursor shapes */
#define TOVU_ARROW_CURSOR     0x00036001
#define TOVU_IBEAM_CURSOR     0x00036002
#define TOVU_CROSSHAIR_CURSOR 0x00036003
#define TOVU_HAND_CURSOR      0x00036004
#define TOVU_HRESIZE_CURSOR   0x00036005
#define TOVU_VRESIZE_CURSOR   0x00036006

/* Monitor events */
#define TOVU_CONNECTED    0x00040001
#define TOVU_DISCONNECTED 0x00040002

#define TOVU_DONT_CARE -1

/* Objects owned by the library; applications hold pointers only. */
typedef struct TovuWindow TovuWindow;
typedef struct TovuMonitor TovuMonitor;
typedef struct TovuCursor TovuCursor;

typedef void (*TovuGLProc)(void);

typedef struct TovuVidMode {
    int width;
    int height;
    int redBits;
    int greenBits;
    int blueBits;
    int refreshRate;
} TovuVidMode;

typedef struct TovuGammaRamp {
    unsigned short* red;
    unsigned short* green;
    unsigned short* blue;
    unsigned int size;
} TovuGammaRamp;

typedef struct TovuImage {
    int width;
    int height;
    unsigned char* pixels;
} TovuImage;

typedef void (*TovuErrorFun)(int code, const char* description);
typedef void (*TovuWindowPosFun)(TovuWindow* window, int x, int y);
typedef void (*TovuWindowSizeFun)(TovuWindow* window, int width, int height);
typedef void (*TovuWindowCloseFun)(TovuWindow* window);
typedef void (*TovuWindowRefreshFun)(TovuWindow* window);
typedef void (*TovuWindowFocusFun)(TovuWindow* window, int focused);
typedef void (*TovuWindowIconifyFun)(TovuWindow* window, int iconified);
typedef void (*TovuFramebufferSizeFun)(TovuWindow* window, int width, int height);
typedef void (*TovuMouseButtonFun)(TovuWindow* window, int button, int action, int mods);
typedef void (*TovuCursorPosFun)(TovuWindow* window, double x, double y);
typedef void (*TovuCursorEnterFun)(TovuWindow* window, int entered);
typedef void (*TovuScrollFun)(TovuWindow* window, double xoffset, double yoffset);
typedef void (*TovuKeyFun)(TovuWindow* window, int key, int scancode, int action, int mods);
typedef void (*TovuCharFun)(TovuWindow* window, unsigned int codepoint);
typedef void (*TovuCharModsFun)(TovuWindow* window, unsigned int codepoint, int mods);
typedef void (*TovuDropFun)(TovuWindow* window, int count, const char** paths);
typedef void (*TovuMonitorFun)(TovuMonitor* monitor, int event);

/* Library */
TOVUAPI int tovuInit(void);
TOVUAPI void tovuTerminate(void);
TOVUAPI void tovuGetVersion(int* major, int* minor, int* rev);
TOVUAPI const char* tovuGetVersionString(void);
TOVUAPI TovuErrorFun tovuSetErrorCallback(TovuErrorFun callback);

/* Monitors, video modes and gamma */
TOVUAPI TovuMonitor** tovuGetMonitors(int* count);
TOVUAPI TovuMonitor* tovuGetPrimaryMonitor(void);
TOVUAPI void tovuGetMonitorPos(TovuMonitor* monitor, int* xpos, int* ypos);
TOVUAPI void tovuGetMonitorPhysicalSize(TovuMonitor* monitor, int* widthMM, int* heightMM);
TOVUAPI const char* tovuGetMonitorName(TovuMonitor* monitor);
TOVUAPI TovuMonitorFun tovuSetMonitorCallback(TovuMonitorFun callback);
TOVUAPI const TovuVidMode* tovuGetVideoModes(TovuMonitor* monitor, int* count);
TOVUAPI const TovuVidMode* tovuGetVideoMode(TovuMonitor* monitor);
TOVUAPI void tovuSetGamma(TovuMonitor* monitor, float gamma);
TOVUAPI const TovuGammaRamp* tovuGetGammaRamp(TovuMonitor* monitor);
TOVUAPI void tovuSetGammaRamp(TovuMonitor* monitor, const TovuGammaRamp* ramp);

/* Windows */
TOVUAPI void tovuDefaultWindowHints(void);
TOVUAPI void tovuWindowHint(int hint, int value);
TOVUAPI TovuWindow* tovuCreateWindow(int width, int height, const char* title,
                                     TovuMonitor* monitor, TovuWindow* share);
TOVUAPI void tovuDestroyWindow(TovuWindow* window);
TOVUAPI int tovuWindowShouldClose(TovuWindow* window);
TOVUAPI void tovuSetWindowShouldClose(TovuWindow* window, int value);
TOVUAPI void tovuSetWindowTitle(TovuWindow* window, const char* title);
TOVUAPI void tovuGetWindowPos(TovuWindow* window, int* xpos, int* ypos);
TOVUAPI void tovuSetWindowPos(TovuWindow* window, int xpos, int ypos);
TOVUAPI void tovuGetWindowSize(TovuWindow* window, int* width, int* height);
TOVUAPI void tovuSetWindowSize(TovuWindow* window, int width, int height);
TOVUAPI void tovuGetFramebufferSize(TovuWindow* window, int* width, int* height);
TOVUAPI void tovuGetWindowFrameSize(TovuWindow* window, int* left, int* top, int* right,
                                    int* bottom);
TOVUAPI void tovuIconifyWindow(TovuWindow* window);
TOVUAPI void tovuRestoreWindow(TovuWindow* window);
TOVUAPI void tovuShowWindow(TovuWindow* window);
TOVUAPI void tovuHideWindow(TovuWindow* window);
TOVUAPI TovuMonitor* tovuGetWindowMonitor(TovuWindow* window);
TOVUAPI int tovuGetWindowAttrib(TovuWindow* window, int attrib);
TOVUAPI void tovuSetWindowUserPointer(TovuWindow* window, void* pointer);
TOVUAPI void* tovuGetWindowUserPointer(TovuWindow* window);
TOVUAPI TovuWindowPosFun tovuSetWindowPosCallback(TovuWindow* window, TovuWindowPosFun cb);
TOVUAPI TovuWindowSizeFun tovuSetWindowSizeCallback(TovuWindow* window, TovuWindowSizeFun cb);
TOVUAPI TovuWindowCloseFun tovuSetWindowCloseCallback(TovuWindow* window, TovuWindowCloseFun cb);
TOVUAPI TovuWindowRefreshFun tovuSetWindowRefreshCallback(TovuWindow* window,
                                                          TovuWindowRefreshFun cb);
TOVUAPI TovuWindowFocusFun tovuSetWindowFocusCallback(TovuWindow* window, TovuWindowFocusFun cb);
TOVUAPI TovuWindowIconifyFun tovuSetWindowIconifyCallback(TovuWindow* window,
                                                          TovuWindowIconifyFun cb);
TOVUAPI TovuFramebufferSizeFun tovuSetFramebufferSizeCallback(TovuWindow* window,
                                                              TovuFramebufferSizeFun cb);
TOVUAPI void tovuPollEvents(void);
TOVUAPI void tovuWaitEvents(void);
TOVUAPI void tovuPostEmptyEvent(void);

/* Input */
TOVUAPI int tovuGetInputMode(TovuWindow* window, int mode);
TOVUAPI void tovuSetInputMode(TovuWindow* window, int mode, int value);
TOVUAPI int tovuGetKey(TovuWindow* window, int key);
TOVUAPI int tovuGetMouseButton(TovuWindow* window, int button);
TOVUAPI void tovuGetCursorPos(TovuWindow* window, double* xpos, double* ypos);
TOVUAPI void tovuSetCursorPos(TovuWindow* window, double xpos, double ypos);
TOVUAPI TovuCursor* tovuCreateCursor(const TovuImage* image, int xhot, int yhot);
TOVUAPI TovuCursor* tovuCreateStandardCursor(int shape);
TOVUAPI void tovuDestroyCursor(TovuCursor* cursor);
TOVUAPI void tovuSetCursor(TovuWindow* window, TovuCursor* cursor);
TOVUAPI TovuKeyFun tovuSetKeyCallback(TovuWindow* window, TovuKeyFun cb);
TOVUAPI TovuCharFun tovuSetCharCallback(TovuWindow* window, TovuCharFun cb);
TOVUAPI TovuCharModsFun tovuSetCharModsCallback(TovuWindow* window, TovuCharModsFun cb);
TOVUAPI TovuMouseButtonFun tovuSetMouseButtonCallback(TovuWindow* window, TovuMouseButtonFun cb);
TOVUAPI TovuCursorPosFun tovuSetCursorPosCallback(TovuWindow* window, TovuCursorPosFun cb);
TOVUAPI TovuCursorEnterFun tovuSetCursorEnterCallback(TovuWindow* window, TovuCursorEnterFun cb);
TOVUAPI TovuScrollFun tovuSetScrollCallback(TovuWindow* window, TovuScrollFun cb);
TOVUAPI TovuDropFun tovuSetDropCallback(TovuWindow* window, TovuDropFun cb);

/* Joysticks, clipboard and time */
TOVUAPI int tovuJoystickPresent(int joy);
TOVUAPI const float* tovuGetJoystickAxes(int joy, int* count);
TOVUAPI const unsigned char* tovuGetJoystickButtons(int joy, int* count);
TOVUAPI const char* tovuGetJoystickName(int joy);
TOVUAPI void tovuSetClipboardString(TovuWindow* window, const char* string);
TOVUAPI const char* tovuGetClipboardString(TovuWindow* window);
TOVUAPI double tovuGetTime(void);
TOVUAPI void tovuSetTime(double time);

/* Contexts */
TOVUAPI void tovuMakeContextCurrent(TovuWindow* window);
TOVUAPI TovuWindow* tovuGetCurrentContext(void);
TOVUAPI void tovuSwapBuffers(TovuWindow* window);
TOVUAPI void tovuSwapInterval(int interval);
TOVUAPI int tovuExtensionSupported(const char* extension);
TOVUAPI TovuGLProc tovuGetProcAddress(const char* procname);

#ifdef __cplusplus
}
#endif

#endif /* TOVU_TOVU_H */

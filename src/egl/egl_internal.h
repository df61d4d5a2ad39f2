// What the EGL module offers the backends that render through it (Wayland today): the display
// on a native one, configurations, contexts on native windows, making current, swaps, and the
// EGL functions, which the backend's loader binds from the libEGL it loads. The module knows no
// window system: each caller names its EGL platform, native display and native windows.
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "core/internal.h"
#include "linux/linux_services.h"

// The EGL functions the module calls, each named once: X(name), for eglName.
#define TOVU_EGL_FUNCTIONS(X) \
    X(GetProcAddress)         \
    X(GetError)               \
    X(QueryString)            \
    X(GetDisplay)             \
    X(Initialize)             \
    X(Terminate)              \
    X(BindAPI)                \
    X(GetConfigs)             \
    X(GetConfigAttrib)        \
    X(CreateContext)          \
    X(DestroyContext)         \
    X(CreateWindowSurface)    \
    X(DestroySurface)         \
    X(MakeCurrent)            \
    X(SwapBuffers)            \
    X(SwapInterval)           \
    X(QuerySurface)

// A slot's type is the function's, but for eglCreateWindowSurface: its native window is an
// EGLNativeWindowType, which each window system's headers define differently (a pointer or a
// pointer-sized integer, passed alike), so that files including other headers first would see
// another table. Its slot takes the window as a pointer in every file.
template <typename Function>
struct TovuEGLSlot {
    using type = Function;
};
template <>
struct TovuEGLSlot<decltype(&eglCreateWindowSurface)> {
    using type = EGLSurface(EGLAPIENTRY*)(EGLDisplay, EGLConfig, void*, const EGLint*);
};

struct TovuEGLFunctions {
#define TOVU_EGL_FUNCTION_SLOT(name) TovuEGLSlot<decltype(&egl##name)>::type name;
    TOVU_EGL_FUNCTIONS(TOVU_EGL_FUNCTION_SLOT)
#undef TOVU_EGL_FUNCTION_SLOT
    // Optional: without it eglGetDisplay is given the native display.
    PFNEGLGETPLATFORMDISPLAYEXTPROC GetPlatformDisplayEXT;
};
extern TovuEGLFunctions _tovuEGL;

// The native display the EGL display is made on: its EGL platform, with the client extensions
// that name that platform (the KHR and the EXT one).
struct TovuEGLPlatform {
    EGLenum platform;
    const char* extensionKHR;
    const char* extensionEXT;
    void* display;
};

// Once _tovuEGL is bound: the display, its version and extensions; false after reporting.
bool _tovuEGLInit(const TovuEGLPlatform* platform);
void _tovuEGLTerminate(void);
// A context and a window surface on the native window (its EGLNativeWindowType, which each
// window system's headers define differently); false after reporting.
bool _tovuEGLCreateContext(TovuWindow* window, const TovuCtxConfig* ctxconfig,
                           const TovuFbConfig* fbconfig, void* native);
void _tovuEGLDestroyContext(TovuWindow* window);
// The configuration closest to the hints among the kept ones that render the context's API
// into windows (read at the first call); false after reporting.
bool _tovuEGLChooseConfig(const TovuCtxConfig* ctxconfig, const TovuFbConfig* desired,
                          EGLConfig* result);
void _tovuEGLMakeContextCurrent(TovuWindow* window);
// Swaps the window's surface; false after reporting.
bool _tovuEGLSwapBuffers(TovuWindow* window);
// The size of the buffer the window's next frame is drawn into.
void _tovuEGLSurfaceSize(TovuWindow* window, int* width, int* height);
// Clears the current context's colour buffer; false when the client API lacks glClear.
bool _tovuEGLClearColorBuffer(void);
void _tovuEGLSwapInterval(int interval);
int _tovuEGLExtensionSupported(const char* extension);
TovuGLProc _tovuEGLGetProcAddress(const char* procname);

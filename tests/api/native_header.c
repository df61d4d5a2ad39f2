/* The native header in each order a Linux application may include it, as strict C99 and (through
 * native_header_cxx11.cpp) C++11: alone, where it must pull in no system header and still
 * declare every accessor, and then with every system header after it; X11 first; EGL first.
 * The accessors are taken into pointers of their exact types: the types the header spells
 * (incomplete structs, unsigned long, void*) in every order, and the system headers' typedefs
 * once those are included, so both declarations are seen to agree. */
#ifdef __cplusplus
#define TOVU_CHECK_FUNCTION(name) name##Cxx
#else
#define TOVU_CHECK_FUNCTION(name) name##C
#endif
#define TOVU_CHECK_EXPAND(name) TOVU_CHECK_FUNCTION(name)

/* clang-format off: the order of the inclusions is what is checked */
#if TOVU_NATIVE_ORDER == 1
#include <tovu/tovu_native.h>
#if defined(XlibSpecificationRelease) || defined(_XRANDR_H_) || defined(GLX_VERSION_1_1) || \
    defined(EGL_VERSION_1_0) || defined(WAYLAND_CLIENT_H)
#error "the native header pulled in a system header"
#endif
#define TOVU_CHECK_NAME tovuNativeCheckHeaderFirst
#elif TOVU_NATIVE_ORDER == 2
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <tovu/tovu_native.h>
#include <EGL/egl.h>
#include <tovu/tovu_native.h>
#define TOVU_CHECK_NAME tovuNativeCheckX11First
#elif TOVU_NATIVE_ORDER == 3
#include <wayland-client.h>
#include <EGL/egl.h>
#include <tovu/tovu_native.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <tovu/tovu_native.h>
#define TOVU_CHECK_NAME tovuNativeCheckEGLFirst
#endif
/* clang-format on */

/* Every accessor, by the types the header itself spells, before any system header in order 1.
 * A C program that calls one without its declaration gets an int in its place. */
int TOVU_CHECK_EXPAND(tovuNativeCheckSpelt)(void);
int TOVU_CHECK_EXPAND(tovuNativeCheckSpelt)(void) {
    struct wl_display* (*display)(void) = tovuGetWaylandDisplay;
    struct wl_surface* (*surface)(TovuWindow*) = tovuGetWaylandWindow;
    struct wl_output* (*output)(TovuMonitor*) = tovuGetWaylandMonitor;
    struct _XDisplay* (*x11Display)(void) = tovuGetX11Display;
    unsigned long (*x11Window)(TovuWindow*) = tovuGetX11Window;
    unsigned long (*adapter)(TovuMonitor*) = tovuGetX11Adapter;
    unsigned long (*monitor)(TovuMonitor*) = tovuGetX11Monitor;
    struct __GLXcontextRec* (*glx)(TovuWindow*) = tovuGetGLXContext;
    void* (*eglDisplay)(void) = tovuGetEGLDisplay;
    void* (*eglContext)(TovuWindow*) = tovuGetEGLContext;
    void* (*eglSurface)(TovuWindow*) = tovuGetEGLSurface;
    return (display != 0) + (surface != 0) + (output != 0) + (x11Display != 0) + (x11Window != 0) +
           (adapter != 0) + (monitor != 0) + (glx != 0) + (eglDisplay != 0) + (eglContext != 0) +
           (eglSurface != 0);
}

/* clang-format off */
#if TOVU_NATIVE_ORDER == 1
/* The system headers after it: their typedefs must agree with the header's declarations. */
#include <wayland-client.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <GL/glx.h>
#include <EGL/egl.h>
#include <tovu/tovu_native.h>
#endif
/* clang-format on */

/* Every accessor by the system headers' own types. */
int TOVU_CHECK_EXPAND(TOVU_CHECK_NAME)(void);
int TOVU_CHECK_EXPAND(TOVU_CHECK_NAME)(void) {
    struct wl_display* (*display)(void) = tovuGetWaylandDisplay;
    struct wl_surface* (*surface)(TovuWindow*) = tovuGetWaylandWindow;
    struct wl_output* (*output)(TovuMonitor*) = tovuGetWaylandMonitor;
    Display* (*x11Display)(void) = tovuGetX11Display;
    Window (*x11Window)(TovuWindow*) = tovuGetX11Window;
    RRCrtc (*adapter)(TovuMonitor*) = tovuGetX11Adapter;
    RROutput (*monitor)(TovuMonitor*) = tovuGetX11Monitor;
    GLXContext (*glx)(TovuWindow*) = tovuGetGLXContext;
    EGLDisplay (*eglDisplay)(void) = tovuGetEGLDisplay;
    EGLContext (*eglContext)(TovuWindow*) = tovuGetEGLContext;
    EGLSurface (*eglSurface)(TovuWindow*) = tovuGetEGLSurface;
    return (display != 0) + (surface != 0) + (output != 0) + (x11Display != 0) + (x11Window != 0) +
           (adapter != 0) + (monitor != 0) + (glx != 0) + (eglDisplay != 0) + (eglContext != 0) +
           (eglSurface != 0);
}

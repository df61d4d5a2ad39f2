/* The native header in each order a Linux application may include it, as strict C99 and (through
 * native_header_cxx11.cpp) C++11: Wayland alone, which must need and pull in no X11 or EGL
 * header; X11 first; EGL first. Including it again after a later system header adds that
 * header's accessors. The accessors are taken into pointers of their exact types. */
/* clang-format off: the order of the inclusions is what is checked */
#if TOVU_NATIVE_ORDER == 1
#include <tovu/tovu_native.h>
#if defined(XlibSpecificationRelease) || defined(_XRANDR_H_) || defined(GLX_VERSION_1_1) || \
    defined(EGL_VERSION_1_0)
#error "the native header pulled in a system header"
#endif
/* The forward declarations agree with the protocol's own. */
#include <wayland-client.h>
#define TOVU_CHECK_NAME tovuNativeCheckWaylandOnly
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

#ifdef __cplusplus
#define TOVU_CHECK_FUNCTION(name) name##Cxx
#else
#define TOVU_CHECK_FUNCTION(name) name##C
#endif
#define TOVU_CHECK_EXPAND(name) TOVU_CHECK_FUNCTION(name)

int TOVU_CHECK_EXPAND(TOVU_CHECK_NAME)(void);
int TOVU_CHECK_EXPAND(TOVU_CHECK_NAME)(void) {
    struct wl_display* (*display)(void) = tovuGetWaylandDisplay;
    struct wl_surface* (*surface)(TovuWindow*) = tovuGetWaylandWindow;
    struct wl_output* (*output)(TovuMonitor*) = tovuGetWaylandMonitor;
    int present = (display != 0) + (surface != 0) + (output != 0);
#if TOVU_NATIVE_ORDER != 1
    {
        Display* (*x11Display)(void) = tovuGetX11Display;
        Window (*x11Window)(TovuWindow*) = tovuGetX11Window;
        RRCrtc (*adapter)(TovuMonitor*) = tovuGetX11Adapter;
        RROutput (*monitor)(TovuMonitor*) = tovuGetX11Monitor;
        GLXContext (*glx)(TovuWindow*) = tovuGetGLXContext;
        EGLDisplay (*eglDisplay)(void) = tovuGetEGLDisplay;
        EGLContext (*eglContext)(TovuWindow*) = tovuGetEGLContext;
        EGLSurface (*eglSurface)(TovuWindow*) = tovuGetEGLSurface;
        present += (x11Display != 0) + (x11Window != 0) + (adapter != 0) + (monitor != 0) +
                   (glx != 0) + (eglDisplay != 0) + (eglContext != 0) + (eglSurface != 0);
    }
#endif
    return present;
}

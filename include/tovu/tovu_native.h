/* tovu: native handles for applications that must talk to the window system directly.
 * On Windows include it after windows.h. On Linux the Wayland accessors need no other header;
 * the X11, GLX and EGL ones are declared when their system headers were included first. Each
 * accessor exists only in the build that has it. */
#ifndef TOVU_TOVU_NATIVE_H
#define TOVU_TOVU_NATIVE_H

/** @file tovu_native.h
 * @brief The window system's own handles behind tovu's objects.
 *
 * On Windows include it after `<windows.h>`. On Linux the Wayland accessors need no other
 * header; the others are declared by an inclusion that follows the system header of their
 * handle type: `<X11/Xlib.h>` (display, window), `<X11/extensions/Xrandr.h>` (CRTC, output),
 * `<GL/glx.h>` (GLX context), `<EGL/egl.h>` (EGL display, context, surface). Including it
 * again after a further system header adds that header's accessors.
 * The Linux accessors exist only in the Linux build, the Windows ones only in the Windows
 * build.
 *
 * The handles stay the library's: do not destroy or close them, and do not change state the
 * library keeps (the window's event mask, its properties the library writes, the current
 * context behind its back). Each handle is valid as long as the tovu object it belongs to.
 * Like the rest of the API, every accessor reports @ref TOVU_NOT_INITIALIZED and answers
 * `NULL` or `None` when the library is not initialised, and must be called from the main
 * thread.
 */

#include "tovu.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
/* Windows build: Win32 and WGL */
/** @defgroup native_win32 Native handles: Win32 and WGL
 * @{ */
/** Answers the window's Win32 window handle.
 * @param window The window.
 * @return The `HWND`, or `NULL` when not initialised.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 */
TOVUAPI HWND tovuGetWin32Window(TovuWindow* window);
/** Answers the name of the display adapter that drives the monitor, such as `"\\.\DISPLAY1"`,
 * in UTF-8.
 * @param monitor The monitor.
 * @return The name, owned by the library and valid while the monitor stays connected, or
 * `NULL` when not initialised.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 */
TOVUAPI const char* tovuGetWin32Adapter(TovuMonitor* monitor);
/** Answers the name of the monitor's display device, such as `"\\.\DISPLAY1\Monitor0"`, in
 * UTF-8.
 * @param monitor The monitor.
 * @return The name, owned by the library and valid while the monitor stays connected, or
 * `NULL` when not initialised.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 */
TOVUAPI const char* tovuGetWin32Monitor(TovuMonitor* monitor);
/** Answers the window's WGL rendering context.
 * @param window The window, or `NULL` (then the answer is `NULL`).
 * @return The `HGLRC`, or `NULL`.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 */
TOVUAPI HGLRC tovuGetWGLContext(TovuWindow* window);
/** @} */
#else
/* Linux build: Wayland (forward-declared handle types), and the groups below declared after
 * the system headers of their handle types */
/** @defgroup native_wayland Native handles: Wayland and EGL
 * The Linux library holds an X11 and a Wayland backend and chooses one in tovuInit(): the one
 * `TOVU_PLATFORM` names (`x11` or `wayland`), else X11 when `DISPLAY` is set, else Wayland
 * when `WAYLAND_DISPLAY` names a compositor that answers, else X11. The accessors of the
 * backend not chosen answer `NULL` (or `None`) and report @ref TOVU_PLATFORM_ERROR.
 *
 * The Wayland accessors name the protocol objects by their incomplete struct types, so a
 * Wayland application needs no X11 header. The EGL accessors are declared by an inclusion of
 * this header that follows `<EGL/egl.h>` (EGL's handle types are typedefs, which C99 does not
 * let two headers both declare).
 * @{ */
struct wl_display;
struct wl_surface;
struct wl_output;
/** Answers the library's connection to the Wayland compositor. Events the application
 * dispatches from its default queue reach the library's listeners.
 * @return The `wl_display`, valid until tovuTerminate(), or `NULL` when not initialised or
 * when the X11 backend is active.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED, @ref TOVU_PLATFORM_ERROR.
 */
TOVUAPI struct wl_display* tovuGetWaylandDisplay(void);
/** Answers the window's surface.
 * @param window The window.
 * @return The `wl_surface`, or `NULL` when not initialised or when the X11 backend is active.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED, @ref TOVU_PLATFORM_ERROR.
 */
TOVUAPI struct wl_surface* tovuGetWaylandWindow(TovuWindow* window);
/** Answers the monitor's output.
 * @param monitor The monitor.
 * @return The `wl_output`, or `NULL` when not initialised or when the X11 backend is active.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED, @ref TOVU_PLATFORM_ERROR.
 */
TOVUAPI struct wl_output* tovuGetWaylandMonitor(TovuMonitor* monitor);
/** @} */
/** @defgroup native_x11 Native handles: X11 and GLX
 * Each accessor is declared by an inclusion of this header that follows the system header of
 * its handle type: `<X11/Xlib.h>` for the display and the window, `<X11/extensions/Xrandr.h>`
 * for the CRTC and the output, `<GL/glx.h>` for the context. On the Wayland backend each
 * answers `NULL` or `None` and reports @ref TOVU_PLATFORM_ERROR. */
#endif

#ifdef __cplusplus
}
#endif

#endif /* TOVU_TOVU_NATIVE_H */

/* The accessors whose handle types come from other headers stand outside the include guard:
 * each group is declared by the first inclusion that follows its system header, so including
 * this header again after a later system header adds that group. */
#if !defined(_WIN32) && defined(XlibSpecificationRelease) && !defined(TOVU_NATIVE_XLIB_DECLARED)
#define TOVU_NATIVE_XLIB_DECLARED
#ifdef __cplusplus
extern "C" {
#endif
/** @addtogroup native_x11
 * @{ */
/** Answers the library's connection to the X server. It is in Xlib's thread-safe mode. Events
 * the application takes out of its queue are lost to the library.
 * @return The `Display`, valid until tovuTerminate(), or `NULL` when not initialised.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 */
TOVUAPI Display* tovuGetX11Display(void);
/** Answers the window's X window (the client window, not the window manager's frame).
 * @param window The window.
 * @return The `Window`, or `None` when not initialised.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 */
TOVUAPI Window tovuGetX11Window(TovuWindow* window);
/** @} */
#ifdef __cplusplus
}
#endif
#endif

#if !defined(_WIN32) && defined(_XRANDR_H_) && !defined(TOVU_NATIVE_XRANDR_DECLARED)
#define TOVU_NATIVE_XRANDR_DECLARED
#ifdef __cplusplus
extern "C" {
#endif
/** @addtogroup native_x11
 * @{ */
/** Answers the RandR CRTC that drives the monitor.
 * @param monitor The monitor.
 * @return The `RRCrtc`, or `None` when RandR is not used (or not initialised).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 */
TOVUAPI RRCrtc tovuGetX11Adapter(TovuMonitor* monitor);
/** Answers the monitor's RandR output.
 * @param monitor The monitor.
 * @return The `RROutput`, or `None` when RandR is not used (or not initialised).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 */
TOVUAPI RROutput tovuGetX11Monitor(TovuMonitor* monitor);
/** @} */
#ifdef __cplusplus
}
#endif
#endif

#if !defined(_WIN32) && defined(GLX_VERSION_1_1) && !defined(TOVU_NATIVE_GLX_DECLARED)
#define TOVU_NATIVE_GLX_DECLARED
#ifdef __cplusplus
extern "C" {
#endif
/** @addtogroup native_x11
 * @{ */
/** Answers the window's GLX context.
 * @param window The window, or `NULL` (then the answer is `NULL`).
 * @return The `GLXContext`, or `NULL`.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 */
TOVUAPI GLXContext tovuGetGLXContext(TovuWindow* window);
/** @} */
#ifdef __cplusplus
}
#endif
#endif

#if !defined(_WIN32) && defined(EGL_VERSION_1_0) && !defined(TOVU_NATIVE_EGL_DECLARED)
#define TOVU_NATIVE_EGL_DECLARED
#ifdef __cplusplus
extern "C" {
#endif
/** @addtogroup native_wayland
 * @{ */
/** Answers the EGL display the Wayland backend's contexts belong to.
 * @return The `EGLDisplay`, or `EGL_NO_DISPLAY` when not initialised or when the X11 backend
 * is active.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED, @ref TOVU_PLATFORM_ERROR.
 */
TOVUAPI EGLDisplay tovuGetEGLDisplay(void);
/** Answers the window's EGL context.
 * @param window The window, or `NULL` (then the answer is `EGL_NO_CONTEXT`).
 * @return The `EGLContext`, or `EGL_NO_CONTEXT`.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED, @ref TOVU_PLATFORM_ERROR.
 */
TOVUAPI EGLContext tovuGetEGLContext(TovuWindow* window);
/** Answers the window's EGL surface.
 * @param window The window, or `NULL` (then the answer is `EGL_NO_SURFACE`).
 * @return The `EGLSurface`, or `EGL_NO_SURFACE`.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED, @ref TOVU_PLATFORM_ERROR.
 */
TOVUAPI EGLSurface tovuGetEGLSurface(TovuWindow* window);
/** @} */
#ifdef __cplusplus
}
#endif
#endif

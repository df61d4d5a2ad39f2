/* tovu: native handles for applications that must talk to the window system directly.
 * On Windows include it after windows.h. On Linux it needs no other header, before or after
 * it: every accessor is declared with its handle's true type. Each accessor exists only in the
 * build that has it. */
#ifndef TOVU_TOVU_NATIVE_H
#define TOVU_TOVU_NATIVE_H

/** @file tovu_native.h
 * @brief The window system's own handles behind tovu's objects.
 *
 * On Windows include it after `<windows.h>`. On Linux it needs no other header and may come
 * before or after `<X11/Xlib.h>`, `<X11/extensions/Xrandr.h>`, `<GL/glx.h>`,
 * `<EGL/egl.h>` and `<wayland-client.h>`: every accessor is always declared, its handle named
 * by the type those headers define it as (an incomplete struct for the Wayland objects, the
 * X display and the GLX context, `unsigned long` for the XIDs, `void*` for the EGL handles),
 * so the declarations agree with the system headers' typedefs wherever they are included.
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
/* Linux build. The handle types are spelt as the system headers define them (their typedefs
 * cannot be declared here: C99 does not let two headers both declare one), so no system
 * header is needed and any may come first. */
struct wl_display;
struct wl_surface;
struct wl_output;
struct _XDisplay;       /* Xlib's Display */
struct __GLXcontextRec; /* GLX's GLXContext points to it */
/** @defgroup native_wayland Native handles: Wayland and EGL
 * The Linux library holds an X11 and a Wayland backend and chooses one in tovuInit(): the one
 * `TOVU_PLATFORM` names (`x11` or `wayland`), else X11 when `DISPLAY` is set, else Wayland
 * when `WAYLAND_DISPLAY` names a compositor that answers, else X11. The accessors of the
 * backend not chosen answer `NULL` (or `None`) and report @ref TOVU_PLATFORM_ERROR.
 *
 * The Wayland accessors name the protocol objects by their incomplete struct types and the
 * EGL accessors answer `void*`, the type `<EGL/egl.h>` defines `EGLDisplay`, `EGLContext`
 * and `EGLSurface` as; a Wayland application needs no X11 or EGL header.
 * @{ */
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
/** Answers the EGL display the Wayland backend's contexts belong to.
 * @return The `EGLDisplay`, or `EGL_NO_DISPLAY` when not initialised or when the X11 backend
 * is active.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED, @ref TOVU_PLATFORM_ERROR.
 */
TOVUAPI void* tovuGetEGLDisplay(void);
/** Answers the window's EGL context.
 * @param window The window, or `NULL` (then the answer is `EGL_NO_CONTEXT`).
 * @return The `EGLContext`, or `EGL_NO_CONTEXT`.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED, @ref TOVU_PLATFORM_ERROR.
 */
TOVUAPI void* tovuGetEGLContext(TovuWindow* window);
/** Answers the window's EGL surface.
 * @param window The window, or `NULL` (then the answer is `EGL_NO_SURFACE`).
 * @return The `EGLSurface`, or `EGL_NO_SURFACE`.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED, @ref TOVU_PLATFORM_ERROR.
 */
TOVUAPI void* tovuGetEGLSurface(TovuWindow* window);
/** @} */
/** @defgroup native_x11 Native handles: X11 and GLX
 * The display is a `struct _XDisplay*`, Xlib's `Display*`; the window, CRTC and output are
 * XIDs, which Xlib defines as `unsigned long` (`Window`, `RRCrtc`, `RROutput`); the context
 * is a `struct __GLXcontextRec*`, GLX's `GLXContext`. On the Wayland backend each answers
 * `NULL` or `None` and reports @ref TOVU_PLATFORM_ERROR.
 * @{ */
/** Answers the library's connection to the X server. It is in Xlib's thread-safe mode. Events
 * the application takes out of its queue are lost to the library.
 * @return The `Display`, valid until tovuTerminate(), or `NULL` when not initialised.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 */
TOVUAPI struct _XDisplay* tovuGetX11Display(void);
/** Answers the window's X window (the client window, not the window manager's frame).
 * @param window The window.
 * @return The `Window`, or `None` when not initialised.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 */
TOVUAPI unsigned long tovuGetX11Window(TovuWindow* window);
/** Answers the RandR CRTC that drives the monitor.
 * @param monitor The monitor.
 * @return The `RRCrtc`, or `None` when RandR is not used (or not initialised).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 */
TOVUAPI unsigned long tovuGetX11Adapter(TovuMonitor* monitor);
/** Answers the monitor's RandR output.
 * @param monitor The monitor.
 * @return The `RROutput`, or `None` when RandR is not used (or not initialised).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 */
TOVUAPI unsigned long tovuGetX11Monitor(TovuMonitor* monitor);
/** Answers the window's GLX context.
 * @param window The window, or `NULL` (then the answer is `NULL`).
 * @return The `GLXContext`, or `NULL`.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 */
TOVUAPI struct __GLXcontextRec* tovuGetGLXContext(TovuWindow* window);
/** @} */
#endif

#ifdef __cplusplus
}
#endif

#endif /* TOVU_TOVU_NATIVE_H */

/* tovu: native handles for applications that must talk to the window system directly.
 * Include after the system headers that define the handle types (Xlib, Xrandr and GLX on
 * Linux, windows.h on Windows). Each accessor exists only in the build that has it. */
#ifndef TOVU_TOVU_NATIVE_H
#define TOVU_TOVU_NATIVE_H

#include "tovu.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
/* Windows build: Win32 and WGL */
TOVUAPI HWND tovuGetWin32Window(TovuWindow* window);
TOVUAPI const char* tovuGetWin32Adapter(TovuMonitor* monitor);
TOVUAPI const char* tovuGetWin32Monitor(TovuMonitor* monitor);
TOVUAPI HGLRC tovuGetWGLContext(TovuWindow* window);
#else
/* Linux build: X11 and GLX */
TOVUAPI Display* tovuGetX11Display(void);
TOVUAPI Window tovuGetX11Window(TovuWindow* window);
TOVUAPI RRCrtc tovuGetX11Adapter(TovuMonitor* monitor);
TOVUAPI RROutput tovuGetX11Monitor(TovuMonitor* monitor);
TOVUAPI GLXContext tovuGetGLXContext(TovuWindow* window);
#endif

#ifdef __cplusplus
}
#endif

#endif /* TOVU_TOVU_NATIVE_H */

// The platform contract's operations as one list, for the backends of a build that holds more
// than one: each declares its own functions from it under its own names, and the dispatcher
// builds one table per backend from it. Start and end (which choose and release a backend), the
// version string (the build's, whichever backend runs) and the shared services (timer,
// current-context slot, joysticks) are not in it.
//
// TOVU_PLATFORM_OPS(X) calls X(result, name, (parameters), (arguments)) once per operation;
// `name` is the part after _tovuPlatform (and after a backend's prefix).
#pragma once

// Produces no code by itself: whoever expands the list passes a macro X, and each entry becomes
// whatever X makes of its four parts. Parameters and arguments each sit in their own parentheses,
// so their commas do not split the entry. For SwapInterval, X can put (int interval) after a name
// to declare it and (interval) after a name to forward the call; an operation without parameters
// pairs (void) with (). An entry's arguments must repeat its parameter names in order. The types
// need declaring only before the list is expanded. Notes inside must be block comments, since a
// line comment would swallow the continued lines.
#define TOVU_PLATFORM_OPS(X)                                                                       \
    X(int, GetPlatform, (void), ())                                                                \
    X(TovuMonitor**, GetMonitors, (int* count), (count))                                           \
    X(bool, IsSameMonitor, (TovuMonitor * first, TovuMonitor * second), (first, second))           \
    X(void, GetMonitorPos, (TovuMonitor * monitor, int* xpos, int* ypos), (monitor, xpos, ypos))   \
    X(TovuVidMode*, GetVideoModes, (TovuMonitor * monitor, int* count), (monitor, count))          \
    X(void, GetVideoMode, (TovuMonitor * monitor, TovuVidMode * mode), (monitor, mode))            \
    X(void, GetGammaRamp, (TovuMonitor * monitor, TovuGammaRamp * ramp), (monitor, ramp))          \
    X(void, SetGammaRamp, (TovuMonitor * monitor, const TovuGammaRamp* ramp), (monitor, ramp))     \
    X(int, CreateWindow,                                                                           \
      (TovuWindow * window, const TovuWndConfig* wndconfig, const TovuCtxConfig* ctxconfig,        \
       const TovuFbConfig* fbconfig),                                                              \
      (window, wndconfig, ctxconfig, fbconfig))                                                    \
    X(void, DestroyWindow, (TovuWindow * window), (window))                                        \
    X(void, SetWindowTitle, (TovuWindow * window, const char* title), (window, title))             \
    X(void, GetWindowPos, (TovuWindow * window, int* xpos, int* ypos), (window, xpos, ypos))       \
    X(void, SetWindowPos, (TovuWindow * window, int xpos, int ypos), (window, xpos, ypos))         \
    X(void, GetWindowSize, (TovuWindow * window, int* width, int* height),                         \
      (window, width, height))                                                                     \
    X(void, SetWindowSize, (TovuWindow * window, int width, int height), (window, width, height))  \
    X(void, SetWindowMonitor,                                                                      \
      (TovuWindow * window, TovuMonitor * previous, int xpos, int ypos, int width, int height),    \
      (window, previous, xpos, ypos, width, height))                                               \
    X(void, GetFramebufferSize, (TovuWindow * window, int* width, int* height),                    \
      (window, width, height))                                                                     \
    X(void, GetWindowFrameSize,                                                                    \
      (TovuWindow * window, int* left, int* top, int* right, int* bottom),                         \
      (window, left, top, right, bottom))                                                          \
    X(void, IconifyWindow, (TovuWindow * window), (window))                                        \
    X(void, RestoreWindow, (TovuWindow * window), (window))                                        \
    X(void, ShowWindow, (TovuWindow * window), (window))                                           \
    X(void, UnhideWindow, (TovuWindow * window), (window))                                         \
    X(void, HideWindow, (TovuWindow * window), (window))                                           \
    X(int, WindowFocused, (TovuWindow * window), (window))                                         \
    X(int, WindowIconified, (TovuWindow * window), (window))                                       \
    X(int, WindowVisible, (TovuWindow * window), (window))                                         \
    X(void, PollEvents, (void), ())                                                                \
    X(void, WaitEvents, (void), ())                                                                \
    X(void, PostEmptyEvent, (void), ())                                                            \
    X(void, GetCursorPos, (TovuWindow * window, double* xpos, double* ypos), (window, xpos, ypos)) \
    X(void, SetCursorPos, (TovuWindow * window, double xpos, double ypos), (window, xpos, ypos))   \
    X(void, ApplyCursorMode, (TovuWindow * window), (window))                                      \
    X(int, CreateCursor, (TovuCursor * cursor, const TovuImage* image, int xhot, int yhot),        \
      (cursor, image, xhot, yhot))                                                                 \
    X(int, CreateStandardCursor, (TovuCursor * cursor, int shape), (cursor, shape))                \
    X(void, DestroyCursor, (TovuCursor * cursor), (cursor))                                        \
    X(void, SetCursor, (TovuWindow * window, TovuCursor * cursor), (window, cursor))               \
    X(void, SetClipboardString, (TovuWindow * window, const char* string), (window, string))       \
    X(const char*, GetClipboardString, (TovuWindow * window), (window))                            \
    X(void, MakeContextCurrent, (TovuWindow * window), (window))                                   \
    X(void, SwapBuffers, (TovuWindow * window), (window))                                          \
    X(void, SwapInterval, (int interval), (interval))                                              \
    X(int, ExtensionSupported, (const char* extension), (extension))                               \
    X(TovuGLProc, GetProcAddress, (const char* procname), (procname))                              \
    /* Content scale */                                                                            \
    X(void, GetWindowContentScale, (TovuWindow * window, float* xscale, float* yscale),            \
      (window, xscale, yscale))                                                                    \
    X(void, GetMonitorContentScale, (TovuMonitor * monitor, float* xscale, float* yscale),         \
      (monitor, xscale, yscale))                                                                   \
    /* Vulkan */                                                                                   \
    X(const char*, GetVulkanSurfaceExtension, (void), ())                                          \
    X(int, GetPhysicalDevicePresentationSupport,                                                   \
      (VkInstance instance, VkPhysicalDevice device, uint32_t queuefamily),                        \
      (instance, device, queuefamily))                                                             \
    X(TovuVkResult, CreateWindowSurface,                                                           \
      (VkInstance instance, TovuWindow * window, const VkAllocationCallbacks* allocator,           \
       VkSurfaceKHR* surface),                                                                     \
      (instance, window, allocator, surface))                                                      \
    /* Maximize */                                                                                 \
    X(void, MaximizeWindow, (TovuWindow * window), (window))                                       \
    X(int, WindowMaximized, (TovuWindow * window), (window))                                       \
    /* Input */                                                                                    \
    X(int, GetKeyScancode, (int key), (key))                                                       \
    X(const char*, GetScancodeName, (int scancode), (scancode))                                    \
    X(int, RawMouseMotionSupported, (void), ())                                                    \
    X(void, SetRawMouseMotion, (TovuWindow * window, bool enabled), (window, enabled))

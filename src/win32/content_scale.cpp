// Content scale on Windows: the process is per-monitor DPI aware, so coordinates are real pixels
// on every monitor and each window learns its monitor's DPI from WM_DPICHANGED. The DPI calls
// of newer systems are loaded by name, the older ones serving where they are missing.
#include "win32/win32_internal.h"

namespace {

constexpr unsigned int kDefaultDpi = USER_DEFAULT_SCREEN_DPI;
// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 and _PER_MONITOR_AWARE (Windows 10 1703, 1607).
const auto kPerMonitorAwareV2 = reinterpret_cast<DPI_AWARENESS_CONTEXT__*>(intptr_t{-4});
const auto kPerMonitorAware = reinterpret_cast<DPI_AWARENESS_CONTEXT__*>(intptr_t{-3});
constexpr int kProcessPerMonitorDpiAware = 2;  // PROCESS_PER_MONITOR_DPI_AWARE (shcore)
constexpr int kEffectiveDpi = 0;               // MDT_EFFECTIVE_DPI (shcore)

template <typename Pointer>
void loadEntryPoint(HMODULE module, const char* name, Pointer* target) {
    *target = module
                  ? reinterpret_cast<Pointer>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                  : nullptr;
}

// The system's DPI, which every monitor has on systems without per-monitor DPI.
unsigned int systemDpi() {
    HDC dc = GetDC(nullptr);
    const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 0;
    if (dc) ReleaseDC(nullptr, dc);
    return dpi > 0 ? static_cast<unsigned int>(dpi) : kDefaultDpi;
}

unsigned int monitorDpi(HMONITOR monitor) {
    unsigned int x = 0, y = 0;
    if (monitor && _tovu.win32.dpi.GetDpiForMonitor &&
        _tovu.win32.dpi.GetDpiForMonitor(monitor, kEffectiveDpi, &x, &y) == S_OK && x > 0)
        return x;
    return systemDpi();
}

unsigned int nativeWindowDpi(HWND handle) {
    if (_tovu.win32.dpi.GetDpiForWindow) {
        const unsigned int dpi = _tovu.win32.dpi.GetDpiForWindow(handle);
        if (dpi > 0) return dpi;
    }
    return monitorDpi(MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST));
}

float scaleOf(unsigned int dpi) {
    return static_cast<float>(dpi) / kDefaultDpi;
}

// SetWindowPos sends WM_SIZE and WM_MOVE at once, whose callbacks may destroy the window; the
// guard tells whether it outlived them, as an intake call would.
bool placeWindow(TovuWindow* window, const RECT& outer, UINT flags) {
    TovuCallbackGuard guard{window, _tovu.callbackGuards, true};
    _tovu.callbackGuards = &guard;
    SetWindowPos(window->win32.handle, nullptr, outer.left, outer.top, outer.right - outer.left,
                 outer.bottom - outer.top, flags | SWP_NOACTIVATE | SWP_NOZORDER);
    _tovu.callbackGuards = guard.outer;
    return guard.alive;
}

}  // namespace

void _tovuInitDpiAwarenessWin32(void) {
    auto& dpi = _tovu.win32.dpi;
    HMODULE user32 = _tovu.win32.user32.instance;
    loadEntryPoint(user32, "SetProcessDpiAwarenessContext", &dpi.SetProcessDpiAwarenessContext);
    loadEntryPoint(user32, "GetDpiForWindow", &dpi.GetDpiForWindow);
    loadEntryPoint(user32, "AdjustWindowRectExForDpi", &dpi.AdjustWindowRectExForDpi);
    dpi.shcore = LoadLibraryW(L"shcore.dll");
    loadEntryPoint(dpi.shcore, "SetProcessDpiAwareness", &dpi.SetProcessDpiAwareness);
    loadEntryPoint(dpi.shcore, "GetDpiForMonitor", &dpi.GetDpiForMonitor);

    // The newest awareness the system offers. A process's awareness is set once: after a
    // terminate and a new start, or when the application set it itself, every call fails and
    // the awareness stays as it was.
    if (dpi.SetProcessDpiAwarenessContext &&
        (dpi.SetProcessDpiAwarenessContext(kPerMonitorAwareV2) ||
         dpi.SetProcessDpiAwarenessContext(kPerMonitorAware)))
        return;
    if (dpi.SetProcessDpiAwareness &&
        dpi.SetProcessDpiAwareness(kProcessPerMonitorDpiAware) == S_OK)
        return;
    if (_tovu.win32.user32.SetProcessDPIAware) _tovu.win32.user32.SetProcessDPIAware();
}

void _tovuFreeDpiWin32(void) {
    if (_tovu.win32.dpi.shcore) FreeLibrary(_tovu.win32.dpi.shcore);
    _tovu.win32.dpi = {};
}

bool _tovuAdjustRectForDpiWin32(const TovuWindow* window, RECT* rect) {
    if (!window->win32.dpi || !_tovu.win32.dpi.AdjustWindowRectExForDpi) return false;
    return _tovu.win32.dpi.AdjustWindowRectExForDpi(rect, window->win32.style, FALSE,
                                                    window->win32.exStyle, window->win32.dpi);
}

void _tovuStartContentScaleWin32(TovuWindow* window, const TovuWndConfig* wndconfig) {
    window->win32.dpi = nativeWindowDpi(window->win32.handle);
    if (window->monitor) return;
    // The window was sized before it had a monitor: its frame may be of another DPI than its
    // monitor's, and the hint asks for a client area at the monitor's scale.
    int width = wndconfig->width, height = wndconfig->height;
    if (wndconfig->scaleToMonitor)
        _tovuScaleWindowSize(&width, &height, scaleOf(window->win32.dpi));
    RECT client = {};
    GetClientRect(window->win32.handle, &client);
    if (client.right == width && client.bottom == height) return;
    RECT outer = {0, 0, width, height};
    if (!_tovuAdjustRectForDpiWin32(window, &outer))
        AdjustWindowRectEx(&outer, window->win32.style, FALSE, window->win32.exStyle);
    // Nothing can have set a callback of a window that is still being created.
    placeWindow(window, outer, SWP_NOMOVE);
}

void _tovuHandleDpiChangeWin32(TovuWindow* window, WPARAM wParam, LPARAM lParam) {
    const unsigned int dpi = HIWORD(wParam);
    const unsigned int before = window->win32.dpi ? window->win32.dpi : kDefaultDpi;
    if (dpi == 0) return;
    window->win32.dpi = dpi;
    if (!window->monitor) {
        // The system suggests the rectangle scaled with the DPI; a window that keeps its size
        // takes only its position, with the frame of the new DPI around the same client area.
        RECT outer = *reinterpret_cast<const RECT*>(lParam);
        if (!window->scaleToMonitor) {
            RECT client = {};
            GetClientRect(window->win32.handle, &client);
            RECT frame = client;
            if (!_tovuAdjustRectForDpiWin32(window, &frame))
                AdjustWindowRectEx(&frame, window->win32.style, FALSE, window->win32.exStyle);
            outer.right = outer.left + (frame.right - frame.left);
            outer.bottom = outer.top + (frame.bottom - frame.top);
        }
        if (!placeWindow(window, outer, 0)) return;
    }
    if (dpi != before) _tovuInputWindowContentScale(window, scaleOf(dpi), scaleOf(dpi));
}

void _tovuPlatformGetWindowContentScale(TovuWindow* window, float* xscale, float* yscale) {
    const unsigned int dpi =
        window->win32.dpi ? window->win32.dpi : nativeWindowDpi(window->win32.handle);
    if (xscale) *xscale = scaleOf(dpi);
    if (yscale) *yscale = scaleOf(dpi);
}

void _tovuPlatformGetMonitorContentScale(TovuMonitor* monitor, float* xscale, float* yscale) {
    // The display device API names no HMONITOR: the one at the monitor's top left corner is it.
    int x = 0, y = 0;
    _tovuPlatformGetMonitorPos(monitor, &x, &y);
    const unsigned int dpi = monitorDpi(MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONULL));
    if (xscale) *xscale = scaleOf(dpi);
    if (yscale) *yscale = scaleOf(dpi);
}

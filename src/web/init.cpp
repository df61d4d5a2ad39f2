// Start-up and shut-down of the web backend, its version string, the browser's clock, the
// current-context slot of the one thread, the screen as the one monitor, and the Gamepad API's
// pads as joysticks.
#include "web/web_internal.h"

#include <emscripten/emscripten.h>

#include <cstring>

int _tovuPlatformInit(void) {
    _tovu.web.nextWindowId = 1;
    _tovu.web.nextCursorId = 1;
    _tovu.web.timeBase = emscripten_get_now();
    if (!_tovuWebInstallQueue()) {
        _tovuInputError(TOVU_PLATFORM_ERROR,
                        "Web: No page to run in (the library runs on a page's main thread, not in "
                        "a worker or Node)");
        return 0;
    }
    return 1;
}

void _tovuPlatformTerminate(void) {
    _tovuWebUninstall();
    _tovuFree(_tovu.web.clipboard);
    std::memset(&_tovu.web, 0, sizeof(_tovu.web));
    _tovu.currentContext = nullptr;
}

const char* _tovuPlatformGetVersionString(void) {
    return _TOVU_VERSION_NUMBER " Web WebGL Emscripten";
}

// ---- time: performance.now(), milliseconds with sub-millisecond fractions ----------------
double _tovuPlatformGetTime(void) {
    return (emscripten_get_now() - _tovu.web.timeBase) / 1000.0;
}

void _tovuPlatformSetTime(double time) {
    _tovu.web.timeBase = emscripten_get_now() - time * 1000.0;
}

// ---- the current context: the page runs the library on one thread, so one plain slot ----
TovuWindow* _tovuPlatformGetCurrentContext(void) {
    return _tovu.currentContext;
}

// ---- monitors: the screen the page is shown on -------------------------------------------
TovuMonitor** _tovuPlatformGetMonitors(int* count) {
    int sizes[4] = {};
    _tovuWebScreenSize(sizes);
    // CSS pixels are 1/96 inch.
    const int widthMM = static_cast<int>(sizes[2] * 25.4 / 96.0 + 0.5);
    const int heightMM = static_cast<int>(sizes[3] * 25.4 / 96.0 + 0.5);
    TovuMonitor** monitors = static_cast<TovuMonitor**>(_tovuCalloc(1, sizeof(TovuMonitor*)));
    monitors[0] = _tovuAllocMonitor("Browser screen", widthMM, heightMM);
    *count = 1;
    return monitors;
}

bool _tovuPlatformIsSameMonitor(TovuMonitor*, TovuMonitor*) {
    return true;
}

void _tovuPlatformGetMonitorPos(TovuMonitor*, int* xpos, int* ypos) {
    *xpos = 0;
    *ypos = 0;
}

// The browser tells neither the colour depth per channel in use nor the refresh rate: the
// mode reports 8 bits per channel and 60 Hz.
void _tovuPlatformGetVideoMode(TovuMonitor*, TovuVidMode* mode) {
    int sizes[4] = {};
    _tovuWebScreenSize(sizes);
    mode->width = sizes[0];
    mode->height = sizes[1];
    mode->redBits = mode->greenBits = mode->blueBits = 8;
    mode->refreshRate = 60;
}

TovuVidMode* _tovuPlatformGetVideoModes(TovuMonitor* monitor, int* count) {
    TovuVidMode* modes = static_cast<TovuVidMode*>(_tovuCalloc(1, sizeof(TovuVidMode)));
    _tovuPlatformGetVideoMode(monitor, modes);
    *count = 1;
    return modes;
}

void _tovuPlatformGetGammaRamp(TovuMonitor*, TovuGammaRamp*) {
    _tovuInputError(TOVU_FEATURE_UNAVAILABLE, "Web: A page has no access to the display's gamma");
}

void _tovuPlatformSetGammaRamp(TovuMonitor*, const TovuGammaRamp*) {
    _tovuInputError(TOVU_FEATURE_UNAVAILABLE, "Web: A page has no access to the display's gamma");
}

// ---- joysticks: the Gamepad API's pads, read when asked --------------------------------
int _tovuPlatformJoystickPresent(int joy) {
    return _tovuWebGamepadPresent(joy);
}

const float* _tovuPlatformGetJoystickAxes(int joy, int* count) {
    if (!_tovuWebGamepadPresent(joy)) return nullptr;
    float* axes = _tovu.joysticks[joy].axes;
    *count = _tovuWebGamepadAxes(joy, axes, TOVU_WEB_JOYSTICK_AXES);
    return axes;
}

const unsigned char* _tovuPlatformGetJoystickButtons(int joy, int* count) {
    if (!_tovuWebGamepadPresent(joy)) return nullptr;
    unsigned char* buttons = _tovu.joysticks[joy].buttons;
    *count = _tovuWebGamepadButtons(joy, buttons, TOVU_WEB_JOYSTICK_BUTTONS);
    return buttons;
}

const char* _tovuPlatformGetJoystickName(int joy) {
    if (!_tovuWebGamepadPresent(joy)) return nullptr;
    char* name = _tovu.joysticks[joy].name;
    _tovuWebGamepadName(joy, name, sizeof(_tovu.joysticks[joy].name));
    return name;
}

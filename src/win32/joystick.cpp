// Joysticks through the winmm joystick API: every query asks the driver afresh, nothing but the
// name is kept between calls.
#include "win32/win32_internal.h"

#include <mmsystem.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

constexpr int kMaxButtons = 32;  // the width of dwButtons

// Hat direction (dwPOV / 4500, 8 for centred) to up/right/down/left bits.
constexpr unsigned char kHatDirections[9] = {1, 3, 2, 6, 4, 12, 8, 9, 0};

bool readCaps(int joy, JOYCAPSW* caps) {
    return _tovu.win32.winmm.joyGetDevCapsW(static_cast<UINT_PTR>(joy), caps, sizeof(JOYCAPSW)) ==
           JOYERR_NOERROR;
}

bool readPosition(int joy, DWORD flags, JOYINFOEX* position) {
    *position = {};
    position->dwSize = sizeof(JOYINFOEX);
    position->dwFlags = flags;
    return _tovu.win32.winmm.joyGetPosEx(static_cast<UINT>(joy), position) == JOYERR_NOERROR;
}

}  // namespace

bool _tovuInitJoysticks(void) {
    // winmm keeps no handles: nothing to open; the slots filled now are not reported later.
    _tovuPlatformUpdateJoystickConnections();
    return true;
}

void _tovuTerminateJoysticks(void) {
    for (TovuWinmmJoystick& joystick : _tovu.joysticks) {
        _tovuFree(joystick.name);
        joystick.name = nullptr;
    }
}

float _tovuNormalizeAxisWin32(DWORD position, DWORD minimum, DWORD maximum) {
    const float low = static_cast<float>(minimum);
    const float high = static_cast<float>(maximum);
    // A driver reporting an empty range would otherwise give the application NaN or infinity.
    if (high == low) return 0.f;
    return (static_cast<float>(position) - low) * 2.f / (high - low) - 1.f;
}

int _tovuPlatformJoystickPresent(int joy) {
    JOYINFO info;
    return _tovu.win32.winmm.joyGetPos(static_cast<UINT>(joy), &info) == JOYERR_NOERROR;
}

const float* _tovuPlatformGetJoystickAxes(int joy, int* count) {
    JOYCAPSW caps;
    JOYINFOEX position;
    if (!readCaps(joy, &caps)) return nullptr;
    if (!readPosition(
            joy, JOY_RETURNX | JOY_RETURNY | JOY_RETURNZ | JOY_RETURNR | JOY_RETURNU | JOY_RETURNV,
            &position)) {
        return nullptr;
    }

    struct Axis {
        UINT capsBit;  // 0: always present
        DWORD value, minimum, maximum;
    };
    const Axis axes[] = {
        {0, position.dwXpos, caps.wXmin, caps.wXmax},
        {0, position.dwYpos, caps.wYmin, caps.wYmax},
        {JOYCAPS_HASZ, position.dwZpos, caps.wZmin, caps.wZmax},
        {JOYCAPS_HASR, position.dwRpos, caps.wRmin, caps.wRmax},
        {JOYCAPS_HASU, position.dwUpos, caps.wUmin, caps.wUmax},
        {JOYCAPS_HASV, position.dwVpos, caps.wVmin, caps.wVmax},
    };
    float* values = _tovu.joysticks[joy].axes;
    for (const Axis& axis : axes) {
        if (axis.capsBit && !(caps.wCaps & axis.capsBit)) continue;
        values[(*count)++] = _tovuNormalizeAxisWin32(axis.value, axis.minimum, axis.maximum);
    }
    return values;
}

const unsigned char* _tovuPlatformGetJoystickButtons(int joy, int* count) {
    JOYCAPSW caps;
    JOYINFOEX position;
    if (!readCaps(joy, &caps)) return nullptr;
    if (!readPosition(joy, JOY_RETURNBUTTONS | JOY_RETURNPOV, &position)) return nullptr;

    unsigned char* buttons = _tovu.joysticks[joy].buttons;
    const int buttonCount = static_cast<int>(std::min<UINT>(caps.wNumButtons, kMaxButtons));
    for (int b = 0; b < buttonCount; b++) {
        buttons[(*count)++] = (position.dwButtons >> b) & 1u;
    }

    constexpr UINT kFourWayHat = JOYCAPS_HASPOV | JOYCAPS_POV4DIR;
    if ((caps.wCaps & kFourWayHat) == kFourWayHat) {
        // Centred is 0xFFFF, which divides to 14 and so lands on the centred entry too.
        const DWORD direction = std::min<DWORD>(position.dwPOV / 4500, 8);
        const unsigned char bits = kHatDirections[direction];
        for (int bit = 0; bit < 4; bit++) buttons[(*count)++] = (bits >> bit) & 1u;
    }
    return buttons;
}

const char* _tovuPlatformGetJoystickName(int joy) {
    JOYCAPSW caps;
    if (!readCaps(joy, &caps)) return nullptr;

    // szPname is a fixed array that a driver may fill to the last unit without a terminator.
    wchar_t product[std::size(caps.szPname) + 1] = {};
    std::copy(std::begin(caps.szPname), std::end(caps.szPname), product);

    TovuWinmmJoystick& joystick = _tovu.joysticks[joy];
    _tovuFree(joystick.name);
    joystick.name = _tovuUTF8FromWideWin32(product);
    return joystick.name;
}

void _tovuPlatformUpdateJoystickConnections(void) {
    for (int joy = 0; joy <= TOVU_JOYSTICK_LAST; joy++) {
        _tovuInputJoystickConnection(joy, _tovuPlatformJoystickPresent(joy) != 0);
    }
}

bool _tovuPlatformGetJoystickView(int joy, TovuJoystickView* view) {
    *view = TovuJoystickView{};
    JOYCAPSW caps;
    JOYINFOEX position;
    if (!readCaps(joy, &caps) || !readPosition(joy, JOY_RETURNPOV, &position)) return false;
    TovuWinmmJoystick& joystick = _tovu.joysticks[joy];
    view->axes = _tovuPlatformGetJoystickAxes(joy, &view->axisCount);
    view->buttons = _tovuPlatformGetJoystickButtons(joy, &view->buttonCount);
    view->name = _tovuPlatformGetJoystickName(joy);
    if (!view->axes || !view->buttons || !view->name) {
        *view = TovuJoystickView{};
        return false;
    }
    if (caps.wCaps & JOYCAPS_HASPOV) {
        joystick.hats[0] = kHatDirections[std::min<DWORD>(position.dwPOV / 4500, 8)];
        view->hats = joystick.hats;
        view->hatCount = 1;
    }
    // The community's form for such devices: bus 3, vendor and product little-endian.
    snprintf(joystick.guid, sizeof(joystick.guid), "03000000%02x%02x0000%02x%02x000000000000",
             caps.wMid & 0xffu, (caps.wMid >> 8) & 0xffu, caps.wPid & 0xffu,
             (caps.wPid >> 8) & 0xffu);
    view->guid = joystick.guid;
    return true;
}

bool _tovuPlatformSetJoystickRumble(int joy, float, float) {
    if (!_tovuPlatformJoystickPresent(joy)) return false;
    _tovuInputError(TOVU_FEATURE_UNAVAILABLE, "Win32: winmm joysticks have no rumble");
    return false;
}

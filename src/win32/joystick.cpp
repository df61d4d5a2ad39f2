// Joysticks through the winmm joystick API and XInput (xinput.cpp): every query asks the driver
// afresh, nothing but the name is kept between calls. A slot holds winmm's joystick of the same
// number, or an XInput controller, which then hides winmm's view of the same device.
#include "win32/win32_internal.h"

#include <mmsystem.h>

#include <algorithm>
#include <cwctype>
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

// winmm also lists XInput controllers: the same vendor and product as a connected one (where
// XInput tells them), else a product name that says XInput or Xbox while one is connected.
bool isXInputDuplicate(const JOYCAPSW& caps) {
    const TovuXInputWin32& xinput = _tovu.xinput;
    for (int user = 0; user < 4; user++) {
        if (!xinput.connected[user]) continue;
        if (xinput.identified[user]) {
            if (caps.wMid == xinput.vendor[user] && caps.wPid == xinput.product[user]) return true;
            continue;
        }
        wchar_t name[std::size(caps.szPname) + 1] = {};
        for (size_t i = 0; i < std::size(caps.szPname) && caps.szPname[i]; i++) {
            name[i] = static_cast<wchar_t>(towupper(caps.szPname[i]));
        }
        if (wcsstr(name, L"XINPUT") || wcsstr(name, L"XBOX")) return true;
    }
    return false;
}

// The caps of winmm's joystick of that number, unless it is an XInput controller's double.
bool readWinmmCaps(int joy, JOYCAPSW* caps) {
    return readCaps(joy, caps) && !isXInputDuplicate(*caps);
}

bool readPosition(int joy, DWORD flags, JOYINFOEX* position) {
    *position = {};
    position->dwSize = sizeof(JOYINFOEX);
    position->dwFlags = flags;
    return _tovu.win32.winmm.joyGetPosEx(static_cast<UINT>(joy), position) == JOYERR_NOERROR;
}

}  // namespace

bool _tovuInitJoysticks(void) {
    // winmm keeps no handles: nothing to open. XInput is optional. The slots filled now are
    // not reported as connections later.
    _tovuLoadXInputWin32();
    _tovuPlatformUpdateJoystickConnections();
    return true;
}

void _tovuTerminateJoysticks(void) {
    for (TovuWinmmJoystick& joystick : _tovu.joysticks) {
        if (joystick.xinput && _tovu.xinput.SetState) {
            _tovuXInputRumbleWin32(joystick.xinput - 1, 0.f, 0.f);
        }
        _tovuFree(joystick.name);
        joystick.name = nullptr;
        joystick.xinput = 0;
    }
    _tovuFreeXInputWin32();
}

float _tovuNormalizeAxisWin32(DWORD position, DWORD minimum, DWORD maximum) {
    const float low = static_cast<float>(minimum);
    const float high = static_cast<float>(maximum);
    // A driver reporting an empty range would otherwise give the application NaN or infinity.
    if (high == low) return 0.f;
    return (static_cast<float>(position) - low) * 2.f / (high - low) - 1.f;
}

namespace {

bool winmmPresent(int joy) {
    JOYINFO info;
    if (_tovu.win32.winmm.joyGetPos(static_cast<UINT>(joy), &info) != JOYERR_NOERROR) return false;
    if (!_tovu.xinput.instance) return true;
    JOYCAPSW caps;
    return readWinmmCaps(joy, &caps);
}

const float* winmmAxes(int joy, int* count) {
    JOYCAPSW caps;
    JOYINFOEX position;
    if (!readWinmmCaps(joy, &caps)) return nullptr;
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

const unsigned char* winmmButtons(int joy, int* count) {
    JOYCAPSW caps;
    JOYINFOEX position;
    if (!readWinmmCaps(joy, &caps)) return nullptr;
    if (!readPosition(joy, JOY_RETURNBUTTONS | JOY_RETURNPOV, &position)) return nullptr;

    TovuWinmmJoystick& joystick = _tovu.joysticks[joy];
    unsigned char* buttons = joystick.buttons;
    const int buttonCount = static_cast<int>(std::min<UINT>(caps.wNumButtons, kMaxButtons));
    for (int b = 0; b < buttonCount; b++) {
        buttons[(*count)++] = (position.dwButtons >> b) & 1u;
    }

    // Centred is 0xFFFF, which divides to 14 and so lands on the centred entry too.
    const DWORD direction = std::min<DWORD>(position.dwPOV / 4500, 8);
    joystick.hats[0] = kHatDirections[direction];
    constexpr UINT kFourWayHat = JOYCAPS_HASPOV | JOYCAPS_POV4DIR;
    if ((caps.wCaps & kFourWayHat) == kFourWayHat) {
        const unsigned char bits = kHatDirections[direction];
        for (int bit = 0; bit < 4; bit++) buttons[(*count)++] = (bits >> bit) & 1u;
    }
    return buttons;
}

const char* winmmName(int joy) {
    JOYCAPSW caps;
    if (!readWinmmCaps(joy, &caps)) return nullptr;

    // szPname is a fixed array that a driver may fill to the last unit without a terminator.
    wchar_t product[std::size(caps.szPname) + 1] = {};
    std::copy(std::begin(caps.szPname), std::end(caps.szPname), product);

    TovuWinmmJoystick& joystick = _tovu.joysticks[joy];
    _tovuFree(joystick.name);
    joystick.name = _tovuUTF8FromWideWin32(product);
    return joystick.name;
}

bool winmmView(int joy, TovuJoystickView* view) {
    JOYCAPSW caps;
    if (!readWinmmCaps(joy, &caps)) return false;
    TovuWinmmJoystick& joystick = _tovu.joysticks[joy];
    view->axes = winmmAxes(joy, &view->axisCount);
    view->buttons = winmmButtons(joy, &view->buttonCount);
    view->name = winmmName(joy);
    if (!view->axes || !view->buttons || !view->name) return false;
    if (caps.wCaps & JOYCAPS_HASPOV) {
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

// An XInput controller takes the lowest slot that neither another controller nor a winmm
// joystick of that number holds.
void placeXInputUser(int user) {
    for (int joy = 0; joy <= TOVU_JOYSTICK_LAST; joy++) {
        if (_tovu.joysticks[joy].xinput || winmmPresent(joy)) continue;
        _tovu.joysticks[joy].xinput = user + 1;
        // Whatever the slot held before (a winmm joystick gone since the last scan) is over.
        _tovuInputJoystickConnection(joy, false);
        _tovuInputJoystickConnection(joy, true);
        return;
    }
}

constexpr ULONGLONG kWinmmScanMilliseconds = 250;

}  // namespace

int _tovuPlatformJoystickPresent(int joy) {
    const int xinput = _tovu.joysticks[joy].xinput;
    if (xinput) return _tovuXInputConnectedWin32(xinput - 1);
    return winmmPresent(joy);
}

const float* _tovuPlatformGetJoystickAxes(int joy, int* count) {
    if (!_tovu.joysticks[joy].xinput) return winmmAxes(joy, count);
    TovuJoystickView view{};
    if (!_tovuXInputViewWin32(joy, &view)) return nullptr;
    *count = view.axisCount;
    return view.axes;
}

const unsigned char* _tovuPlatformGetJoystickButtons(int joy, int* count) {
    if (!_tovu.joysticks[joy].xinput) return winmmButtons(joy, count);
    TovuJoystickView view{};
    if (!_tovuXInputViewWin32(joy, &view)) return nullptr;
    *count = view.buttonCount;
    return view.buttons;
}

const char* _tovuPlatformGetJoystickName(int joy) {
    if (!_tovu.joysticks[joy].xinput) return winmmName(joy);
    TovuJoystickView view{};
    return _tovuXInputViewWin32(joy, &view) ? view.name : nullptr;
}

bool _tovuPlatformGetJoystickView(int joy, TovuJoystickView* view) {
    *view = TovuJoystickView{};
    const bool found =
        _tovu.joysticks[joy].xinput ? _tovuXInputViewWin32(joy, view) : winmmView(joy, view);
    if (!found) *view = TovuJoystickView{};
    return found;
}

void _tovuPlatformUpdateJoystickConnections(void) {
    // Asking for a device that is not there may take long, for XInput users and winmm numbers
    // alike: those are asked a few times a second, the connected controllers at every call.
    TovuXInputWin32& xinput = _tovu.xinput;
    const ULONGLONG now = GetTickCount64();
    const bool scan = !xinput.scanned || now - xinput.lastWinmmScan >= kWinmmScanMilliseconds;
    if (scan) {
        xinput.scanned = true;
        xinput.lastWinmmScan = now;
    }
    for (int user = 0; user < 4 && xinput.instance; user++) {
        if (!xinput.connected[user] && !scan) continue;
        const bool connected = _tovuXInputConnectedWin32(user);
        if (connected == xinput.connected[user]) continue;
        if (connected) {
            _tovuIdentifyXInputWin32(user);
            placeXInputUser(user);
            continue;
        }
        xinput.connected[user] = false;
        for (int joy = 0; joy <= TOVU_JOYSTICK_LAST; joy++) {
            if (_tovu.joysticks[joy].xinput != user + 1) continue;
            _tovu.joysticks[joy].xinput = 0;
            _tovuInputJoystickConnection(joy, false);
        }
    }
    if (!scan) return;
    for (int joy = 0; joy <= TOVU_JOYSTICK_LAST; joy++) {
        if (!_tovu.joysticks[joy].xinput) _tovuInputJoystickConnection(joy, winmmPresent(joy));
    }
}

bool _tovuPlatformSetJoystickRumble(int joy, float low, float high) {
    const int xinput = _tovu.joysticks[joy].xinput;
    if (xinput) {
        if (!_tovuXInputConnectedWin32(xinput - 1)) return false;
        return _tovuXInputRumbleWin32(xinput - 1, low, high);
    }
    if (!winmmPresent(joy)) return false;
    _tovuInputError(TOVU_FEATURE_UNAVAILABLE, "Win32: winmm joysticks have no rumble");
    return false;
}

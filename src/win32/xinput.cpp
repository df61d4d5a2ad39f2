// XInput controllers: xinput1_4.dll (then 1_3, then 9_1_0) loaded at run time, each connected
// user shown in a joystick slot with XInput's fixed layout, its identity in the community's
// XInput form, and its two motors.
#include "win32/win32_internal.h"

#include <xinput.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <type_traits>

// Finds an XInput library at run time and turns its controllers into the joystick arrays the rest
// of the library reads. Loading fills a shared record with entry points and the parsed layout, and
// the other functions work from that record. A user has to be identified before it is viewed,
// because the view takes its name and id from the stored subtype. Each view polls the state
// afresh, converts it into the joystick's own buffers and hands out pointers to them. Freeing
// clears the record but keeps the library loaded, so a later load reuses the module.
static_assert(std::is_same_v<PFN_tovuXInputGetState,
                             DWORD(WINAPI*)(DWORD, void*)>);  // XInputGetState's shape
static_assert(sizeof(unsigned long) == sizeof(DWORD));

namespace {

// What XInputGetCapabilitiesEx fills: the documented record, then the device's ids.
struct CapabilitiesEx {
    XINPUT_CAPABILITIES capabilities;
    WORD vendor;
    WORD product;
    WORD version;
    // The two unknown fields are not read here; they give the record its full size, so that the
    // library's write stays inside it.
    WORD unknown1;
    DWORD unknown2;
};

// Buttons in this order, then the directional pad (up, right, down, left) as four more.
constexpr WORD kButtonBits[] = {XINPUT_GAMEPAD_A,
                                XINPUT_GAMEPAD_B,
                                XINPUT_GAMEPAD_X,
                                XINPUT_GAMEPAD_Y,
                                XINPUT_GAMEPAD_LEFT_SHOULDER,
                                XINPUT_GAMEPAD_RIGHT_SHOULDER,
                                XINPUT_GAMEPAD_BACK,
                                XINPUT_GAMEPAD_START,
                                XINPUT_GAMEPAD_LEFT_THUMB,
                                XINPUT_GAMEPAD_RIGHT_THUMB,
                                XINPUT_GAMEPAD_DPAD_UP,
                                XINPUT_GAMEPAD_DPAD_RIGHT,
                                XINPUT_GAMEPAD_DPAD_DOWN,
                                XINPUT_GAMEPAD_DPAD_LEFT};
// Fourteen entries. The position in the table is the button number, so b0 to b13 in kLayout depend
// on this order, and a joystick's button array must have room for them.
constexpr int kButtons = static_cast<int>(sizeof(kButtonBits) / sizeof(kButtonBits[0]));

// The a and b numbers refer to the axis and button order produced in _tovuXInputViewWin32; a
// change to either order must be made here as well.
constexpr const char* kLayout =
    "78696e70757401000000000000000000,XInput,a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,"
    "rightshoulder:b5,back:b6,start:b7,leftstick:b8,rightstick:b9,dpup:b10,dpright:b11,"
    "dpdown:b12,dpleft:b13,leftx:a0,lefty:a1,rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5";

template <typename Pointer>
void loadEntryPoint(HMODULE module, const char* name, Pointer* target) {
    *target = reinterpret_cast<Pointer>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Also returns false while no library is loaded, so connection checks and views need no test of
// their own. The state is zeroed before the call.
bool readState(int user, XINPUT_STATE* state) {
    *state = {};
    return _tovu.xinput.GetState &&
           _tovu.xinput.GetState(static_cast<DWORD>(user), state) == ERROR_SUCCESS;
}

// Returns string literals, so a view may keep the pointer. A subtype not listed counts as a
// gamepad.
const char* subtypeName(unsigned char subtype) {
    switch (subtype) {
        case XINPUT_DEVSUBTYPE_WHEEL: return "XInput Wheel";
        case XINPUT_DEVSUBTYPE_ARCADE_STICK: return "XInput Arcade Stick";
        // The odd spelling is that of the constant in xinput.h.
        case XINPUT_DEVSUBTYPE_FLIGHT_SICK: return "XInput Flight Stick";
        case XINPUT_DEVSUBTYPE_DANCE_PAD: return "XInput Dance Pad";
        case XINPUT_DEVSUBTYPE_GUITAR:
        case XINPUT_DEVSUBTYPE_GUITAR_ALTERNATE:
        case XINPUT_DEVSUBTYPE_GUITAR_BASS: return "XInput Guitar";
        case XINPUT_DEVSUBTYPE_DRUM_KIT: return "XInput Drum Kit";
        case XINPUT_DEVSUBTYPE_ARCADE_PAD: return "XInput Arcade Pad";
        default: return "XInput Gamepad";
    }
}

float thumb(SHORT value) {
    // The half step makes the uneven SHORT range symmetric: -32768 gives exactly -1 and 32767
    // exactly 1. A raw 0 therefore becomes about 0.000015 and not zero.
    return (static_cast<float>(value) + 0.5f) / 32767.5f;
}

// XInput is loaded once a process and never freed: it runs a thread of its own (Wine's
// watches for controllers with one), which would be left running in freed code.
HINSTANCE loadedXInput;

}  // namespace

void _tovuLoadXInputWin32(void) {
    TovuXInputWin32& xinput = _tovu.xinput;
    for (const wchar_t* name : {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"}) {
        // Stops at the first library that loads, and on a later call keeps the module already
        // held.
        if (loadedXInput) break;
        loadedXInput = LoadLibraryW(name);
    }
    xinput.instance = loadedXInput;
    // Without XInput the winmm joysticks still work.
    if (!xinput.instance) return;
    loadEntryPoint(xinput.instance, "XInputGetState", &xinput.GetState);
    loadEntryPoint(xinput.instance, "XInputGetCapabilities", &xinput.GetCapabilities);
    loadEntryPoint(xinput.instance, "XInputSetState", &xinput.SetState);
    // This entry point is looked up by its ordinal and may be absent, so it is tested before use.
    loadEntryPoint(xinput.instance, MAKEINTRESOURCEA(108), &xinput.GetCapabilitiesEx);
    // State and capabilities are both required, as identification calls GetCapabilities without a
    // test. If either is missing the whole record is cleared, and XInput counts as not loaded. The
    // other two entry points may stay null.
    if (!xinput.GetState || !xinput.GetCapabilities) {
        xinput = TovuXInputWin32{};
        return;
    }
    const char* reason = "";
    _tovuParseGamepadMapping(kLayout, strlen(kLayout), &xinput.layout, &reason);
}

void _tovuFreeXInputWin32(void) {
    // With the pointers cleared, state reads return false and rumble reports the feature as
    // unavailable.
    _tovu.xinput = TovuXInputWin32{};
}

bool _tovuXInputConnectedWin32(int user) {
    XINPUT_STATE state;
    return readState(user, &state);
}

// Notes the user connected, with its subtype and (where the library tells) vendor and product.
void _tovuIdentifyXInputWin32(int user) {
    TovuXInputWin32& xinput = _tovu.xinput;
    xinput.connected[user] = true;
    XINPUT_CAPABILITIES capabilities = {};
    if (xinput.GetCapabilities(static_cast<DWORD>(user), XINPUT_FLAG_GAMEPAD, &capabilities) ==
        ERROR_SUCCESS) {
        xinput.subtype[user] = capabilities.SubType;
    } else {
        xinput.subtype[user] = XINPUT_DEVSUBTYPE_GAMEPAD;
    }
    CapabilitiesEx extended = {};
    xinput.identified[user] =
        xinput.GetCapabilitiesEx &&
        xinput.GetCapabilitiesEx(1, static_cast<DWORD>(user), 0, &extended) == ERROR_SUCCESS;
    // Without the extended record both ids are zero, and the identified flag tells that apart from
    // ids that were really read.
    xinput.vendor[user] = xinput.identified[user] ? extended.vendor : 0;
    xinput.product[user] = xinput.identified[user] ? extended.product : 0;
}

// On failure neither the joystick nor the view is changed. On success the view points into the
// joystick's buffers, so its contents change with the next call for the same slot.
bool _tovuXInputViewWin32(int joy, TovuJoystickView* view) {
    TovuWinmmJoystick& joystick = _tovu.joysticks[joy];
    // The slot stores the user number plus one, so a stored 1 means user 0.
    const int user = joystick.xinput - 1;
    XINPUT_STATE state;
    if (!readState(user, &state)) return false;
    const XINPUT_GAMEPAD& pad = state.Gamepad;
    // Triggers run from 0 to 255 and are mapped to the full axis range: 0 gives -1 at rest, and
    // 255 gives 255 / 127.5 - 1 = 1.
    const float axes[6] = {thumb(pad.sThumbLX),
                           -thumb(pad.sThumbLY),  // +Y down, as every joystick's
                           thumb(pad.sThumbRX),
                           -thumb(pad.sThumbRY),
                           pad.bLeftTrigger / 127.5f - 1.f,
                           pad.bRightTrigger / 127.5f - 1.f};
    for (int a = 0; a < 6; a++) joystick.axes[a] = axes[a];
    for (int b = 0; b < kButtons; b++)
        joystick.buttons[b] = (pad.wButtons & kButtonBits[b]) ? 1 : 0;
    // The directional pad is reported twice, as buttons 10 to 13 and as this hat, where a diagonal
    // such as up and right sets both bits.
    joystick.hats[0] = static_cast<unsigned char>(
        ((pad.wButtons & XINPUT_GAMEPAD_DPAD_UP) ? TOVU_HAT_UP : 0) |
        ((pad.wButtons & XINPUT_GAMEPAD_DPAD_RIGHT) ? TOVU_HAT_RIGHT : 0) |
        ((pad.wButtons & XINPUT_GAMEPAD_DPAD_DOWN) ? TOVU_HAT_DOWN : 0) |
        ((pad.wButtons & XINPUT_GAMEPAD_DPAD_LEFT) ? TOVU_HAT_LEFT : 0));
    // The subtype fills two hex digits of a 32-character id, so the buffer needs 33 bytes. A plain
    // gamepad, subtype 1, gets exactly the id that opens kLayout.
    snprintf(joystick.guid, sizeof(joystick.guid), "78696e707574%02x000000000000000000",
             _tovu.xinput.subtype[user]);
    view->axes = joystick.axes;
    view->axisCount = 6;
    view->buttons = joystick.buttons;
    view->buttonCount = kButtons;
    view->hats = joystick.hats;
    view->hatCount = 1;
    view->name = subtypeName(_tovu.xinput.subtype[user]);
    view->guid = joystick.guid;
    view->driverMapping = &_tovu.xinput.layout;
    return true;
}

// Both strengths are expected in 0 to 1 and are not clamped. Each call sets both motors, so
// passing 0 for one stops it.
bool _tovuXInputRumbleWin32(int user, float low, float high) {
    if (!_tovu.xinput.SetState) {
        _tovuInputError(TOVU_FEATURE_UNAVAILABLE, "Win32: XInput has no XInputSetState");
        return false;
    }
    XINPUT_VIBRATION vibration = {};
    // The left motor is the low-frequency, strong one.
    vibration.wLeftMotorSpeed = static_cast<WORD>(low * 65535.f + 0.5f);
    // Adding 0.5 rounds to the nearest speed: 0.5 gives 32768, and 1 gives 65535.5, cut to 65535,
    // which still fits a WORD.
    vibration.wRightMotorSpeed = static_cast<WORD>(high * 65535.f + 0.5f);
    const DWORD result = _tovu.xinput.SetState(static_cast<DWORD>(user), &vibration);
    if (result != ERROR_SUCCESS) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Win32: XInputSetState failed with %lu",
                        static_cast<unsigned long>(result));
        return false;
    }
    return true;
}

// A fake xinput1_4.dll: four users scripted by the test through fakeDevices.
#include "fake_devices.h"

// Static storage starts zeroed, so all four users are disconnected until the test marks them
// connected. Nothing here resets or locks the records.
static FakeXInput devices;

extern "C" {

__declspec(dllexport) FakeXInput* WINAPI fakeDevices(void) {
    return &devices;
}

__declspec(dllexport) DWORD WINAPI XInputGetState(DWORD user, XINPUT_STATE* state) {
    // Counted before the connection check, so polls of a disconnected user show too; an index of 4
    // or more would fall outside the array.
    if (user < 4) devices.users[user].getStateCalls++;
    if (user >= 4 || !devices.users[user].connected) return ERROR_DEVICE_NOT_CONNECTED;
    *state = devices.users[user].state;
    return ERROR_SUCCESS;
}

__declspec(dllexport) DWORD WINAPI
    XInputGetCapabilities(DWORD user, DWORD, XINPUT_CAPABILITIES* capabilities) {
    if (user >= 4 || !devices.users[user].connected) return ERROR_DEVICE_NOT_CONNECTED;
    *capabilities = {};
    // The type is fixed and only the subtype is scripted; the other fields stay zero.
    capabilities->Type = XINPUT_DEVTYPE_GAMEPAD;
    capabilities->SubType = devices.users[user].subtype;
    return ERROR_SUCCESS;
}

__declspec(dllexport) DWORD WINAPI XInputSetState(DWORD user, XINPUT_VIBRATION* vibration) {
    if (user >= 4 || !devices.users[user].connected) return ERROR_DEVICE_NOT_CONNECTED;
    // Reached only for a connected user, so setStateCalls leaves out refused calls.
    devices.users[user].lastVibration = *vibration;
    devices.users[user].setStateCalls++;
    return ERROR_SUCCESS;
}

// Exported by ordinal 108 only, as the real one.
struct CapabilitiesEx {
    XINPUT_CAPABILITIES capabilities;
    WORD vendor, product, version, unknown1;
    DWORD unknown2;
};
// The user index is the second parameter here, not the first; the two unnamed ones are ignored.
DWORD WINAPI XInputGetCapabilitiesEx(DWORD, DWORD user, DWORD, CapabilitiesEx* capabilities) {
    if (user >= 4 || !devices.users[user].connected) return ERROR_DEVICE_NOT_CONNECTED;
    *capabilities = {};
    capabilities->capabilities.SubType = devices.users[user].subtype;
    capabilities->vendor = devices.users[user].vendor;
    capabilities->product = devices.users[user].product;
    return ERROR_SUCCESS;
}

}  // extern "C"

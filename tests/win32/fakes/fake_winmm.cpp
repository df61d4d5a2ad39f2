// A fake winmm.dll: the joystick functions the library loads, over sixteen scripted devices,
// and the clock it also takes from winmm.
// winmm's own declarations, defined here instead of imported.
#define _WINMM_
#include "fake_devices.h"

static FakeWinmm devices;

extern "C" {

__declspec(dllexport) FakeWinmm* WINAPI fakeDevices(void) {
    return &devices;
}

__declspec(dllexport) MMRESULT WINAPI joyGetDevCapsW(UINT_PTR id, JOYCAPSW* caps, UINT size) {
    if (id >= 16 || !devices.devices[id].attached) return JOYERR_UNPLUGGED;
    if (size != sizeof(JOYCAPSW)) return JOYERR_PARMS;
    *caps = devices.devices[id].caps;
    return JOYERR_NOERROR;
}

__declspec(dllexport) MMRESULT WINAPI joyGetPos(UINT id, JOYINFO* info) {
    devices.getPosCalls++;
    if (id >= 16 || !devices.devices[id].attached) return JOYERR_UNPLUGGED;
    *info = {};
    return JOYERR_NOERROR;
}

__declspec(dllexport) MMRESULT WINAPI joyGetPosEx(UINT id, JOYINFOEX* info) {
    if (id >= 16 || !devices.devices[id].attached) return JOYERR_UNPLUGGED;
    if (info->dwSize != sizeof(JOYINFOEX)) return JOYERR_PARMS;
    const DWORD flags = info->dwFlags;
    *info = devices.devices[id].position;
    info->dwSize = sizeof(JOYINFOEX);
    info->dwFlags = flags;
    return JOYERR_NOERROR;
}

__declspec(dllexport) DWORD WINAPI timeGetTime(void) {
    return GetTickCount();
}

}  // extern "C"

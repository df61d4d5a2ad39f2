// The scripted devices of the fake xinput1_4.dll and winmm.dll the gamepad tests put beside
// their program, where the library's run-time loading finds them. The test reaches the same
// records through each DLL's exported fakeDevices function.
#pragma once

#include <windows.h>

#include <mmsystem.h>
#include <xinput.h>

struct FakeXInputUser {
    bool connected;
    XINPUT_STATE state;
    BYTE subtype;
    WORD vendor, product;
    XINPUT_VIBRATION lastVibration;
    int setStateCalls;
    int getStateCalls;
};
struct FakeXInput {
    FakeXInputUser users[4];
};

struct FakeWinmmDevice {
    bool attached;
    JOYCAPSW caps;
    JOYINFOEX position;
};
struct FakeWinmm {
    FakeWinmmDevice devices[16];
    int getPosCalls;
};

typedef FakeXInput*(WINAPI* FakeXInputDevicesFun)(void);
typedef FakeWinmm*(WINAPI* FakeWinmmDevicesFun)(void);

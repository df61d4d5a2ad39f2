// What the Linux joystick backend keeps of a device for gamepads: its identity, the axis map
// that turns hat axes into hats, the driver's own standard layout and the event node used for
// rumble. Allocated with the device, freed with it.
#pragma once

#include "core/internal.h"

struct js_event;

constexpr int kTovuLinuxMaxHats = 4;  // ABS_HAT0X to ABS_HAT3Y
constexpr int kTovuLinuxDeviceAxes = 256;

struct TovuLinuxGamepad {
    char guid[kTovuGuidLength + 1];
    // By the device's axis number: its index in the axis array (-1 when it is only a hat's), and
    // the hat and coordinate it drives (-1 when none).
    int16_t axisIndex[kTovuLinuxDeviceAxes];
    int8_t hatOf[kTovuLinuxDeviceAxes];
    int8_t hatCoordinate[kTovuLinuxDeviceAxes];
    int hatPositions[kTovuLinuxMaxHats][2];  // the last x and y of each hat
    unsigned char hats[kTovuLinuxMaxHats + 1];
    int hatCount;
    bool hasDriverMapping;
    TovuGamepadMapping driverMapping;
    // Rumble through the event node (rumble.cpp).
    char eventPath[32];  // "/dev/input/eventN", empty when sysfs names none
    int eventFd;
    bool eventOpened;    // eventFd is open
    bool rumbleChecked;  // the node was opened and its force-feedback bits read once
    bool rumbleAvailable;
    bool effectUploaded;
    bool effectPlaying;
    int16_t effectId;
};

// joystick_ids.cpp: reads the device's sysfs ids and maps (on its open descriptor), fills the
// identity, the axis and hat tables and the driver's layout, and narrows *axisCount to the
// axes the array keeps. Null when out of memory.
TovuLinuxGamepad* _tovuLinuxOpenGamepad(int fd, const char* path, const char* name, int deviceAxes,
                                        int buttonCount, int* axisCount);
void _tovuLinuxCloseGamepad(TovuLinuxGamepad* gamepad);
// Applies an axis event to the axis array and the hats; false when the number is not one of
// the device's axes.
void _tovuLinuxGamepadAxis(TovuLinuxGamepad* gamepad, float* axes, int axisCount, int number,
                           int value);
// rumble.cpp
bool _tovuLinuxSetRumble(TovuLinuxGamepad* gamepad, float low, float high);
void _tovuLinuxStopRumble(TovuLinuxGamepad* gamepad);

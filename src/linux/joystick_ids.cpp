// A joystick's identity and layout: the GUID from sysfs in the community database's form, the
// driver's axis and button maps (which axes are hats, whether the codes are the kernel's gamepad
// codes), and the event node beside the joystick node.
#include <dirent.h>
#include <linux/input.h>
#include <linux/joystick.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>

#include "linux/joystick_gamepad.h"

namespace {

// Builds the gamepad record of a newly opened joystick node and later turns that device's axis
// events into axis values and hat states. Opening runs in a fixed order: the GUID and event path
// come from sysfs, the axis and button maps from the descriptor, then the axis and hat tables are
// filled, and the standard layout is built last because it copies the GUID and reads the axis
// table. Axis events afterwards go through those same tables, so an event and the layout agree on
// every index.
constexpr const char* kSysfsInput = "/sys/class/input";

// The node's name ("js3") from its path; empty when the path is not under /dev/input.
const char* nodeName(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// One hexadecimal id file of sysfs ("045e\n"); false when missing or not a 16-bit number.
bool readSysfsId(const char* node, const char* id, unsigned* value) {
    char path[96];
    // A cut path could name another file, so truncation counts as a missing id.
    if (snprintf(path, sizeof(path), "%s/%s/device/id/%s", kSysfsInput, node, id) >=
        static_cast<int>(sizeof(path))) {
        return false;
    }
    FILE* file = fopen(path, "re");
    if (!file) return false;
    char text[16] = {};
    const bool read = fgets(text, sizeof(text), file) != nullptr;
    fclose(file);
    if (!read) return false;
    char* end = nullptr;
    const unsigned long number = strtoul(text, &end, 16);
    // `end == text` means no digits were read. The trailing newline is ignored, so "045e\n" gives
    // 0x045e. `*value` is written only on success.
    if (end == text || number > 0xffff) return false;
    *value = static_cast<unsigned>(number);
    return true;
}

// Both forms fill 32 hex digits. With ids, vendor 0x045e is written as "5e04" followed by "0000";
// a single unreadable id switches the whole GUID to the name form.
void writeGuid(const char* node, const char* name, char* guid) {
    unsigned ids[4];
    if (readSysfsId(node, "bustype", &ids[0]) && readSysfsId(node, "vendor", &ids[1]) &&
        readSysfsId(node, "product", &ids[2]) && readSysfsId(node, "version", &ids[3])) {
        // Each id little-endian in 16 bits, then 16 zero bits.
        snprintf(guid, kTovuGuidLength + 1, "%02x%02x0000%02x%02x0000%02x%02x0000%02x%02x0000",
                 ids[0] & 0xffu, (ids[0] >> 8) & 0xffu, ids[1] & 0xffu, (ids[1] >> 8) & 0xffu,
                 ids[2] & 0xffu, (ids[2] >> 8) & 0xffu, ids[3] & 0xffu, (ids[3] >> 8) & 0xffu);
        return;
    }
    // Without ids: bus 0, then the start of the name.
    memcpy(guid, "00000000", 8);
    const size_t length = strlen(name);
    constexpr char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < 12; i++) {
        // Names shorter than 12 bytes are padded with zeros and longer ones cut. The unsigned cast
        // keeps bytes above 0x7f from giving a negative digit index: 'X' (0x58) becomes "58".
        const unsigned byte = i < length ? static_cast<unsigned char>(name[i]) : 0;
        guid[8 + i * 2] = kDigits[byte >> 4];
        guid[9 + i * 2] = kDigits[byte & 15];
    }
    guid[kTovuGuidLength] = '\0';
}

// The event node of the same input device: /sys/class/input/jsN/device/eventM.
void findEventNode(const char* node, char* eventPath, size_t size) {
    char path[96];
    snprintf(path, sizeof(path), "%s/%s/device", kSysfsInput, node);
    DIR* dir = opendir(path);
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        // Only read once the prefix has matched, which proves the name has at least five
        // characters.
        const char* digits = entry->d_name + 5;
        if (strncmp(entry->d_name, "event", 5) != 0 || !*digits ||
            strspn(digits, "0123456789") != strlen(digits)) {
            continue;
        }
        const int length = snprintf(eventPath, size, "/dev/input/%s", entry->d_name);
        // An empty path means no event node; a cut one could name a different device.
        if (length < 0 || static_cast<size_t>(length) >= size) eventPath[0] = '\0';
        break;
    }
    closedir(dir);
}

// Button codes start at 0x100, so they need 16 bits; the axis codes below fit in the bytes the
// driver's axis map uses.
struct ButtonCode {
    uint16_t code;
    int button;
};
// The kernel's gamepad codes. BTN_X (BTN_NORTH) is the left face button and BTN_Y (BTN_WEST)
// the top one, as the common drivers (xpad) report them.
constexpr ButtonCode kGamepadButtons[] = {
    {BTN_A, TOVU_GAMEPAD_BUTTON_A},
    {BTN_B, TOVU_GAMEPAD_BUTTON_B},
    {BTN_X, TOVU_GAMEPAD_BUTTON_X},
    {BTN_Y, TOVU_GAMEPAD_BUTTON_Y},
    {BTN_TL, TOVU_GAMEPAD_BUTTON_LEFT_BUMPER},
    {BTN_TR, TOVU_GAMEPAD_BUTTON_RIGHT_BUMPER},
    {BTN_SELECT, TOVU_GAMEPAD_BUTTON_BACK},
    {BTN_START, TOVU_GAMEPAD_BUTTON_START},
    {BTN_MODE, TOVU_GAMEPAD_BUTTON_GUIDE},
    {BTN_THUMBL, TOVU_GAMEPAD_BUTTON_LEFT_THUMB},
    {BTN_THUMBR, TOVU_GAMEPAD_BUTTON_RIGHT_THUMB},
    {BTN_DPAD_UP, TOVU_GAMEPAD_BUTTON_DPAD_UP},
    {BTN_DPAD_RIGHT, TOVU_GAMEPAD_BUTTON_DPAD_RIGHT},
    {BTN_DPAD_DOWN, TOVU_GAMEPAD_BUTTON_DPAD_DOWN},
    {BTN_DPAD_LEFT, TOVU_GAMEPAD_BUTTON_DPAD_LEFT},
};

struct AxisCode {
    uint8_t code;
    int axis;
};
constexpr AxisCode kGamepadAxes[] = {
    {ABS_X, TOVU_GAMEPAD_AXIS_LEFT_X},       {ABS_Y, TOVU_GAMEPAD_AXIS_LEFT_Y},
    {ABS_RX, TOVU_GAMEPAD_AXIS_RIGHT_X},     {ABS_RY, TOVU_GAMEPAD_AXIS_RIGHT_Y},
    {ABS_Z, TOVU_GAMEPAD_AXIS_LEFT_TRIGGER}, {ABS_RZ, TOVU_GAMEPAD_AXIS_RIGHT_TRIGGER},
};

// Clears the whole source first, so a later call for the same control replaces the earlier one
// completely, hat bits included.
void setSource(TovuGamepadSource* source, uint8_t type, int index, uint8_t hatBits = 0) {
    *source = TovuGamepadSource{};
    source->type = type;
    source->index = static_cast<uint8_t>(index);
    source->hatBits = hatBits;
}

// The standard layout by the kernel's gamepad codes; false when the codes are not those.
bool buildDriverMapping(TovuLinuxGamepad* pad, const uint16_t* buttonMap, int buttonCount,
                        const uint8_t* axisMap, int deviceAxes) {
    // BTN_SOUTH (the same code as BTN_A) and both main stick axes must be present, otherwise the
    // numbering is not taken for a gamepad's and no layout is offered.
    bool south = false, x = false, y = false;
    for (int b = 0; b < buttonCount; b++) south = south || buttonMap[b] == BTN_SOUTH;
    for (int a = 0; a < deviceAxes; a++) {
        x = x || axisMap[a] == ABS_X;
        y = y || axisMap[a] == ABS_Y;
    }
    if (!south || !x || !y) return false;

    TovuGamepadMapping& mapping = pad->driverMapping;
    mapping = TovuGamepadMapping{};
    memcpy(mapping.guid, pad->guid, sizeof(mapping.guid));
    for (int b = 0; b < buttonCount; b++) {
        for (const ButtonCode& entry : kGamepadButtons) {
            if (buttonMap[b] == entry.code) {
                setSource(&mapping.buttons[entry.button], TOVU_SOURCE_BUTTON, b);
            }
        }
        // Digital triggers, unless an analogue one is found below.
        if (buttonMap[b] == BTN_TL2 || buttonMap[b] == BTN_TR2) {
            const int axis = buttonMap[b] == BTN_TL2 ? TOVU_GAMEPAD_AXIS_LEFT_TRIGGER
                                                     : TOVU_GAMEPAD_AXIS_RIGHT_TRIGGER;
            setSource(&mapping.axes[axis][0], TOVU_SOURCE_BUTTON, b);
        }
    }
    // Runs after the buttons on purpose: an ABS_Z or ABS_RZ axis replaces a digital trigger, and
    // hat 0 replaces separate d-pad buttons.
    for (int a = 0; a < deviceAxes; a++) {
        // The layout refers to positions in the axis array, not to the device's axis numbers; the
        // two differ once a hat axis has been left out before this one.
        const int index = pad->axisIndex[a];
        for (const AxisCode& entry : kGamepadAxes) {
            if (axisMap[a] == entry.code && index >= 0) {
                setSource(&mapping.axes[entry.axis][0], TOVU_SOURCE_AXIS, index);
            }
        }
        if (axisMap[a] == ABS_HAT0X) {
            setSource(&mapping.buttons[TOVU_GAMEPAD_BUTTON_DPAD_LEFT], TOVU_SOURCE_HAT, 0,
                      TOVU_HAT_LEFT);
            setSource(&mapping.buttons[TOVU_GAMEPAD_BUTTON_DPAD_RIGHT], TOVU_SOURCE_HAT, 0,
                      TOVU_HAT_RIGHT);
        } else if (axisMap[a] == ABS_HAT0Y) {
            setSource(&mapping.buttons[TOVU_GAMEPAD_BUTTON_DPAD_UP], TOVU_SOURCE_HAT, 0,
                      TOVU_HAT_UP);
            setSource(&mapping.buttons[TOVU_GAMEPAD_BUTTON_DPAD_DOWN], TOVU_SOURCE_HAT, 0,
                      TOVU_HAT_DOWN);
        }
    }
    return true;
}

}  // namespace

TovuLinuxGamepad* _tovuLinuxOpenGamepad(int fd, const char* path, const char* name, int deviceAxes,
                                        int buttonCount, int* axisCount) {
    // The code below relies on a zeroed record: the event path, hat count and hat positions are
    // written only when the device supplies something for them.
    TovuLinuxGamepad* pad = _tovuAllocRecord<TovuLinuxGamepad>();
    if (!pad) return nullptr;
    const char* node = nodeName(path);
    writeGuid(node, name, pad->guid);
    findEventNode(node, pad->eventPath, sizeof(pad->eventPath));

    // The maps are as long as the running kernel's; a driver that answers neither leaves
    // every axis an axis and no layout known.
    uint8_t axisMap[ABS_CNT];
    // 0xff is no axis code the tables look for, so entries the driver leaves unfilled match
    // nothing.
    memset(axisMap, 0xff, sizeof(axisMap));
    const bool haveAxisMap = ioctl(fd, JSIOCGAXMAP, axisMap) >= 0;
    uint16_t buttonMap[KEY_MAX - BTN_MISC + 1] = {};
    const bool haveButtonMap = ioctl(fd, JSIOCGBTNMAP, buttonMap) >= 0;

    const char* keep = getenv("TOVU_JOYSTICK_HAT_AXES");
    // Only the exact value "1" keeps hat axes in the array; the hats are filled in either case.
    const bool keepHatAxes = keep && strcmp(keep, "1") == 0;
    int kept = 0;
    // Covers all 256 entries, not just the device's axes, so that an event with an unexpected
    // number finds -1 and changes nothing.
    for (int a = 0; a < kTovuLinuxDeviceAxes; a++) {
        pad->hatOf[a] = -1;
        pad->axisIndex[a] = -1;
        if (a >= deviceAxes) continue;
        const int code = haveAxisMap && a < ABS_CNT ? axisMap[a] : -1;
        const bool hat = code >= ABS_HAT0X && code <= ABS_HAT3Y;
        if (hat) {
            // Hat codes come in x, y pairs from ABS_HAT0X: ABS_HAT1Y is 3 above it, giving hat 1,
            // coordinate 1.
            const int which = (code - ABS_HAT0X) / 2;
            pad->hatOf[a] = static_cast<int8_t>(which);
            pad->hatCoordinate[a] = static_cast<int8_t>((code - ABS_HAT0X) % 2);
            // Counts up to the highest hat seen, so a device with only hat 1 reports two hats and
            // hat 0 stays centred.
            if (which + 1 > pad->hatCount) pad->hatCount = which + 1;
        }
        // Kept axes are numbered without gaps: X, Y, HAT0X, HAT0Y, Z get 0, 1, -1, -1, 2, and the
        // array then holds three.
        if (!hat || keepHatAxes) pad->axisIndex[a] = static_cast<int16_t>(kept++);
    }
    *axisCount = kept;

    // The counts are cut to the map sizes, since buildDriverMapping indexes the maps by them; a
    // device may report more axes than ABS_CNT.
    const int mappedButtons =
        buttonCount < KEY_MAX - BTN_MISC + 1 ? buttonCount : KEY_MAX - BTN_MISC + 1;
    const int mappedAxes = deviceAxes < ABS_CNT ? deviceAxes : ABS_CNT;
    if (haveAxisMap && haveButtonMap) {
        pad->hasDriverMapping =
            buildDriverMapping(pad, buttonMap, mappedButtons, axisMap, mappedAxes);
    }
    return pad;
}

// Accepts null because closeJoystick also cleans up a device whose record could not be allocated.
// Rumble is stopped first, while the record still exists.
void _tovuLinuxCloseGamepad(TovuLinuxGamepad* pad) {
    if (!pad) return;
    _tovuLinuxStopRumble(pad);
    _tovuFree(pad);
}

// A hat axis that was kept in the array updates both its array value and its hat. Values are
// divided by 32767, so 32767 gives 1.0 and -32768 lands just below -1.0.
void _tovuLinuxGamepadAxis(TovuLinuxGamepad* pad, float* axes, int axisCount, int number,
                           int value) {
    if (number < 0 || number >= kTovuLinuxDeviceAxes) return;
    const int index = pad->axisIndex[number];
    if (index >= 0 && index < axisCount) axes[index] = static_cast<float>(value) / 32767.0f;
    const int hat = pad->hatOf[number];
    if (hat < 0) return;
    // An event carries one coordinate, so the other is remembered. With up held (y = -32767), x =
    // 32767 gives right and up together, and x returning to 0 leaves up.
    pad->hatPositions[hat][pad->hatCoordinate[number]] = value;
    const int x = pad->hatPositions[hat][0], y = pad->hatPositions[hat][1];
    pad->hats[hat] =
        static_cast<unsigned char>((x < 0 ? TOVU_HAT_LEFT : 0) | (x > 0 ? TOVU_HAT_RIGHT : 0) |
                                   (y < 0 ? TOVU_HAT_UP : 0) | (y > 0 ? TOVU_HAT_DOWN : 0));
}

// The core's gamepad records: mappings onto the standard layout, the mapping table and each
// slot's connection state. Plain data, no window-system header; a backend may build a mapping of
// its own (its driver's layout) from these types.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <tovu/tovu.h>

constexpr int kTovuGamepadButtons = 15;
constexpr int kTovuGamepadAxes = 6;
constexpr size_t kTovuGuidLength = 32;
constexpr size_t kTovuGamepadNameSize = 128;  // with the terminator
constexpr int kTovuMaxMappings = 1024;
constexpr int kTovuMappingBuckets = 1024;
constexpr int kTovuJoystickSlots = 16;

enum TovuGamepadSourceType : uint8_t {
    TOVU_SOURCE_NONE,
    TOVU_SOURCE_BUTTON,
    TOVU_SOURCE_AXIS,
    TOVU_SOURCE_HAT,
};

// Which part of a range: a source axis read as a whole or by one half, an output axis filled
// as a whole or one half of it.
enum TovuGamepadRange : uint8_t {
    TOVU_RANGE_FULL,
    TOVU_RANGE_POSITIVE,
    TOVU_RANGE_NEGATIVE,
};

// Where one button or axis of the standard layout comes from.
struct TovuGamepadSource {
    uint8_t type;      // TovuGamepadSourceType
    uint8_t index;     // button, axis or hat number on the device
    uint8_t hatBits;   // the hat's direction bits (hat sources)
    uint8_t range;     // the part of the source axis read (axis sources)
    uint8_t output;    // the part of the output axis filled (axis outputs)
    uint8_t inverted;  // the source axis is read negated
};

struct TovuGamepadMapping {
    char guid[kTovuGuidLength + 1];
    char name[kTovuGamepadNameSize];
    TovuGamepadSource buttons[kTovuGamepadButtons];
    // Each output axis: [0] the whole range or its positive half, [1] its negative half.
    TovuGamepadSource axes[kTovuGamepadAxes][2];
    int nextInBucket;  // 1 + index of the next mapping in the same hash bucket, 0 at the end
};

// A joystick as the backend sees it at one moment: its arrays, names and the driver's own
// standard layout (null when the driver's layout is not one the backend knows).
struct TovuJoystickView {
    const float* axes;
    int axisCount;
    const unsigned char* buttons;
    int buttonCount;
    const unsigned char* hats;
    int hatCount;
    const char* name;
    const char* guid;
    const TovuGamepadMapping* driverMapping;
};

struct TovuJoystickConnection {
    bool present;             // as the backend last said
    bool reported;            // as the application was last told
    unsigned int generation;  // counts connections into the slot
    unsigned int reportedGeneration;
};

struct TovuGamepadLibrary {
    TovuGamepadMapping* mappings;  // kTovuMaxMappings entries, allocated at the first update
    int mappingCount;
    int oldestMapping;                 // the entry a new GUID replaces once the table is full
    int buckets[kTovuMappingBuckets];  // 1 + index of the first mapping, 0 when empty
    TovuJoystickFun callback;
    TovuJoystickConnection joysticks[kTovuJoystickSlots];
};

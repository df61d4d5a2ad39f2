// Gamepad mapping text of any shape: each line through the parser and the standard layout's
// evaluation against a small device, then the whole text into the table of kept mappings,
// which carries over from one input to the next so that replacement and the ring are reached.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/internal.h"

namespace {

void check(bool condition) {
    if (!condition) abort();
}

void checkSource(const TovuGamepadSource& source) {
    check(source.type <= TOVU_SOURCE_HAT);
    check(source.range <= TOVU_RANGE_NEGATIVE && source.output <= TOVU_RANGE_NEGATIVE);
    if (source.type == TOVU_SOURCE_HAT) check(source.hatBits >= 1 && source.hatBits <= 15);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // A device with exactly these counts: reads past them are faults the address checks see.
    float* axes = static_cast<float*>(malloc(3 * sizeof(float)));
    unsigned char* buttons = static_cast<unsigned char*>(malloc(4));
    unsigned char* hats = static_cast<unsigned char*>(malloc(1));
    axes[0] = -1.f, axes[1] = 0.3f, axes[2] = 1.f;
    buttons[0] = 1, buttons[1] = 0, buttons[2] = 1, buttons[3] = 0;
    hats[0] = TOVU_HAT_LEFT_UP;
    TovuJoystickView view{};
    view.axes = axes, view.axisCount = 3;
    view.buttons = buttons, view.buttonCount = 4;
    view.hats = hats, view.hatCount = 1;

    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // The parser reads a line in the middle of the text: it must not look past its end,
        // so the line is given in a buffer of exactly its length.
        const size_t length = end - start;
        char* line = static_cast<char*>(malloc(length ? length : 1));
        memcpy(line, text.data() + start, length);
        TovuGamepadMapping mapping;
        const char* reason = nullptr;
        const int result = _tovuParseGamepadMapping(line, length, &mapping, &reason);
        check(result >= -1 && result <= 1 && reason);
        if (result >= 0) {
            for (size_t i = 0; i < kTovuGuidLength && result == 1; i++) {
                check(strchr("0123456789abcdef", mapping.guid[i]) && mapping.guid[i]);
            }
            check(memchr(mapping.name, 0, sizeof(mapping.name)) != nullptr);
            for (const TovuGamepadSource& source : mapping.buttons) checkSource(source);
            for (const auto& halves : mapping.axes) checkSource(halves[0]), checkSource(halves[1]);
            TovuGamepadState state;
            _tovuEvaluateGamepad(&mapping, &view, &state);
            for (unsigned char b : state.buttons) check(b == TOVU_PRESS || b == TOVU_RELEASE);
            for (float a : state.axes) check(a >= -1.f && a <= 1.f);
        }
        free(line);
        start = end + 1;
    }

    _tovuInitialized = true;
    tovuUpdateGamepadMappings(text.c_str());
    _tovuInitialized = false;
    // Every kept mapping is found through its bucket, and only through that one.
    const TovuGamepadLibrary& pads = _tovu.gamepads;
    check(pads.mappingCount >= 0 && pads.mappingCount <= kTovuMaxMappings);
    int linked = 0;
    for (int bucket = 0; bucket < kTovuMappingBuckets; bucket++) {
        for (int entry = pads.buckets[bucket]; entry;
             entry = pads.mappings[entry - 1].nextInBucket) {
            check(entry >= 1 && entry <= pads.mappingCount);
            check(++linked <= pads.mappingCount);
        }
    }
    check(linked == pads.mappingCount);

    free(axes);
    free(buttons);
    free(hats);
    return 0;
}

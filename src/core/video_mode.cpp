// Video-mode lists: their order, the exported queries, the choice of the closest mode for a
// full-screen window, and splitting a total bit depth into channels.
#include "internal.h"

#include <algorithm>
#include <climits>
#include <cstdint>

// A difference of two values that fit an int, saturated so that its sign is always right.
static int signedDifference(int64_t first, int64_t second) {
    const int64_t difference = first - second;
    if (difference > INT_MAX) return INT_MAX;
    if (difference < INT_MIN) return INT_MIN;
    return static_cast<int>(difference);
}

int _tovuCompareVideoModes(const TovuVidMode* first, const TovuVidMode* second) {
    const int64_t firstBPP = int64_t{first->redBits} + first->greenBits + first->blueBits;
    const int64_t secondBPP = int64_t{second->redBits} + second->greenBits + second->blueBits;
    if (firstBPP != secondBPP) return signedDifference(firstBPP, secondBPP);

    // Width and height count only through the area: 640x480 and 480x640 compare equal.
    const int64_t firstArea = int64_t{first->width} * first->height;
    const int64_t secondArea = int64_t{second->width} * second->height;
    if (firstArea != secondArea) return signedDifference(firstArea, secondArea);

    return signedDifference(first->refreshRate, second->refreshRate);
}

// Fetches the monitor's mode list once and keeps it sorted; a failed fetch is tried again later.
static bool loadModeList(TovuMonitor* monitor) {
    if (monitor->modes) return true;

    int count = 0;
    TovuVidMode* modes = _tovuPlatformGetVideoModes(monitor, &count);
    if (!modes) return false;
    if (count < 0) count = 0;

    std::sort(modes, modes + count, [](const TovuVidMode& first, const TovuVidMode& second) {
        return _tovuCompareVideoModes(&first, &second) < 0;
    });
    monitor->modes = modes;
    monitor->modeCount = count;
    return true;
}

static uint32_t absoluteDifference(int first, int second) {
    return first > second ? static_cast<uint32_t>(first) - static_cast<uint32_t>(second)
                          : static_cast<uint32_t>(second) - static_cast<uint32_t>(first);
}

static uint32_t channelDistance(int mode, int desired) {
    return desired == TOVU_DONT_CARE ? 0 : absoluteDifference(mode, desired);
}

const TovuVidMode* _tovuChooseVideoMode(TovuMonitor* monitor, const TovuVidMode* desired) {
    if (!loadModeList(monitor)) return nullptr;

    uint32_t leastColorDiff = UINT32_MAX;
    uint32_t leastSizeDiff = UINT32_MAX;
    uint32_t leastRateDiff = UINT32_MAX;
    const TovuVidMode* closest = nullptr;

    for (int i = 0; i < monitor->modeCount; i++) {
        const TovuVidMode* mode = monitor->modes + i;

        const uint32_t colorDiff = channelDistance(mode->redBits, desired->redBits) +
                                   channelDistance(mode->greenBits, desired->greenBits) +
                                   channelDistance(mode->blueBits, desired->blueBits);

        // Unsigned arithmetic wraps instead of overflowing for absurd sizes.
        const uint32_t dx = absoluteDifference(mode->width, desired->width);
        const uint32_t dy = absoluteDifference(mode->height, desired->height);
        const uint32_t sizeDiff = dx * dx + dy * dy;

        // Without a preferred rate, the higher rate is the closer one.
        const uint32_t rateDiff = desired->refreshRate == TOVU_DONT_CARE
                                      ? UINT32_MAX - static_cast<uint32_t>(mode->refreshRate)
                                      : absoluteDifference(mode->refreshRate, desired->refreshRate);

        if (colorDiff < leastColorDiff ||
            (colorDiff == leastColorDiff && sizeDiff < leastSizeDiff) ||
            (colorDiff == leastColorDiff && sizeDiff == leastSizeDiff &&
             rateDiff < leastRateDiff)) {
            closest = mode;
            leastColorDiff = colorDiff;
            leastSizeDiff = sizeDiff;
            leastRateDiff = rateDiff;
        }
    }

    return closest;
}

void _tovuSplitBPP(int bpp, int* red, int* green, int* blue) {
    // 32 bits per pixel carry 8 bits of padding or alpha, not colour.
    if (bpp == 32) bpp = 24;

    *red = *green = *blue = bpp / 3;
    const int delta = bpp - (*red * 3);
    if (delta >= 1) *green = *green + 1;
    if (delta == 2) *red = *red + 1;
}

extern "C" TOVUAPI const TovuVidMode* tovuGetVideoModes(TovuMonitor* monitor, int* count) {
    if (count) *count = 0;
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);

    if (!loadModeList(monitor)) return nullptr;
    if (count) *count = monitor->modeCount;
    return monitor->modes;
}

extern "C" TOVUAPI const TovuVidMode* tovuGetVideoMode(TovuMonitor* monitor) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);

    _tovuPlatformGetVideoMode(monitor, &monitor->currentMode);
    return &monitor->currentMode;
}

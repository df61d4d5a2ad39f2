// Gamma ramps: the exported queries and changes, the exponent-to-ramp formula, and saving the
// ramp in force before the first change so that termination can put it back.
#include "internal.h"

#include <cfloat>
#include <cmath>

void _tovuAllocGammaArrays(TovuGammaRamp* ramp, unsigned int size) {
    const size_t bytes = sizeof(unsigned short);
    ramp->red = static_cast<unsigned short*>(_tovuCalloc(size, bytes));
    ramp->green = static_cast<unsigned short*>(_tovuCalloc(size, bytes));
    ramp->blue = static_cast<unsigned short*>(_tovuCalloc(size, bytes));
    ramp->size = size;
}

void _tovuFreeGammaArrays(TovuGammaRamp* ramp) {
    _tovuFree(ramp->red);
    _tovuFree(ramp->green);
    _tovuFree(ramp->blue);
    *ramp = TovuGammaRamp{};
}

extern "C" TOVUAPI void tovuSetGamma(TovuMonitor* monitor, float gamma) {
    _TOVU_REQUIRE_INIT();

    // Written so that not-a-number fails too; the upper bound rejects positive infinity.
    if (!(gamma > 0.0f && gamma <= FLT_MAX)) {
        _tovuInputError(TOVU_INVALID_VALUE, "Invalid gamma value");
        return;
    }

    unsigned short values[256];
    for (int i = 0; i < 256; i++) {
        double value = std::pow(i / 255.0, 1.0 / gamma) * 65535.0 + 0.5;
        if (value > 65535.0) value = 65535.0;
        values[i] = static_cast<unsigned short>(value);
    }

    const TovuGammaRamp ramp{values, values, values, 256};
    tovuSetGammaRamp(monitor, &ramp);
}

extern "C" TOVUAPI const TovuGammaRamp* tovuGetGammaRamp(TovuMonitor* monitor) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);

    _tovuFreeGammaArrays(&monitor->currentRamp);
    _tovuPlatformGetGammaRamp(monitor, &monitor->currentRamp);
    return &monitor->currentRamp;
}

extern "C" TOVUAPI void tovuSetGammaRamp(TovuMonitor* monitor, const TovuGammaRamp* ramp) {
    _TOVU_REQUIRE_INIT();

    // The backends copy `size` entries from each array and hand them to the window system, which
    // rejects an empty ramp with a protocol error; missing arrays would be read through null.
    if (!ramp || ramp->size == 0 || !ramp->red || !ramp->green || !ramp->blue) {
        _tovuInputError(TOVU_INVALID_VALUE,
                        "Invalid gamma ramp: it needs three arrays of at "
                        "least one entry");
        return;
    }

    if (monitor->savedRamp.size == 0) _tovuPlatformGetGammaRamp(monitor, &monitor->savedRamp);

    _tovuPlatformSetGammaRamp(monitor, ramp);
}

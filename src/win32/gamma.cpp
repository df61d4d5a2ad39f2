// Hardware gamma ramps of a display adapter: GetDeviceGammaRamp and SetDeviceGammaRamp, which
// take exactly three arrays of 256 16-bit entries.
#include "win32/win32_internal.h"

#include "win32/adapter_dc.h"

#include <cstring>

namespace {

constexpr unsigned int kRampSize = 256;

struct RampBuffer {
    WORD red[kRampSize];
    WORD green[kRampSize];
    WORD blue[kRampSize];
};

}  // namespace

// A failed read leaves the ramp empty (size 0), so the core neither hands out nor saves values
// the system never delivered.
void _tovuPlatformGetGammaRamp(TovuMonitor* monitor, TovuGammaRamp* ramp) {
    RampBuffer values{};
    AdapterDC dc(monitor->win32.adapterName);
    if (!dc || !GetDeviceGammaRamp(dc.get(), &values)) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Win32: Failed to get gamma ramp");
        return;
    }

    _tovuAllocGammaArrays(ramp, kRampSize);
    std::memcpy(ramp->red, values.red, sizeof(values.red));
    std::memcpy(ramp->green, values.green, sizeof(values.green));
    std::memcpy(ramp->blue, values.blue, sizeof(values.blue));
}

void _tovuPlatformSetGammaRamp(TovuMonitor* monitor, const TovuGammaRamp* ramp) {
    if (ramp->size != kRampSize) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Win32: Gamma ramp size must be 256");
        return;
    }

    RampBuffer values;
    std::memcpy(values.red, ramp->red, sizeof(values.red));
    std::memcpy(values.green, ramp->green, sizeof(values.green));
    std::memcpy(values.blue, ramp->blue, sizeof(values.blue));

    AdapterDC dc(monitor->win32.adapterName);
    if (!dc || !SetDeviceGammaRamp(dc.get(), &values))
        _tovuInputError(TOVU_PLATFORM_ERROR, "Win32: Failed to set gamma ramp");
}

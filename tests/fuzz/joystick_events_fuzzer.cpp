// A joystick device's event stream: 8-byte records whose numbers may lie beyond the counts the
// device reported. The first two bytes are the device's axis and button counts.
#include <linux/joystick.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "linux/linux_services.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    TovuLinuxJoystick js{};
    js.axisCount = data[0];
    js.buttonCount = data[1];
    // Exactly the counts: a write past either array is a fault the address checks see.
    js.axes = static_cast<float*>(calloc(js.axisCount ? js.axisCount : 1, sizeof(float)));
    js.buttons = static_cast<unsigned char*>(calloc(js.buttonCount ? js.buttonCount : 1, 1));

    for (size_t offset = 2; offset + sizeof(js_event) <= size; offset += sizeof(js_event)) {
        js_event event;
        memcpy(&event, data + offset, sizeof(event));
        _tovuHandleJoystickEvent(&js, event);
    }
    for (int i = 0; i < js.axisCount; i++)
        if (!(std::fabs(js.axes[i]) <= 32768.0f / 32767.0f)) abort();
    for (int i = 0; i < js.buttonCount; i++)
        if (js.buttons[i] > 1) abort();
    free(js.axes);
    free(js.buttons);
    return 0;
}

// The public header compiles as strict C++11.
#include <tovu/tovu.h>

int tovuHeaderCheckCxx() {
    TovuGammaRamp ramp = {nullptr, nullptr, nullptr, 0};
    return static_cast<int>(ramp.size) + TOVU_MOUSE_BUTTON_LAST;
}

/* The public header compiles as strict C99. */
#include <tovu/tovu.h>

int tovuHeaderCheckC(void) {
    TovuVidMode mode = {640, 480, 8, 8, 8, 60};
    TovuImage image = {1, 1, 0};
    return mode.width + image.width + TOVU_KEY_LAST + TOVU_JOYSTICK_LAST;
}

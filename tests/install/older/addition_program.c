/* A program using an addition to API 3.1.1: a library without the addition's version node must
 * refuse to load it. */
#include <stdio.h>

#include <tovu/tovu.h>

int main(void) {
    printf("X11 supported: %d\n", tovuPlatformSupported(TOVU_PLATFORM_X11));
    if (!tovuInit()) return 2;
    printf("platform 0x%08X\n", (unsigned)tovuGetPlatform());
    tovuTerminate();
    return 0;
}

/* monitors: lists the monitors with their video modes, then changes the primary monitor's gamma
 * and puts the original ramp back. Needs no window.
 *
 *   monitors
 *
 * Exits with 1 when the ramp read back after the restoration differs from the original.
 */
#include <tovu/tovu.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void onError(int code, const char* description) {
    fprintf(stderr, "tovu error 0x%08x: %s\n", code, description);
}

static void printMode(const char* label, const TovuVidMode* mode) {
    printf("%s%dx%d, %d Hz, %d/%d/%d bits\n", label, mode->width, mode->height, mode->refreshRate,
           mode->redBits, mode->greenBits, mode->blueBits);
}

static void listMonitor(TovuMonitor* monitor, int primary) {
    int x, y, widthMM, heightMM, count;
    tovuGetMonitorPos(monitor, &x, &y);
    tovuGetMonitorPhysicalSize(monitor, &widthMM, &heightMM);
    printf("monitor \"%s\"%s at %d,%d, %dx%d mm\n", tovuGetMonitorName(monitor),
           primary ? " (primary)" : "", x, y, widthMM, heightMM);
    printMode("  current: ", tovuGetVideoMode(monitor));
    /* The list is sorted from the smallest mode to the largest. */
    const TovuVidMode* modes = tovuGetVideoModes(monitor, &count);
    for (int i = 0; i < count; i++) printMode("  mode:    ", &modes[i]);
}

/* A copy of a ramp: the library's own is valid only until the next gamma call. */
static TovuGammaRamp copyRamp(const TovuGammaRamp* ramp) {
    TovuGammaRamp copy = {NULL, NULL, NULL, ramp->size};
    const size_t bytes = ramp->size * sizeof(unsigned short);
    copy.red = memcpy(malloc(bytes), ramp->red, bytes);
    copy.green = memcpy(malloc(bytes), ramp->green, bytes);
    copy.blue = memcpy(malloc(bytes), ramp->blue, bytes);
    return copy;
}

static int sameRamp(const TovuGammaRamp* a, const TovuGammaRamp* b) {
    const size_t bytes = a->size * sizeof(unsigned short);
    return a->size == b->size && !memcmp(a->red, b->red, bytes) &&
           !memcmp(a->green, b->green, bytes) && !memcmp(a->blue, b->blue, bytes);
}

int main(void) {
    tovuSetErrorCallback(onError);
    if (!tovuInit()) return 1;

    int count;
    TovuMonitor** monitors = tovuGetMonitors(&count);
    TovuMonitor* primary = tovuGetPrimaryMonitor();
    for (int i = 0; i < count; i++) listMonitor(monitors[i], monitors[i] == primary);

    int status = 0;
    const TovuGammaRamp* ramp = tovuGetGammaRamp(primary);
    if (!ramp || ramp->size < 2) {
        printf("gamma: not available on this monitor\n");
    } else {
        TovuGammaRamp original = copyRamp(ramp);
        const unsigned int middle = original.size / 2;
        printf("gamma: %u entries, middle %u\n", original.size, original.red[middle]);

        tovuSetGamma(primary, 2.2f);
        ramp = tovuGetGammaRamp(primary);
        if (ramp) printf("gamma 2.2: middle %u\n", ramp->red[middle]);

        tovuSetGammaRamp(primary, &original);
        ramp = tovuGetGammaRamp(primary);
        const int restored = ramp && sameRamp(ramp, &original);
        printf("gamma: original ramp %s\n", restored ? "restored" : "NOT restored");
        status = restored ? 0 : 1;
        free(original.red);
        free(original.green);
        free(original.blue);
    }

    tovuTerminate();
    return status;
}

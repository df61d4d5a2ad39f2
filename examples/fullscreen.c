/* fullscreen: a full-screen window on the primary monitor in its smallest video mode; the
 * monitor's own mode comes back when the window is destroyed.
 *
 *   fullscreen              run until Escape; F11 switches between windowed and full screen
 *   fullscreen --frames N   draw N frames, check a pixel of the last one, exit
 *
 * Exits with 1 when the pixel is wrong or the monitor's mode was not restored.
 */
#include <tovu/tovu.h>

#include <GL/gl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void onError(int code, const char* description) {
    fprintf(stderr, "tovu error 0x%08x: %s\n", code, description);
}

static TovuVidMode wanted;

static void onKey(TovuWindow* window, int key, int scancode, int action, int mods) {
    (void)scancode;
    (void)mods;
    if (key == TOVU_KEY_ESCAPE && action == TOVU_PRESS) tovuSetWindowShouldClose(window, 1);
#ifdef TOVU_HAS_WINDOW_MONITOR
    /* The same window and context, windowed or full screen again in the wanted mode. */
    if (key == TOVU_KEY_F11 && action == TOVU_PRESS) {
        TovuMonitor* monitor = tovuGetPrimaryMonitor();
        const int windowed = tovuGetWindowMonitor(window) != NULL;
        if (windowed)
            tovuSetWindowMonitor(window, NULL, 100, 100, 640, 480, TOVU_DONT_CARE);
        else
            /* A mode of unknown rate (0) leaves the rate open. */
            tovuSetWindowMonitor(window, monitor, 0, 0, wanted.width, wanted.height,
                                 wanted.refreshRate > 0 ? wanted.refreshRate : TOVU_DONT_CARE);
        const TovuVidMode* now = tovuGetVideoMode(monitor);
        printf("%s: monitor in %dx%d\n", windowed ? "windowed" : "full screen again", now->width,
               now->height);
    }
#endif
}

int main(int argc, char** argv) {
    long frames = argc == 3 && !strcmp(argv[1], "--frames") ? strtol(argv[2], NULL, 10) : -1;
    /* Lines go out as they happen, also into a file or a pipe. */
    setvbuf(stdout, NULL, _IONBF, 0);

    tovuSetErrorCallback(onError);
    if (!tovuInit()) return 1;

    TovuMonitor* monitor = tovuGetPrimaryMonitor();
    const TovuVidMode desktop = *tovuGetVideoMode(monitor);
    int count;
    const TovuVidMode* modes = tovuGetVideoModes(monitor, &count);
    wanted = modes[0]; /* the smallest */
    printf("%s: desktop %dx%d, asking for %dx%d at %d Hz\n", tovuGetMonitorName(monitor),
           desktop.width, desktop.height, wanted.width, wanted.height, wanted.refreshRate);

    /* A full-screen window gets the mode closest to its size and these hints. */
    tovuWindowHint(TOVU_RED_BITS, wanted.redBits);
    tovuWindowHint(TOVU_GREEN_BITS, wanted.greenBits);
    tovuWindowHint(TOVU_BLUE_BITS, wanted.blueBits);
    tovuWindowHint(TOVU_REFRESH_RATE, wanted.refreshRate);
    TovuWindow* window =
        tovuCreateWindow(wanted.width, wanted.height, "tovu full screen", monitor, NULL);
    if (!window) {
        tovuTerminate();
        return 1;
    }
    tovuSetKeyCallback(window, onKey);
    tovuMakeContextCurrent(window);
    tovuSwapInterval(1);

    const TovuVidMode* now = tovuGetVideoMode(monitor);
    printf("full screen: monitor in %dx%d\n", now->width, now->height);
    int status = now->width == wanted.width && now->height == wanted.height ? 0 : 1;

    for (long frame = 0; !tovuWindowShouldClose(window) && frame != frames; frame++) {
        int width, height;
        tovuGetFramebufferSize(window, &width, &height);
        glViewport(0, 0, width, height);
        glClearColor(0.0f, 0.6f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (frame + 1 == frames) {
            unsigned char pixel[4];
            glReadPixels(width - 1, height - 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
            printf("framebuffer %dx%d, top right pixel %d %d %d\n", width, height, pixel[0],
                   pixel[1], pixel[2]);
            if (pixel[0] != 0 || abs(pixel[1] - 153) > 2 || abs(pixel[2] - 77) > 2) status = 1;
        }
        tovuSwapBuffers(window);
        tovuPollEvents();
    }

    tovuDestroyWindow(window);
    now = tovuGetVideoMode(monitor);
    printf("window closed: monitor in %dx%d\n", now->width, now->height);
    if (now->width != desktop.width || now->height != desktop.height) status = 1;

    tovuTerminate();
    return status;
}

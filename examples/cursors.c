/* cursors: the six standard cursors, one made from an image, and the three cursor modes.
 *
 *   cursors              keys 1-6 standard cursors, 7 the image, 0 the default;
 *                        N normal, H hidden, D disabled (the cursor is captured: Escape frees it);
 *                        Escape in normal mode quits
 *   cursors --frames N   go through every cursor and mode by itself, then exit
 *
 * Exits with 1 when a cursor cannot be made or a mode does not read back as set.
 */
#include <tovu/tovu.h>

#include <GL/gl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const struct {
    int shape;
    const char* name;
} shapes[] = {
    {TOVU_ARROW_CURSOR, "arrow"},
    {TOVU_IBEAM_CURSOR, "I-beam"},
    {TOVU_CROSSHAIR_CURSOR, "crosshair"},
    {TOVU_HAND_CURSOR, "hand"},
    {TOVU_HRESIZE_CURSOR, "horizontal resize"},
    {TOVU_VRESIZE_CURSOR, "vertical resize"},
};
enum { SHAPES = sizeof shapes / sizeof shapes[0] };

static const struct {
    int mode;
    const char* name;
} modes[] = {
    {TOVU_CURSOR_NORMAL, "normal"},
    {TOVU_CURSOR_HIDDEN, "hidden"},
    {TOVU_CURSOR_DISABLED, "disabled"},
};

static TovuCursor* cursors[SHAPES + 1]; /* the standard ones, then the image */
static int failed;

static void onError(int code, const char* description) {
    fprintf(stderr, "tovu error 0x%08x: %s\n", code, description);
}

/* A 32x32 white ring with a black rim on transparency, hot spot in the middle. */
static TovuCursor* makeImageCursor(void) {
    enum { SIZE = 32 };
    unsigned char pixels[SIZE * SIZE * 4];
    for (int y = 0; y < SIZE; y++) {
        for (int x = 0; x < SIZE; x++) {
            const int dx = 2 * x - SIZE + 1, dy = 2 * y - SIZE + 1, d = dx * dx + dy * dy;
            unsigned char* p = pixels + (y * SIZE + x) * 4;
            const int ring = d > 18 * 18 && d < 28 * 28, rim = d >= 28 * 28 && d < 31 * 31;
            p[0] = p[1] = p[2] = ring ? 255 : 0;
            p[3] = ring || rim ? 255 : 0;
        }
    }
    const TovuImage image = {SIZE, SIZE, pixels};
    return tovuCreateCursor(&image, SIZE / 2, SIZE / 2);
}

/* index 0..SHAPES-1 a standard cursor, SHAPES the image, -1 the default. */
static void selectCursor(TovuWindow* window, int index) {
    tovuSetCursor(window, index < 0 ? NULL : cursors[index]);
    printf("cursor: %s\n", index < 0 ? "default" : index < SHAPES ? shapes[index].name : "image");
}

static void selectMode(TovuWindow* window, int index) {
    tovuSetInputMode(window, TOVU_CURSOR, modes[index].mode);
    const int now = tovuGetInputMode(window, TOVU_CURSOR);
    printf("mode: %s%s\n", modes[index].name, now == modes[index].mode ? "" : " (NOT set)");
    if (now != modes[index].mode) failed = 1;
}

static void onKey(TovuWindow* window, int key, int scancode, int action, int mods) {
    (void)scancode;
    (void)mods;
    if (action != TOVU_PRESS) return;
    if (key >= TOVU_KEY_1 && key <= TOVU_KEY_1 + SHAPES) selectCursor(window, key - TOVU_KEY_1);
    if (key == TOVU_KEY_0) selectCursor(window, -1);
    if (key == TOVU_KEY_N) selectMode(window, 0);
    if (key == TOVU_KEY_H) selectMode(window, 1);
    if (key == TOVU_KEY_D) selectMode(window, 2);
    if (key == TOVU_KEY_ESCAPE) {
        if (tovuGetInputMode(window, TOVU_CURSOR) == TOVU_CURSOR_DISABLED)
            selectMode(window, 0);
        else
            tovuSetWindowShouldClose(window, 1);
    }
}

/* In disabled mode the position is virtual and unbounded: good for mouse-look. */
static void onCursorPos(TovuWindow* window, double x, double y) {
    if (tovuGetInputMode(window, TOVU_CURSOR) == TOVU_CURSOR_DISABLED)
        printf("virtual cursor %.0f %.0f\n", x, y);
}

int main(int argc, char** argv) {
    long frames = argc == 3 && !strcmp(argv[1], "--frames") ? strtol(argv[2], NULL, 10) : -1;

    tovuSetErrorCallback(onError);
    if (!tovuInit()) return 1;
    TovuWindow* window = tovuCreateWindow(400, 300, "tovu cursors", NULL, NULL);
    if (!window) {
        tovuTerminate();
        return 1;
    }
    tovuSetKeyCallback(window, onKey);
    tovuSetCursorPosCallback(window, onCursorPos);
    tovuMakeContextCurrent(window);
    tovuSwapInterval(1);

    for (int i = 0; i < SHAPES; i++) cursors[i] = tovuCreateStandardCursor(shapes[i].shape);
    cursors[SHAPES] = makeImageCursor();
    for (int i = 0; i <= SHAPES; i++)
        if (!cursors[i]) failed = 1;

    for (long frame = 0; !failed && !tovuWindowShouldClose(window) && frame != frames; frame++) {
        /* The unattended run: one step per frame, the cursors first, then the modes. */
        if (frames > 0 && frame <= SHAPES) selectCursor(window, (int)frame);
        if (frames > 0 && frame > SHAPES && frame <= SHAPES + 3)
            selectMode(window, (int)(frame - SHAPES - 1));
        glClearColor(0.3f, 0.3f, 0.35f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        tovuSwapBuffers(window);
        tovuPollEvents();
    }

    /* Destroying a cursor that a window shows puts the default one back on that window. */
    for (int i = 0; i <= SHAPES; i++) tovuDestroyCursor(cursors[i]);
    tovuTerminate();
    return failed;
}

/* clipboard: reads the clipboard, puts its own text there, and keeps serving it to other
 * programs while it runs.
 *
 *   clipboard [TEXT]              run until the window is closed (or Escape); Control+V prints
 *                                 the clipboard, Control+C copies TEXT again
 *   clipboard --frames N [TEXT]   exit after N frames
 *
 * TEXT is "Hello from tovu" unless given. Exits with 1 when the text does not read back.
 */
#include <tovu/tovu.h>

#include <GL/gl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char* text = "Hello from tovu";

static void onError(int code, const char* description) {
    fprintf(stderr, "tovu error 0x%08x: %s\n", code, description);
}

static void printClipboard(TovuWindow* window) {
    /* The string belongs to the library and stays valid until the next clipboard call. */
    const char* held = tovuGetClipboardString(window);
    printf("clipboard holds: %s\n", held ? held : "(nothing)");
}

static void onKey(TovuWindow* window, int key, int scancode, int action, int mods) {
    (void)scancode;
    if (action != TOVU_PRESS) return;
    if (key == TOVU_KEY_ESCAPE) tovuSetWindowShouldClose(window, 1);
    if (key == TOVU_KEY_V && (mods & TOVU_MOD_CONTROL)) printClipboard(window);
    if (key == TOVU_KEY_C && (mods & TOVU_MOD_CONTROL)) {
        tovuSetClipboardString(window, text);
        printf("copied: %s\n", text);
    }
}

int main(int argc, char** argv) {
    long frames = -1;
    int arg = 1;
    if (argc > 2 && !strcmp(argv[1], "--frames")) {
        frames = strtol(argv[2], NULL, 10);
        arg = 3;
    }
    if (arg < argc) text = argv[arg];
    /* Lines go out as they happen, also into a file or a pipe. */
    setvbuf(stdout, NULL, _IONBF, 0);

    tovuSetErrorCallback(onError);
    if (!tovuInit()) return 1;
    TovuWindow* window = tovuCreateWindow(300, 200, "tovu clipboard", NULL, NULL);
    if (!window) {
        tovuTerminate();
        return 1;
    }
    tovuSetKeyCallback(window, onKey);
    tovuMakeContextCurrent(window);
    tovuSwapInterval(1);

    printClipboard(window);
    tovuSetClipboardString(window, text);
    const char* back = tovuGetClipboardString(window);
    const int status = back && !strcmp(back, text) ? 0 : 1;
    printf("copied: %s\n", text);

    /* Other programs ask this one for the text while it handles events. */
    for (long frame = 0; !status && !tovuWindowShouldClose(window) && frame != frames; frame++) {
        glClearColor(0.9f, 0.9f, 0.8f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        tovuSwapBuffers(window);
        if (frames < 0)
            tovuWaitEvents();
        else
            tovuPollEvents();
    }
    tovuTerminate();
    return status;
}

/* render_thread: a second thread renders while the main thread sleeps in tovuWaitEvents. After
 * each frame the render thread wakes the main thread with tovuPostEmptyEvent, which then puts the
 * frame count in the title (window functions belong to the main thread).
 *
 *   render_thread              run until the window is closed (or Escape)
 *   render_thread --frames N   render N frames, check a pixel of the last one, exit
 */
#include <tovu/tovu.h>

#include <GL/gl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Shared by the two threads, under the lock. */
static struct {
    pthread_mutex_t lock;
    long drawn;
    int quit;
    int finished;
    int status;
} shared = {PTHREAD_MUTEX_INITIALIZER, 0, 0, 0, 0};

static TovuWindow* window;
static long frames = -1;

static void onError(int code, const char* description) {
    fprintf(stderr, "tovu error 0x%08x: %s\n", code, description);
}

static void onKey(TovuWindow* w, int key, int scancode, int action, int mods) {
    (void)scancode;
    (void)mods;
    if (key == TOVU_KEY_ESCAPE && action == TOVU_PRESS) tovuSetWindowShouldClose(w, 1);
}

static void* render(void* unused) {
    (void)unused;
    /* The context was released by the main thread: a context is current on one thread only. */
    tovuMakeContextCurrent(window);
    int status = 0, quit = 0;
    for (long frame = 0; !quit && frame != frames; frame++) {
        const float shade = (float)(frame % 64) / 63.0f;
        glClearColor(shade, 0.25f, 1.0f - shade, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (frame + 1 == frames) {
            unsigned char pixel[4];
            glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
            printf("render thread, last frame: %d %d %d\n", pixel[0], pixel[1], pixel[2]);
            const int red = (int)(shade * 255.0f + 0.5f);
            if (abs(pixel[0] - red) > 2 || abs(pixel[1] - 64) > 2 ||
                abs(pixel[2] - (255 - red)) > 2)
                status = 1;
        }
        tovuSwapBuffers(window);

        pthread_mutex_lock(&shared.lock);
        shared.drawn = frame + 1;
        quit = shared.quit;
        pthread_mutex_unlock(&shared.lock);
        tovuPostEmptyEvent();
    }
    tovuMakeContextCurrent(NULL);

    pthread_mutex_lock(&shared.lock);
    shared.finished = 1;
    shared.status = status;
    pthread_mutex_unlock(&shared.lock);
    tovuPostEmptyEvent();
    return NULL;
}

int main(int argc, char** argv) {
    if (argc == 3 && !strcmp(argv[1], "--frames")) frames = strtol(argv[2], NULL, 10);

    tovuSetErrorCallback(onError);
    if (!tovuInit()) return 1;
    window = tovuCreateWindow(320, 240, "tovu render thread", NULL, NULL);
    if (!window) {
        tovuTerminate();
        return 1;
    }
    tovuSetKeyCallback(window, onKey);
    tovuMakeContextCurrent(NULL);

    pthread_t thread;
    if (pthread_create(&thread, NULL, render, NULL) != 0) {
        tovuTerminate();
        return 1;
    }

    long shown = 0;
    int finished = 0;
    while (!finished && !tovuWindowShouldClose(window)) {
        tovuWaitEvents();
        pthread_mutex_lock(&shared.lock);
        const long drawn = shared.drawn;
        finished = shared.finished;
        pthread_mutex_unlock(&shared.lock);
        if (drawn != shown) {
            char title[64];
            snprintf(title, sizeof title, "tovu render thread: frame %ld", drawn);
            tovuSetWindowTitle(window, title);
            shown = drawn;
        }
    }

    pthread_mutex_lock(&shared.lock);
    shared.quit = 1;
    pthread_mutex_unlock(&shared.lock);
    pthread_join(thread, NULL);
    printf("main thread: %ld frames drawn\n", shared.drawn);

    tovuTerminate();
    return shared.status;
}

/* shared_context: two windows whose contexts share objects. The first window's context makes a
 * texture; the second window, created to share with it, draws with that texture.
 *
 *   shared_context              run until a window is closed (or Escape)
 *   shared_context --frames N   draw N frames, check a pixel of the second window, exit
 */
#include <tovu/tovu.h>

#include <GL/gl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void onError(int code, const char* description) {
    fprintf(stderr, "tovu error 0x%08x: %s\n", code, description);
}

static void onKey(TovuWindow* window, int key, int scancode, int action, int mods) {
    (void)scancode;
    (void)mods;
    if (key == TOVU_KEY_ESCAPE && action == TOVU_PRESS) tovuSetWindowShouldClose(window, 1);
}

/* Fills the window with the texture, tinted: each context has its own state, so each window
 * enables texturing itself; only the texture object is shared. */
static void draw(TovuWindow* window, GLuint texture, float tint) {
    int width, height;
    tovuMakeContextCurrent(window);
    tovuGetFramebufferSize(window, &width, &height);
    glViewport(0, 0, width, height);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor3f(tint, tint, tint);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f), glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(1.0f, 0.0f), glVertex2f(1.0f, -1.0f);
    glTexCoord2f(1.0f, 1.0f), glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f), glVertex2f(-1.0f, 1.0f);
    glEnd();
}

int main(int argc, char** argv) {
    long frames = argc == 3 && !strcmp(argv[1], "--frames") ? strtol(argv[2], NULL, 10) : -1;

    tovuSetErrorCallback(onError);
    if (!tovuInit()) return 1;

    TovuWindow* first = tovuCreateWindow(240, 180, "tovu shared: first", NULL, NULL);
    if (!first) {
        tovuTerminate();
        return 1;
    }
    /* A 2x2 checkerboard, made in the first window's context. */
    static const unsigned char texels[] = {255, 128, 0,   255, 0,   64,  255, 255,
                                           0,   64,  255, 255, 255, 128, 0,   255};
    GLuint texture;
    tovuMakeContextCurrent(first);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);

    TovuWindow* second = tovuCreateWindow(240, 180, "tovu shared: second", NULL, first);
    if (!second) {
        tovuTerminate();
        return 1;
    }
    tovuSetWindowPos(second, 300, 100);
    tovuSetKeyCallback(first, onKey);
    tovuSetKeyCallback(second, onKey);

    int status = 0;
    for (long frame = 0; frame != frames; frame++) {
        if (tovuWindowShouldClose(first) || tovuWindowShouldClose(second)) break;
        draw(first, texture, 1.0f);
        draw(second, texture, 0.5f);
        if (frame + 1 == frames) {
            /* The lower left quarter of the second window shows texel 0, at half strength. */
            int width, height;
            unsigned char pixel[4];
            tovuGetFramebufferSize(second, &width, &height);
            glReadPixels(width / 4, height / 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
            printf("second window, lower left: %d %d %d\n", pixel[0], pixel[1], pixel[2]);
            if (abs(pixel[0] - 128) > 2 || abs(pixel[1] - 64) > 2 || pixel[2] > 2) status = 1;
        }
        tovuSwapBuffers(first);
        tovuSwapBuffers(second);
        tovuPollEvents();
    }

    tovuMakeContextCurrent(first);
    glDeleteTextures(1, &texture);
    tovuTerminate();
    return status;
}

/* tovu demo: opens a window with an OpenGL context, draws a moving scene and prints the
 * library's events as they arrive.
 *
 *   tovu_demo                                  run until the window is closed (or Escape)
 *   tovu_demo --frames 120 --screenshot a.png  draw 120 frames, save the last one, exit
 *
 * Escape or the window manager's close button ends it.
 */
#include <tovu/tovu.h>

#include <GL/gl.h>
#include <math.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Parses the command line, opens a window and runs a draw, swap and poll loop until the window is
   told to close or the frame limit is reached. Event handlers print what the library reports and
   leave the scene alone; the key handler also sets the close flag that the loop tests. The scene
   is computed from the current time and framebuffer size, so no animation state is carried between
   frames. A screenshot, when asked for, is read from the back buffer between drawing and swapping. */
static const double kPi = 3.14159265358979323846;

static void onError(int code, const char* description) {
    fprintf(stderr, "error 0x%08x: %s\n", code, description);
}

/* A value other than press or release counts as a repeat, so a new action would be printed as
   "repeat". */
static const char* actionName(int action) {
    return action == TOVU_PRESS ? "press" : action == TOVU_RELEASE ? "release" : "repeat";
}

static void onKey(TovuWindow* window, int key, int scancode, int action, int mods) {
    printf("key %d (scancode %d) %s, mods 0x%x\n", key, scancode, actionName(action), mods);
    /* Only sets a flag: the loop in main notices it at its next test, after the current pass is
       complete. */
    if (key == TOVU_KEY_ESCAPE && action == TOVU_PRESS) tovuSetWindowShouldClose(window, 1);
}

static void onChar(TovuWindow* window, unsigned int codepoint) {
    (void)window;
    /* %04X pads to four digits but does not cut longer values: 0x41 prints as U+0041, 0x1F600 as
       U+1F600. */
    printf("char U+%04X\n", codepoint);
}

static void onMouseButton(TovuWindow* window, int button, int action, int mods) {
    (void)window;
    printf("mouse button %d %s, mods 0x%x\n", button, actionName(action), mods);
}

static void onCursorPos(TovuWindow* window, double x, double y) {
    (void)window;
    printf("cursor %.1f %.1f\n", x, y);
}

static void onCursorEnter(TovuWindow* window, int entered) {
    (void)window;
    printf("cursor %s\n", entered ? "entered" : "left");
}

static void onScroll(TovuWindow* window, double x, double y) {
    (void)window;
    printf("scroll %.2f %.2f\n", x, y);
}

static void onDrop(TovuWindow* window, int count, const char** paths) {
    (void)window;
    for (int i = 0; i < count; i++) printf("drop %s\n", paths[i]);
}

static void onFocus(TovuWindow* window, int focused) {
    (void)window;
    printf("focus %s\n", focused ? "gained" : "lost");
}

static void onIconify(TovuWindow* window, int iconified) {
    (void)window;
    printf("%s\n", iconified ? "iconified" : "restored");
}

static void onPos(TovuWindow* window, int x, int y) {
    (void)window;
    printf("window position %d %d\n", x, y);
}

static void onSize(TovuWindow* window, int width, int height) {
    (void)window;
    printf("window size %dx%d\n", width, height);
}

static void onFramebufferSize(TovuWindow* window, int width, int height) {
    (void)window;
    printf("framebuffer size %dx%d\n", width, height);
}

static void onRefresh(TovuWindow* window) {
    (void)window;
    printf("refresh\n");
}

static void onClose(TovuWindow* window) {
    (void)window;
    printf("close requested\n");
}

/* A ring of coloured triangles turning around a pulsing square. */
static void drawScene(int width, int height, double t) {
    glViewport(0, 0, width, height);
    glClearColor(0.08f, 0.09f, 0.12f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    /* A zero height would divide by zero, so it counts as square. At 640x480 the aspect is 1.333. */
    const double aspect = height > 0 ? (double)width / height : 1.0;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    /* The view is always 2 units high and 2 * aspect wide, so shapes keep their proportions when
       the window is resized. */
    glOrtho(-aspect, aspect, -1.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    /* Half the square's side, swinging between 0.15 and 0.25 about once every 2.1 seconds (2 * pi
       / 3). */
    const float s = 0.2f + 0.05f * (float)sin(t * 3.0);
    glBegin(GL_QUADS);
    glColor3f(0.9f, 0.9f, 0.9f);
    glVertex2f(-s, -s);
    glVertex2f(s, -s);
    glVertex2f(s, s);
    glVertex2f(-s, s);
    glEnd();

    const int count = 8;
    for (int i = 0; i < count; i++) {
        /* The triangles sit 2 * pi / 8, or 45 degrees, apart; adding t turns the whole ring by one
           radian per second. */
        const double angle = t + i * 2.0 * kPi / count;
        glPushMatrix();
        /* GL applies the last transform to the vertices first: a triangle spins about its own
           centre, moves out 0.65, then is carried around the ring. Swapping the calls would change
           the path. The push and pop keep one triangle's transforms from adding to the next one's. */
        glRotated(angle * 180.0 / kPi, 0.0, 0.0, 1.0);
        glTranslated(0.65, 0.0, 0.0);
        glRotated(-t * 240.0, 0.0, 0.0, 1.0);
        glBegin(GL_TRIANGLES);
        /* The float factor comes first, so i / count is not an integer division; green runs from
           0.3 at i = 0 to 0.9125 at i = 7. */
        glColor3f(1.0f, 0.3f + 0.7f * i / count, 0.2f);
        glVertex2f(0.0f, 0.15f);
        glColor3f(0.2f, 0.6f, 1.0f);
        glVertex2f(-0.13f, -0.08f);
        glColor3f(0.3f, 1.0f, 0.4f);
        glVertex2f(0.13f, -0.08f);
        glEnd();
        glPopMatrix();
    }
}

/* Reads the frame just drawn (before the swap) and writes it as a PNG file through libpng. */
static int saveScreenshot(const char* path, int width, int height) {
    /* Three bytes per RGB pixel without padding; the buffer size, the GL read and the libpng write
       all depend on this layout. */
    const size_t stride = (size_t)width * 3;
    unsigned char* pixels = malloc(stride * height);
    if (!pixels) return 0;
    /* GL pads rows to 4 bytes by default. At width 641 a row is 1923 bytes and would be padded to
       1924, skewing the image and overrunning the buffer. */
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels);

    png_image image;
    /* libpng's simplified API needs the structure zeroed, with the version set, before it is used. */
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32)width;
    image.height = (png_uint_32)height;
    image.format = PNG_FORMAT_RGB;
    /* GL's rows run bottom to top: a negative stride makes libpng write them top first. */
    const int ok = png_image_write_to_file(&image, path, 0, pixels, -(png_int_32)stride, NULL);
    if (!ok) fprintf(stderr, "libpng: %s\n", image.message);
    free(pixels);
    return ok;
}

int main(int argc, char** argv) {
    long frames = -1; /* run until closed */
    const char* screenshot = NULL;
    for (int i = 1; i < argc; i++) {
        /* An option counts only when a value follows it; a trailing "--frames" falls through to
           the usage message and exit code 2. */
        if (!strcmp(argv[i], "--frames") && i + 1 < argc)
            frames = strtol(argv[++i], NULL, 10);
        else if (!strcmp(argv[i], "--screenshot") && i + 1 < argc)
            screenshot = argv[++i];
        else {
            fprintf(stderr, "usage: %s [--frames N] [--screenshot FILE.png]\n", argv[0]);
            return 2;
        }
    }
    /* Line buffering makes events show up promptly in a pipe or file too; it has to be set before
       the first output to stdout. */
    setvbuf(stdout, NULL, _IOLBF, 0);

    /* Installed before tovuInit so that a failure during initialisation is reported as well. */
    tovuSetErrorCallback(onError);
    if (!tovuInit()) return 1;
    printf("tovu %s\n", tovuGetVersionString());

    TovuWindow* window = tovuCreateWindow(640, 480, "tovu demo", NULL, NULL);
    if (!window) {
        tovuTerminate();
        return 1;
    }
    tovuSetKeyCallback(window, onKey);
    tovuSetCharCallback(window, onChar);
    tovuSetMouseButtonCallback(window, onMouseButton);
    tovuSetCursorPosCallback(window, onCursorPos);
    tovuSetCursorEnterCallback(window, onCursorEnter);
    tovuSetScrollCallback(window, onScroll);
    tovuSetDropCallback(window, onDrop);
    tovuSetWindowFocusCallback(window, onFocus);
    tovuSetWindowIconifyCallback(window, onIconify);
    tovuSetWindowPosCallback(window, onPos);
    tovuSetWindowSizeCallback(window, onSize);
    tovuSetFramebufferSizeCallback(window, onFramebufferSize);
    tovuSetWindowRefreshCallback(window, onRefresh);
    tovuSetWindowCloseCallback(window, onClose);

    /* The GL calls below, including glGetString, need a current context. */
    tovuMakeContextCurrent(window);
    tovuSwapInterval(1);
    printf("OpenGL %s, %s\n", (const char*)glGetString(GL_VERSION),
           (const char*)glGetString(GL_RENDERER));

    int status = 0;
    /* A negative limit is never equal to frame, so the loop runs until closed; a limit of 0 draws
       nothing. */
    for (long frame = 0; !tovuWindowShouldClose(window) && frame != frames; frame++) {
        int width, height;
        /* Asked again on each pass, so a resize takes effect in the next frame, in pixels as
           glViewport and glReadPixels need. */
        tovuGetFramebufferSize(window, &width, &height);
        drawScene(width, height, tovuGetTime());
        /* True on the last frame of a limited run: with 120 frames, at frame 119. It must come
           before the swap, which leaves the back buffer's contents undefined. */
        if (screenshot && frame + 1 == frames) {
            if (saveScreenshot(screenshot, width, height)) {
                printf("screenshot: %s\n", screenshot);
            } else {
                fprintf(stderr, "could not write %s\n", screenshot);
                status = 1;
            }
        }
        tovuSwapBuffers(window);
        tovuPollEvents();
    }

    tovuTerminate();
    return status;
}

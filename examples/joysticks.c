/* joysticks: reports joysticks as they are plugged in and out, and their axes and buttons as
 * they change. Connections are learnt by asking, here once per frame (gamepad.c shows the
 * joystick callback instead).
 *
 *   joysticks              run until the window is closed (or Escape)
 *   joysticks --frames N   exit after N frames
 */
#include <tovu/tovu.h>

#include <GL/gl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { JOYSTICKS = TOVU_JOYSTICK_LAST + 1, MAX_AXES = 64, MAX_BUTTONS = 128 };

/* What was seen of each slot last frame. */
static struct {
    int present;
    float axes[MAX_AXES];
    unsigned char buttons[MAX_BUTTONS];
} seen[JOYSTICKS];

static void onError(int code, const char* description) {
    fprintf(stderr, "tovu error 0x%08x: %s\n", code, description);
}

static void onKey(TovuWindow* window, int key, int scancode, int action, int mods) {
    (void)scancode;
    (void)mods;
    if (key == TOVU_KEY_ESCAPE && action == TOVU_PRESS) tovuSetWindowShouldClose(window, 1);
}

static void pollJoystick(int joy) {
    /* Any joystick query may find a device gone and free what an earlier query answered, so
     * each answer is copied before the next query. */
    float axes[MAX_AXES];
    unsigned char buttons[MAX_BUTTONS];
    int axisCount = 0, buttonCount = 0;
    int present = tovuJoystickPresent(joy);
    if (present) {
        const float* a = tovuGetJoystickAxes(joy, &axisCount);
        if (axisCount > MAX_AXES) axisCount = MAX_AXES;
        if (!a) axisCount = 0;
        if (axisCount) memcpy(axes, a, (size_t)axisCount * sizeof axes[0]);
        const unsigned char* b = tovuGetJoystickButtons(joy, &buttonCount);
        if (buttonCount > MAX_BUTTONS) buttonCount = MAX_BUTTONS;
        if (!b) buttonCount = 0;
        if (buttonCount) memcpy(buttons, b, (size_t)buttonCount * sizeof buttons[0]);
    }
    /* The last query: no joystick in the slot any more means it went during these. */
    const char* name = present ? tovuGetJoystickName(joy) : NULL;
    if (!name) present = 0;
    if (!present) axisCount = buttonCount = 0;

    if (present && !seen[joy].present) {
        printf("joystick %d connected: \"%s\", %d axes, %d buttons\n", joy + 1, name, axisCount,
               buttonCount);
        memset(&seen[joy], 0, sizeof seen[joy]);
    } else if (!present && seen[joy].present) {
        printf("joystick %d disconnected\n", joy + 1);
    }
    seen[joy].present = present;

    for (int i = 0; i < axisCount; i++) {
        if (axes[i] != seen[joy].axes[i])
            printf("joystick %d axis %d: %.3f\n", joy + 1, i, axes[i]);
        seen[joy].axes[i] = axes[i];
    }
    for (int i = 0; i < buttonCount; i++) {
        if (buttons[i] != seen[joy].buttons[i])
            printf("joystick %d button %d %s\n", joy + 1, i,
                   buttons[i] == TOVU_PRESS ? "pressed" : "released");
        seen[joy].buttons[i] = buttons[i];
    }
}

int main(int argc, char** argv) {
    long frames = argc == 3 && !strcmp(argv[1], "--frames") ? strtol(argv[2], NULL, 10) : -1;
    /* Lines go out as they happen, also into a file or a pipe. */
    setvbuf(stdout, NULL, _IONBF, 0);

    tovuSetErrorCallback(onError);
    if (!tovuInit()) return 1;
    TovuWindow* window = tovuCreateWindow(300, 200, "tovu joysticks", NULL, NULL);
    if (!window) {
        tovuTerminate();
        return 1;
    }
    tovuSetKeyCallback(window, onKey);
    tovuMakeContextCurrent(window);
    tovuSwapInterval(1);

    int count = 0;
    for (int joy = 0; joy < JOYSTICKS; joy++) count += tovuJoystickPresent(joy);
    if (!count) printf("no joystick connected\n");

    for (long frame = 0; !tovuWindowShouldClose(window) && frame != frames; frame++) {
        for (int joy = 0; joy < JOYSTICKS; joy++) pollJoystick(joy);
        glClearColor(0.2f, 0.2f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        tovuSwapBuffers(window);
        tovuPollEvents();
    }
    tovuTerminate();
    return 0;
}

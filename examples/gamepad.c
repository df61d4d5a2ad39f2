/* gamepad: every gamepad in the standard layout, its buttons and axes printed as they change;
 * connections through the joystick callback. Mapping lines for pads the library does not know
 * by their driver come from a file in the community database's format.
 *
 *   gamepad                         run until the window is closed (or Escape)
 *   gamepad --mappings FILE         load the lines in FILE first (gamecontrollerdb.txt)
 *   gamepad --frames N              exit after N frames
 *   gamepad --rumble                rumble while A is held (strong) and B (weak)
 */
#include <tovu/tovu.h>

#include <GL/gl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { JOYSTICKS = TOVU_JOYSTICK_LAST + 1 };

static const char* const buttonNames[TOVU_GAMEPAD_BUTTON_LAST + 1] = {
    "A",          "B",         "X",        "Y",          "left bumper", "right bumper",
    "back",       "start",     "guide",    "left thumb", "right thumb", "dpad up",
    "dpad right", "dpad down", "dpad left"};
static const char* const axisNames[TOVU_GAMEPAD_AXIS_LAST + 1] = {
    "left x", "left y", "right x", "right y", "left trigger", "right trigger"};

/* What was printed of each slot last. */
static struct {
    int gamepad;
    TovuGamepadState state;
} seen[JOYSTICKS];
static int rumble;

static void onError(int code, const char* description) {
    fprintf(stderr, "tovu error 0x%08x: %s\n", code, description);
}

static void onKey(TovuWindow* window, int key, int scancode, int action, int mods) {
    (void)scancode;
    (void)mods;
    if (key == TOVU_KEY_ESCAPE && action == TOVU_PRESS) tovuSetWindowShouldClose(window, 1);
}

static void onJoystick(int jid, int event) {
    if (event == TOVU_CONNECTED) {
        const char* guid = tovuGetJoystickGUID(jid);
        printf("joystick %d connected: %s\n", jid + 1, guid ? guid : "(gone)");
    } else {
        printf("joystick %d disconnected\n", jid + 1);
    }
}

static void loadMappings(const char* path) {
    FILE* file = fopen(path, "rb");
    if (!file) {
        fprintf(stderr, "cannot open %s\n", path);
        return;
    }
    size_t size = 0, room = 1 << 16;
    char* text = malloc(room);
    size_t got;
    while (text && (got = fread(text + size, 1, room - size - 1, file)) > 0) {
        size += got;
        if (room - size - 1 == 0) {
            char* bigger = realloc(text, room * 2);
            if (!bigger) break;
            text = bigger;
            room *= 2;
        }
    }
    fclose(file);
    if (!text) return;
    text[size] = '\0';
    printf("mappings from %s: %s\n", path,
           tovuUpdateGamepadMappings(text) ? "all lines read" : "some lines skipped");
    free(text);
}

static void pollGamepad(int jid) {
    TovuGamepadState state;
    const int gamepad = tovuGetGamepadState(jid, &state);
    if (gamepad && !seen[jid].gamepad) {
        const char* name = tovuGetGamepadName(jid);
        printf("gamepad %d: \"%s\"\n", jid + 1, name ? name : "");
        /* The resting state, so that only what differs from it is printed. */
        memset(&seen[jid].state, 0, sizeof seen[jid].state);
        seen[jid].state.axes[TOVU_GAMEPAD_AXIS_LEFT_TRIGGER] = -1.f;
        seen[jid].state.axes[TOVU_GAMEPAD_AXIS_RIGHT_TRIGGER] = -1.f;
    }
    seen[jid].gamepad = gamepad;
    if (!gamepad) return;
    for (int b = 0; b <= TOVU_GAMEPAD_BUTTON_LAST; b++) {
        if (state.buttons[b] != seen[jid].state.buttons[b])
            printf("gamepad %d %s %s\n", jid + 1, buttonNames[b],
                   state.buttons[b] == TOVU_PRESS ? "pressed" : "released");
    }
    for (int a = 0; a <= TOVU_GAMEPAD_AXIS_LAST; a++) {
        if (state.axes[a] != seen[jid].state.axes[a])
            printf("gamepad %d %s: %.3f\n", jid + 1, axisNames[a], state.axes[a]);
    }
    if (rumble &&
        (state.buttons[TOVU_GAMEPAD_BUTTON_A] != seen[jid].state.buttons[TOVU_GAMEPAD_BUTTON_A] ||
         state.buttons[TOVU_GAMEPAD_BUTTON_B] != seen[jid].state.buttons[TOVU_GAMEPAD_BUTTON_B])) {
        tovuSetJoystickRumble(jid, state.buttons[TOVU_GAMEPAD_BUTTON_A] ? 1.f : 0.f,
                              state.buttons[TOVU_GAMEPAD_BUTTON_B] ? 1.f : 0.f);
    }
    seen[jid].state = state;
}

int main(int argc, char** argv) {
    long frames = -1;
    const char* mappings = NULL;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--frames") && i + 1 < argc)
            frames = strtol(argv[++i], NULL, 10);
        else if (!strcmp(argv[i], "--mappings") && i + 1 < argc)
            mappings = argv[++i];
        else if (!strcmp(argv[i], "--rumble"))
            rumble = 1;
    }
    /* Lines go out as they happen, also into a file or a pipe. */
    setvbuf(stdout, NULL, _IONBF, 0);

    tovuSetErrorCallback(onError);
    if (!tovuInit()) return 1;
    if (mappings) loadMappings(mappings);
    TovuWindow* window = tovuCreateWindow(300, 200, "tovu gamepad", NULL, NULL);
    if (!window) {
        tovuTerminate();
        return 1;
    }
    tovuSetKeyCallback(window, onKey);
    tovuSetJoystickCallback(onJoystick);
    tovuMakeContextCurrent(window);
    tovuSwapInterval(1);

    int count = 0;
    for (int jid = 0; jid < JOYSTICKS; jid++) count += tovuJoystickPresent(jid);
    if (!count) printf("no joystick connected\n");

    for (long frame = 0; !tovuWindowShouldClose(window) && frame != frames; frame++) {
        for (int jid = 0; jid < JOYSTICKS; jid++) pollGamepad(jid);
        glClearColor(0.2f, 0.3f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        tovuSwapBuffers(window);
        tovuPollEvents();
    }
    tovuTerminate();
    return 0;
}

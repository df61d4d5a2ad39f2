/* event_viewer: prints every callback tovu makes, one line each, with the time in seconds.
 * Attach its output to input bug reports.
 *
 *   event_viewer              run until the window is closed (Escape is reported, not obeyed)
 *   event_viewer --frames N   pump events N times without waiting, then exit
 */
#include <tovu/tovu.h>

#include <GL/gl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* TOVU_KEY_<name> and its name. */
#define KEY(name) {TOVU_KEY_##name, #name},
/* Each KEY(...) expands to a whole entry with its own trailing comma, so the list has no commas
   between entries. Letters and digits are left out because keyName handles them by range before it
   searches here. A key missing from the table prints as UNKNOWN. */
static const struct {
    int key;
    const char* name;
} keyNames[] = {
    /* clang-format off */
    KEY(SPACE) KEY(APOSTROPHE) KEY(COMMA) KEY(MINUS) KEY(PERIOD) KEY(SLASH) KEY(SEMICOLON)
    KEY(EQUAL) KEY(LEFT_BRACKET) KEY(BACKSLASH) KEY(RIGHT_BRACKET) KEY(GRAVE) KEY(NON_US_1)
    KEY(NON_US_2) KEY(ESCAPE) KEY(ENTER) KEY(TAB) KEY(BACKSPACE) KEY(INSERT) KEY(DELETE) KEY(RIGHT)
    KEY(LEFT) KEY(DOWN) KEY(UP) KEY(PAGE_UP) KEY(PAGE_DOWN) KEY(HOME) KEY(END) KEY(CAPS_LOCK)
    KEY(SCROLL_LOCK) KEY(NUM_LOCK) KEY(PRINT_SCREEN) KEY(PAUSE) KEY(F1) KEY(F2) KEY(F3) KEY(F4)
    KEY(F5) KEY(F6) KEY(F7) KEY(F8) KEY(F9) KEY(F10) KEY(F11) KEY(F12) KEY(F13) KEY(F14) KEY(F15)
    KEY(F16) KEY(F17) KEY(F18) KEY(F19) KEY(F20) KEY(F21) KEY(F22) KEY(F23) KEY(F24) KEY(F25)
    KEY(KP_0) KEY(KP_1) KEY(KP_2) KEY(KP_3) KEY(KP_4) KEY(KP_5) KEY(KP_6) KEY(KP_7) KEY(KP_8)
    KEY(KP_9) KEY(KP_DECIMAL) KEY(KP_DIVIDE) KEY(KP_MULTIPLY) KEY(KP_SUBTRACT) KEY(KP_ADD)
    KEY(KP_ENTER) KEY(KP_EQUAL) KEY(LEFT_SHIFT) KEY(LEFT_CONTROL) KEY(LEFT_ALT) KEY(LEFT_SUPER)
    KEY(RIGHT_SHIFT) KEY(RIGHT_CONTROL) KEY(RIGHT_ALT) KEY(RIGHT_SUPER) KEY(MENU)
    /* clang-format on */
};

/* The token's name as in TOVU_KEY_<name>: letters and digits are themselves. */
static const char* keyName(int key) {
    /* Static, so it starts zeroed and outlives the call. Only the first byte is ever written,
       which leaves the second as the terminator. The next letter or digit overwrites the result,
       so print it before calling again. */
    static char single[2];
    if ((key >= TOVU_KEY_A && key <= TOVU_KEY_Z) || (key >= TOVU_KEY_0 && key <= TOVU_KEY_9)) {
        single[0] = (char)key;
        return single;
    }
    for (size_t i = 0; i < sizeof keyNames / sizeof keyNames[0]; i++)
        if (keyNames[i].key == key) return keyNames[i].name;
    return "UNKNOWN";
}

/* The names count from one while the index counts from zero: index 3 prints "4". The upper bound
   comes from the header and not from the array's size, so the array needs an entry for each index
   up to TOVU_MOUSE_BUTTON_LAST. */
static const char* buttonName(int button) {
    static const char* const names[] = {"left", "right", "middle", "4", "5", "6", "7", "8"};
    return button >= 0 && button <= TOVU_MOUSE_BUTTON_LAST ? names[button] : "unknown";
}

/* Any value other than press and release reads as "repeat". */
static const char* actionName(int action) {
    return action == TOVU_PRESS ? "press" : action == TOVU_RELEASE ? "release" : "repeat";
}

/* "shift+control", or "none". */
static const char* modsName(int mods) {
    /* All four names together take 24 characters and the terminator, so 32 is enough; a further
       modifier has to fit as well. Each call overwrites the last result, so one report line can
       hold only one modsName. */
    static char text[32];
    /* strcat appends, so the previous call's text must be cleared first. */
    text[0] = '\0';
    if (mods & TOVU_MOD_SHIFT) strcat(text, "+shift");
    if (mods & TOVU_MOD_CONTROL) strcat(text, "+control");
    if (mods & TOVU_MOD_ALT) strcat(text, "+alt");
    if (mods & TOVU_MOD_SUPER) strcat(text, "+super");
    /* Every name was added with a leading plus, and the first one is skipped here:
       "+shift+control" is returned as "shift+control". */
    return text[0] ? text + 1 : "none";
}

/* The code point as UTF-8, so the line shows the character itself. */
static const char* utf8(unsigned int c) {
    /* Room for the longest form, four bytes and the terminator. */
    static char text[5];
    if (c < 0x80) {
        text[0] = (char)c, text[1] = 0;
    } else if (c < 0x800) {
        /* The lead byte carries the high bits and each following byte six more: U+00E9 gives C3
           A9. The shift binds tighter than & and |, so c >> 6 needs no parentheses. */
        text[0] = (char)(0xC0 | c >> 6), text[1] = (char)(0x80 | (c & 0x3F)), text[2] = 0;
    } else if (c < 0x10000) {
        /* Three bytes, for example U+20AC gives E2 82 AC. */
        text[0] = (char)(0xE0 | c >> 12), text[1] = (char)(0x80 | (c >> 6 & 0x3F));
        text[2] = (char)(0x80 | (c & 0x3F)), text[3] = 0;
    } else {
        /* Four bytes, for example U+1F600 gives F0 9F 98 80. */
        text[0] = (char)(0xF0 | c >> 18), text[1] = (char)(0x80 | (c >> 12 & 0x3F));
        text[2] = (char)(0x80 | (c >> 6 & 0x3F)), text[3] = (char)(0x80 | (c & 0x3F)), text[4] = 0;
    }
    return text;
}

/* Callers pass the format without a newline, which is added here. It reads the library's clock, so
   main calls it only between tovuInit and tovuTerminate. */
static void report(const char* format, ...) {
    va_list args;
    va_start(args, format);
    printf("%8.3f ", tovuGetTime());
    vprintf(format, args);
    putchar('\n');
    va_end(args);
}

/* Errors come also from tovuInit, before the timer runs: these lines have no time. */
static void onError(int code, const char* description) {
    /* The empty string padded to eight columns takes the place of the time, so the text lines up
       with that of report. */
    printf("%8s error 0x%08x %s\n", "", code, description);
}

static void onMonitor(TovuMonitor* monitor, int event) {
    report("monitor \"%s\" %s", tovuGetMonitorName(monitor),
           event == TOVU_CONNECTED ? "connected" : "disconnected");
}

static void onPos(TovuWindow* window, int x, int y) {
    (void)window;
    report("position %d %d", x, y);
}

static void onSize(TovuWindow* window, int width, int height) {
    (void)window;
    report("size %d %d", width, height);
}

static void onFramebufferSize(TovuWindow* window, int width, int height) {
    (void)window;
    report("framebuffer %d %d", width, height);
}

static void onClose(TovuWindow* window) {
    (void)window;
    /* Only reports: the loop in main ends through tovuWindowShouldClose, and nothing here changes
       that flag. */
    report("close");
}

/* The only drawing in the program, since the loop in main just pumps events. The GL calls act on
   the current context, which main sets before the loop. */
static void onRefresh(TovuWindow* window) {
    report("refresh");
    glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    tovuSwapBuffers(window);
}

static void onFocus(TovuWindow* window, int focused) {
    (void)window;
    report("focus %s", focused ? "gained" : "lost");
}

static void onIconify(TovuWindow* window, int iconified) {
    (void)window;
    report("%s", iconified ? "iconified" : "restored");
}

#ifdef TOVU_HAS_MAXIMIZE
/* Compiled under the same macro as its registration in main; keep the two guards alike. */
static void onMaximize(TovuWindow* window, int maximized) {
    (void)window;
    report("%s", maximized ? "maximized" : "unmaximized");
}
#endif

static void onKey(TovuWindow* window, int key, int scancode, int action, int mods) {
    (void)window;
    /* keyName and modsName keep separate static buffers, so both results can stand in one line. */
    report("key %s scancode %d %s mods %s", keyName(key), scancode, actionName(action),
           modsName(mods));
}

static void onChar(TovuWindow* window, unsigned int codepoint) {
    (void)window;
    /* At least four hex digits, more when needed: U+0041, U+1F600. */
    report("char U+%04X %s", codepoint, utf8(codepoint));
}

static void onCharMods(TovuWindow* window, unsigned int codepoint, int mods) {
    (void)window;
    report("charmods U+%04X %s mods %s", codepoint, utf8(codepoint), modsName(mods));
}

static void onMouseButton(TovuWindow* window, int button, int action, int mods) {
    (void)window;
    report("button %s %s mods %s", buttonName(button), actionName(action), modsName(mods));
}

static void onCursorPos(TovuWindow* window, double x, double y) {
    (void)window;
    report("cursor %.1f %.1f", x, y);
}

static void onCursorEnter(TovuWindow* window, int entered) {
    (void)window;
    report("cursor %s", entered ? "entered" : "left");
}

static void onScroll(TovuWindow* window, double x, double y) {
    (void)window;
    report("scroll %.2f %.2f", x, y);
}

static void onDrop(TovuWindow* window, int count, const char** paths) {
    (void)window;
    /* One line for each path, numbered from 1: two files give "drop 1/2" and "drop 2/2". */
    for (int i = 0; i < count; i++) report("drop %d/%d %s", i + 1, count, paths[i]);
}

int main(int argc, char** argv) {
    /* Without the option frames is -1, which the frame counter, rising from 0, does not meet, so
       only closing the window ends the loop. With N = 0 the loop body never runs. */
    long frames = argc == 3 && !strcmp(argv[1], "--frames") ? strtol(argv[2], NULL, 10) : -1;
    /* Lines go out as they happen, also into a file or a pipe. */
    setvbuf(stdout, NULL, _IONBF, 0);

    /* Set before tovuInit so that a failing start still prints its reason. */
    tovuSetErrorCallback(onError);
    if (!tovuInit()) return 1;
    report("tovu %s", tovuGetVersionString());
    tovuSetMonitorCallback(onMonitor);

    TovuWindow* window = tovuCreateWindow(400, 300, "tovu event viewer", NULL, NULL);
    if (!window) {
        tovuTerminate();
        return 1;
    }
    tovuSetWindowPosCallback(window, onPos);
    tovuSetWindowSizeCallback(window, onSize);
    tovuSetFramebufferSizeCallback(window, onFramebufferSize);
    tovuSetWindowCloseCallback(window, onClose);
    tovuSetWindowRefreshCallback(window, onRefresh);
    tovuSetWindowFocusCallback(window, onFocus);
    tovuSetWindowIconifyCallback(window, onIconify);
#ifdef TOVU_HAS_MAXIMIZE
    /* An addition to API 3.1.1: the macro says the header has it. */
    tovuSetWindowMaximizeCallback(window, onMaximize);
#endif
    tovuSetKeyCallback(window, onKey);
    tovuSetCharCallback(window, onChar);
    tovuSetCharModsCallback(window, onCharMods);
    tovuSetMouseButtonCallback(window, onMouseButton);
    tovuSetCursorPosCallback(window, onCursorPos);
    tovuSetCursorEnterCallback(window, onCursorEnter);
    tovuSetScrollCallback(window, onScroll);
    tovuSetDropCallback(window, onDrop);
    tovuMakeContextCurrent(window);

    for (long frame = 0; !tovuWindowShouldClose(window) && frame != frames; frame++) {
        /* Waiting keeps an idle viewer from spinning, while a counted run must not block when no
           input comes. N counts calls to tovuPollEvents, not events: one call may print many lines
           or none. */
        if (frames < 0)
            tovuWaitEvents();
        else
            tovuPollEvents();
    }
    /* Must come before tovuTerminate, because report still asks the library for the time. */
    report("exit");
    tovuTerminate();
    return 0;
}

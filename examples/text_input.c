/* text_input: a one-line text field fed by the input method. Committed text is drawn in white;
 * the composition ("preedit") the input method is building is drawn underlined after it, its
 * converted segment in yellow and its caret as a bar, and the candidate window is placed at the
 * caret. The letters come from a tiny bitmap font of this program's own (3x5 pixels, capitals,
 * digits and a little punctuation; other characters as a block).
 *
 *   text_input               run until the window is closed (or Escape)
 *   text_input --frames N    exit after N frames
 *
 * Backspace deletes, F1 switches text input off and on (as for a game's controls), F2 cancels
 * the composition. Every change is printed as a line, which is how the tests read it.
 */
#include <tovu/tovu.h>

#include <GL/gl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define SCALE 4
#define ADVANCE (4 * SCALE)
#define MARGIN 16
#define MAX_TEXT 256

static unsigned int committed[MAX_TEXT];
static int committedCount;
static unsigned int composition[TOVU_PREEDIT_MAX_BYTES];
static int compositionCount, caret, segmentStart, segmentLength;
static int rectangle[4] = {-1, -1, -1, -1};

/* Rows of three pixels, top to bottom, the leftmost pixel in bit 2. */
static const unsigned char letters[26][5] = {
    {2, 5, 7, 5, 5}, {6, 5, 6, 5, 6}, {3, 4, 4, 4, 3}, {6, 5, 5, 5, 6}, {7, 4, 6, 4, 7},
    {7, 4, 6, 4, 4}, {3, 4, 5, 5, 3}, {5, 5, 7, 5, 5}, {7, 2, 2, 2, 7}, {1, 1, 1, 5, 2},
    {5, 5, 6, 5, 5}, {4, 4, 4, 4, 7}, {5, 7, 7, 5, 5}, {6, 5, 5, 5, 5}, {2, 5, 5, 5, 2},
    {6, 5, 6, 4, 4}, {2, 5, 5, 6, 3}, {6, 5, 6, 5, 5}, {3, 4, 2, 1, 6}, {7, 2, 2, 2, 2},
    {5, 5, 5, 5, 7}, {5, 5, 5, 5, 2}, {5, 5, 7, 7, 5}, {5, 5, 2, 5, 5}, {5, 5, 2, 2, 2},
    {7, 1, 2, 4, 7}};
static const unsigned char digits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {6, 1, 2, 4, 7}, {6, 1, 2, 1, 6}, {5, 5, 7, 1, 1},
    {7, 4, 6, 1, 6}, {3, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 6}};
static const struct {
    unsigned int codepoint;
    unsigned char rows[5];
} punctuation[] = {{' ', {0, 0, 0, 0, 0}}, {'.', {0, 0, 0, 0, 2}}, {',', {0, 0, 0, 2, 4}},
                   {'!', {2, 2, 2, 0, 2}}, {'?', {6, 1, 2, 0, 2}}, {'-', {0, 0, 7, 0, 0}},
                   {'\'', {2, 2, 0, 0, 0}}};
static const unsigned char block[5] = {7, 7, 7, 7, 7};

static const unsigned char* glyphOf(unsigned int codepoint) {
    size_t i;
    if (codepoint >= 'a' && codepoint <= 'z') return letters[codepoint - 'a'];
    if (codepoint >= 'A' && codepoint <= 'Z') return letters[codepoint - 'A'];
    if (codepoint >= '0' && codepoint <= '9') return digits[codepoint - '0'];
    for (i = 0; i < sizeof(punctuation) / sizeof(punctuation[0]); i++)
        if (punctuation[i].codepoint == codepoint) return punctuation[i].rows;
    return block;
}

static void box(int x, int y, int width, int height) {
    glVertex2i(x, y);
    glVertex2i(x + width, y);
    glVertex2i(x + width, y + height);
    glVertex2i(x, y + height);
}

static void drawGlyph(int x, int y, unsigned int codepoint) {
    const unsigned char* rows = glyphOf(codepoint);
    int row, column;
    for (row = 0; row < 5; row++)
        for (column = 0; column < 3; column++)
            if (rows[row] & (4 >> column)) box(x + column * SCALE, y + row * SCALE, SCALE, SCALE);
}

/* Decodes the library's UTF-8 (always valid) into code points. */
static int decode(const char* text, unsigned int* out, int capacity) {
    const unsigned char* s = (const unsigned char*)text;
    int count = 0;
    while (*s && count < capacity) {
        unsigned int c = *s++;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra) c &= 0x3Fu >> extra;
        while (extra-- > 0 && *s) c = (c << 6) | (*s++ & 0x3Fu);
        out[count++] = c;
    }
    return count;
}

static void placeCandidateWindow(TovuWindow* window) {
    const int x = MARGIN + (committedCount + caret) * ADVANCE, y = MARGIN - 4;
    const int height = 5 * SCALE + 8;
    if (rectangle[0] == x && rectangle[1] == y) return;
    rectangle[0] = x, rectangle[1] = y, rectangle[2] = 2, rectangle[3] = height;
    tovuSetPreeditCursorRectangle(window, x, y, 2, height);
    printf("cursor rectangle: %d %d 2 %d\n", x, y, height);
}

static void onPreedit(TovuWindow* window, const char* text, int newCaret, int start, int length) {
    compositionCount = decode(text, composition, TOVU_PREEDIT_MAX_BYTES);
    caret = newCaret, segmentStart = start, segmentLength = length;
    printf("preedit: '%s' caret %d segment %d+%d\n", text, newCaret, start, length);
    placeCandidateWindow(window);
}

static void onChar(TovuWindow* window, unsigned int codepoint) {
    if (committedCount < MAX_TEXT) committed[committedCount++] = codepoint;
    printf("commit: U+%04X\n", codepoint);
    placeCandidateWindow(window);
}

static void onKey(TovuWindow* window, int key, int scancode, int action, int mods) {
    (void)scancode, (void)mods;
    if (action == TOVU_RELEASE) return;
    printf("key: %d\n", key);
    if (key == TOVU_KEY_ESCAPE) tovuSetWindowShouldClose(window, 1);
    if (key == TOVU_KEY_BACKSPACE && committedCount > 0 && compositionCount == 0) {
        committedCount--;
        placeCandidateWindow(window);
    }
    if (key == TOVU_KEY_F1 && action == TOVU_PRESS) {
        const int on = !tovuGetInputMode(window, TOVU_TEXT_INPUT);
        tovuSetInputMode(window, TOVU_TEXT_INPUT, on);
        printf("text input: %s\n", on ? "on" : "off");
    }
    if (key == TOVU_KEY_F2 && action == TOVU_PRESS) {
        tovuResetPreedit(window);
        printf("composition cancelled\n");
    }
}

static void onError(int code, const char* description) {
    fprintf(stderr, "tovu error 0x%08x: %s\n", code, description);
}

static void draw(TovuWindow* window) {
    int width = 0, height = 0, i;
    tovuGetFramebufferSize(window, &width, &height);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);
    glClearColor(0.1f, 0.12f, 0.16f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_QUADS);
    glColor3f(1.0f, 1.0f, 1.0f);
    for (i = 0; i < committedCount; i++) drawGlyph(MARGIN + i * ADVANCE, MARGIN, committed[i]);
    for (i = 0; i < compositionCount; i++) {
        const int x = MARGIN + (committedCount + i) * ADVANCE;
        const int inSegment = i >= segmentStart && i < segmentStart + segmentLength;
        if (inSegment)
            glColor3f(1.0f, 0.85f, 0.2f);
        else
            glColor3f(0.6f, 0.8f, 1.0f);
        drawGlyph(x, MARGIN, composition[i]);
        box(x, MARGIN + 6 * SCALE, ADVANCE - 2, 2);
    }
    glColor3f(1.0f, 0.3f, 0.3f);
    box(MARGIN + (committedCount + caret) * ADVANCE - 3, MARGIN - 4, 2, 5 * SCALE + 8);
    glEnd();
}

int main(int argc, char** argv) {
    long frames = -1, frame;
    TovuWindow* window;
    if (argc > 2 && !strcmp(argv[1], "--frames")) frames = strtol(argv[2], NULL, 10);
    setvbuf(stdout, NULL, _IONBF, 0);

    tovuSetErrorCallback(onError);
    if (!tovuInit()) return 1;
    window = tovuCreateWindow(640, 120, "tovu text input", NULL, NULL);
    if (!window) {
        tovuTerminate();
        return 1;
    }
    tovuSetPreeditCallback(window, onPreedit);
    tovuSetCharCallback(window, onChar);
    tovuSetKeyCallback(window, onKey);
    tovuMakeContextCurrent(window);
    tovuSwapInterval(1);
    placeCandidateWindow(window);
    printf("ready\n");

    for (frame = 0; !tovuWindowShouldClose(window) && frame != frames; frame++) {
        draw(window);
        tovuSwapBuffers(window);
        if (frames < 0)
            tovuWaitEvents();
        else
            tovuPollEvents();
    }
    printf("text:");
    for (frame = 0; frame < committedCount; frame++) printf(" U+%04X", committed[frame]);
    printf("\n");
    tovuTerminate();
    return 0;
}

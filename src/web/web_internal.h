// What the web backend's files share: the page-side functions (defined in JavaScript in dom.cpp)
// and the event queue the DOM's listeners fill.
#pragma once

#include "core/internal.h"

#include <stdint.h>

// One DOM event as the page's listeners write it; the layout is read by dom.cpp's script, which
// writes the fields at these byte offsets.
struct TovuWebEvent {
    int32_t type;        // 0
    int32_t window;      // 4
    int32_t a, b, c, d;  // 8, 12, 16, 20
    double x, y;         // 24, 32
    char code[24];       // 40: KeyboardEvent.code, ASCII, NUL-terminated
};
static_assert(sizeof(TovuWebEvent) == 64, "the page's script writes 64-byte events");

enum TovuWebEventType {
    TOVU_WEB_KEY = 1,          // a: 1 press, 0 release, 2 repeat; c: modifier bits; code
    TOVU_WEB_CHAR = 2,         // a: code point; c: modifier bits
    TOVU_WEB_BUTTON = 3,       // a: MouseEvent.button; b: 1 press, 0 release; c: modifiers
    TOVU_WEB_MOTION = 4,       // x, y: CSS pixels in the canvas; a: 1 when x, y are movements
    TOVU_WEB_ENTER = 5,        // a: 1 entered, 0 left
    TOVU_WEB_SCROLL = 6,       // x, y: WheelEvent.deltaX, deltaY; a: deltaMode
    TOVU_WEB_RESIZE = 7,       // the canvas's size observation fired
    TOVU_WEB_VISIBILITY = 8,   // a: 1 hidden, 0 visible
    TOVU_WEB_FOCUS = 9,        // a: 1 focused, 0 blurred
    TOVU_WEB_FULLSCREEN = 10,  // a: 1 the canvas is the page's full-screen element, 0 not
    TOVU_WEB_DROP = 11,        // a: the drop's number; x, y: where, in CSS pixels
};

// The ring the listeners write at head and tovuPollEvents reads at tail; a full ring drops the
// newest event and counts it.
#define TOVU_WEB_QUEUE_SIZE 1024
struct TovuWebQueue {
    int32_t head;                              // 0
    int32_t tail;                              // 4
    int32_t dropped;                           // 8
    int32_t size;                              // 12
    TovuWebEvent events[TOVU_WEB_QUEUE_SIZE];  // 16
};

// Hands the queue to the page side (dom.cpp), whose script it installs; false without a page
// (a worker, Node).
bool _tovuWebInstall(TovuWebQueue* queue);

extern "C" {
// Page side (dom.cpp). Window and cursor ids are TovuWindowWeb::id and TovuCursorWeb::id.
int _tovuWebInstallScript(TovuWebQueue* queue);
void _tovuWebUninstall(void);
// Finds or makes the canvas, writes its CSS selector into `selector`; 0 when there is no page.
int _tovuWebCreateCanvas(int id, int width, int height, char* selector, int selectorSize);
void _tovuWebDestroyCanvas(int id);
// Writes CSS width, height and device-pixel width, height; resizes the backing store to match.
void _tovuWebSyncCanvas(int id, int* sizes);
void _tovuWebSetCanvasSize(int id, int width, int height);
void _tovuWebSetTitle(int id, const char* title);
void _tovuWebSetDisplayed(int id, int displayed, int focus);
int _tovuWebIsDisplayed(int id);
int _tovuWebIsFocused(int id);
int _tovuWebPageHidden(void);
// The files of a drop, written into Emscripten's file system: their count (-1 without a file
// system), the bytes of their NUL-terminated paths, then the paths themselves; forgotten after.
int _tovuWebDropCount(int drop, int* bytes);
void _tovuWebDropCopy(int drop, char* paths);
void _tovuWebDropForget(int drop);

void _tovuWebScreenSize(int* sizes);  // device-pixel width and height, CSS width and height
// Queues a size event for every window when devicePixelRatio changed since the last call: the
// size observation does not see every change of it (Chromium's emulated ratios).
void _tovuWebCheckRatio(void);
int _tovuWebCreateStandardCursor(int id, const char* css);  // css: a CSS cursor name
int _tovuWebCreateImageCursor(int id, const unsigned char* pixels, int width, int height, int xhot,
                              int yhot);
void _tovuWebDestroyCursor(int id);
// Cursor 0 is the page's default; mode is the window's cursor mode.
void _tovuWebApplyCursor(int window, int cursor, int mode);
void _tovuWebSetClipboard(const char* text);
int _tovuWebClipboardSize(void);  // UTF-8 bytes with the terminator; 0 when there is none
void _tovuWebCopyClipboard(char* buffer, int size);
// Emscripten's GL layer keeps the answers of glGetString and glGetStringi for all contexts
// alike; a context of the other WebGL version needs them read again.
void _tovuWebForgetGLStrings(void);
// The Gamepad API's pad in the slot: 1 when connected. The reads write at most `size` values
// and answer how many they wrote; the name is cut at a character boundary.
int _tovuWebGamepadPresent(int index);
int _tovuWebGamepadAxes(int index, float* axes, int size);
int _tovuWebGamepadButtons(int index, unsigned char* buttons, int size);
void _tovuWebGamepadName(int index, char* name, int size);
}

// Empties the event queue and hands it to the page-side listeners; false without a page.
bool _tovuWebInstallQueue(void);

extern "C" {
// Full screen for the canvas, asked for (0 when the browser would refuse) or left.
int _tovuWebRequestFullscreen(int id);
void _tovuWebExitFullscreen(int id);
// What the key of a KeyboardEvent.code types in the user's layout, from the browser's layout
// map once it has answered; 0 without one.
int _tovuWebLayoutKey(const char* code, char* name, int size);
double _tovuWebDevicePixelRatio(void);
}

// The KeyboardEvent.code of a scan code (a place in the backend's table), or null.
const char* _tovuWebCodeOfScancode(int scancode);
int _tovuWebScancodeOfKey(int key);

// The window a page-side id names, or null once it is gone.
TovuWindow* _tovuWebFindWindow(int id);
int _tovuWebKeyFromCode(const char* code, int* scancode);

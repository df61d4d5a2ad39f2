// The web build's parts of the core records: canvases with WebGL contexts, the DOM's events, the
// browser's clock and the one thread's current-context slot. Included by the core's internal
// header through TOVU_PLATFORM_HEADER; it names no Emscripten type, so the core compiles without
// Emscripten's headers.
#pragma once

#include <stdint.h>

struct TovuLibraryWeb {
    // Windows and cursors are named to the page's script by numbers never reused, so an event
    // queued for a window destroyed since finds nothing.
    int nextWindowId;
    int nextCursorId;
    double timeBase;   // milliseconds of performance.now() at time zero
    char* clipboard;   // the last answer of tovuGetClipboardString
    char keyName[16];  // the last answer of tovuGetKeyName
};

// One pad of the Gamepad API as last read: the answers of the joystick functions.
#define TOVU_WEB_JOYSTICK_AXES 32
#define TOVU_WEB_JOYSTICK_BUTTONS 64
struct TovuJoystickWeb {
    float axes[TOVU_WEB_JOYSTICK_AXES];
    unsigned char buttons[TOVU_WEB_JOYSTICK_BUTTONS];
    char name[128];
};

struct TovuWindowWeb {
    int id;
    intptr_t context;       // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
    int width, height;      // CSS pixels, as last reported
    int fbWidth, fbHeight;  // device pixels, as last reported
    double cursorX, cursorY;
    bool iconified;
    bool hovered;  // the pointer entered the canvas and has not left it
};

struct TovuMonitorWeb {
    int unused;
};

struct TovuCursorWeb {
    int id;
};

#define TOVU_PLATFORM_LIBRARY_STATE \
    TovuLibraryWeb web;             \
    TovuJoystickWeb joysticks[16];  \
    TovuWindow* currentContext;
#define TOVU_PLATFORM_WINDOW_STATE TovuWindowWeb web;
#define TOVU_PLATFORM_MONITOR_STATE TovuMonitorWeb web;
#define TOVU_PLATFORM_CURSOR_STATE TovuCursorWeb web;

// The fake backend's parts of the core records, for testing the core without a window system.
#pragma once

#include <stdint.h>

struct TovuFakeLibrary {
    int initCount;
};
struct TovuFakeWindow {
    int created;  // set once the fake created the "native" window
    int xpos, ypos, width, height;
    int fbWidth, fbHeight;
    int visible, iconified, focused;
    int maximized;
    double cursorX, cursorY;
};
struct TovuFakeMonitor {
    int id;  // the physical output this record stands for
    int xpos, ypos;
};
struct TovuFakeCursor {
    int handle;  // 0 until the fake created it
};

#define TOVU_PLATFORM_LIBRARY_STATE TovuFakeLibrary fake;
#define TOVU_PLATFORM_WINDOW_STATE TovuFakeWindow fake;
#define TOVU_PLATFORM_MONITOR_STATE TovuFakeMonitor fake;
#define TOVU_PLATFORM_CURSOR_STATE TovuFakeCursor fake;

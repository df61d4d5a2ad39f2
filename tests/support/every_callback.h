// Sets one generic callback (a lambda taking the window and any further arguments) in all
// window callback slots, for tests that must see any callback a window runs.
#pragma once

#include <tovu/tovu.h>

template <typename Callback>
void setEveryCallback(TovuWindow* window, Callback callback) {
    tovuSetWindowPosCallback(window, callback);
    tovuSetWindowSizeCallback(window, callback);
    tovuSetWindowCloseCallback(window, callback);
    tovuSetWindowRefreshCallback(window, callback);
    tovuSetWindowFocusCallback(window, callback);
    tovuSetWindowIconifyCallback(window, callback);
    tovuSetFramebufferSizeCallback(window, callback);
    tovuSetMouseButtonCallback(window, callback);
    tovuSetCursorPosCallback(window, callback);
    tovuSetCursorEnterCallback(window, callback);
    tovuSetScrollCallback(window, callback);
    tovuSetKeyCallback(window, callback);
    tovuSetCharCallback(window, callback);
    tovuSetCharModsCallback(window, callback);
    tovuSetDropCallback(window, callback);
    tovuSetWindowMaximizeCallback(window, callback);
}

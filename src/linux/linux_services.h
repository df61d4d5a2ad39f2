// The services both Linux backends use directly (not through the backend table): the timer,
// the per-thread current-context slot and joysticks. Includes no window-system header.
#pragma once

#include "core/internal.h"

// ---- timer (time.cpp) ----
void _tovuInitTimer(void);

// ---- current-context slot (tls.cpp) ----
bool _tovuInitTLS(void);
void _tovuTerminateTLS(void);
void _tovuSetCurrentContext(TovuWindow* window);

// ---- joysticks (joystick.cpp) ----
bool _tovuInitJoysticks(void);
void _tovuTerminateJoysticks(void);
// Calls visit with each terminated name in a buffer of inotify records as read(2) filled it.
void forEachInotifyName(const char* buffer, size_t size, void (*visit)(const char* name));
// Applies one record of a device's event stream to its axes and buttons.
struct js_event;
void handleJoystickEvent(TovuLinuxJoystick* js, const js_event& event);
// The descriptor an event wait watches besides the window system's, readable when joysticks
// may have come or gone (-1 when there is none).
int _tovuJoystickWatchDescriptor(void);

// ---- key tokens by the X11 backend's tables (x11/keyboard.cpp) ----
// The token of a printable key by its Xkb name ("AC01"), else TOVU_KEY_UNKNOWN.
int _tovuKeyTokenFromXkbName(const char* name);
// The token of a key by its keysyms at the first and second level, else TOVU_KEY_UNKNOWN.
int _tovuKeyTokenFromKeysyms(unsigned int level1, unsigned int level2);
// The Unicode character of a keysym, or -1 (x11/keysym_unicode.cpp).
long long _tovuKeySym2Unicode(unsigned int keysym);

// ---- the backend table (platform.cpp) ----
// The error the native accessors of a backend report when the other one is active.
void _tovuReportInactiveBackend(const char* backend);
#define _TOVU_REQUIRE_BACKEND_OR_RETURN(which, name, x) \
    if (_tovu.backend != (which)) {                     \
        _tovuReportInactiveBackend(name);               \
        return x;                                       \
    }
// The X11 accessors refuse only while Wayland runs: the X11 backend's own tests start its parts
// without the backend choice.
#define _TOVU_REQUIRE_X11_OR_RETURN(x)           \
    if (_tovu.backend == TOVU_BACKEND_WAYLAND) { \
        _tovuReportInactiveBackend("X11");       \
        return x;                                \
    }

// The services below both Linux backends, which they call directly (not through the backend
// table): the timer and the monotonic clock, the per-thread current-context slot, joysticks, the
// wake-up pipe, key tokens and keysym characters, and the check of the active backend. The
// dispatcher starts and stops them. Includes no window-system header.
#pragma once

#include "core/internal.h"

// ---- start and stop (services.cpp) ----
// Starts the services once the chosen backend has started: the wake-up pipe, the
// current-context slot, joysticks and the timer. False after reporting an error.
bool _tovuInitLinuxServices(void);
// Stops whatever of them was started; harmless when none was.
void _tovuTerminateLinuxServices(void);

// ---- timer and clock (time.cpp) ----
void _tovuInitTimer(void);
// Seconds on the monotonic clock, for the deadlines of waits for other clients.
double _tovuMonotonicSeconds(void);

// ---- current-context slot (tls.cpp) ----
bool _tovuInitTLS(void);
void _tovuTerminateTLS(void);
void _tovuSetCurrentContext(TovuWindow* window);

// ---- joysticks (joystick.cpp) ----
bool _tovuInitJoysticks(void);
void _tovuTerminateJoysticks(void);
// Calls visit with each terminated name in a buffer of inotify records as read(2) filled it.
void _tovuForEachInotifyName(const char* buffer, size_t size, void (*visit)(const char* name));
// Applies one record of a device's event stream to its axes and buttons.
struct js_event;
void _tovuHandleJoystickEvent(TovuLinuxJoystick* js, const js_event& event);
// The descriptor an event wait watches besides the window system's, readable when joysticks
// may have come or gone (-1 when there is none).
int _tovuJoystickWatchDescriptor(void);

// ---- wake-up pipe (services.cpp) ----
// The end a backend's wait watches, with its connection.
int _tovuWakePipeFd(void);
// Wakes a wait from any thread; a full pipe already holds a wake-up, so nothing is lost.
void _tovuWriteWakePipe(void);
// Empty events carry nothing: drops every byte posted so far.
void _tovuDrainWakePipe(void);

// ---- key tokens (key_tokens.cpp) and characters (keysym_unicode.cpp) ----
// Both backends read the same Xkb key names and keysyms (Xlib's Xkb, xkbcommon) and map them by
// the same tables.
// The token of a printable key by its Xkb name ("AC01"), else TOVU_KEY_UNKNOWN.
int _tovuKeyTokenFromXkbName(const char* name);
// The token of a key by its keysyms at the first and second level, else TOVU_KEY_UNKNOWN.
int _tovuKeyTokenFromKeysyms(unsigned int level1, unsigned int level2);
// The Unicode character of a keysym, or -1.
long long _tovuKeySym2Unicode(unsigned int keysym);

// ---- the active backend (services.cpp) ----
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

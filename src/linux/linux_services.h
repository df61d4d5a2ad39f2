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

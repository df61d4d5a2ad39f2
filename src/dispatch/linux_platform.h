// The Linux build's parts of the core records (its TOVU_PLATFORM_HEADER): the X11 and Wayland
// backends' parts side by side, of which only the chosen backend's are ever filled, and the
// services both backends share (timer, current-context slot, joysticks).
#pragma once

#include <pthread.h>
#include <regex.h>
#include <stdint.h>

#include "wayland/wayland_platform.h"
#include "x11/x11_platform.h"

struct TovuTimerPOSIX {
    bool monotonic;
    double resolution;
    uint64_t base;
};

struct TovuLinuxJoystick {
    int present;
    int fd;
    float* axes;
    int axisCount;
    unsigned char* buttons;
    int buttonCount;
    char* name;
    char* path;
    struct TovuLinuxGamepad* gamepad;  // src/linux/joystick_gamepad.h
};

struct TovuJoystickWatchLinux {
    int inotify;
    int watch;
    regex_t regex;
};

// Which backend tovuInit chose.
enum TovuLinuxBackend { TOVU_BACKEND_NONE, TOVU_BACKEND_X11, TOVU_BACKEND_WAYLAND };

#define TOVU_PLATFORM_LIBRARY_STATE       \
    TOVU_X11_LIBRARY_STATE                \
    TOVU_WAYLAND_LIBRARY_STATE            \
    TovuLinuxBackend backend;             \
    TovuTimerPOSIX timer;                 \
    TovuLinuxJoystick joysticks[16];      \
    TovuJoystickWatchLinux joystickWatch; \
    pthread_key_t contextKey;             \
    bool contextKeyCreated;
#define TOVU_PLATFORM_WINDOW_STATE \
    TOVU_X11_WINDOW_STATE          \
    TOVU_WAYLAND_WINDOW_STATE
#define TOVU_PLATFORM_MONITOR_STATE \
    TOVU_X11_MONITOR_STATE          \
    TOVU_WAYLAND_MONITOR_STATE
#define TOVU_PLATFORM_CURSOR_STATE \
    TOVU_X11_CURSOR_STATE          \
    TOVU_WAYLAND_CURSOR_STATE

// The Linux services' parts of the core's library record (timer, joysticks, the current-context
// slot, the wake-up pipe, the backend tovuInit chose), combined with the backends' parts by
// dispatch/linux_platform.h. Includes no window-system header.
#pragma once

#include <pthread.h>
#include <regex.h>
#include <stdint.h>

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

// Wakes tovuWaitEvents from another thread without a window-system call there: on X11 a second
// thread's flush may read the wake-up event off the connection, and the waiter would never see
// it. The backend's wait watches the read end with its connection.
struct TovuWakePipeLinux {
    bool open;
    int fds[2];  // read end, write end; both non-blocking
};

// Which backend tovuInit chose.
enum TovuLinuxBackend { TOVU_BACKEND_NONE, TOVU_BACKEND_X11, TOVU_BACKEND_WAYLAND };

#define TOVU_LINUX_SERVICES_STATE         \
    TovuLinuxBackend backend;             \
    TovuTimerPOSIX timer;                 \
    TovuLinuxJoystick joysticks[16];      \
    TovuJoystickWatchLinux joystickWatch; \
    TovuWakePipeLinux wakePipe;           \
    pthread_key_t contextKey;             \
    bool contextKeyCreated;

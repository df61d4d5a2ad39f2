// Starting and stopping the services, the wake-up pipe, and the check of the active backend.
#include "linux/linux_services.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

// Brings up the wake-up pipe, the context slot, joysticks and finally the timer, stopping at the
// first failure without undoing earlier steps; the terminate function does that cleanup. The
// pipe's open flag guards its later use: writers post a byte, the waiting side watches the read
// end and drains it.
bool _tovuInitLinuxServices(void) {
    TovuWakePipeLinux& wake = _tovu.wakePipe;
    if (pipe2(wake.fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Linux: Failed to create the wake-up pipe: %s",
                        strerror(errno));
        return false;
    }
    wake.open = true;
    if (!_tovuInitTLS()) return false;
    if (!_tovuInitJoysticks()) return false;
    _tovuInitTimer();
    return true;
}

void _tovuTerminateLinuxServices(void) {
    _tovuTerminateJoysticks();
    _tovuTerminateTLS();
    TovuWakePipeLinux& wake = _tovu.wakePipe;
    if (wake.open) {
        close(wake.fds[0]);
        close(wake.fds[1]);
    }
    // Clearing the flag with the descriptors keeps a second call from closing numbers the process
    // may have reused.
    wake = TovuWakePipeLinux{};
}

int _tovuWakePipeFd(void) {
    return _tovu.wakePipe.open ? _tovu.wakePipe.fds[0] : -1;
}

void _tovuWriteWakePipe(void) {
    if (!_tovu.wakePipe.open) return;
    const char wake = 1;
    [[maybe_unused]] const ssize_t written = write(_tovu.wakePipe.fds[1], &wake, 1);
}

void _tovuDrainWakePipe(void) {
    if (!_tovu.wakePipe.open) return;
    char drain[64];
    // Ends when the non-blocking read finds the pipe empty and returns -1.
    while (read(_tovu.wakePipe.fds[0], drain, sizeof(drain)) > 0) {
    }
}

void _tovuReportInactiveBackend(const char* backend) {
    _tovuInputError(TOVU_PLATFORM_ERROR, "%s: Not the active backend (%s is)", backend,
                    _tovu.backend == TOVU_BACKEND_WAYLAND ? "Wayland" : "X11");
}

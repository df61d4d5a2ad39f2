// The library's timer (monotonic clock where available, wall clock otherwise), and the
// monotonic clock of the backends' deadlines.
#include "linux/linux_services.h"

#include <sys/time.h>
#include <time.h>

static uint64_t readTimerTicks(void) {
    if (_tovu.timer.monotonic) {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
    }
    timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<uint64_t>(tv.tv_sec) * 1000000u + static_cast<uint64_t>(tv.tv_usec);
}

void _tovuInitTimer(void) {
    timespec ts;
    if (clock_gettime(CLOCK_MONOTONIC, &ts) == 0) {
        _tovu.timer.monotonic = true;
        _tovu.timer.resolution = 1e-9;
    } else {
        _tovu.timer.monotonic = false;
        _tovu.timer.resolution = 1e-6;
    }
    _tovu.timer.base = readTimerTicks();
}

// Ticks per second of the chosen clock, exact: dividing by it gives the same seconds as
// multiplying by the resolution, without the rounding error of 1e-9 and 1e-6 (which i386's
// extended-precision arithmetic keeps, so a time set to 10.5 read back just below it).
static double ticksPerSecond(void) {
    return _tovu.timer.monotonic ? 1e9 : 1e6;
}

double _tovuPlatformGetTime(void) {
    return static_cast<double>(readTimerTicks() - _tovu.timer.base) / ticksPerSecond();
}

void _tovuPlatformSetTime(double time) {
    // The core keeps time within [0, 18446744073] seconds, so the tick count fits 64 bits.
    // Rounded, not truncated, so that the time reads back as set and never a tick short.
    _tovu.timer.base = readTimerTicks() - static_cast<uint64_t>(time * ticksPerSecond() + 0.5);
}

double _tovuMonotonicSeconds(void) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

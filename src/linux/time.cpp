// The library's timer: monotonic clock where available, wall clock otherwise.
#include "x11/x11_internal.h"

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

double _tovuPlatformGetTime(void) {
    return static_cast<double>(readTimerTicks() - _tovu.timer.base) * _tovu.timer.resolution;
}

void _tovuPlatformSetTime(double time) {
    // The core keeps time within [0, 18446744073] seconds, so the tick count fits 64 bits.
    // Rounded, not truncated: 10.5 / 1e-6 comes out a hair below 10500000, which would make the
    // time read back one tick short of what was set.
    _tovu.timer.base =
        readTimerTicks() - static_cast<uint64_t>(time / _tovu.timer.resolution + 0.5);
}

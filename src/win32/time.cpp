// The library's timer: the performance counter, or winmm's millisecond clock without one.
#include "win32/win32_internal.h"

uint64_t _tovuRawTimeWin32(void) {
    if (_tovu.timer.hasPerformanceCounter) {
        LARGE_INTEGER counter;
        QueryPerformanceCounter(&counter);
        return static_cast<uint64_t>(counter.QuadPart);
    }
    // 32-bit milliseconds, widened without sign; wraps after about 49.7 days.
    return static_cast<uint64_t>(static_cast<uint32_t>(_tovu.win32.winmm.timeGetTime()));
}

void _tovuInitTimer(void) {
    LARGE_INTEGER frequency;
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) {
        _tovu.timer.hasPerformanceCounter = true;
        _tovu.timer.resolution =
            1.0 / static_cast<double>(static_cast<uint64_t>(frequency.QuadPart));
    } else {
        _tovu.timer.hasPerformanceCounter = false;
        _tovu.timer.resolution = 0.001;
    }
    _tovu.timer.base = _tovuRawTimeWin32();
}

double _tovuPlatformGetTime(void) {
    return static_cast<double>(_tovuRawTimeWin32() - _tovu.timer.base) * _tovu.timer.resolution;
}

void _tovuPlatformSetTime(double time) {
    // Rounded, not truncated: the resolution is inexact in binary, so a quotient such as
    // 0.7 / 0.001 lands a hair below 700, and the time would read back one tick short of what
    // was set.
    const double ticks = time / _tovu.timer.resolution + 0.5;
    // The core keeps the time within [0, 18446744073] s; only a counter faster than 1 GHz could
    // push that past 64 bits, where the conversion would be undefined.
    constexpr double kTwoTo64 = 18446744073709551616.0;
    const uint64_t whole = ticks >= kTwoTo64 ? UINT64_MAX : static_cast<uint64_t>(ticks);
    _tovu.timer.base = _tovuRawTimeWin32() - whole;
}

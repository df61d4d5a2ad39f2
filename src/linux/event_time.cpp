// Input event stamps of the Linux backends on the library's clock.
#include "linux/event_time.h"

#include <time.h>

#include "core/internal.h"

namespace {

uint32_t millisecondsOf(clockid_t id) {
    timespec now{};
    clock_gettime(id, &now);
    // Modulo 2^32 throughout, as the stamps are (and with no 64-bit division, which the i386
    // build would take from the compiler's run-time library).
    return static_cast<uint32_t>(now.tv_sec) * 1000u + static_cast<uint32_t>(now.tv_nsec / 1000000);
}

}  // namespace

double _tovuLinuxEventTime(uint32_t ms) {
    const uint32_t references[] = {millisecondsOf(CLOCK_MONOTONIC), millisecondsOf(CLOCK_REALTIME)};
    return _tovuMapEventTime(&_tovu.eventClock, ms, _tovuPlatformGetTime(), references);
}

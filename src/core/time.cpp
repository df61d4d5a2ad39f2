// The library timer.
#include "internal.h"

extern "C" TOVUAPI double tovuGetTime(void) {
    _TOVU_REQUIRE_INIT_OR_RETURN(0.0);
    return _tovuPlatformGetTime();
}

extern "C" TOVUAPI void tovuSetTime(double time) {
    _TOVU_REQUIRE_INIT();
    // The largest whole number of seconds whose nanoseconds still fit in 64 bits; the negated
    // comparison also rejects not-a-number.
    if (!(time >= 0.0 && time <= 18446744073.0)) {
        _tovuInputError(TOVU_INVALID_VALUE, "Invalid time");
        return;
    }
    _tovuPlatformSetTime(time);
    // Stamps mapped before belong to the old clock.
    _tovu.eventClock = TovuEventClock{};
}

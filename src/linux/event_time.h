// Input event stamps of the Linux backends on the library's clock.
#pragma once

#include <stdint.h>

// The library-clock time of an input event stamped `ms` by the server or compositor: its clock
// is found among CLOCK_MONOTONIC and CLOCK_REALTIME (the ones X servers and compositors stamp
// with), else an offset is measured from the events.
double _tovuLinuxEventTime(uint32_t ms);

// How often the library reported the compositor connection lost: once is right, whatever the
// application goes on calling.
#pragma once

#include <tovu/tovu.h>

#include "support/error_log.h"

inline constexpr const char* kConnectionLost = "Wayland: The connection to the compositor failed";

inline int lossReports() {
    int count = 0;
    for (const ReportedError& error : reportedErrors())
        if (error.code == TOVU_PLATFORM_ERROR && startsWith(error.description, kConnectionLost))
            count++;
    return count;
}

// Monitor records, the exported monitor queries and the carrying-over of records when the set of
// connected monitors changes.
#include "internal.h"

#include <cstring>

TovuMonitor* _tovuAllocMonitor(const char* name, int widthMM, int heightMM) {
    auto* monitor = _tovuAllocRecord<TovuMonitor>();
    if (!name) name = "";
    const size_t length = std::strlen(name);
    monitor->name = static_cast<char*>(_tovuCalloc(length + 1, 1));
    std::memcpy(monitor->name, name, length);
    monitor->widthMM = widthMM;
    monitor->heightMM = heightMM;
    return monitor;
}

void _tovuFreeMonitor(TovuMonitor* monitor) {
    if (!monitor) return;
    _tovuFreeGammaArrays(&monitor->savedRamp);
    _tovuFreeGammaArrays(&monitor->currentRamp);
    _tovuFree(monitor->modes);
    _tovuFree(monitor->name);
    _tovuFree(monitor);
}

void _tovuFreeMonitors(TovuMonitor** monitors, int count) {
    // A failed enumeration may hand over no array at all.
    if (!monitors) return;
    for (int i = 0; i < count; i++) _tovuFreeMonitor(monitors[i]);
    _tovuFree(monitors);
}

static bool containsMonitor(TovuMonitor* const* monitors, int count, const TovuMonitor* monitor) {
    for (int i = 0; i < count; i++)
        if (monitors[i] == monitor) return true;
    return false;
}

void _tovuInputMonitorChange(void) {
    TovuMonitor** oldMonitors = _tovu.monitors;
    const int oldCount = _tovu.monitorCount;

    // Stored at once, so the callbacks below already see the new list.
    int count = 0;
    TovuMonitor** monitors = _tovuPlatformGetMonitors(&count);
    if (!monitors || count < 0) count = 0;
    _tovu.monitors = monitors;
    _tovu.monitorCount = count;

    // Keep the application's pointers (and cached modes and saved ramps) for monitors still
    // present. An old record already taken by an earlier entry is not taken twice: the array
    // would then own it twice.
    for (int i = 0; i < count; i++) {
        for (int j = 0; j < oldCount; j++) {
            TovuMonitor* old = oldMonitors[j];
            if (containsMonitor(monitors, i, old)) continue;
            if (_tovuPlatformIsSameMonitor(monitors[i], old)) {
                _tovuFreeMonitor(monitors[i]);
                monitors[i] = old;
                break;
            }
        }
    }

    for (int i = 0; i < oldCount; i++) {
        TovuMonitor* old = oldMonitors[i];
        if (containsMonitor(monitors, count, old)) continue;

        for (TovuWindow* window = _tovu.windowListHead; window; window = window->next)
            if (window->monitor == old) window->monitor = nullptr;

        if (_tovu.monitorCallback) _tovu.monitorCallback(old, TOVU_DISCONNECTED);
    }

    for (int i = 0; i < count; i++) {
        bool found = false;
        for (int j = 0; j < oldCount; j++) {
            if (oldMonitors[j] == monitors[i]) {
                oldMonitors[j] = nullptr;
                found = true;
                break;
            }
        }
        if (!found && _tovu.monitorCallback) _tovu.monitorCallback(monitors[i], TOVU_CONNECTED);
    }

    // Only the records of disconnected monitors are left in the old array.
    _tovuFreeMonitors(oldMonitors, oldCount);
}

extern "C" TOVUAPI TovuMonitor** tovuGetMonitors(int* count) {
    if (count) *count = 0;
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);

    if (count) *count = _tovu.monitorCount;
    return _tovu.monitors;
}

extern "C" TOVUAPI TovuMonitor* tovuGetPrimaryMonitor(void) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);

    if (_tovu.monitorCount == 0) return nullptr;
    return _tovu.monitors[0];
}

extern "C" TOVUAPI void tovuGetMonitorPos(TovuMonitor* monitor, int* xpos, int* ypos) {
    if (xpos) *xpos = 0;
    if (ypos) *ypos = 0;
    _TOVU_REQUIRE_INIT();

    _tovuPlatformGetMonitorPos(monitor, xpos, ypos);
}

extern "C" TOVUAPI void tovuGetMonitorPhysicalSize(TovuMonitor* monitor, int* widthMM,
                                                   int* heightMM) {
    if (widthMM) *widthMM = 0;
    if (heightMM) *heightMM = 0;
    _TOVU_REQUIRE_INIT();

    if (widthMM) *widthMM = monitor->widthMM;
    if (heightMM) *heightMM = monitor->heightMM;
}

extern "C" TOVUAPI const char* tovuGetMonitorName(TovuMonitor* monitor) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);
    return monitor->name;
}

extern "C" TOVUAPI TovuMonitorFun tovuSetMonitorCallback(TovuMonitorFun callback) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);

    TovuMonitorFun previous = _tovu.monitorCallback;
    _tovu.monitorCallback = callback;
    return previous;
}

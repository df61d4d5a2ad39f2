// Library state, initialisation and termination, version and error reporting.
#include "internal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Holds the library's global state and takes it from start to finish. tovuInit clears the state,
// checks the platform hint, starts the backend and fetches the monitors, undoing what it started
// if a step fails; tovuTerminate runs the way back and clears the state again. The error callback
// and the init hints are kept apart from that state, so they can be set before initialisation and
// outlast termination. Failures are passed to that callback through _tovuInputError.
bool _tovuInitialized = false;
TovuLibrary _tovu;

// Outside _tovu so that it survives termination and can be set before initialisation.
static TovuErrorFun errorCallback = nullptr;
// Init hints: set before initialisation, kept across termination.
TovuInitHints _tovuInitHints = {TOVU_ANY_PLATFORM};

namespace {

// Knows the valid constants, not what this library can start: a known platform may still be
// unsupported, which tovuInit finds out.
bool knownPlatform(int platform) {
    switch (platform) {
        case TOVU_PLATFORM_X11:
        case TOVU_PLATFORM_WAYLAND:
        case TOVU_PLATFORM_WIN32:
        case TOVU_PLATFORM_WEB: return true;
        default: return false;
    }
}

}  // namespace

void* _tovuCalloc(size_t count, size_t size) {
    // The memory is zeroed, and callers rely on that: the mapping table's entries start out empty.
    return std::calloc(count, size);
}

void _tovuFree(void* pointer) {
    std::free(pointer);
}

const char* tovuErrorString(int code) {
    switch (code) {
        case TOVU_NOT_INITIALIZED: return "The TOVU library is not initialized";
        case TOVU_NO_CURRENT_CONTEXT: return "There is no current context";
        case TOVU_INVALID_ENUM: return "Invalid argument for enum parameter";
        case TOVU_INVALID_VALUE: return "Invalid value for parameter";
        case TOVU_OUT_OF_MEMORY: return "Out of memory";
        case TOVU_API_UNAVAILABLE: return "The requested client API is unavailable";
        case TOVU_VERSION_UNAVAILABLE: return "The requested client API version is unavailable";
        case TOVU_PLATFORM_ERROR: return "A platform-specific error occurred";
        case TOVU_FORMAT_UNAVAILABLE: return "The requested format is unavailable";
        case TOVU_NO_WINDOW_CONTEXT: return "The specified window has no context";
        case TOVU_PLATFORM_UNAVAILABLE: return "The requested platform is not available";
        case TOVU_FEATURE_UNAVAILABLE:
            return "The requested feature is not provided by the platform";
        case TOVU_CURSOR_UNAVAILABLE: return "The requested standard cursor is not available";
        default: return "ERROR: UNKNOWN ERROR TOKEN PASSED TO tovuErrorString";
    }
}

void _tovuInputError(int code, const char* format, ...) {
    // Without a callback the error is dropped; no code is stored for a later query.
    if (!errorCallback) return;

    char buffer[16384];
    const char* description = buffer;
    if (format) {
        va_list vl;
        va_start(vl, format);
        // A negative result also means truncation without a terminator on some run-times.
        if (std::vsnprintf(buffer, sizeof(buffer), format, vl) < 0)
            buffer[sizeof(buffer) - 1] = '\0';
        va_end(vl);
    } else {
        // A null format selects the standard text for the code. Either way the callback runs
        // before the failing function returns, and a formatted description lies on this stack
        // frame, so the application must copy it to keep it.
        description = tovuErrorString(code);
    }
    errorCallback(code, description);
}

extern "C" TOVUAPI int tovuInit(void) {
    // A repeated call succeeds without starting anything, so hints changed since then wait until
    // after a termination.
    if (_tovuInitialized) return 1;

    // Must come before the backend starts, since the state it fills in would be wiped otherwise.
    std::memset(&_tovu, 0, sizeof(_tovu));

    // A platform asked for by name must be one this library can start; nothing is started
    // otherwise.
    const int platform = _tovuInitHints.platform;
    if (platform != TOVU_ANY_PLATFORM && !_tovuPlatformSupported(platform)) {
        _tovuInputError(TOVU_PLATFORM_UNAVAILABLE, nullptr);
        return 0;
    }

    if (!_tovuPlatformInit()) {
        // Also called after a failed start, so the backend's termination has to cope with being
        // only partly initialised.
        _tovuPlatformTerminate();
        return 0;
    }

    _tovu.monitors = _tovuPlatformGetMonitors(&_tovu.monitorCount);
    if (_tovu.monitorCount == 0) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "No monitors found");
        _tovuFreeMonitors(_tovu.monitors, 0);
        _tovu.monitors = nullptr;
        _tovuPlatformTerminate();
        return 0;
    }

    // Set only once the backend and monitors are ready, so a failed attempt leaves the library
    // uninitialised and tovuInit can be called again.
    _tovuInitialized = true;
    tovuDefaultWindowHints();
    return 1;
}

extern "C" TOVUAPI void tovuTerminate(void) {
    if (!_tovuInitialized) return;

    // Cleared first, so the application is not called about monitors while they are being taken
    // down.
    _tovu.monitorCallback = nullptr;

    while (_tovu.windowListHead) tovuDestroyWindow(_tovu.windowListHead);
    while (_tovu.cursorListHead) tovuDestroyCursor(_tovu.cursorListHead);

    for (int i = 0; i < _tovu.monitorCount; i++) {
        TovuMonitor* monitor = _tovu.monitors[i];
        // A saved ramp exists only where tovuSetGammaRamp changed one. Restoring it needs both the
        // monitor and a running backend, so it precedes the release of either.
        if (monitor->savedRamp.size) _tovuPlatformSetGammaRamp(monitor, &monitor->savedRamp);
    }

    _tovuFreeMonitors(_tovu.monitors, _tovu.monitorCount);
    _tovu.monitors = nullptr;
    _tovu.monitorCount = 0;

    _tovuPlatformTerminate();
    _tovuTerminateVulkan();

    std::memset(&_tovu, 0, sizeof(_tovu));
    // Cleared last: the destroy calls above run while the library still counts as initialised.
    _tovuInitialized = false;
}

extern "C" TOVUAPI void tovuGetVersion(int* major, int* minor, int* rev) {
    if (major) *major = TOVU_VERSION_MAJOR;
    if (minor) *minor = TOVU_VERSION_MINOR;
    if (rev) *rev = TOVU_VERSION_REVISION;
}

extern "C" TOVUAPI const char* tovuGetVersionString(void) {
    return _tovuPlatformGetVersionString();
}

extern "C" TOVUAPI TovuErrorFun tovuSetErrorCallback(TovuErrorFun callback) {
    TovuErrorFun previous = errorCallback;
    errorCallback = callback;
    return previous;
}

// Needs no initialised library; the value is read by the next tovuInit that actually starts one.
extern "C" TOVUAPI void tovuInitHint(int hint, int value) {
    if (hint != TOVU_PLATFORM) {
        _tovuInputError(TOVU_INVALID_ENUM, "Invalid init hint 0x%08X", static_cast<unsigned>(hint));
        return;
    }
    if (value != TOVU_ANY_PLATFORM && !knownPlatform(value)) {
        _tovuInputError(TOVU_INVALID_ENUM, "Invalid platform 0x%08X", static_cast<unsigned>(value));
        return;
    }
    _tovuInitHints.platform = value;
}

extern "C" TOVUAPI int tovuPlatformSupported(int platform) {
    if (!knownPlatform(platform)) {
        _tovuInputError(TOVU_INVALID_ENUM, "Invalid platform 0x%08X",
                        static_cast<unsigned>(platform));
        return 0;
    }
    // A known platform that cannot be started here gives 0 without the invalid-enum error an
    // unknown value gets.
    return _tovuPlatformSupported(platform) ? 1 : 0;
}

extern "C" TOVUAPI int tovuGetPlatform(void) {
    _TOVU_REQUIRE_INIT_OR_RETURN(0);
    return _tovuPlatformGetPlatform();
}

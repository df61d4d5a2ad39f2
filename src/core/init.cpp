// Library state, initialisation and termination, version and error reporting.
#include "internal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool _tovuInitialized = false;
TovuLibrary _tovu;

// Outside _tovu so that it survives termination and can be set before initialisation.
static TovuErrorFun errorCallback = nullptr;

void* _tovuCalloc(size_t count, size_t size) {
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
        case TOVU_FEATURE_UNAVAILABLE:
            return "The requested feature is not provided by the platform";
        default: return "ERROR: UNKNOWN ERROR TOKEN PASSED TO tovuErrorString";
    }
}

void _tovuInputError(int code, const char* format, ...) {
    if (!errorCallback) return;

    char buffer[16384];
    const char* description = buffer;
    if (format) {
        va_list vl;
        va_start(vl, format);
        // A negative result also means truncation without a terminator on some run-times.
        if (std::vsnprintf(buffer, sizeof(buffer), format, vl) < 0) buffer[sizeof(buffer) - 1] = '\0';
        va_end(vl);
    } else {
        description = tovuErrorString(code);
    }
    errorCallback(code, description);
}

extern "C" TOVUAPI int tovuInit(void) {
    if (_tovuInitialized) return 1;

    std::memset(&_tovu, 0, sizeof(_tovu));

    if (!_tovuPlatformInit()) {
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

    _tovuInitialized = true;
    tovuDefaultWindowHints();
    return 1;
}

extern "C" TOVUAPI void tovuTerminate(void) {
    if (!_tovuInitialized) return;

    _tovu.monitorCallback = nullptr;

    while (_tovu.windowListHead) tovuDestroyWindow(_tovu.windowListHead);
    while (_tovu.cursorListHead) tovuDestroyCursor(_tovu.cursorListHead);

    for (int i = 0; i < _tovu.monitorCount; i++) {
        TovuMonitor* monitor = _tovu.monitors[i];
        if (monitor->savedRamp.size) _tovuPlatformSetGammaRamp(monitor, &monitor->savedRamp);
    }

    _tovuFreeMonitors(_tovu.monitors, _tovu.monitorCount);
    _tovu.monitors = nullptr;
    _tovu.monitorCount = 0;

    _tovuPlatformTerminate();

    std::memset(&_tovu, 0, sizeof(_tovu));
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

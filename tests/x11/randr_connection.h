// For the monitor and gamma tests: connects `_tovu.x11` to a server the way the backend's
// initialisation does for the parts they read (screen, root, RandR 1.3, Xinerama, XF86VidMode),
// so that the backend's monitor functions can be called directly; and records reported errors.
#pragma once

// GoogleTest comes before the X headers, whose macros (None, Bool, Status) it would trip over.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/servers.h"
#include "x11/monitor.h"

#include <X11/extensions/Xinerama.h>
#include <X11/extensions/xf86vmode.h>

#include "tovu/tovu_native.h"

struct ReportedError {
    int code;
    std::string description;
};

inline std::vector<ReportedError>& reportedErrors() {
    static std::vector<ReportedError> errors;
    return errors;
}

inline void recordError(int code, const char* description) {
    reportedErrors().push_back({code, description ? description : ""});
}

// The errors the X11 code reported (initialisation also reports others, such as a missing
// joystick directory on machines without /dev/input).
inline std::vector<ReportedError> x11Errors() {
    std::vector<ReportedError> result;
    for (const ReportedError& error : reportedErrors())
        if (error.description.rfind("X11: ", 0) == 0) result.push_back(error);
    return result;
}

// Owns the connection stored in `_tovu.x11` and clears the library record when done.
class RandRConnection {
public:
    explicit RandRConnection(const std::string& display) {
        std::memset(&_tovu, 0, sizeof(_tovu));
        reportedErrors().clear();
        tovuSetErrorCallback(recordError);

        Display* dpy = XOpenDisplay(display.c_str());
        if (!dpy) return;
        _tovu.x11.display = dpy;
        _tovu.x11.screen = DefaultScreen(dpy);
        _tovu.x11.root = RootWindow(dpy, _tovu.x11.screen);

        auto& randr = _tovu.x11.randr;
        if (XRRQueryExtension(dpy, &randr.eventBase, &randr.errorBase) &&
            XRRQueryVersion(dpy, &randr.versionMajor, &randr.versionMinor))
            randr.available = randr.versionMajor > 1 || randr.versionMinor >= 3;

        int eventBase, errorBase;
        if (XineramaQueryExtension(dpy, &eventBase, &errorBase) && XineramaIsActive(dpy))
            _tovu.x11.xinerama.available = true;
        if (XF86VidModeQueryExtension(dpy, &_tovu.x11.vidmode.eventBase,
                                      &_tovu.x11.vidmode.errorBase))
            _tovu.x11.vidmode.available = true;
    }
    RandRConnection(const RandRConnection&) = delete;
    RandRConnection& operator=(const RandRConnection&) = delete;
    ~RandRConnection() {
        if (_tovu.x11.display) XCloseDisplay(_tovu.x11.display);
        std::memset(&_tovu, 0, sizeof(_tovu));
        tovuSetErrorCallback(nullptr);
    }

    bool ok() const { return _tovu.x11.display != nullptr; }
};

// Monitors as `_tovuPlatformGetMonitors` returns them, freed at the end of the scope.
class MonitorList {
public:
    MonitorList() { monitors_ = _tovuPlatformGetMonitors(&count_); }
    MonitorList(const MonitorList&) = delete;
    MonitorList& operator=(const MonitorList&) = delete;
    ~MonitorList() { _tovuFreeMonitors(monitors_, count_); }

    int count() const { return count_; }
    TovuMonitor* operator[](int i) const { return monitors_[i]; }
    TovuMonitor* byName(const std::string& name) const {
        for (int i = 0; i < count_; i++)
            if (name == monitors_[i]->name) return monitors_[i];
        return nullptr;
    }

private:
    TovuMonitor** monitors_ = nullptr;
    int count_ = 0;
};

// Starts the two-monitor Xorg server or skips the test.
#define START_TWO_MONITOR_SERVER(server)         \
    XServer server = XServer::xorgTwoMonitors(); \
    if (!server.ok()) GTEST_SKIP() << "Xorg with the dummy driver is unavailable"

// For the monitor and gamma tests: connects `_tovu.x11` to a server the way the backend's
// initialisation does for the parts they read (screen, root, RandR 1.3, Xinerama, XF86VidMode),
// so that the backend's monitor functions can be called directly, with reported errors recorded.
#pragma once

// GoogleTest comes before the X headers, whose macros (None, Bool, Status) it would trip over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/error_log.h"
#include "support/servers.h"
#include "support/x11_connection.h"
#include "x11/monitor.h"

#include <X11/extensions/Xinerama.h>
#include <X11/extensions/xf86vmode.h>

#include "tovu/tovu_native.h"

// Owns the connection stored in `_tovu.x11` and clears the library record when done.
class RandRConnection {
public:
    explicit RandRConnection(const std::string& display) : connection_(display) {
        watchErrors();
        Display* dpy = connection_.display();
        if (!dpy) return;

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
    ~RandRConnection() { tovuSetErrorCallback(nullptr); }

    bool ok() const { return connection_.ok(); }

private:
    ManualX11Connection connection_;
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

// Starts the two-monitor Xorg server or skips the test, and connects the backend to it.
#define START_TWO_MONITOR_BACKEND(server, connection) \
    START_TWO_MONITOR_SERVER(server);                 \
    RandRConnection connection(server.display());     \
    ASSERT_TRUE(connection.ok())

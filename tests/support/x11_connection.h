// For tests that call the backend's functions directly: connects `_tovu.x11` to a server by
// hand, the way initialisation does for the display, screen and root, on a cleared library
// record, and clears the record again when done.
#pragma once

// GoogleTest before the X headers, whose macros (None, Bool, Status) clash with its names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "x11/x11_internal.h"

class ManualX11Connection {
public:
    explicit ManualX11Connection(const std::string& display) {
        std::memset(static_cast<void*>(&_tovu), 0, sizeof(_tovu));
        Display* dpy = XOpenDisplay(display.c_str());
        if (!dpy) return;
        _tovu.x11.display = dpy;
        _tovu.x11.screen = DefaultScreen(dpy);
        _tovu.x11.root = RootWindow(dpy, _tovu.x11.screen);
    }
    ManualX11Connection(const ManualX11Connection&) = delete;
    ManualX11Connection& operator=(const ManualX11Connection&) = delete;
    ~ManualX11Connection() {
        if (_tovu.x11.display) XCloseDisplay(_tovu.x11.display);
        std::memset(static_cast<void*>(&_tovu), 0, sizeof(_tovu));
    }

    bool ok() const { return _tovu.x11.display != nullptr; }
    Display* display() const { return _tovu.x11.display; }
};

// The Linux build's parts of the core records (its TOVU_PLATFORM_HEADER): the X11 and Wayland
// backends' parts side by side, of which only the chosen backend's are ever filled, and the
// services both backends share.
#pragma once

#include "linux/services_platform.h"
#include "wayland/wayland_platform.h"
#include "x11/x11_platform.h"

#define TOVU_PLATFORM_LIBRARY_STATE \
    TOVU_X11_LIBRARY_STATE          \
    TOVU_WAYLAND_LIBRARY_STATE      \
    TOVU_LINUX_SERVICES_STATE
#define TOVU_PLATFORM_WINDOW_STATE \
    TOVU_X11_WINDOW_STATE          \
    TOVU_WAYLAND_WINDOW_STATE
#define TOVU_PLATFORM_MONITOR_STATE \
    TOVU_X11_MONITOR_STATE          \
    TOVU_WAYLAND_MONITOR_STATE
#define TOVU_PLATFORM_CURSOR_STATE \
    TOVU_X11_CURSOR_STATE          \
    TOVU_WAYLAND_CURSOR_STATE

// Monitors that come and go. RandR notifies the root window of every output and CRTC change;
// one change arrives as a burst of notifications, so they only mark the list stale, and the
// event processor enumerates once after the events it took from the queue, outside any Xlib
// callback.
#include "x11/x11_internal.h"

void _tovuX11WatchMonitorChanges(void) {
    XRRSelectInput(_tovu.x11.display, _tovu.x11.root,
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
}

bool _tovuX11HandleRandREvent(XEvent* event) {
    auto& randr = _tovu.x11.randr;
    if (!randr.eventBase) return false;
    if (event->type == randr.eventBase + RRScreenChangeNotify) {
        // Keeps Xlib's idea of the screen size in step.
        XRRUpdateConfiguration(event);
    } else if (event->type != randr.eventBase + RRNotify) {
        return false;
    }
    if (randr.available) randr.monitorsChanged = true;
    return true;
}

void _tovuX11RefreshChangedMonitors(void) {
    if (!_tovu.x11.randr.monitorsChanged) return;
    _tovu.x11.randr.monitorsChanged = false;

    _tovuInputMonitorChange();
    _tovuX11RefreshXineramaIndices();

    // The monitor callbacks may have destroyed windows: walk the list as it is now.
    for (TovuWindow* window = _tovu.windowListHead; window; window = window->next)
        _tovuX11LeaveFullScreenOfLostMonitor(window);
}

// The Wayland backend's connection: start-up, the registry and its globals, reading and
// dispatching events, and shutting down in reverse order.
#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <poll.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "wayland/wayland_internal.h"

namespace {

// Binding above the offered version is a protocol error, and a version above the wanted one could
// bring events the listeners have no handlers for. An offer of 6 with 4 wanted binds 4, an offer
// of 3 binds 3.
uint32_t lowerVersion(uint32_t offered, uint32_t wanted) {
    return offered < wanted ? offered : wanted;
}

// The cast from the registry's untyped result is unchecked, so the interface passed in must be the
// one that describes T.
template <typename T>
T* bindGlobal(wl_registry* registry, uint32_t name, const wl_interface* interface,
              uint32_t version) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, version));
}

// The pong must carry the ping's own serial. It goes out only while events are dispatched, so an
// application that stops handling events looks unresponsive to the compositor.
void handlePing(void*, xdg_wm_base* wmBase, uint32_t serial) {
    xdg_wm_base_pong(wmBase, serial);
}
const xdg_wm_base_listener kWmBaseListener = {handlePing};

// Runs for each announced global, in the first round trip or later when one appears. The null
// checks keep the first of each kind and ignore duplicates; outputs have no such check, since
// there may be several. Unknown interfaces are skipped.
void handleGlobal(void*, wl_registry* registry, uint32_t name, const char* interface,
                  uint32_t version) {
    TovuLibraryWayland& wl = _tovu.wl;
    if (strcmp(interface, "wl_compositor") == 0 && !wl.compositor) {
        wl.compositorVersion = lowerVersion(version, 4);
        wl.compositor = bindGlobal<wl_compositor>(registry, name, &wl_compositor_interface,
                                                  wl.compositorVersion);
    } else if (strcmp(interface, "wl_subcompositor") == 0 && !wl.subcompositor) {
        wl.subcompositor =
            bindGlobal<wl_subcompositor>(registry, name, &wl_subcompositor_interface, 1);
    } else if (strcmp(interface, "wl_shm") == 0 && !wl.shm) {
        wl.shm = bindGlobal<wl_shm>(registry, name, &wl_shm_interface, 1);
    } else if (strcmp(interface, "xdg_wm_base") == 0 && !wl.wmBase) {
        wl.wmBase = bindGlobal<xdg_wm_base>(registry, name, &xdg_wm_base_interface,
                                            lowerVersion(version, 2));
        xdg_wm_base_add_listener(wl.wmBase, &kWmBaseListener, nullptr);
    } else if (strcmp(interface, "wl_seat") == 0 && !wl.seat) {
        // The registry announces a removal by number alone, so the number is kept for
        // handleGlobalRemove to know the seat by.
        wl.seatName = name;
        // Version 5 brings the pointer's frame events, by which the scroll handlers group the
        // axes. With an older seat each axis event is flushed by itself.
        wl.seat = bindGlobal<wl_seat>(registry, name, &wl_seat_interface, lowerVersion(version, 5));
        _tovuWaylandSeatChanged();
        // The data device needs both the seat and the manager, and their announcements come in no
        // fixed order. Both branches make this call, so whichever comes second finds the other in
        // place.
        _tovuWaylandUpdateDataDevice();
    } else if (strcmp(interface, "wl_data_device_manager") == 0 && !wl.data.manager) {
        wl.data.managerVersion = lowerVersion(version, 3);
        wl.data.manager = bindGlobal<wl_data_device_manager>(
            registry, name, &wl_data_device_manager_interface, wl.data.managerVersion);
        _tovuWaylandUpdateDataDevice();
    } else if (strcmp(interface, "wl_output") == 0) {
        _tovuWaylandAddOutput(name, version);
    } else if (strcmp(interface, "zxdg_output_manager_v1") == 0 && !wl.xdgOutputManager) {
        wl.xdgOutputManager = bindGlobal<zxdg_output_manager_v1>(
            registry, name, &zxdg_output_manager_v1_interface, lowerVersion(version, 2));
        // Outputs announced before this manager were added without it, so they are caught up on
        // here.
        for (int i = 0; i < wl.outputCount; i++) _tovuWaylandWatchXdgOutput(&wl.outputs[i]);
    } else if (strcmp(interface, "wp_viewporter") == 0 && !wl.viewporter) {
        wl.viewporter = bindGlobal<wp_viewporter>(registry, name, &wp_viewporter_interface, 1);
    } else if (strcmp(interface, "zwp_relative_pointer_manager_v1") == 0 &&
               !wl.relativePointerManager) {
        wl.relativePointerManager = bindGlobal<zwp_relative_pointer_manager_v1>(
            registry, name, &zwp_relative_pointer_manager_v1_interface, 1);
    } else if (strcmp(interface, "zwp_pointer_constraints_v1") == 0 && !wl.pointerConstraints) {
        wl.pointerConstraints = bindGlobal<zwp_pointer_constraints_v1>(
            registry, name, &zwp_pointer_constraints_v1_interface, 1);
    } else if (strcmp(interface, "wp_fractional_scale_manager_v1") == 0 &&
               !wl.fractionalScaleManager) {
        wl.fractionalScaleManager = bindGlobal<wp_fractional_scale_manager_v1>(
            registry, name, &wp_fractional_scale_manager_v1_interface, 1);
    } else if (strcmp(interface, "zxdg_decoration_manager_v1") == 0 && !wl.decorationManager) {
        wl.decorationManager = bindGlobal<zxdg_decoration_manager_v1>(
            registry, name, &zxdg_decoration_manager_v1_interface, 1);
    }
}

// Outputs are tried first, then the seat. The removal of another kind of global changes nothing
// here: its proxy stays until _tovuWaylandTerminate.
void handleGlobalRemove(void*, wl_registry*, uint32_t name) {
    TovuLibraryWayland& wl = _tovu.wl;
    if (_tovuWaylandRemoveOutput(name)) {
        // An output that goes during start-up is dropped without a report, as ready is set only at
        // the end of _tovuWaylandInit.
        if (wl.ready) _tovuInputMonitorChange();
        if (wl.ready) _tovuWaylandOutputsChanged();
        _tovuWaylandReleaseLeavingOutput();
    } else if (wl.seat && name == wl.seatName) {
        // The input and data devices were made from the seat, so they go before it. Clearing the
        // seat afterwards lets handleGlobal bind one that is announced later.
        _tovuWaylandDestroyInput();
        _tovuWaylandDestroyDataDevice();
        wl_seat_destroy(wl.seat);
        wl.seat = nullptr;
        // _tovuWaylandDestroyInput also ended the keyboard's state, which is set up again here for
        // a later seat.
        if (!_tovuWaylandInitKeyboard()) return;
    }
}
const wl_registry_listener kRegistryListener = {handleGlobal, handleGlobalRemove};

void handleSyncDone(void* data, wl_callback* callback, uint32_t) {
    // No flag when the waiter gave up (_tovuWaylandRoundtrip).
    if (data) *static_cast<bool*>(data) = true;
    wl_callback_destroy(callback);
}
const wl_callback_listener kSyncListener = {handleSyncDone};

// Poll takes milliseconds, with -1 for no limit. Rounding up keeps a short wait from turning into
// a busy loop: 0.0004 seconds becomes 1 ms, while 0 stays 0.
int pollTimeout(double seconds) {
    if (seconds < 0) return -1;
    return static_cast<int>(ceil(seconds * 1000.0));
}

// Sends what is buffered, waiting for room in the socket at most until the deadline.
bool flush(double seconds) {
    wl_display* display = _tovu.wl.display;
    while (wl_display_flush(display) == -1) {
        // EAGAIN means that the socket is full, which passes. Other errors are failures the caller
        // must see.
        if (errno != EAGAIN) return false;
        pollfd fd = {wl_display_get_fd(display), POLLOUT, 0};
        // On a timeout errno is still the flush's EAGAIN, by which readAndDispatch tells a slow
        // compositor from a lost one.
        if (poll(&fd, 1, pollTimeout(seconds)) <= 0 && errno != EINTR) return false;
    }
    return true;
}

// One step of the event loop: dispatches queued events, or waits up to `seconds` for the
// compositor (and, when asked, the wake-up pipe), reads what came and dispatches it. False
// when the connection failed.
bool readAndDispatch(double seconds, bool watchWakePipe, bool* onlyTransfers = nullptr) {
    wl_display* display = _tovu.wl.display;
    if (onlyTransfers) *onlyTransfers = false;
    // Events already queued (read by an earlier step or by EGL's driver) come first; once some
    // were dispatched, the wait below only collects what has arrived meanwhile.
    bool dispatchedAny = false;
    // Preparing fails as long as events are queued, so the loop empties the queue first. Once it
    // succeeds, each path below must either read or cancel, or other threads reading this display
    // would block.
    while (wl_display_prepare_read(display) != 0) {
        const int dispatched = wl_display_dispatch_pending(display);
        if (dispatched < 0) return false;
        if (dispatched > 0) seconds = 0.0;
        dispatchedAny = dispatchedAny || dispatched > 0;
    }
    // The application's event loop also carries the clipboard's and the drop's pipes: it wakes
    // for them and when the first of them runs out of time.
    const double transferTime = watchWakePipe ? _tovuWaylandDataTimeLeft() : -1.0;
    // Remembers whose limit the wait ends at. With no timeout and 2 seconds left for a transfer,
    // the transfer bounds the wait; with a timeout of 0.5 seconds it does not, and running out
    // then counts as the caller's own timeout.
    const bool transferBound = transferTime >= 0 && (seconds < 0 || transferTime < seconds);
    if (transferBound) seconds = transferTime;
    if (!flush(seconds)) {
        wl_display_cancel_read(display);
        // A full socket or a signal is no lost connection: the requests stay buffered for a later
        // flush, and this step reads nothing.
        return errno == EAGAIN || errno == EINTR;
    }
    // The key repeat timer is watched with the wake-up pipe, by the application's event loop.
    constexpr int kTransferFds = 9;
    // Poll skips negative descriptors, so a closed repeat timer keeps its slot and the transfers'
    // pipes can start at index 3.
    pollfd fds[3 + kTransferFds] = {
        {wl_display_get_fd(display), POLLIN, 0},
        {_tovuWakePipeFd(), POLLIN, 0},
        {_tovu.wl.repeatTimerOpen ? _tovu.wl.repeatTimer : -1, POLLIN, 0}};
    // With two transfer pipes this is 5. An internal wait polls the display alone, leaving
    // wake-ups, key repeat and transfers to the application's event loop.
    const nfds_t count =
        watchWakePipe ? 3 + static_cast<nfds_t>(_tovuWaylandDataPollFds(fds + 3, kTransferFds)) : 1;
    int ready;
    do {
        ready = poll(fds, count, pollTimeout(seconds));
    } while (ready < 0 && errno == EINTR);
    // Nothing but a transfer's pipe or bound ended the wait, and no event was dispatched.
    const bool transfersAlone =
        !dispatchedAny && ((ready == 0 && transferBound) ||
                           (ready > 0 && !fds[0].revents && !fds[1].revents && !fds[2].revents));
    // Errors and hang-ups are read as well, so that the read reports the failure; otherwise poll
    // would return at once each time.
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
        if (wl_display_read_events(display) < 0) return false;
    } else {
        wl_display_cancel_read(display);
    }
    if (watchWakePipe && ready > 0 && (fds[1].revents & POLLIN)) _tovuDrainWakePipe();
    const int dispatched = wl_display_dispatch_pending(display);
    if (dispatched < 0) return false;
    if (onlyTransfers) *onlyTransfers = transfersAlone && dispatched == 0;
    // Comes after the dispatch, so that a key release read in this step is handled before the
    // repeat.
    if (watchWakePipe && ready > 0 && (fds[2].revents & POLLIN)) _tovuWaylandRepeatKey();
    // Runs even when no pipe was ready, since a transfer that ran out of time shows up only as a
    // timeout.
    if (watchWakePipe) _tovuWaylandContinueTransfers();
    return true;
}

}  // namespace

// Reports once; the flag then makes later waits and round trips return at once. Where the display
// holds no error of its own, the message falls back to that of EPIPE.
void _tovuWaylandConnectionLost(void) {
    if (_tovu.wl.connectionLost) return;
    _tovu.wl.connectionLost = true;
    const int error = _tovu.wl.display ? wl_display_get_error(_tovu.wl.display) : 0;
    _tovuInputError(TOVU_PLATFORM_ERROR, "Wayland: The connection to the compositor failed: %s",
                    strerror(error ? error : EPIPE));
}

// The flag is set by a listener during dispatch. One already set succeeds without reading
// anything, even on a lost connection.
bool _tovuWaylandWaitFor(const bool* done, double seconds) {
    const double deadline = _tovuMonotonicSeconds() + seconds;
    while (!*done) {
        if (_tovu.wl.connectionLost) return false;
        // Worked out anew each pass, because a step ends after unrelated events too, which must
        // not prolong the wait.
        const double left = deadline - _tovuMonotonicSeconds();
        if (left <= 0) return false;
        if (!readAndDispatch(left, false)) {
            _tovuWaylandConnectionLost();
            return false;
        }
    }
    return true;
}

// The compositor answers a sync after handling the requests before it, so the events those caused
// have been dispatched when this returns true.
bool _tovuWaylandRoundtrip(void) {
    if (_tovu.wl.connectionLost) return false;
    bool done = false;
    wl_callback* callback = wl_display_sync(_tovu.wl.display);
    wl_callback_add_listener(callback, &kSyncListener, &done);
    // A compositor that does not answer within this is treated as gone.
    constexpr double kRoundtripSeconds = 10.0;
    if (_tovuWaylandWaitFor(&done, kRoundtripSeconds)) return true;
    // The listener would write to `done` after this frame is gone.
    if (!done) wl_proxy_set_user_data(reinterpret_cast<wl_proxy*>(callback), nullptr);
    return false;
}

// A timeout of zero only polls, and a negative one waits without limit.
void _tovuWaylandHandleEvents(double timeout) {
    _tovuWaylandUpdateLockHint();
    const double deadline = _tovuMonotonicSeconds() + timeout;
    for (;;) {
        if (_tovu.wl.connectionLost) return;
        bool onlyTransfers = false;
        if (!readAndDispatch(timeout, true, &onlyTransfers)) {
            _tovuWaylandConnectionLost();
            return;
        }
        // Work on the pipes alone is not an event: a wait goes on for one.
        if (!onlyTransfers) return;
        // With a timeout of 1 second, a pipe that wakes the loop after 0.3 leaves 0.7 for the next
        // wait. A negative timeout stays as it is.
        if (timeout >= 0) {
            timeout = deadline - _tovuMonotonicSeconds();
            if (timeout <= 0) return;
        }
    }
}

int _tovuWaylandInit(void) {
    if (!_tovuLoadWaylandLibraries()) return false;

    TovuLibraryWayland& wl = _tovu.wl;
    wl.repeatTimer = -1;
    // Must come before the registry: the round trips below may already bind a seat and deliver its
    // keyboard's events.
    if (!_tovuWaylandInitKeyboard()) return false;
    wl.display = wl_display_connect(nullptr);
    if (!wl.display) {
        // Names the display that libwayland tries, including its default when the variable is
        // unset.
        const char* name = getenv("WAYLAND_DISPLAY");
        _tovuInputError(TOVU_PLATFORM_ERROR, "Wayland: Failed to connect to display %s",
                        name && *name ? name : "wayland-0");
        return false;
    }
    wl.registry = wl_display_get_registry(wl.display);
    wl_registry_add_listener(wl.registry, &kRegistryListener, nullptr);
    // The first round trip announces the globals, the second the outputs' descriptions.
    if (!_tovuWaylandRoundtrip() || !_tovuWaylandRoundtrip()) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Wayland: The compositor did not answer");
        return false;
    }
    // Only meaningful after the round trips. Just this global and xdg_wm_base are required here;
    // others may stay null.
    if (!wl.compositor) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Wayland: The compositor offers no wl_compositor");
        return false;
    }
    if (!wl.wmBase) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Wayland: The compositor offers no xdg_wm_base");
        return false;
    }

    if (!_tovuEGLInit()) return false;
    _tovuWaylandInitCursors();
    wl.ready = true;
    return true;
}

// Also copes with a start-up that stopped halfway, as missing proxies and a missing display are
// skipped.
void _tovuWaylandTerminate(void) {
    TovuLibraryWayland& wl = _tovu.wl;
    // Cleared first, so that nothing below runs with the backend marked as ready.
    wl.ready = false;
    _tovuEGLTerminate();

    _tovuWaylandDestroyInput();
    _tovuWaylandTerminateCompose();
    _tovuWaylandTerminateCursors();
    _tovuWaylandTerminateData();
    if (wl.display) {
        _tovuWaylandDestroyOutputs();
        if (wl.fractionalScaleManager)
            wp_fractional_scale_manager_v1_destroy(wl.fractionalScaleManager);
        if (wl.decorationManager) zxdg_decoration_manager_v1_destroy(wl.decorationManager);
        if (wl.pointerConstraints) zwp_pointer_constraints_v1_destroy(wl.pointerConstraints);
        if (wl.relativePointerManager)
            zwp_relative_pointer_manager_v1_destroy(wl.relativePointerManager);
        if (wl.viewporter) wp_viewporter_destroy(wl.viewporter);
        if (wl.xdgOutputManager) zxdg_output_manager_v1_destroy(wl.xdgOutputManager);
        if (wl.seat) wl_seat_destroy(wl.seat);
        if (wl.wmBase) xdg_wm_base_destroy(wl.wmBase);
        if (wl.shm) wl_shm_destroy(wl.shm);
        if (wl.subcompositor) wl_subcompositor_destroy(wl.subcompositor);
        if (wl.compositor) wl_compositor_destroy(wl.compositor);
        if (wl.registry) wl_registry_destroy(wl.registry);
        // The destroy requests are only buffered until now, and disconnecting does not send them.
        wl_display_flush(wl.display);
        wl_display_disconnect(wl.display);
    }
    _tovuFree(wl.clipboardString);
    // Clears the stale pointers and the lost-connection flag, so that a later start-up begins
    // afresh. The clipboard string is freed before, as its pointer is lost here.
    wl = TovuLibraryWayland{};
    _tovuUnloadWaylandLibraries();
}

int _tovuWaylandGetPlatform(void) {
    return TOVU_PLATFORM_WAYLAND;
}
void _tovuWaylandPollEvents(void) {
    _tovuWaylandHandleEvents(0.0);
}

// Returns for an event, a wake-up, a key repeat or a lost connection, but not for transfer work
// alone.
void _tovuWaylandWaitEvents(void) {
    _tovuWaylandHandleEvents(-1.0);
}

// The pipe ends a wait in readAndDispatch. If none is under way, what was written stays in the
// pipe and ends the next one at once.
void _tovuWaylandPostEmptyEvent(void) {
    _tovuWriteWakePipe();
}

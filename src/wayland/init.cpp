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

void handlePing(void*, xdg_wm_base* wmBase, uint32_t serial) {
    xdg_wm_base_pong(wmBase, serial);
}
const xdg_wm_base_listener kWmBaseListener = {handlePing};

// The connection's own: the compositor, shared memory and the shell.
bool bindCoreGlobal(const TovuGlobalWayland& global) {
    TovuLibraryWayland& wl = _tovu.wl;
    if (_tovuWaylandIsGlobal(global, &wl_compositor_interface)) {
        if (const uint32_t version =
                _tovuWaylandBind(global, &wl_compositor_interface, 4, &wl.compositor))
            wl.compositorVersion = version;
    } else if (_tovuWaylandIsGlobal(global, &wl_shm_interface)) {
        _tovuWaylandBind(global, &wl_shm_interface, 1, &wl.shm);
    } else if (_tovuWaylandIsGlobal(global, &xdg_wm_base_interface)) {
        if (_tovuWaylandBind(global, &xdg_wm_base_interface, 2, &wl.wmBase))
            xdg_wm_base_add_listener(wl.wmBase, &kWmBaseListener, nullptr);
    } else {
        return false;
    }
    return true;
}

void handleGlobal(void*, wl_registry* registry, uint32_t name, const char* interface,
                  uint32_t version) {
    using Binder = bool (*)(const TovuGlobalWayland&);
    constexpr Binder kBinders[] = {
        bindCoreGlobal,
        _tovuWaylandBindMonitorGlobal,
        _tovuWaylandBindInputGlobal,
        _tovuWaylandBindDataGlobal,
        _tovuWaylandBindLockGlobal,
        _tovuWaylandBindScalingGlobal,
        _tovuWaylandBindFrameGlobal,
        _tovuWaylandBindActivationGlobal,
    };
    const TovuGlobalWayland global = {registry, name, interface, version};
    for (Binder bind : kBinders)
        if (bind(global)) return;
}

void handleGlobalRemove(void*, wl_registry*, uint32_t name) {
    if (_tovuWaylandRemoveOutput(name)) {
        if (_tovu.wl.ready) _tovuInputMonitorChange();
        if (_tovu.wl.ready) _tovuWaylandOutputsChanged();
        _tovuWaylandReleaseLeavingOutput();
    } else {
        _tovuWaylandRemoveInputGlobal(name);
    }
}
const wl_registry_listener kRegistryListener = {handleGlobal, handleGlobalRemove};

void handleSyncDone(void* data, wl_callback* callback, uint32_t) {
    // No flag when the waiter gave up (_tovuWaylandRoundtrip).
    if (data) *static_cast<bool*>(data) = true;
    wl_callback_destroy(callback);
}
const wl_callback_listener kSyncListener = {handleSyncDone};

int pollTimeout(double seconds) {
    if (seconds < 0) return -1;
    return static_cast<int>(ceil(seconds * 1000.0));
}

// Sends what is buffered, waiting for room in the socket at most until the deadline.
bool flush(double seconds) {
    wl_display* display = _tovu.wl.display;
    while (wl_display_flush(display) == -1) {
        if (errno != EAGAIN) return false;
        pollfd fd = {wl_display_get_fd(display), POLLOUT, 0};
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
    while (wl_display_prepare_read(display) != 0) {
        const int dispatched = wl_display_dispatch_pending(display);
        if (dispatched < 0) return false;
        if (dispatched > 0) seconds = 0.0;
        dispatchedAny = dispatchedAny || dispatched > 0;
    }
    // The application's event loop also carries the clipboard's and the drop's pipes: it wakes
    // for them and when the first of them runs out of time.
    const double transferTime = watchWakePipe ? _tovuWaylandDataTimeLeft() : -1.0;
    const bool transferBound = transferTime >= 0 && (seconds < 0 || transferTime < seconds);
    if (transferBound) seconds = transferTime;
    if (!flush(seconds)) {
        wl_display_cancel_read(display);
        return errno == EAGAIN || errno == EINTR;
    }
    // The key repeat timer is watched with the wake-up pipe, by the application's event loop.
    // So is the joystick watch, whose changes the event functions report after this step.
    constexpr int kTransferFds = 9;
    pollfd fds[4 + kTransferFds] = {
        {wl_display_get_fd(display), POLLIN, 0},
        {_tovuWakePipeFd(), POLLIN, 0},
        {_tovu.wl.keys.repeatTimerOpen ? _tovu.wl.keys.repeatTimer : -1, POLLIN, 0},
        {_tovuJoystickWatchDescriptor(), POLLIN, 0}};
    const nfds_t count =
        watchWakePipe ? 4 + static_cast<nfds_t>(_tovuWaylandDataPollFds(fds + 4, kTransferFds)) : 1;
    int ready;
    do {
        ready = poll(fds, count, pollTimeout(seconds));
    } while (ready < 0 && errno == EINTR);
    // Nothing but a transfer's pipe or bound ended the wait, and no event was dispatched.
    const bool transfersAlone =
        !dispatchedAny &&
        ((ready == 0 && transferBound) ||
         (ready > 0 && !fds[0].revents && !fds[1].revents && !fds[2].revents && !fds[3].revents));
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
        if (wl_display_read_events(display) < 0) return false;
    } else {
        wl_display_cancel_read(display);
    }
    if (watchWakePipe && ready > 0 && (fds[1].revents & POLLIN)) _tovuDrainWakePipe();
    const int dispatched = wl_display_dispatch_pending(display);
    if (dispatched < 0) return false;
    if (onlyTransfers) *onlyTransfers = transfersAlone && dispatched == 0;
    if (watchWakePipe && ready > 0 && (fds[2].revents & POLLIN)) _tovuWaylandRepeatKey();
    if (watchWakePipe) _tovuWaylandContinueTransfers();
    return true;
}

// Reads and dispatches until something other than work on the transfer pipes happened, or the
// time ran out (negative: without limit).
void readUntilEvent(double timeout) {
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
        if (timeout >= 0) {
            timeout = deadline - _tovuMonotonicSeconds();
            if (timeout <= 0) return;
        }
    }
}

}  // namespace

void _tovuWaylandConnectionLost(void) {
    if (_tovu.wl.connectionLost) return;
    _tovu.wl.connectionLost = true;
    const int error = _tovu.wl.display ? wl_display_get_error(_tovu.wl.display) : 0;
    _tovuInputError(TOVU_PLATFORM_ERROR, "Wayland: The connection to the compositor failed: %s",
                    strerror(error ? error : EPIPE));
}

void _tovuWaylandSend(void) {
    // A compositor that takes nothing for this long is not reading.
    constexpr double kSendSeconds = 1.0;
    if (!_tovu.wl.connectionLost && !flush(kSendSeconds) && errno != EAGAIN)
        _tovuWaylandConnectionLost();
}

bool _tovuWaylandConnected(void) {
    if (!_tovu.wl.connectionLost && wl_display_flush(_tovu.wl.display) < 0 && errno != EAGAIN)
        _tovuWaylandConnectionLost();
    return !_tovu.wl.connectionLost;
}

bool _tovuWaylandWaitFor(const bool* done, double seconds) {
    const double deadline = _tovuMonotonicSeconds() + seconds;
    while (!*done) {
        if (_tovu.wl.connectionLost) return false;
        const double left = deadline - _tovuMonotonicSeconds();
        if (left <= 0) return false;
        if (!readAndDispatch(left, false)) {
            _tovuWaylandConnectionLost();
            return false;
        }
    }
    return true;
}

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

void _tovuWaylandHandleEvents(double timeout) {
    _tovuWaylandUpdateLockHint();
    // A refresh still due is an event of its own: the wait does not sleep.
    if (_tovuWaylandRedrawsDue()) timeout = 0.0;
    readUntilEvent(timeout);
    // The refresh callbacks come after the changes that asked for them.
    _tovuWaylandDeliverRedraws();
}
int _tovuWaylandInit(void) {
    if (!_tovuLoadWaylandLibraries()) return false;

    TovuLibraryWayland& wl = _tovu.wl;
    wl.keys.repeatTimer = -1;
    if (!_tovuWaylandInitKeyboard()) return false;
    wl.display = wl_display_connect(nullptr);
    if (!wl.display) {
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
    if (!wl.compositor) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Wayland: The compositor offers no wl_compositor");
        return false;
    }
    if (!wl.wmBase) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Wayland: The compositor offers no xdg_wm_base");
        return false;
    }

    if (!_tovuWaylandInitContexts()) return false;
    _tovuWaylandInitCursors();
    wl.ready = true;
    return true;
}

void _tovuWaylandTerminate(void) {
    TovuLibraryWayland& wl = _tovu.wl;
    wl.ready = false;
    _tovuEGLTerminate();

    _tovuWaylandTerminateInput();
    _tovuWaylandTerminateCompose();
    _tovuWaylandTerminateCursors();
    _tovuWaylandTerminateData();
    if (wl.display) {
        _tovuWaylandDestroyOutputs();
        _tovuWaylandTerminateScaling();
        _tovuWaylandTerminateFrame();
        _tovuWaylandTerminateLock();
        _tovuWaylandTerminateActivation();
        if (wl.wmBase) xdg_wm_base_destroy(wl.wmBase);
        if (wl.shm) wl_shm_destroy(wl.shm);
        if (wl.compositor) wl_compositor_destroy(wl.compositor);
        if (wl.registry) wl_registry_destroy(wl.registry);
        wl_display_flush(wl.display);
        wl_display_disconnect(wl.display);
    }
    wl = TovuLibraryWayland{};
    _tovuUnloadWaylandLibraries();
}

int _tovuWaylandGetPlatform(void) {
    return TOVU_PLATFORM_WAYLAND;
}
void _tovuWaylandPollEvents(void) {
    _tovuWaylandHandleEvents(0.0);
}

void _tovuWaylandWaitEvents(void) {
    _tovuWaylandHandleEvents(-1.0);
}

void _tovuWaylandPostEmptyEvent(void) {
    _tovuWriteWakePipe();
}

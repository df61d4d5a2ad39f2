// The X event stream: polling, waiting, the empty wake-up event and the dispatch of one event to
// its family (events_input.cpp, events_window.cpp) or to the selection and XDND code.
#include "x11/x11_events.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

void dispatchXEvent(XEvent* event) {
    // XInput 2 events carry their window inside the cookie data.
    if (event->type == GenericEvent) {
        handleGenericEvent(event);
        return;
    }

    // A requestor's window asking for the next chunk of an incremental selection transfer.
    if (event->type == PropertyNotify && continueSelectionTransfer(&event->xproperty)) return;
    // The next chunk of a drop's data on the library's own window.
    if (event->type == PropertyNotify && continueDropTransfer(&event->xproperty)) return;
    // RandR notifications come for the root window as well as for the library's windows.
    if (handleRandREvent(event)) return;

    TovuWindow* window = findWindowByHandle(event->xany.window);
    if (!window) {
        // An input method server talks to Xlib through a window of Xlib's own (XIM protocol
        // messages); unless they pass the filter, key presses sent to the server never come
        // back and their text is lost.
        if (_tovu.x11.inputMethod) XFilterEvent(event, None);
        return;
    }

    switch (event->type) {
        case KeyPress: handleKeyPress(window, event); break;
        case KeyRelease: handleKeyRelease(window, &event->xkey); break;
        case ButtonPress:
        case ButtonRelease: handleButton(window, &event->xbutton); break;
        case MotionNotify:
            handlePointerMotion(window, event->xmotion.x, event->xmotion.y, event->xmotion.serial);
            break;
        case EnterNotify:
            // The hidden cursor is defined again at every entry, so it holds even when the
            // window's cursor was changed behind the library's back.
            if (window->cursorMode == TOVU_CURSOR_HIDDEN) applyHiddenCursor(window);
            _tovuInputCursorEnter(window, 1);
            break;
        case LeaveNotify: _tovuInputCursorEnter(window, 0); break;
        case FocusIn:
        case FocusOut: handleFocusChange(window, &event->xfocus); break;
        case Expose: _tovuInputWindowDamage(window); break;
        case DestroyNotify: break;
        case ConfigureNotify: handleConfigure(window, &event->xconfigure); break;
        case ReparentNotify: handleReparent(window, &event->xreparent); break;
        case PropertyNotify: handlePropertyChange(window, &event->xproperty); break;
        case SelectionClear: dropClipboardString(); break;
        case SelectionRequest: answerSelectionRequest(&event->xselectionrequest); break;
        case SelectionNotify: handleXdndSelection(window, &event->xselection); break;
        case ClientMessage: handleClientMessage(window, &event->xclient); break;
        default: break;
    }
}

void _tovuX11PollEvents(void) {
    Display* display = _tovu.x11.display;

    // Only what is queued now: events caused by the callbacks wait for the next poll, so a
    // callback that keeps producing events cannot keep this from returning.
    for (int count = XPending(display); count > 0; count--) {
        XEvent event;
        XNextEvent(display, &event);
        dispatchXEvent(&event);
    }
    // A drop source that went silent half-way is given up here, not waited for.
    expireDropTransfer(false);
    refreshChangedMonitors();

    TovuWindow* window = _tovu.focusedWindow;
    if (window && window->cursorMode == TOVU_CURSOR_DISABLED) {
        int width = 0, height = 0;
        _tovuX11GetWindowSize(window, &width, &height);
        _tovuX11SetCursorPos(window, width / 2, height / 2);
    }
}

void _tovuX11WaitEvents(void) {
    if (!XPending(_tovu.x11.display)) {
        // Sleep until the server sends something, another thread posts an empty event or a
        // joystick may have come or gone.
        pollfd fds[3] = {{ConnectionNumber(_tovu.x11.display), POLLIN, 0},
                         {_tovu.x11.wakePipe[0], POLLIN, 0},
                         {_tovuJoystickWatchDescriptor(), POLLIN, 0}};
        while (ppoll(fds, 3, nullptr, nullptr) < 0 && errno == EINTR) {
        }
    }
    // Empty events carry nothing: drop every byte posted so far.
    char drain[64];
    while (read(_tovu.x11.wakePipe[0], drain, sizeof(drain)) > 0) {
    }
    _tovuX11PollEvents();
}

void _tovuX11PostEmptyEvent(void) {
    // No Xlib call on this thread: a flush here may read the server's answer off the connection
    // into Xlib's queue, where a thread sleeping on the connection never sees it. A full pipe
    // already holds a wake-up, so a failed write loses nothing.
    const char wake = 1;
    [[maybe_unused]] const ssize_t written = write(_tovu.x11.wakePipe[1], &wake, 1);
}

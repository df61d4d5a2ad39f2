// The X event stream: polling, waiting, the empty wake-up event and the dispatch of one event to
// its family (events_input.cpp, events_window.cpp) or to the selection and XDND code.
#include "x11/x11_events.h"

#include <poll.h>

#include <cerrno>

#include "linux/event_time.h"

// The server's stamp on the library's clock; dispatch time for a server on another machine,
// whose clock has nothing to do with this one's.
double _tovuX11StampTime(Time stamp) {
    if (stamp == CurrentTime || _tovu.x11.remoteServer) return _tovuPlatformGetTime();
    return _tovuLinuxEventTime(static_cast<uint32_t>(stamp));
}

namespace {

// The stamp of an input event; none for other events.
double inputEventTime(const XEvent* event) {
    Time stamp = CurrentTime;
    switch (event->type) {
        case KeyPress:
        case KeyRelease: stamp = event->xkey.time; break;
        case ButtonPress:
        case ButtonRelease: stamp = event->xbutton.time; break;
        case MotionNotify: stamp = event->xmotion.time; break;
        case EnterNotify:
        case LeaveNotify: stamp = event->xcrossing.time; break;
        // XInput 2 events have theirs in the cookie's data (handleGenericEvent).
        default: return 0.0;
    }
    return _tovuX11StampTime(stamp);
}

}  // namespace

namespace {

// Handles one X event taken out of the queue with XNextEvent.
void dispatchXEvent(XEvent* event) {
    const TovuEventTimeScope eventTime(inputEventTime(event));
    // XInput 2 events carry their window inside the cookie data.
    if (event->type == GenericEvent) {
        _tovuX11HandleGenericEvent(event);
        return;
    }

    // A requestor's window asking for the next chunk of an incremental selection transfer.
    if (event->type == PropertyNotify && _tovuX11ContinueSelectionTransfer(&event->xproperty))
        return;
    // The next chunk of a drop's data on the library's own window.
    if (event->type == PropertyNotify && _tovuX11ContinueDropTransfer(&event->xproperty)) return;
    // RandR notifications come for the root window as well as for the library's windows.
    if (_tovuX11HandleRandREvent(event)) return;
    // The root window's properties: the desktop's scale.
    if (_tovuX11HandleDesktopScaleEvent(event)) return;
    if (_tovuX11HandleKeyboardEvent(event)) return;

    TovuWindow* window = _tovuX11FindWindowByHandle(event->xany.window);
    if (!window) {
        // An input method server talks to Xlib through a window of Xlib's own (XIM protocol
        // messages); unless they pass the filter, key presses sent to the server never come
        // back and their text is lost.
        if (_tovu.x11.inputMethod) XFilterEvent(event, None);
        return;
    }

    switch (event->type) {
        case KeyPress: _tovuX11HandleKeyPress(window, event); break;
        case KeyRelease: _tovuX11HandleKeyRelease(window, &event->xkey); break;
        case ButtonPress:
        case ButtonRelease: _tovuX11HandleButton(window, &event->xbutton); break;
        case MotionNotify:
            _tovuX11HandlePointerMotion(window, event->xmotion.x, event->xmotion.y,
                                        event->xmotion.serial);
            break;
        case EnterNotify:
            // The hidden cursor is defined again at every entry, so it holds even when the
            // window's cursor was changed behind the library's back.
            if (window->cursorMode == TOVU_CURSOR_HIDDEN) _tovuX11ApplyHiddenCursor(window);
            _tovuInputCursorEnter(window, 1);
            break;
        case LeaveNotify: _tovuInputCursorEnter(window, 0); break;
        case FocusIn:
        case FocusOut: _tovuX11HandleFocusChange(window, &event->xfocus); break;
        case Expose: _tovuInputWindowDamage(window); break;
        case DestroyNotify: break;
        case ConfigureNotify: _tovuX11HandleConfigure(window, &event->xconfigure); break;
        case ReparentNotify: _tovuX11HandleReparent(window, &event->xreparent); break;
        case PropertyNotify: _tovuX11HandlePropertyChange(window, &event->xproperty); break;
        case SelectionClear: _tovuX11DropClipboardString(); break;
        case SelectionRequest: _tovuX11AnswerSelectionRequest(&event->xselectionrequest); break;
        case SelectionNotify: _tovuX11HandleXdndSelection(window, &event->xselection); break;
        case ClientMessage: _tovuX11HandleClientMessage(window, &event->xclient); break;
        default: break;
    }
}

}  // namespace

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
    _tovuX11ExpireDropTransfer(false);
    _tovuX11RefreshChangedMonitors();
    _tovuX11RefreshChangedContentScale();

    TovuWindow* window = _tovu.focusedWindow;
    if (window && window->cursorMode == TOVU_CURSOR_DISABLED) {
        int width = 0, height = 0;
        _tovuX11GetWindowSize(window, &width, &height);
        _tovuX11SetCursorPos(window, width / 2, height / 2);
    }
}

void _tovuX11WaitEvents(void) {
    if (!XPending(_tovu.x11.display)) {
        // Sleep until the server sends something or another thread posts an empty event.
        pollfd fds[2] = {{ConnectionNumber(_tovu.x11.display), POLLIN, 0},
                         {_tovuWakePipeFd(), POLLIN, 0}};
        while (ppoll(fds, 2, nullptr, nullptr) < 0 && errno == EINTR) {
        }
    }
    _tovuDrainWakePipe();
    _tovuX11PollEvents();
}

void _tovuX11PostEmptyEvent(void) {
    // No Xlib call on this thread: a flush here may read the server's answer off the connection
    // into Xlib's queue, where a thread sleeping on the connection never sees it.
    _tovuWriteWakePipe();
}

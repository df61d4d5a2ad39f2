// Events about a window as a whole: focus, geometry, ICCCM state and client messages.
#include "x11/x11_events.h"

void _tovuX11HandleFocusChange(TovuWindow* window, const XFocusChangeEvent* event) {
    // Key presses follow the focus: the input context is made before the first one comes.
    if (event->type == FocusIn) _tovuCreatePendingInputContext(window);

    // Focus moves caused by grabs and ungrabs (a window manager's keyboard grab, for one) are
    // not focus changes of the window.
    if (event->mode != NotifyNormal) return;

    const bool focused = event->type == FocusIn;
    if (!_tovuInputWindowFocus(window, focused)) return;

    // A disabled cursor holds the pointer only while the window has the focus.
    if (window->cursorMode == TOVU_CURSOR_DISABLED) {
        if (focused)
            _tovuX11GrabDisabledCursor(window);
        else
            _tovuX11ReleaseCursorGrab(window);
    }
    _tovuX11UpdateRawMotion();
}

void _tovuX11HandleConfigure(TovuWindow* window, const XConfigureEvent* event) {
    // The cache takes the new values before the callbacks run, so that a callback reading the
    // window's geometry and a second identical event see a consistent state.
    if (event->width != window->x11.width || event->height != window->x11.height) {
        window->x11.width = event->width;
        window->x11.height = event->height;
        if (!_tovuInputFramebufferSize(window, event->width, event->height)) return;
        if (!_tovuInputWindowSize(window, event->width, event->height)) return;
    }

    // ICCCM 4.1.5: a synthetic event from the window manager gives root coordinates, a real one
    // coordinates in the parent, which under a reparenting manager is its frame.
    int x = event->x, y = event->y;
    if (!event->send_event && window->x11.parent != _tovu.x11.root) {
        Window child = None;
        XTranslateCoordinates(_tovu.x11.display, window->x11.handle, _tovu.x11.root, 0, 0, &x, &y,
                              &child);
    }
    if (x != window->x11.xpos || y != window->x11.ypos) {
        window->x11.xpos = x;
        window->x11.ypos = y;
        _tovuInputWindowPos(window, x, y);
    }
}

void _tovuX11HandleReparent(TovuWindow* window, const XReparentEvent* event) {
    window->x11.parent = event->parent;
}

void _tovuX11HandlePropertyChange(TovuWindow* window, const XPropertyEvent* event) {
    if (event->atom == _tovu.x11.NET_WM_STATE && _tovuX11MaximizeAvailable()) {
        // EWMH: the window manager keeps the states it applied in _NET_WM_STATE, and removes
        // the property when the window is withdrawn.
        const bool maximized =
            event->state == PropertyNewValue && _tovuX11ReadMaximizedState(window);
        if (maximized == window->x11.maximized) return;
        window->x11.maximized = maximized;
        _tovuInputWindowMaximize(window, maximized);
        return;
    }
    if (event->atom != _tovu.x11.WM_STATE || event->state != PropertyNewValue) return;

    // ICCCM 4.1.3.1: the window manager keeps the window's state in WM_STATE.
    // Only changes are reported: a window that was never iconified is not restored by being
    // mapped, and a window manager may write the same state again.
    const int state = _tovuX11ReadWmState(window);
    if (state != IconicState && state != NormalState) return;
    const bool iconified = state == IconicState;
    if (iconified == window->x11.iconified) return;
    window->x11.iconified = iconified;
    _tovuInputWindowIconify(window, iconified);
}

void _tovuX11HandleClientMessage(TovuWindow* window, XClientMessageEvent* event) {
    const Atom type = event->message_type;
    if (type == None) return;

    if (type == _tovu.x11.WM_PROTOCOLS) {
        const Atom protocol = static_cast<Atom>(event->data.l[0]);
        if (_tovu.x11.WM_DELETE_WINDOW && protocol == _tovu.x11.WM_DELETE_WINDOW) {
            _tovuInputWindowCloseRequest(window);
        } else if (_tovu.x11.NET_WM_PING && protocol == _tovu.x11.NET_WM_PING) {
            // EWMH _NET_WM_PING: the same message goes back to the root window. It is flushed
            // at once; the window manager is waiting for it, and the next poll may not flush.
            XEvent reply{};
            reply.xclient = *event;
            reply.xclient.window = _tovu.x11.root;
            XSendEvent(_tovu.x11.display, _tovu.x11.root, False,
                       SubstructureNotifyMask | SubstructureRedirectMask, &reply);
            XFlush(_tovu.x11.display);
        }
        return;
    }

    if (type == _tovu.x11.XdndEnter || type == _tovu.x11.XdndPosition || type == _tovu.x11.XdndDrop)
        _tovuX11HandleXdndMessage(window, event);
    // Anything else, the library's own wake-up message included, is ignored.
}

// Small X11 helpers shared by the backend's files: whole-property reads, waiting on the
// connection, the window lookup, the ICCCM state and messages to the window manager.
#include <poll.h>

#include <climits>
#include <ctime>

#include "x11/x11_internal.h"

unsigned long _tovuGetWindowProperty(Window window, Atom property, Atom type,
                                     unsigned char** value) {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long itemCount = 0, bytesAfter = 0;
    *value = nullptr;
    // LONG_MAX is the largest length Xlib accepts on both the 64-bit and the 32-bit build.
    XGetWindowProperty(_tovu.x11.display, window, property, 0, LONG_MAX, False, type, &actualType,
                       &actualFormat, &itemCount, &bytesAfter, value);
    if (type != AnyPropertyType && actualType != type) return 0;
    return itemCount;
}

int selectDisplayConnection(struct timeval* timeout) {
    // ppoll instead of select: a descriptor number at or above FD_SETSIZE would overflow an
    // fd_set, and an application may well hold that many files. The results mean the same.
    pollfd fd{ConnectionNumber(_tovu.x11.display), POLLIN, 0};
    if (!timeout) return ppoll(&fd, 1, nullptr, nullptr);
    const timespec limit{timeout->tv_sec, static_cast<long>(timeout->tv_usec) * 1000};
    return ppoll(&fd, 1, &limit, nullptr);
}

TovuWindow* findWindowByHandle(Window handle) {
    XPointer window = nullptr;
    if (XFindContext(_tovu.x11.display, handle, _tovu.x11.windowContext, &window) != 0)
        return nullptr;
    return reinterpret_cast<TovuWindow*>(window);
}

int readWmState(TovuWindow* window) {
    // ICCCM 4.1.3.1: WM_STATE holds the state and the icon window, both 32-bit.
    XFreeOwner<long> state;
    if (readWindowProperty(window->x11.handle, _tovu.x11.WM_STATE, _tovu.x11.WM_STATE, state) >= 2)
        return static_cast<int>(state[0]);
    return WithdrawnState;
}

void sendClientMessageToRoot(Window window, Atom type, long a, long b, long c, long d, long e) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.format = 32;
    event.xclient.message_type = type;
    event.xclient.data.l[0] = a;
    event.xclient.data.l[1] = b;
    event.xclient.data.l[2] = c;
    event.xclient.data.l[3] = d;
    event.xclient.data.l[4] = e;
    XSendEvent(_tovu.x11.display, _tovu.x11.root, False,
               SubstructureNotifyMask | SubstructureRedirectMask, &event);
}

void writeProperty32(Window window, Atom property, Atom type, const long* items, int count) {
    XChangeProperty(_tovu.x11.display, window, property, type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(items), count);
}

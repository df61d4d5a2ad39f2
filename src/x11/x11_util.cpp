// Small X11 helpers shared by the backend's files: property reads checked by shape, waiting on the
// connection, the window lookup, the ICCCM state and messages to the window manager.
#include <poll.h>

#include <algorithm>
#include <climits>
#include <ctime>

#include "x11/x11_internal.h"

size_t _tovuX11PropertyItemSize(int format) {
    switch (format) {
        case 8: return 1;
        case 16: return sizeof(short);
        case 32: return sizeof(long);
        default: return 0;
    }
}

bool _tovuX11PropertyHasShape(const PropertyValue& value, Atom type, int format,
                              unsigned long minCount, unsigned long maxCount) {
    if (value.type == None || (type != AnyPropertyType && value.type != type)) return false;
    const size_t itemSize = _tovuX11PropertyItemSize(format);
    if (value.format != format || itemSize == 0) return false;
    if (value.count < minCount || value.count > maxCount) return false;
    // Written as a division: count * itemSize may wrap around.
    if (value.count > value.size / itemSize) return false;
    return value.count == 0 || value.data != nullptr;
}

bool TovuPropertyReaderX11::read(Window window, Atom property, bool remove, size_t maxBytes) {
    value_ = PropertyValue{};
    data_.reset();
    if (property == None) return false;

    // The length is counted in 32-bit units; one more than the limit shows a larger value.
    // The request carries it in 32 bits, so a larger number would be cut, not clamped.
    const long units = static_cast<long>(std::min<size_t>(maxBytes / 4 + 1, 0x7fffffff));
    Atom type = None;
    int format = 0;
    unsigned long count = 0, bytesAfter = 0;
    unsigned char* data = nullptr;
    const int status =
        XGetWindowProperty(_tovu.x11.display, window, property, 0, units, remove ? True : False,
                           AnyPropertyType, &type, &format, &count, &bytesAfter, &data);
    data_.reset(data);
    if (status != Success || type == None) return false;
    if (bytesAfter > 0 || count * static_cast<size_t>(format / 8) > maxBytes) {
        // The server deletes only a property that was read to its end.
        if (remove) XDeleteProperty(_tovu.x11.display, window, property);
        // Present, with no items of any format.
        value_.type = type;
        return false;
    }
    value_ = PropertyValue{type, format, count, data, count * _tovuX11PropertyItemSize(format)};
    return true;
}

int _tovuX11SelectDisplayConnection(struct timeval* timeout) {
    // ppoll instead of select: a descriptor number at or above FD_SETSIZE would overflow an
    // fd_set, and an application may well hold that many files. The results mean the same.
    pollfd fd{ConnectionNumber(_tovu.x11.display), POLLIN, 0};
    if (!timeout) return ppoll(&fd, 1, nullptr, nullptr);
    const timespec limit{timeout->tv_sec, static_cast<long>(timeout->tv_usec) * 1000};
    return ppoll(&fd, 1, &limit, nullptr);
}

TovuWindow* _tovuX11FindWindowByHandle(Window handle) {
    // Events come in runs for one window: the last window found answers without Xlib's
    // context table and the display lock around it.
    auto& last = _tovu.x11.lastFound;
    if (handle != None && handle == last.handle) return last.window;
    XPointer window = nullptr;
    if (XFindContext(_tovu.x11.display, handle, _tovu.x11.windowContext, &window) != 0)
        return nullptr;
    last.handle = handle;
    last.window = reinterpret_cast<TovuWindow*>(window);
    return last.window;
}

void _tovuX11ForgetWindowHandle(Window handle) {
    XDeleteContext(_tovu.x11.display, handle, _tovu.x11.windowContext);
    if (_tovu.x11.lastFound.handle == handle) _tovu.x11.lastFound = {};
}

int _tovuX11ReadWmState(TovuWindow* window) {
    // ICCCM 4.1.3.1: WM_STATE holds the state and the icon window, both 32-bit.
    // Any client can set it on the library's window, in any format and length.
    TovuPropertyReaderX11 reader;
    reader.read(window->x11.handle, _tovu.x11.WM_STATE);
    if (const auto state = reader.items<32>(_tovu.x11.WM_STATE, 2))
        return static_cast<int>((*state)[0]);
    return WithdrawnState;
}

bool _tovuX11MaximizeAvailable(void) {
    return _tovu.x11.NET_WM_STATE && _tovu.x11.NET_WM_STATE_MAXIMIZED_VERT &&
           _tovu.x11.NET_WM_STATE_MAXIMIZED_HORZ;
}

bool _tovuX11ReadMaximizedState(TovuWindow* window) {
    // EWMH: a list of atoms, which the window manager (or any client) writes. A list longer
    // than every state EWMH defines many times over is not read.
    TovuPropertyReaderX11 reader;
    reader.read(window->x11.handle, _tovu.x11.NET_WM_STATE, false, 4096);
    const auto states = reader.items<32>(XA_ATOM);
    if (!states) return false;
    bool vertical = false, horizontal = false;
    for (long state : *states) {
        vertical = vertical || static_cast<Atom>(state) == _tovu.x11.NET_WM_STATE_MAXIMIZED_VERT;
        horizontal =
            horizontal || static_cast<Atom>(state) == _tovu.x11.NET_WM_STATE_MAXIMIZED_HORZ;
    }
    return vertical && horizontal;
}

void _tovuX11SendClientMessageToRoot(Window window, Atom type, long a, long b, long c, long d,
                                     long e) {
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

void _tovuX11WriteProperty32(Window window, Atom property, Atom type, const long* items,
                             int count) {
    XChangeProperty(_tovu.x11.display, window, property, type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(items), count);
}

// Asks an example's window to close as a window manager would, for the example tests that run
// without one.
#pragma once

#include <cstring>
#include <string>

// Included last: Xlib's macros (None, Bool) would clash with GoogleTest's names.
#include <X11/Xlib.h>

// Asks the top-level window of that title to close, as a window manager does (ICCCM
// WM_DELETE_WINDOW). There is no window manager: started under the preload library, openbox
// did not always announce itself within its wait.
inline bool requestClose(const std::string& display, const char* title) {
    Display* dpy = XOpenDisplay(display.c_str());
    if (!dpy) return false;
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    bool sent = false;
    XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count);
    for (unsigned int i = 0; i < count && !sent; i++) {
        char* name = nullptr;
        if (XFetchName(dpy, children[i], &name) && name && !strcmp(name, title)) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = children[i];
            event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] =
                static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
            event.xclient.data.l[1] = CurrentTime;
            sent = XSendEvent(dpy, children[i], False, NoEventMask, &event) != 0;
        }
        if (name) XFree(name);
    }
    if (children) XFree(children);
    XCloseDisplay(dpy);
    return sent;
}

// A second Xlib client on the test's server: sees the library's windows as the window manager
// and tools like xprop do, and sets up what the library must find (atoms, root properties).
#pragma once

// GoogleTest before the X headers, whose macros (None, Bool, Status) clash with its names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "x11/x11_internal.h"

class X11Peer {
public:
    explicit X11Peer(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
    X11Peer(const X11Peer&) = delete;
    X11Peer& operator=(const X11Peer&) = delete;
    ~X11Peer() {
        if (display_) XCloseDisplay(display_);
    }

    Display* display() const { return display_; }
    // Lets the server finish what the library sent, then what this client sent: Xlib's
    // flush only hands requests over, so a read right after could overtake them.
    void sync() const {
        if (_tovu.x11.display) XSync(_tovu.x11.display, False);
        XSync(display_, False);
    }
    Window root() const { return DefaultRootWindow(display_); }
    // The atom of that name; with `create` false, None when nobody has interned it.
    Atom atom(const char* name, bool create = true) const {
        return XInternAtom(display_, name, create ? False : True);
    }
    std::string atomName(Atom value) const {
        if (value == None) return "None";
        char* name = XGetAtomName(display_, value);
        std::string result = name ? name : "?";
        if (name) XFree(name);
        return result;
    }

    // A property as it is, read whole without waiting for anyone; with `remove`, deleted in the
    // same request, as a requestor takes the chunks of an incremental transfer (ICCCM 2.7.2):
    // a later delete of its own could remove a chunk written in between, unread.
    struct Property {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        std::string bytes;        // for format 8
        std::vector<long> items;  // for format 32
    };
    Property property(Window window, Atom property, bool remove = false) const {
        Property result;
        unsigned char* data = nullptr;
        unsigned long after = 0;
        XGetWindowProperty(display_, window, property, 0, 0x7fffffff, remove ? True : False,
                           AnyPropertyType, &result.type, &result.format, &result.count, &after,
                           &data);
        if (data && result.format == 8)
            result.bytes.assign(reinterpret_cast<char*>(data), result.count);
        if (data && result.format == 32) {
            const long* items = reinterpret_cast<const long*>(data);
            result.items.assign(items, items + result.count);
        }
        if (data) XFree(data);
        return result;
    }
    // Items of a format-32 property (empty when absent or of another type), after a sync.
    std::vector<long> longs(Window window, const char* property, Atom type) const {
        std::vector<long> items;
        Atom actual;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        sync();
        if (XGetWindowProperty(display_, window, atom(property), 0, 1024, False, type, &actual,
                               &format, &count, &after, &data) == Success &&
            actual == type && format == 32) {
            const long* values = reinterpret_cast<const long*>(data);
            items.assign(values, values + count);
        }
        if (data) XFree(data);
        return items;
    }
    // Bytes of a format-8 property, with the type it carries, after a sync.
    std::string bytes(Window window, const char* property, Atom* type = nullptr) const {
        std::string text;
        Atom actual = None;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        sync();
        if (XGetWindowProperty(display_, window, atom(property), 0, 1 << 20, False, AnyPropertyType,
                               &actual, &format, &count, &after, &data) == Success &&
            format == 8)
            text.assign(reinterpret_cast<const char*>(data), count);
        if (data) XFree(data);
        if (type) *type = actual;
        return text;
    }
    bool hasProperty(Window window, const char* property) const {
        Atom type = None;
        bytes(window, property, &type);
        return type != None;
    }

    Window createWindow() const {
        return XCreateSimpleWindow(display_, root(), 0, 0, 1, 1, 0, 0, 0);
    }
    void setWindows(Window window, const char* property, Window value) const {
        XChangeProperty(display_, window, atom(property), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&value), 1);
    }
    void setAtoms(Window window, const char* property,
                  const std::vector<const char*>& names) const {
        std::vector<Atom> atoms;
        for (const char* name : names) atoms.push_back(atom(name));
        XChangeProperty(display_, window, atom(property), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()),
                        static_cast<int>(atoms.size()));
    }

    XWindowAttributes attributes(Window window) const {
        XWindowAttributes a{};
        XGetWindowAttributes(display_, window, &a);
        return a;
    }
    // Client-area origin in root coordinates.
    void rootPosition(Window window, int* x, int* y) const {
        Window child;
        XTranslateCoordinates(display_, window, root(), 0, 0, x, y, &child);
    }
    Window focus() const {
        Window focused = None;
        int revert;
        XGetInputFocus(display_, &focused, &revert);
        return focused;
    }
    std::vector<Window> rootChildren() const {
        Window rootReturn, parent, *children = nullptr;
        unsigned int count = 0;
        XQueryTree(display_, root(), &rootReturn, &parent, &children, &count);
        std::vector<Window> list(children, children + count);
        if (children) XFree(children);
        return list;
    }
    // The CRTC mode size of a RandR output, as xrandr would print it.
    bool outputModeSize(const char* name, unsigned int* width, unsigned int* height) const {
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display_, root());
        bool found = false;
        for (int i = 0; resources && i < resources->noutput && !found; i++) {
            XRROutputInfo* output = XRRGetOutputInfo(display_, resources, resources->outputs[i]);
            if (output && output->crtc && std::string(output->name) == name) {
                XRRCrtcInfo* crtc = XRRGetCrtcInfo(display_, resources, output->crtc);
                *width = crtc->width;
                *height = crtc->height;
                found = true;
                XRRFreeCrtcInfo(crtc);
            }
            if (output) XRRFreeOutputInfo(output);
        }
        if (resources) XRRFreeScreenResources(resources);
        return found;
    }

private:
    Display* display_;
};

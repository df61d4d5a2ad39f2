// What the event, text-input and cursor tests share: one Xvfb with openbox for the whole
// program, the library started per test, and a log of every callback in the order it ran.
#pragma once

// GoogleTest before the X headers, whose macros (None, Bool, Status) clash with its names.
#include <gtest/gtest.h>

#include "x11/x11_events.h"

#include <tovu/tovu_native.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/servers.h"
#include "support/x11_peer.h"

#include <X11/extensions/Xfixes.h>
#include <dlfcn.h>

inline std::string strf(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string strf(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

inline const char* actionName(int action) {
    return action == TOVU_PRESS ? "press" : action == TOVU_RELEASE ? "release" : "repeat";
}

// The log lines, one per callback.
inline std::string keyEv(int key, int action, int mods = 0) {
    return strf("key %d %s %d", key, actionName(action), mods);
}
inline std::string charEv(unsigned int cp) {
    return strf("char U+%04X", cp);
}
inline std::string charModsEv(unsigned int cp, int mods = 0) {
    return strf("charmods U+%04X %d", cp, mods);
}
inline std::string mouseEv(int button, int action, int mods = 0) {
    return strf("mouse %d %s %d", button, actionName(action), mods);
}
inline std::string scrollEv(double x, double y) {
    return strf("scroll %g %g", x, y);
}
inline std::string cursorEv(double x, double y) {
    return strf("cursor %g %g", x, y);
}

inline std::vector<std::string> gLog;

inline void logLine(std::string line) {
    gLog.push_back(std::move(line));
}

inline void attachLogger(TovuWindow* window) {
    tovuSetWindowPosCallback(window,
                             [](TovuWindow*, int x, int y) { logLine(strf("pos %d %d", x, y)); });
    tovuSetWindowSizeCallback(window,
                              [](TovuWindow*, int w, int h) { logLine(strf("size %d %d", w, h)); });
    tovuSetFramebufferSizeCallback(
        window, [](TovuWindow*, int w, int h) { logLine(strf("fbsize %d %d", w, h)); });
    tovuSetWindowCloseCallback(window, [](TovuWindow*) { logLine("close"); });
    tovuSetWindowRefreshCallback(window, [](TovuWindow*) { logLine("refresh"); });
    tovuSetWindowFocusCallback(window, [](TovuWindow* w, int f) {
        // Windows named through their user pointer say which one changed.
        const char* name = static_cast<const char*>(tovuGetWindowUserPointer(w));
        logLine(name ? strf("focus %d %s", f, name) : strf("focus %d", f));
    });
    tovuSetWindowIconifyCallback(window,
                                 [](TovuWindow*, int i) { logLine(strf("iconify %d", i)); });
    tovuSetKeyCallback(window, [](TovuWindow*, int key, int, int action, int mods) {
        logLine(keyEv(key, action, mods));
    });
    tovuSetCharCallback(window, [](TovuWindow*, unsigned int cp) { logLine(charEv(cp)); });
    tovuSetCharModsCallback(
        window, [](TovuWindow*, unsigned int cp, int mods) { logLine(charModsEv(cp, mods)); });
    tovuSetMouseButtonCallback(window, [](TovuWindow*, int button, int action, int mods) {
        logLine(mouseEv(button, action, mods));
    });
    tovuSetCursorPosCallback(window,
                             [](TovuWindow*, double x, double y) { logLine(cursorEv(x, y)); });
    tovuSetCursorEnterCallback(window, [](TovuWindow*, int e) { logLine(strf("enter %d", e)); });
    tovuSetScrollCallback(window, [](TovuWindow*, double x, double y) { logLine(scrollEv(x, y)); });
}

// The log lines that start with one of the prefixes, in order.
inline std::vector<std::string> logOf(std::initializer_list<const char*> prefixes) {
    std::vector<std::string> out;
    for (const std::string& line : gLog) {
        for (const char* prefix : prefixes) {
            if (line.rfind(prefix, 0) == 0) {
                out.push_back(line);
                break;
            }
        }
    }
    return out;
}

inline void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Polls until the condition holds or the time is up; true when it held.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        tovuPollEvents();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        sleepMs(5);
    }
}

inline void pumpFor(int ms) {
    pumpUntil([] { return false; }, ms);
}

// Polls until the lines with the prefixes number at least count, then a little longer so
// that lines which should not come have their chance to show up.
inline std::vector<std::string> collect(std::initializer_list<const char*> prefixes, size_t count,
                                        int timeoutMs = 3000) {
    pumpUntil([&] { return logOf(prefixes).size() >= count; }, timeoutMs);
    pumpFor(150);
    return logOf(prefixes);
}

// The cursor the server shows right now, read through XFixes (loaded at run time: the tests
// link only what the library links).
struct ShownCursor {
    bool valid = false;
    unsigned long serial = 0;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    bool invisible() const {
        for (uint32_t p : pixels)
            if (p >> 24) return false;
        return valid;
    }
};

inline ShownCursor shownCursor(Display* display) {
    using QueryVersion = Status (*)(Display*, int*, int*);
    using GetImage = XFixesCursorImage* (*)(Display*);
    static void* library = dlopen("libXfixes.so.3", RTLD_NOW);
    ShownCursor shown;
    if (!library) return shown;
    auto queryVersion = reinterpret_cast<QueryVersion>(dlsym(library, "XFixesQueryVersion"));
    auto getImage = reinterpret_cast<GetImage>(dlsym(library, "XFixesGetCursorImage"));
    int major = 4, minor = 0;
    if (!queryVersion || !getImage || !queryVersion(display, &major, &minor)) return shown;
    XFixesCursorImage* image = getImage(display);
    if (!image) return shown;
    shown.valid = true;
    shown.serial = image->cursor_serial;
    shown.width = image->width;
    shown.height = image->height;
    for (int i = 0; i < image->width * image->height; i++)
        shown.pixels.push_back(static_cast<uint32_t>(image->pixels[i]));
    XFree(image);
    return shown;
}

class X11EventsTest : public testing::Test {
public:
    static void SetUpTestSuite() {
        server_ = new XServer(XServer::xvfb());
        if (!server_->ok()) return;
        server_->makeDefault();
        wm_ = new ChildProcess(startWindowManager(server_->display(), "openbox"));
    }
    static void TearDownTestSuite() {
        delete wm_;
        wm_ = nullptr;
        delete server_;
        server_ = nullptr;
    }

protected:
    void SetUp() override {
        ASSERT_TRUE(server_ && server_->ok()) << "Xvfb did not start";
        ASSERT_TRUE(wm_ && wm_->running()) << "openbox did not start";
        gLog.clear();
        peerClient_.emplace(server_->display());
        peer_ = peerClient_->display();
        ASSERT_NE(peer_, nullptr);
    }
    void TearDown() override {
        if (_tovuInitialized) tovuTerminate();
        peerClient_.reset();
        peer_ = nullptr;
        // Leave no key or button held for the next test.
        run("xdotool keyup a keyup Return mouseup 1 >/dev/null 2>&1");
    }

    const std::string& display() const { return server_->display(); }
    int run(const std::string& command) { return runOn(display(), command); }

    void startLibrary() { ASSERT_TRUE(tovuInit()) << "tovuInit failed"; }

    // A visible window with the logger attached, activated and focused, pointer inside.
    TovuWindow* openWindow(int width = 320, int height = 240, const char* title = "events") {
        TovuWindow* window = tovuCreateWindow(width, height, title, nullptr, nullptr);
        EXPECT_NE(window, nullptr);
        if (!window) return nullptr;
        attachLogger(window);
        focusWindow(window);
        gLog.clear();
        return window;
    }

    void focusWindow(TovuWindow* window) {
        run(strf("xdotool windowactivate --sync %lu", xid(window)));
        EXPECT_TRUE(pumpUntil([&] { return _tovu.focusedWindow == window; }))
            << "window did not get the focus";
    }

    // Moves the pointer and waits until the server has it there (xdotool's --sync waits
    // for a motion, which never comes when the pointer is already in place).
    void movePointer(TovuWindow* window, int x, int y) {
        run(strf("xdotool mousemove --window %lu %d %d", xid(window), x, y));
        for (int i = 0; i < 200; i++) {
            Window root, child;
            int rx, ry, wx = -1, wy = -1;
            unsigned int mask;
            XQueryPointer(peer_, xid(window), &root, &child, &rx, &ry, &wx, &wy, &mask);
            if (wx == x && wy == y) return;
            sleepMs(5);
        }
        ADD_FAILURE() << "the pointer did not reach " << x << "," << y;
    }

    static unsigned long xid(TovuWindow* window) { return tovuGetX11Window(window); }

    // Sends an event from the second client to the window and makes sure it left.
    void sendToWindow(TovuWindow* window, XEvent event, long mask = NoEventMask) {
        event.xany.window = xid(window);
        XSendEvent(peer_, xid(window), False, mask, &event);
        XSync(peer_, False);
    }

    std::optional<X11Peer> peerClient_;
    Display* peer_ = nullptr;
    static inline XServer* server_ = nullptr;
    static inline ChildProcess* wm_ = nullptr;
};

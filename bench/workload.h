// What the three benchmark programs share: the workload names, the clock, the injector that
// sends input to the measured window from a second connection, and the result line the driver
// reads. Each program (tovu, raw Xlib/GLX, SDL2) implements the same workloads with its own
// facilities; bench/run starts them in turns on one Xvfb.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

// Holds the time of the program's start, for the first-frame workload.
inline const auto kProgramStart = std::chrono::steady_clock::now();

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The one line bench/run reads: the workload, its value and the value's unit.
inline void result(const char* workload, double value, const char* unit) {
    std::printf("RESULT %s %.6g %s\n", workload, value, unit);
    std::fflush(stdout);
}
inline void incomplete(const char* workload, long seen, long expected) {
    std::printf("INCOMPLETE %s %ld of %ld\n", workload, seen, expected);
    std::fflush(stdout);
}

// A value from /proc/self/status ("VmHWM", "VmRSS") in KiB.
inline long statusKiB(const char* field) {
    FILE* file = std::fopen("/proc/self/status", "r");
    if (!file) return -1;
    char line[256];
    long value = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof(line), file))
        if (std::strncmp(line, field, length) == 0 && line[length] == ':')
            value = std::atol(line + length + 1);
    std::fclose(file);
    return value;
}

// The kinds of input a drain workload sends.
enum class Input { Motion, Keys, Mixed };

// Sends input to one window from a connection of its own, so the measured client only reads.
class Injector {
public:
    Injector() : display_(XOpenDisplay(nullptr)) {}
    Injector(const Injector&) = delete;
    Injector& operator=(const Injector&) = delete;
    ~Injector() {
        if (display_) XCloseDisplay(display_);
    }
    bool ok() const { return display_ != nullptr; }

    // XTEST pointer motion inside a window placed at the root's origin, alternating between
    // two points so that every request moves the pointer.
    void motionXTest(long count) {
        for (long i = 0; i < count; i++, serial_++)
            XTestFakeMotionEvent(display_, -1, 10 + static_cast<int>(serial_ % 2),
                                 10 + static_cast<int>(serial_ % 3), CurrentTime);
        XSync(display_, False);
    }

    // Synthetic events (XSendEvent) addressed to the window: key press and release pairs, or a
    // mix of motion, keys and buttons. Timestamps 100 ms apart: a release and a press sharing a
    // timestamp read as a key repeat.
    void send(Window window, Input input, long count) {
        const KeyCode key = XKeysymToKeycode(display_, XK_a);
        for (long i = 0; i < count; i++, serial_++) {
            XEvent event{};
            const int kind = input == Input::Keys     ? 1 + static_cast<int>(serial_ % 2)
                             : input == Input::Motion ? 0
                                                      : static_cast<int>(serial_ % 4);
            switch (kind) {
                case 0:
                    event.xmotion.type = MotionNotify;
                    // Never the origin, where toolkits start their pointer, and never the
                    // previous point: motion that goes nowhere may be dropped.
                    event.xmotion.x = 1 + static_cast<int>(serial_ % 300);
                    event.xmotion.y = 1 + static_cast<int>(serial_ % 200);
                    event.xmotion.same_screen = True;
                    break;
                case 1:
                case 2:
                    event.xkey.type = kind == 1 ? KeyPress : KeyRelease;
                    event.xkey.keycode = key;
                    event.xkey.same_screen = True;
                    event.xkey.time = static_cast<Time>(serial_ * 100);
                    break;
                default:
                    event.xbutton.type = (serial_ / 4) % 2 ? ButtonRelease : ButtonPress;
                    event.xbutton.button = Button1;
                    event.xbutton.same_screen = True;
                    break;
            }
            event.xany.window = window;
            event.xany.display = display_;
            event.xkey.root = DefaultRootWindow(display_);
            event.xkey.window = window;
            XSendEvent(display_, window, False, NoEventMask, &event);
            if (i % 1024 == 0) XFlush(display_);
        }
        XSync(display_, False);
    }

    // Moves the pointer into the window at the root's origin, so that XTEST motion reaches it.
    void pointerIntoWindow() {
        XTestFakeMotionEvent(display_, -1, 5, 5, CurrentTime);
        XSync(display_, False);
    }

private:
    Display* display_;
    long serial_ = 0;
};

// Batches of XTEST motion stay below what fits in the server's socket buffer for one client
// (about 270 motion events): beyond it the server stops writing and the drain would measure the
// transport instead of the client.
constexpr long kXTestBatch = 200;

// How long a drain may take before it is reported incomplete.
constexpr double kDrainLimit = 30.0;

struct Arguments {
    const char* workload;
    long count;
};

inline Arguments parseArguments(int argc, char** argv, const char* program) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s WORKLOAD [COUNT]\n"
                     "workloads: init window first_frame idle_poll motion_xtest keys mixed "
                     "backlog rss window_rss\n",
                     program);
        std::exit(2);
    }
    return {argv[1], argc > 2 ? std::atol(argv[2]) : 0};
}

inline long countOr(long count, long fallback) {
    return count > 0 ? count : fallback;
}

}  // namespace bench

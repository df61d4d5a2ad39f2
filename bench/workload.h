// What the three benchmark programs share: the workload names, the clock, the injector that
// sends input to the measured window from a second connection, and the result line the driver
// reads. Each program (tovu, raw Xlib/GLX, SDL2) implements the same workloads with its own
// facilities; bench/run starts them in turns on one Xvfb.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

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

// The heap as glibc's allocator sees it, over all arenas, in KiB: what is allocated (heap and
// mmapped blocks) and what is free inside the heap but not given back to the system.
inline void heapResults(const char* inUse, const char* freeInHeap) {
    const struct mallinfo2 info = mallinfo2();
    result(inUse, static_cast<double>(info.uordblks + info.hblkhd) / 1024.0, "KiB");
    result(freeInHeap, static_cast<double>(info.fordblks) / 1024.0, "KiB");
}

// Where the window cycles stop growing the resident size further (4 GiB).
constexpr long kCyclesRssLimitKiB = 4L * 1024 * 1024;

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

// One program's way of doing the workloads' steps; run<Peer>() does the workloads with it.
//   start(), stop()         the library's start-up and shut-down (stop also closes what is open)
//   windowCycle()           a visible 640x480 window with a GL 3.3 core context: create, clear,
//                           swap once, destroy
//   showFrames(n)           a visible 640x480 GL window drawing n frames, polling after each
//   openWindow(visible)     a 320x240 GL window whose key, button and motion events are counted
//   window(), display()     its X window and the connection that receives its events
//   poll()                  one poll of the event queue
//   received                events counted since it was last set to 0
template <typename Peer>
double drain(long expected, const char* workload) {
    const auto start = std::chrono::steady_clock::now();
    while (Peer::received < expected) {
        Peer::poll();
        if (secondsSince(start) > kDrainLimit) {
            incomplete(workload, Peer::received, expected);
            std::exit(1);
        }
    }
    return secondsSince(start);
}

template <typename Peer>
int inputWorkload(const char* workload, Input input, long count, long batch) {
    if (!Peer::start() || !Peer::openWindow(true)) return 1;
    Injector injector;
    if (!injector.ok()) return 1;
    auto inject = [&](long events) {
        if (input == Input::Motion)
            injector.motionXTest(events);
        else
            injector.send(Peer::window(), input, events);
    };
    if (input == Input::Motion) {
        injector.pointerIntoWindow();
        XSync(Peer::display(), False);
        Peer::poll();
    }
    // A first batch, not measured: toolkits may drop the first events a new window gets (no
    // pointer position or focus yet), and the first dispatch pays for lazy set-up. All but one
    // may be enough; a fixed number of further polls takes a straggler, so the instruction
    // count stays the same from run to run.
    Peer::received = 0;
    inject(kXTestBatch);
    drain<Peer>(kXTestBatch - 1, workload);
    for (int i = 0; i < 100; i++) Peer::poll();

    double seconds = 0.0;
    for (long done = 0; done < count; done += batch) {
        Peer::received = 0;
        inject(batch);
        seconds += drain<Peer>(batch, workload);
    }
    result(workload, seconds * 1e9 / static_cast<double>(count), "ns/event");
    Peer::stop();
    return 0;
}

// The window cycle with a cleared and swapped first frame before the window is shown, as
// tovu's creation does it (for tovu it is the plain cycle); SDL2 has no such cycle.
template <typename Peer>
constexpr bool kHasClearedCycle = requires {
    Peer::windowCycleCleared();
};
template <typename Peer>
bool windowCycleCleared() {
    if constexpr (kHasClearedCycle<Peer>)
        return Peer::windowCycleCleared();
    else
        return false;
}

template <typename Peer>
int run(int argc, char** argv, const char* program) {
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: %s WORKLOAD [COUNT]\n"
            "workloads: init window window_cleared cycles first_frame idle_poll motion_xtest keys "
            "mixed backlog rss\n",
            program);
        return 2;
    }
    const std::string_view workload = argv[1];
    const long given = argc > 2 ? std::atol(argv[2]) : 0;
    auto count = [&](long fallback) { return given > 0 ? given : fallback; };
    auto perItem = [](double seconds, long items, double scale) {
        return seconds * scale / static_cast<double>(items);
    };

    if (workload == "init") {
        const long cycles = count(50);
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < cycles; i++) {
            if (!Peer::start()) return 1;
            Peer::stop();
        }
        result("init", perItem(secondsSince(start), cycles, 1e3), "ms/cycle");
        return 0;
    }
    if (workload == "window" || workload == "window_cleared") {
        const bool cleared = workload == "window_cleared";
        if (cleared && !kHasClearedCycle<Peer>) {
            std::fprintf(stderr, "%s: no window_cleared workload\n", program);
            return 2;
        }
        const long cycles = count(50);
        if (!Peer::start()) return 1;
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < cycles; i++)
            if (!(cleared ? windowCycleCleared<Peer>() : Peer::windowCycle())) return 1;
        const double seconds = secondsSince(start);
        Peer::stop();
        result(argv[1], perItem(seconds, cycles, 1e3), "ms/cycle");
        return 0;
    }
    if (workload == "cycles") {
        // The resident size over many window cycles, at checkpoints, and the heap at the end:
        // what the allocator keeps after many short-lived contexts. Each cycle ends with a poll,
        // as an application's loop does: events left unread would pile up in Xlib's queue
        // (some 200 bytes each) and be counted as the library's memory.
        const long cycles = count(10000);
        constexpr long kCheckpoints[] = {0, 1, 1000, 3000};
        if (!Peer::start()) return 1;
        char name[64];
        auto checkpoint = [&](long done) {
            std::snprintf(name, sizeof(name), "cycles_rss_%ld", done);
            result(name, static_cast<double>(statusKiB("VmRSS")), "KiB");
        };
        for (long done = 0;; done++) {
            bool listed = done == cycles;
            for (long at : kCheckpoints) listed = listed || (at == done && at < cycles);
            if (listed) checkpoint(done);
            if (done == cycles) break;
            // A heap that fragments can take a megabyte per cycle: stop before the machine
            // runs out of memory, and say where.
            if (done % 100 == 0 && statusKiB("VmRSS") > kCyclesRssLimitKiB) {
                result("cycles_rss_at_stop", static_cast<double>(statusKiB("VmRSS")), "KiB");
                result("cycles_stopped_at", static_cast<double>(done), "cycles");
                break;
            }
            if (!Peer::windowCycle()) return 1;
            Peer::poll();
        }
        heapResults("cycles_heap_in_use", "cycles_heap_free");
        Peer::stop();
        return 0;
    }
    if (workload == "first_frame" || workload == "rss") {
        const bool first = workload == "first_frame";
        if (!Peer::start() || !Peer::showFrames(first ? 1 : 10)) return 1;
        if (first)
            result("first_frame", secondsSince(kProgramStart) * 1e3, "ms");
        else
            result("rss", static_cast<double>(statusKiB("VmHWM")), "KiB");
        Peer::stop();
        return 0;
    }
    if (workload == "idle_poll") {
        const long calls = count(1000000);
        if (!Peer::start() || !Peer::openWindow(false)) return 1;
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < calls; i++) Peer::poll();
        result("idle_poll", perItem(secondsSince(start), calls, 1e9), "ns/call");
        Peer::stop();
        return 0;
    }
    if (workload == "motion_xtest")
        return inputWorkload<Peer>("motion_xtest", Input::Motion, count(20000), kXTestBatch);
    if (workload == "keys")
        return inputWorkload<Peer>("keys", Input::Keys, count(20000), kXTestBatch);
    if (workload == "mixed")
        return inputWorkload<Peer>("mixed", Input::Mixed, count(20000), kXTestBatch);
    if (workload == "backlog") {
        // Key press and release pairs all queued at once, then drained.
        const long events = 2 * count(100000);
        return inputWorkload<Peer>("backlog", Input::Keys, events, events);
    }
    std::fprintf(stderr, "%s: unknown workload %s\n", program, argv[1]);
    return 2;
}

}  // namespace bench

// Events per second through tovuPollEvents, next to a raw Xlib loop that only takes each event
// out of the queue and looks at its type. Both drain the same batches of synthetic events,
// sent by a second client to one window on a private Xvfb.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <GL/glx.h>
#include <tovu/tovu.h>
#include <tovu/tovu_native.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/servers.h"

namespace {

// Times how fast a queue already full of synthetic events is emptied, once by the library's poll
// and once by a bare XNextEvent loop. main() sets up a hidden library window, a plain window on a
// second connection and a peer connection that sends; drainLibrary() and drainRaw() then take
// turns for each mix. Both fill the queue through inject() before they start the clock, so sending
// and transport stay out of the measured time. The shortest times over the rounds go to report().
long gCallbacks = 0;

enum class Mix { Motion, Mixed };

// The i-th event of a batch, addressed to the window.
XEvent makeEvent(Display* display, Window window, Mix mix, long i) {
    XEvent event{};
    // In the mixed batch four indices make one group: i = 4 is motion, 5 a key press, 6 its
    // release and 7 a button event.
    const int kind = mix == Mix::Motion ? 0 : static_cast<int>(i % 4);
    switch (kind) {
        case 0:
            event.xmotion.type = MotionNotify;
            event.xmotion.x = static_cast<int>(i % 300);
            event.xmotion.y = static_cast<int>(i % 200);
            break;
        case 1:
        case 2:
            event.xkey.type = kind == 1 ? KeyPress : KeyRelease;
            event.xkey.keycode = XKeysymToKeycode(display, XK_a);
            event.xkey.time = static_cast<Time>(i * 100);  // far apart: no repeat pairs
            break;
        default:
            // Buttons come once per group, so the group number picks the type: i = 3 gives 3 / 4 =
            // 0, a press, and i = 7 gives 1, a release.
            event.xbutton.type = (i / 4) % 2 ? ButtonRelease : ButtonPress;
            event.xbutton.button = Button1;
            break;
    }
    // The members of the XEvent union begin with the same header, so setting the window through
    // xany holds for whichever kind the switch filled in.
    event.xany.window = window;
    event.xany.display = display;
    return event;
}

// Sends the batch from the peer and waits until the server has handled every request.
void inject(Display* peer, Window window, Mix mix, long count) {
    for (long i = 0; i < count; i++) {
        XEvent event = makeEvent(peer, window, mix, i);
        // With an empty mask the server delivers the event to the client that created the window,
        // whatever that client selected.
        XSendEvent(peer, window, False, NoEventMask, &event);
        if (i % 4096 == 0) XFlush(peer);
    }
    XSync(peer, False);
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double drainLibrary(Display* peer, TovuWindow* window, Mix mix, long count) {
    Display* display = tovuGetX11Display();
    inject(peer, tovuGetX11Window(window), mix, count);
    // The server has handled the sends by now, so this round trip reads the events in ahead of its
    // own reply; False keeps them queued.
    XSync(display, False);
    // After the sync every event of the batch sits in Xlib's queue: one poll drains it.
    const long queued = XPending(display);
    if (queued < count) fprintf(stderr, "library queue holds %ld of %ld events\n", queued, count);
    gCallbacks = 0;
    const auto start = std::chrono::steady_clock::now();
    tovuPollEvents();
    return secondsSince(start);
}

double drainRaw(Display* peer, Display* display, Window window, Mix mix, long count) {
    inject(peer, window, mix, count);
    XSync(display, False);
    long seen = 0, motion = 0;
    const auto start = std::chrono::steady_clock::now();
    while (seen < count) {
        // Leaves the loop when the queue runs short, where XNextEvent would block.
        if (!XPending(display)) break;
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MotionNotify) motion++;
        seen++;
    }
    const double seconds = secondsSince(start);
    if (seen != count) fprintf(stderr, "raw loop saw %ld of %ld events\n", seen, count);
    (void)motion;
    return seconds;
}

// Turns seconds into rates: 200000 events in 0.02 s print as 10000000 ev/s, and against 0.01 s for
// the raw loop the ratio is 2.00.
void report(const char* name, long count, double library, double raw) {
    printf(
        "%-8s %9ld events  tovuPollEvents %12.0f ev/s  raw Xlib %12.0f ev/s  library time / raw "
        "time %.2f\n",
        name, count, count / library, count / raw, raw > 0 ? library / raw : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::atol(argv[1]) : 200000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;

    XServer server = XServer::xvfb();
    if (!server.ok()) {
        fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    server.makeDefault();

    if (!tovuInit()) return 1;
    tovuWindowHint(TOVU_VISIBLE, 0);
    TovuWindow* window = tovuCreateWindow(320, 240, "bench", nullptr, nullptr);
    if (!window) return 1;
    tovuSetCursorPosCallback(window, [](TovuWindow*, double, double) { gCallbacks++; });
    tovuSetKeyCallback(window, [](TovuWindow*, int, int, int, int) { gCallbacks++; });
    tovuSetCharCallback(window, [](TovuWindow*, unsigned int) { gCallbacks++; });
    tovuSetMouseButtonCallback(window, [](TovuWindow*, int, int, int) { gCallbacks++; });

    Display* peer = XOpenDisplay(server.display().c_str());
    Display* raw = XOpenDisplay(server.display().c_str());
    if (!peer || !raw) return 1;
    const Window rawWindow =
        XCreateSimpleWindow(raw, DefaultRootWindow(raw), 0, 0, 320, 240, 0, 0, 0);
    XSelectInput(
        raw, rawWindow,
        KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask);
    // The peer sends to this window from another connection, so the server must have created it
    // first.
    XSync(raw, False);

    printf("event dispatch, %d rounds, best of each (Xvfb %s)\n", rounds, server.display().c_str());
    for (Mix mix : {Mix::Motion, Mix::Mixed}) {
        // Start values far above a real drain time, so the first round replaces them. The two
        // minima are independent and may come from different rounds.
        double bestLibrary = 1e9, bestRaw = 1e9;
        for (int r = 0; r < rounds; r++) {
            const double library = drainLibrary(peer, window, mix, count);
            const double rawTime = drainRaw(peer, raw, rawWindow, mix, count);
            if (library < bestLibrary) bestLibrary = library;
            if (rawTime < bestRaw) bestRaw = rawTime;
        }
        report(mix == Mix::Motion ? "motion" : "mixed", count, bestLibrary, bestRaw);
    }

    XDestroyWindow(raw, rawWindow);
    XCloseDisplay(raw);
    XCloseDisplay(peer);
    tovuTerminate();
    return 0;
}

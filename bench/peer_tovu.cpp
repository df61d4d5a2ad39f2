// The benchmark workloads through tovu's public API.
#include <GL/glx.h>
#include <X11/extensions/Xrandr.h>
#include <tovu/tovu.h>
#include <tovu/tovu_native.h>

#include "workload.h"

namespace {

// Runs the shared workloads through tovu, with glWindowHints() setting the same kind of 3.3 core
// context before each window is created. windowCycle() makes and destroys a window of its own,
// while showFrames() and openWindow() keep theirs in open until stop(). Input reaches the count in
// received through callbacks, which the driver waits on while it calls poll().
void glWindowHints(bool visible) {
    tovuDefaultWindowHints();
    tovuWindowHint(TOVU_CONTEXT_VERSION_MAJOR, 3);
    tovuWindowHint(TOVU_CONTEXT_VERSION_MINOR, 3);
    tovuWindowHint(TOVU_OPENGL_PROFILE, TOVU_OPENGL_CORE_PROFILE);
    tovuWindowHint(TOVU_OPENGL_FORWARD_COMPAT, 1);
    tovuWindowHint(TOVU_VISIBLE, visible ? 1 : 0);
}

struct Tovu {
    static inline TovuWindow* open = nullptr;
    static inline long received = 0;

    static bool start() { return tovuInit(); }
    // Terminating destroys what is still open.
    static void stop() {
        tovuTerminate();
        open = nullptr;
    }

    static bool windowCycle() {
        glWindowHints(true);
        TovuWindow* window = tovuCreateWindow(640, 480, "bench", nullptr, nullptr);
        if (!window) return false;
        tovuMakeContextCurrent(window);
        glClear(GL_COLOR_BUFFER_BIT);
        tovuSwapBuffers(window);
        // Detaches the context before its window is destroyed, so a cycle ends with no context
        // current.
        tovuMakeContextCurrent(nullptr);
        tovuDestroyWindow(window);
        return true;
    }

    // Creation already clears and swaps the first frame before it shows the window.
    static bool windowCycleCleared() { return windowCycle(); }

    static bool showFrames(int frames) {
        glWindowHints(true);
        open = tovuCreateWindow(640, 480, "bench", nullptr, nullptr);
        if (!open) return false;
        tovuMakeContextCurrent(open);
        for (int frame = 0; frame < frames; frame++) {
            glClear(GL_COLOR_BUFFER_BIT);
            tovuSwapBuffers(open);
            tovuPollEvents();
        }
        // Waits until the GL has carried out the drawing, so the first_frame time, read after this
        // returns, covers it.
        glFinish();
        return true;
    }

    static bool openWindow(bool visible) {
        glWindowHints(visible);
        open = tovuCreateWindow(320, 240, "bench", nullptr, nullptr);
        if (!open) return false;
        // These callbacks are how received grows. No character callback is set, so a key press
        // counts once and the total can match the number of events sent.
        tovuSetKeyCallback(open, [](TovuWindow*, int, int, int, int) { received++; });
        tovuSetMouseButtonCallback(open, [](TovuWindow*, int, int, int) { received++; });
        tovuSetCursorPosCallback(open, [](TovuWindow*, double, double) { received++; });
        return true;
    }
    // Meaningful only after openWindow() has succeeded; the injector addresses its synthetic
    // events to this window.
    static Window window() { return tovuGetX11Window(open); }
    static Display* display() { return tovuGetX11Display(); }
    static void poll() { tovuPollEvents(); }
};

}  // namespace

int main(int argc, char** argv) {
    return bench::run<Tovu>(argc, argv, "tovu_bench_tovu");
}

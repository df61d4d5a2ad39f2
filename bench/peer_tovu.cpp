// The benchmark workloads through tovu's public API.
#include <GL/glx.h>
#include <X11/extensions/Xrandr.h>
#include <tovu/tovu.h>
#include <tovu/tovu_native.h>

#include <string_view>

#include "workload.h"

namespace {

long gReceived = 0;

void countKey(TovuWindow*, int, int, int, int) {
    gReceived++;
}
void countButton(TovuWindow*, int, int, int) {
    gReceived++;
}
void countMotion(TovuWindow*, double, double) {
    gReceived++;
}

void glWindowHints(bool visible) {
    tovuDefaultWindowHints();
    tovuWindowHint(TOVU_CONTEXT_VERSION_MAJOR, 3);
    tovuWindowHint(TOVU_CONTEXT_VERSION_MINOR, 3);
    tovuWindowHint(TOVU_OPENGL_PROFILE, TOVU_OPENGL_CORE_PROFILE);
    tovuWindowHint(TOVU_OPENGL_FORWARD_COMPAT, 1);
    tovuWindowHint(TOVU_VISIBLE, visible ? 1 : 0);
}

// Create a 640x480 window with a GL 3.3 core context, draw and show one frame, destroy it.
bool windowCycle() {
    glWindowHints(true);
    TovuWindow* window = tovuCreateWindow(640, 480, "bench", nullptr, nullptr);
    if (!window) return false;
    tovuMakeContextCurrent(window);
    glClear(GL_COLOR_BUFFER_BIT);
    tovuSwapBuffers(window);
    tovuMakeContextCurrent(nullptr);
    tovuDestroyWindow(window);
    return true;
}

// Polls until the callbacks have counted `expected` items or the limit passed; the time taken.
double drain(long expected, const char* workload) {
    const auto start = std::chrono::steady_clock::now();
    while (gReceived < expected) {
        tovuPollEvents();
        if (bench::secondsSince(start) > bench::kDrainLimit) {
            bench::incomplete(workload, gReceived, expected);
            std::exit(1);
        }
    }
    return bench::secondsSince(start);
}

int inputWorkload(const char* workload, bench::Input input, long count, long batch) {
    if (!tovuInit()) return 1;
    glWindowHints(true);
    TovuWindow* window = tovuCreateWindow(320, 240, "bench", nullptr, nullptr);
    if (!window) return 1;
    tovuSetKeyCallback(window, countKey);
    tovuSetMouseButtonCallback(window, countButton);
    tovuSetCursorPosCallback(window, countMotion);
    bench::Injector injector;
    if (!injector.ok()) return 1;
    if (input == bench::Input::Motion) {
        injector.pointerIntoWindow();
        XSync(tovuGetX11Display(), False);
        tovuPollEvents();
    }

    // A first batch, not measured: toolkits may drop the first events a new window gets
    // (no pointer position or focus yet), and the first dispatch pays for lazy set-up.
    if (input == bench::Input::Motion)
        injector.motionXTest(bench::kXTestBatch);
    else
        injector.send(tovuGetX11Window(window), input, bench::kXTestBatch);
    // All but one may be enough; a fixed number of further polls takes a straggler, so the
    // instruction count stays the same from run to run.
    drain(bench::kXTestBatch - 1, workload);
    for (int i = 0; i < 100; i++) tovuPollEvents();

    double seconds = 0.0;
    for (long done = 0; done < count; done += batch) {
        gReceived = 0;
        if (input == bench::Input::Motion)
            injector.motionXTest(batch);
        else
            injector.send(tovuGetX11Window(window), input, batch);
        seconds += drain(batch, workload);
    }
    bench::result(workload, seconds * 1e9 / static_cast<double>(count), "ns/event");
    tovuDestroyWindow(window);
    tovuTerminate();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bench::Arguments args = bench::parseArguments(argc, argv, "tovu_bench_tovu");
    const std::string_view workload = args.workload;

    if (workload == "init") {
        const long count = bench::countOr(args.count, 50);
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < count; i++) {
            if (!tovuInit()) return 1;
            tovuTerminate();
        }
        bench::result("init", bench::secondsSince(start) * 1e3 / static_cast<double>(count),
                      "ms/cycle");
        return 0;
    }
    if (workload == "window" || workload == "window_rss") {
        const long count = bench::countOr(args.count, workload == "window" ? 50 : 10000);
        if (!tovuInit()) return 1;
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < count; i++)
            if (!windowCycle()) return 1;
        const double seconds = bench::secondsSince(start);
        tovuTerminate();
        if (workload == "window")
            bench::result("window", seconds * 1e3 / static_cast<double>(count), "ms/cycle");
        else
            bench::result("window_rss", static_cast<double>(bench::statusKiB("VmRSS")), "KiB");
        return 0;
    }
    if (workload == "first_frame") {
        if (!tovuInit()) return 1;
        glWindowHints(true);
        TovuWindow* window = tovuCreateWindow(640, 480, "bench", nullptr, nullptr);
        if (!window) return 1;
        tovuMakeContextCurrent(window);
        glClear(GL_COLOR_BUFFER_BIT);
        tovuSwapBuffers(window);
        glFinish();
        bench::result("first_frame", bench::secondsSince(bench::kProgramStart) * 1e3, "ms");
        tovuTerminate();
        return 0;
    }
    if (workload == "idle_poll") {
        const long count = bench::countOr(args.count, 1000000);
        if (!tovuInit()) return 1;
        glWindowHints(false);
        TovuWindow* window = tovuCreateWindow(320, 240, "bench", nullptr, nullptr);
        if (!window) return 1;
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < count; i++) tovuPollEvents();
        bench::result("idle_poll", bench::secondsSince(start) * 1e9 / static_cast<double>(count),
                      "ns/call");
        tovuTerminate();
        return 0;
    }
    if (workload == "rss") {
        if (!tovuInit()) return 1;
        glWindowHints(true);
        TovuWindow* window = tovuCreateWindow(640, 480, "bench", nullptr, nullptr);
        if (!window) return 1;
        tovuMakeContextCurrent(window);
        for (int frame = 0; frame < 10; frame++) {
            glClear(GL_COLOR_BUFFER_BIT);
            tovuSwapBuffers(window);
            tovuPollEvents();
        }
        glFinish();
        bench::result("rss", static_cast<double>(bench::statusKiB("VmHWM")), "KiB");
        tovuTerminate();
        return 0;
    }
    if (workload == "motion_xtest")
        return inputWorkload("motion_xtest", bench::Input::Motion,
                             bench::countOr(args.count, 20000), bench::kXTestBatch);
    if (workload == "keys")
        return inputWorkload("keys", bench::Input::Keys, bench::countOr(args.count, 20000),
                             bench::kXTestBatch);
    if (workload == "mixed")
        return inputWorkload("mixed", bench::Input::Mixed, bench::countOr(args.count, 20000),
                             bench::kXTestBatch);
    if (workload == "backlog") {
        // Key press and release pairs all queued at once, then drained.
        const long events = 2 * bench::countOr(args.count, 100000);
        return inputWorkload("backlog", bench::Input::Keys, events, events);
    }
    std::fprintf(stderr, "unknown workload %s\n", args.workload);
    return 2;
}

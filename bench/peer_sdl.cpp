// The benchmark workloads through SDL2 (Debian's libsdl2), the peer most applications would
// otherwise pick. Used only here, as a point of comparison.
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <string_view>

#include "workload.h"

namespace {

bool init() {
    // SDL turns SIGINT and SIGTERM into a quit event by default: the driver's stop signal
    // would then be ignored.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SDL_Init(SDL_INIT_VIDEO) == 0;
}

void glAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

SDL_Window* createWindow(int width, int height, bool visible, SDL_GLContext* context) {
    glAttributes();
    SDL_Window* window =
        SDL_CreateWindow("bench", 0, 0, width, height,
                         SDL_WINDOW_OPENGL | (visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN));
    if (!window) return nullptr;
    *context = SDL_GL_CreateContext(window);
    if (!*context) return nullptr;
    return window;
}

bool windowCycle() {
    SDL_GLContext context = nullptr;
    SDL_Window* window = createWindow(640, 480, true, &context);
    if (!window) return false;
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    return true;
}

long gReceived = 0;

void pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEMOTION: gReceived++; break;
            default: break;
        }
    }
}

double drain(long expected, const char* workload) {
    const auto start = std::chrono::steady_clock::now();
    while (gReceived < expected) {
        pump();
        if (bench::secondsSince(start) > bench::kDrainLimit) {
            bench::incomplete(workload, gReceived, expected);
            std::exit(1);
        }
    }
    return bench::secondsSince(start);
}

int inputWorkload(const char* workload, bench::Input input, long count, long batch) {
    if (!init()) return 1;
    SDL_GLContext context = nullptr;
    SDL_Window* window = createWindow(320, 240, true, &context);
    if (!window) return 1;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 1;
    const Window handle = info.info.x11.window;

    bench::Injector injector;
    if (!injector.ok()) return 1;
    if (input == bench::Input::Motion) {
        injector.pointerIntoWindow();
        XSync(info.info.x11.display, False);
        pump();
    }
    // A first batch, not measured: toolkits may drop the first events a new window gets
    // (no pointer position or focus yet), and the first dispatch pays for lazy set-up.
    if (input == bench::Input::Motion)
        injector.motionXTest(bench::kXTestBatch);
    else
        injector.send(handle, input, bench::kXTestBatch);
    // All but one may be enough; a fixed number of further polls takes a straggler, so the
    // instruction count stays the same from run to run.
    drain(bench::kXTestBatch - 1, workload);
    for (int i = 0; i < 100; i++) pump();

    double seconds = 0.0;
    for (long done = 0; done < count; done += batch) {
        gReceived = 0;
        if (input == bench::Input::Motion)
            injector.motionXTest(batch);
        else
            injector.send(handle, input, batch);
        seconds += drain(batch, workload);
    }
    bench::result(workload, seconds * 1e9 / static_cast<double>(count), "ns/event");
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bench::Arguments args = bench::parseArguments(argc, argv, "tovu_bench_sdl");
    const std::string_view workload = args.workload;

    if (workload == "init") {
        const long count = bench::countOr(args.count, 50);
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < count; i++) {
            if (!init()) return 1;
            SDL_Quit();
        }
        bench::result("init", bench::secondsSince(start) * 1e3 / static_cast<double>(count),
                      "ms/cycle");
        return 0;
    }
    if (workload == "window" || workload == "window_rss") {
        const long count = bench::countOr(args.count, workload == "window" ? 50 : 10000);
        if (!init()) return 1;
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < count; i++)
            if (!windowCycle()) return 1;
        const double seconds = bench::secondsSince(start);
        SDL_Quit();
        if (workload == "window")
            bench::result("window", seconds * 1e3 / static_cast<double>(count), "ms/cycle");
        else
            bench::result("window_rss", static_cast<double>(bench::statusKiB("VmRSS")), "KiB");
        return 0;
    }
    if (workload == "first_frame" || workload == "rss") {
        if (!init()) return 1;
        SDL_GLContext context = nullptr;
        SDL_Window* window = createWindow(640, 480, true, &context);
        if (!window) return 1;
        const int frames = workload == "rss" ? 10 : 1;
        for (int frame = 0; frame < frames; frame++) {
            glClear(GL_COLOR_BUFFER_BIT);
            SDL_GL_SwapWindow(window);
            pump();
        }
        glFinish();
        if (workload == "rss")
            bench::result("rss", static_cast<double>(bench::statusKiB("VmHWM")), "KiB");
        else
            bench::result("first_frame", bench::secondsSince(bench::kProgramStart) * 1e3, "ms");
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 0;
    }
    if (workload == "idle_poll") {
        const long count = bench::countOr(args.count, 1000000);
        if (!init()) return 1;
        SDL_GLContext context = nullptr;
        SDL_Window* window = createWindow(320, 240, false, &context);
        if (!window) return 1;
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < count; i++) pump();
        bench::result("idle_poll", bench::secondsSince(start) * 1e9 / static_cast<double>(count),
                      "ns/call");
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_Quit();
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
        const long events = 2 * bench::countOr(args.count, 100000);
        return inputWorkload("backlog", bench::Input::Keys, events, events);
    }
    std::fprintf(stderr, "unknown workload %s\n", args.workload);
    return 2;
}

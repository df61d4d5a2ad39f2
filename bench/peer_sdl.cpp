// The benchmark workloads through SDL2 (Debian's libsdl2), the peer most applications would
// otherwise pick. Used only here, as a point of comparison.
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include "workload.h"

namespace {

// Runs the shared workloads on SDL2: createWindow() makes a window with its GL context, and the
// static members of Sdl build the workload steps on it. The GL attributes come first because SDL
// reads them when it creates the window and the context. showFrames() and openWindow() keep their
// window in open until stop(), while windowCycle() holds its own. poll() adds input events to
// received, which the driver watches.
SDL_Window* createWindow(int width, int height, bool visible, SDL_GLContext* context) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* window =
        SDL_CreateWindow("bench", 0, 0, width, height,
                         SDL_WINDOW_OPENGL | (visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN));
    if (!window) return nullptr;
    *context = SDL_GL_CreateContext(window);
    return *context ? window : nullptr;
}

// There is no windowCycleCleared() here: the driver detects that at compile time and answers the
// window_cleared workload with exit status 2.
struct Sdl {
    static inline SDL_Window* open = nullptr;
    static inline SDL_GLContext context = nullptr;
    static inline SDL_SysWMinfo info;
    static inline long received = 0;

    static bool start() {
        // SDL turns SIGINT and SIGTERM into a quit event by default: the driver's stop signal
        // would then be ignored.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        return SDL_Init(SDL_INIT_VIDEO) == 0;
    }
    // The context goes before its window, and both before SDL_Quit(). Null pointers are skipped,
    // so this also works when no window was opened.
    static void stop() {
        if (context) SDL_GL_DeleteContext(context);
        if (open) SDL_DestroyWindow(open);
        context = nullptr;
        open = nullptr;
        SDL_Quit();
    }

    static bool windowCycle() {
        SDL_GLContext cycleContext = nullptr;
        SDL_Window* window = createWindow(640, 480, true, &cycleContext);
        if (!window) return false;
        // No make-current call is needed, since SDL_GL_CreateContext already made the new context
        // current.
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        SDL_GL_DeleteContext(cycleContext);
        SDL_DestroyWindow(window);
        return true;
    }

    static bool showFrames(int frames) {
        open = createWindow(640, 480, true, &context);
        if (!open) return false;
        for (int frame = 0; frame < frames; frame++) {
            glClear(GL_COLOR_BUFFER_BIT);
            SDL_GL_SwapWindow(open);
            poll();
        }
        glFinish();
        return true;
    }

    static bool openWindow(bool visible) {
        open = createWindow(320, 240, visible, &context);
        if (!open) return false;
        // SDL checks this version before it fills info, so it must be set first. The X11 test
        // matters because window() and display() read the x11 member of a union.
        SDL_VERSION(&info.version);
        return SDL_GetWindowWMInfo(open, &info) && info.subsystem == SDL_SYSWM_X11;
    }
    static Window window() { return info.info.x11.window; }
    static Display* display() { return info.info.x11.display; }

    static void poll() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            switch (event.type) {
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                // A text event that a key press may also produce falls to the default case, so one
                // press counts once.
                case SDL_MOUSEMOTION: received++; break;
                default: break;
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    return bench::run<Sdl>(argc, argv, "tovu_bench_sdl");
}

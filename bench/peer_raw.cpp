// The benchmark workloads written directly against Xlib and GLX, with the facilities tovu uses
// for the same work: an input method for key presses, XInput 2 for pointer motion, a GLX 1.3
// framebuffer configuration and glXCreateContextAttribsARB for a 3.3 core context.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/extensions/XInput2.h>

#include <clocale>
#include <string_view>

#include "workload.h"

namespace {

typedef GLXContext (*CreateContextAttribs)(Display*, GLXFBConfig, GLXContext, Bool, const int*);

struct GLWindow {
    Window window = None;
    Colormap colormap = None;
    GLXContext context = nullptr;
};

GLXFBConfig chooseConfig(Display* display) {
    static const int attributes[] = {GLX_RENDER_TYPE,
                                     GLX_RGBA_BIT,
                                     GLX_DRAWABLE_TYPE,
                                     GLX_WINDOW_BIT,
                                     GLX_RED_SIZE,
                                     8,
                                     GLX_GREEN_SIZE,
                                     8,
                                     GLX_BLUE_SIZE,
                                     8,
                                     GLX_ALPHA_SIZE,
                                     8,
                                     GLX_DEPTH_SIZE,
                                     24,
                                     GLX_STENCIL_SIZE,
                                     8,
                                     GLX_DOUBLEBUFFER,
                                     True,
                                     None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    if (!configs || count == 0) return nullptr;
    GLXFBConfig config = configs[0];
    XFree(configs);
    return config;
}

bool createGLWindow(Display* display, int width, int height, bool visible, GLWindow* out) {
    static const auto createContext = reinterpret_cast<CreateContextAttribs>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    GLXFBConfig config = chooseConfig(display);
    if (!config || !createContext) return false;
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
    if (!visual) return false;
    const Window root = DefaultRootWindow(display);
    out->colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    XSetWindowAttributes wa{};
    wa.colormap = out->colormap;
    wa.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                    PointerMotionMask | EnterWindowMask | LeaveWindowMask | ExposureMask |
                    StructureNotifyMask | FocusChangeMask | PropertyChangeMask;
    out->window = XCreateWindow(display, root, 0, 0, width, height, 0, visual->depth, InputOutput,
                                visual->visual, CWColormap | CWEventMask, &wa);
    XFree(visual);
    static const int contextAttributes[] = {GLX_CONTEXT_MAJOR_VERSION_ARB,
                                            3,
                                            GLX_CONTEXT_MINOR_VERSION_ARB,
                                            3,
                                            GLX_CONTEXT_PROFILE_MASK_ARB,
                                            GLX_CONTEXT_CORE_PROFILE_BIT_ARB,
                                            GLX_CONTEXT_FLAGS_ARB,
                                            GLX_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB,
                                            None};
    out->context = createContext(display, config, nullptr, True, contextAttributes);
    if (!out->context) return false;
    if (visible) XMapRaised(display, out->window);
    XFlush(display);
    return true;
}

void destroyGLWindow(Display* display, GLWindow* gl) {
    glXMakeCurrent(display, None, nullptr);
    glXDestroyContext(display, gl->context);
    XUnmapWindow(display, gl->window);
    XDestroyWindow(display, gl->window);
    XFreeColormap(display, gl->colormap);
    XFlush(display);
}

bool windowCycle(Display* display) {
    GLWindow gl;
    if (!createGLWindow(display, 640, 480, true, &gl)) return false;
    glXMakeCurrent(display, gl.window, gl.context);
    glClear(GL_COLOR_BUFFER_BIT);
    glXSwapBuffers(display, gl.window);
    destroyGLWindow(display, &gl);
    return true;
}

// The event loop of a raw application: input method filter, XI2 motion, key text lookup.
struct Receiver {
    Display* display;
    Window window;
    XIC inputContext;
    int xiOpcode;
    long received;

    void handle(XEvent* event) {
        if (XFilterEvent(event, None)) return;
        if (event->type == GenericEvent) {
            XGenericEventCookie* cookie = &event->xcookie;
            if (cookie->extension == xiOpcode && XGetEventData(display, cookie)) {
                if (cookie->evtype == XI_Motion) received++;
                XFreeEventData(display, cookie);
            }
            return;
        }
        switch (event->type) {
            case KeyPress: {
                char text[64];
                Status status;
                KeySym keysym;
                Xutf8LookupString(inputContext, &event->xkey, text, sizeof(text), &keysym, &status);
                received++;
                break;
            }
            case KeyRelease:
            case ButtonPress:
            case ButtonRelease:
            case MotionNotify: received++; break;
            default: break;
        }
    }

    void pump() {
        for (int count = XPending(display); count > 0; count--) {
            XEvent event;
            XNextEvent(display, &event);
            handle(&event);
        }
    }
};

double drain(Receiver& receiver, long expected, const char* workload) {
    const auto start = std::chrono::steady_clock::now();
    while (receiver.received < expected) {
        receiver.pump();
        if (bench::secondsSince(start) > bench::kDrainLimit) {
            bench::incomplete(workload, receiver.received, expected);
            std::exit(1);
        }
    }
    return bench::secondsSince(start);
}

int inputWorkload(const char* workload, bench::Input input, long count, long batch) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    GLWindow gl;
    if (!createGLWindow(display, 320, 240, true, &gl)) return 1;

    int event = 0, error = 0;
    Receiver receiver{display, gl.window, nullptr, 0, 0};
    if (XQueryExtension(display, "XInputExtension", &receiver.xiOpcode, &event, &error)) {
        unsigned char mask[XIMaskLen(XI_Motion)] = {};
        XISetMask(mask, XI_Motion);
        XIEventMask eventMask{XIAllMasterDevices, sizeof(mask), mask};
        XISelectEvents(display, gl.window, &eventMask, 1);
    }
    XIM inputMethod = XOpenIM(display, nullptr, nullptr, nullptr);
    if (inputMethod)
        receiver.inputContext =
            XCreateIC(inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                      XNClientWindow, gl.window, XNFocusWindow, gl.window, nullptr);
    XSync(display, False);

    bench::Injector injector;
    if (!injector.ok()) return 1;
    if (input == bench::Input::Motion) {
        injector.pointerIntoWindow();
        XSync(display, False);
        receiver.pump();
    }
    // A first batch, not measured: toolkits may drop the first events a new window gets
    // (no pointer position or focus yet), and the first dispatch pays for lazy set-up.
    if (input == bench::Input::Motion)
        injector.motionXTest(bench::kXTestBatch);
    else
        injector.send(gl.window, input, bench::kXTestBatch);
    // All but one may be enough; a fixed number of further polls takes a straggler, so the
    // instruction count stays the same from run to run.
    drain(receiver, bench::kXTestBatch - 1, workload);
    for (int i = 0; i < 100; i++) receiver.pump();

    double seconds = 0.0;
    for (long done = 0; done < count; done += batch) {
        receiver.received = 0;
        if (input == bench::Input::Motion)
            injector.motionXTest(batch);
        else
            injector.send(gl.window, input, batch);
        seconds += drain(receiver, batch, workload);
    }
    bench::result(workload, seconds * 1e9 / static_cast<double>(count), "ns/event");
    if (receiver.inputContext) XDestroyIC(receiver.inputContext);
    if (inputMethod) XCloseIM(inputMethod);
    destroyGLWindow(display, &gl);
    XCloseDisplay(display);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bench::Arguments args = bench::parseArguments(argc, argv, "tovu_bench_raw");
    const std::string_view workload = args.workload;
    // As an application with an input method does.
    std::setlocale(LC_CTYPE, "");

    if (workload == "init") {
        const long count = bench::countOr(args.count, 50);
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < count; i++) {
            Display* display = XOpenDisplay(nullptr);
            if (!display) return 1;
            XCloseDisplay(display);
        }
        bench::result("init", bench::secondsSince(start) * 1e3 / static_cast<double>(count),
                      "ms/cycle");
        return 0;
    }
    if (workload == "window" || workload == "window_rss") {
        const long count = bench::countOr(args.count, workload == "window" ? 50 : 10000);
        Display* display = XOpenDisplay(nullptr);
        if (!display) return 1;
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < count; i++)
            if (!windowCycle(display)) return 1;
        const double seconds = bench::secondsSince(start);
        XCloseDisplay(display);
        if (workload == "window")
            bench::result("window", seconds * 1e3 / static_cast<double>(count), "ms/cycle");
        else
            bench::result("window_rss", static_cast<double>(bench::statusKiB("VmRSS")), "KiB");
        return 0;
    }
    if (workload == "first_frame" || workload == "rss") {
        Display* display = XOpenDisplay(nullptr);
        if (!display) return 1;
        GLWindow gl;
        if (!createGLWindow(display, 640, 480, true, &gl)) return 1;
        glXMakeCurrent(display, gl.window, gl.context);
        const int frames = workload == "rss" ? 10 : 1;
        for (int frame = 0; frame < frames; frame++) {
            glClear(GL_COLOR_BUFFER_BIT);
            glXSwapBuffers(display, gl.window);
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
            }
        }
        glFinish();
        if (workload == "rss")
            bench::result("rss", static_cast<double>(bench::statusKiB("VmHWM")), "KiB");
        else
            bench::result("first_frame", bench::secondsSince(bench::kProgramStart) * 1e3, "ms");
        destroyGLWindow(display, &gl);
        XCloseDisplay(display);
        return 0;
    }
    if (workload == "idle_poll") {
        const long count = bench::countOr(args.count, 1000000);
        Display* display = XOpenDisplay(nullptr);
        if (!display) return 1;
        GLWindow gl;
        if (!createGLWindow(display, 320, 240, false, &gl)) return 1;
        Receiver receiver{display, gl.window, nullptr, 0, 0};
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < count; i++) receiver.pump();
        bench::result("idle_poll", bench::secondsSince(start) * 1e9 / static_cast<double>(count),
                      "ns/call");
        destroyGLWindow(display, &gl);
        XCloseDisplay(display);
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

// The benchmark workloads written directly against Xlib and GLX, with the facilities tovu uses
// for the same work: an input method for key presses, XInput 2 for pointer motion, a GLX 1.3
// framebuffer configuration and glXCreateContextAttribsARB for a 3.3 core context.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/extensions/XInput2.h>

#include <clocale>

#include "workload.h"

namespace {

// Gives the shared driver bench::run a peer that talks to Xlib and GLX directly. createGLWindow()
// and destroyGLWindow() make and undo a window with its colormap and 3.3 core context; Raw uses
// them for a short-lived window inside a cycle or for the one kept in open until stop().
// openWindow() prepares the input, and poll() hands queued events to handle(), which raises
// received, the count the driver waits on. start() has to succeed first, since the other steps
// work on the shared connection.
typedef GLXContext (*CreateContextAttribs)(Display*, GLXFBConfig, GLXContext, Bool, const int*);

struct GLWindow {
    Window window = None;
    Colormap colormap = None;
    GLXContext context = nullptr;
};

// Returns the first match in the order GLX sorts them, or null when there is none. The colour,
// depth and stencil sizes are minimums, so the result may have more bits.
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
    // Frees only the array; the chosen configuration is a handle that stays valid.
    XFree(configs);
    return config;
}

// Returns false as soon as a configuration, the entry point, a visual or the context is lacking.
// The window is mapped only at the end, after the optional first frame, and the new context is not
// left current, so a caller that draws must make it current itself.
bool createGLWindow(Display* display, int width, int height, bool visible, GLWindow* out,
                    bool cleared = false) {
    static const auto createContext = reinterpret_cast<CreateContextAttribs>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    GLXFBConfig config = chooseConfig(display);
    if (!config || !createContext) return false;
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
    if (!visual) return false;
    const Window root = DefaultRootWindow(display);
    // The configuration's visual may differ from the root's, so the window needs a colormap made
    // for that same visual.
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
    if (cleared) {
        glXMakeCurrent(display, out->window, out->context);
        glClear(GL_COLOR_BUFFER_BIT);
        glXSwapBuffers(display, out->window);
        glXMakeCurrent(display, None, nullptr);
    }
    if (visible) XMapRaised(display, out->window);
    XFlush(display);
    return true;
}

// Releases the context first, because GLX puts off destroying a context while it is current. The
// colormap goes after the window that uses it.
void destroyGLWindow(Display* display, GLWindow* gl) {
    glXMakeCurrent(display, None, nullptr);
    glXDestroyContext(display, gl->context);
    XUnmapWindow(display, gl->window);
    XDestroyWindow(display, gl->window);
    XFreeColormap(display, gl->colormap);
    XFlush(display);
}

// The state of the program: the connection, the window open for a workload and its input
// method, as a raw application keeps them.
struct Raw {
    static inline Display* connection = nullptr;
    static inline GLWindow open;
    static inline XIM inputMethod = nullptr;
    static inline XIC inputContext = nullptr;
    static inline int xiOpcode = 0;
    static inline long received = 0;

    static bool start() {
        connection = XOpenDisplay(nullptr);
        return connection != nullptr;
    }
    // Tears down in order of dependence: input context, input method, window, connection. The
    // resets let start() follow again, as the init workload does in its loop.
    static void stop() {
        if (inputContext) XDestroyIC(inputContext);
        if (inputMethod) XCloseIM(inputMethod);
        if (open.window) destroyGLWindow(connection, &open);
        inputContext = nullptr;
        inputMethod = nullptr;
        open = GLWindow{};
        XCloseDisplay(connection);
        connection = nullptr;
    }

    static bool windowCycle() { return cycle(false); }
    // The same with the work tovu's creation does before it shows a window: a cleared and
    // swapped first frame, and the previously current context (none here) current again.
    static bool windowCycleCleared() { return cycle(true); }
    // With cleared set, creation swaps one frame before mapping and this body swaps another, so
    // the cycle has two swaps instead of one.
    static bool cycle(bool cleared) {
        GLWindow gl;
        if (!createGLWindow(connection, 640, 480, true, &gl, cleared)) return false;
        glXMakeCurrent(connection, gl.window, gl.context);
        glClear(GL_COLOR_BUFFER_BIT);
        glXSwapBuffers(connection, gl.window);
        destroyGLWindow(connection, &gl);
        return true;
    }

    static bool showFrames(int frames) {
        if (!createGLWindow(connection, 640, 480, true, &open)) return false;
        glXMakeCurrent(connection, open.window, open.context);
        for (int frame = 0; frame < frames; frame++) {
            glClear(GL_COLOR_BUFFER_BIT);
            glXSwapBuffers(connection, open.window);
            poll();
        }
        glFinish();
        return true;
    }

    // Key presses through an input method and motion through XInput 2, as tovu takes them.
    static bool openWindow(bool visible) {
        if (!createGLWindow(connection, 320, 240, visible, &open)) return false;
        int event = 0, error = 0;
        // Stores the extension's major opcode, by which handle() recognises XInput 2 events.
        if (XQueryExtension(connection, "XInputExtension", &xiOpcode, &event, &error)) {
            // One bit per event type: XI_Motion is 6, so XIMaskLen gives (6 >> 3) + 1 = 1 byte and
            // XISetMask sets bit 6 in it.
            unsigned char mask[XIMaskLen(XI_Motion)] = {};
            XISetMask(mask, XI_Motion);
            XIEventMask eventMask{XIAllMasterDevices, sizeof(mask), mask};
            XISelectEvents(connection, open.window, &eventMask, 1);
        }
        inputMethod = XOpenIM(connection, nullptr, nullptr, nullptr);
        // Without an input method inputContext stays null; handle() then skips the text lookup but
        // still counts the key.
        if (inputMethod)
            inputContext =
                XCreateIC(inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                          XNClientWindow, open.window, XNFocusWindow, open.window, nullptr);
        // The injector sends from another connection, so the window and its event selection must
        // be in place on the server before this returns.
        XSync(connection, False);
        return true;
    }
    static Window window() { return open.window; }
    static Display* display() { return connection; }

    static void handle(XEvent* event) {
        // An event the input method takes for itself ends here and is not counted.
        if (XFilterEvent(event, None)) return;
        if (event->type == GenericEvent) {
            XGenericEventCookie* cookie = &event->xcookie;
            // The data of a cookie event is fetched separately, and each successful XGetEventData
            // needs its XFreeEventData.
            if (cookie->extension == xiOpcode && XGetEventData(connection, cookie)) {
                if (cookie->evtype == XI_Motion) received++;
                XFreeEventData(connection, cookie);
            }
            return;
        }
        switch (event->type) {
            case KeyPress: {
                char text[64];
                Status status;
                KeySym keysym;
                // The text is discarded, but the cost of the lookup is part of the drain time.
                // Xutf8LookupString is defined for key presses only, so releases must not come
                // here.
                if (inputContext)
                    Xutf8LookupString(inputContext, &event->xkey, text, sizeof(text), &keysym,
                                      &status);
                received++;
                break;
            }
            case KeyRelease:
            case ButtonPress:
            case ButtonRelease:
            // Core motion counts too: the injector's mixed batches arrive as MotionNotify, while
            // XTEST motion can arrive as XI_Motion above.
            case MotionNotify: received++; break;
            default: break;
        }
    }
    static void poll() {
        // Takes the number queued at entry, so events arriving meanwhile wait for the next poll,
        // and an empty queue returns at once instead of blocking in XNextEvent.
        for (int count = XPending(connection); count > 0; count--) {
            XEvent event;
            XNextEvent(connection, &event);
            handle(&event);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    // As an application with an input method does.
    std::setlocale(LC_CTYPE, "");
    // XOpenIM depends on the current locale, so it has to be set before run() opens a window. The
    // return value becomes the exit status: 0 for a finished workload, 1 for a failed step, 2 for
    // a missing, unknown or unsupported workload.
    return bench::run<Raw>(argc, argv, "tovu_bench_raw");
}

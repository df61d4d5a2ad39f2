// Full screen and scaling on Wayland, against weston's X11 backend on Xvfb: each of weston's
// outputs is an X window, so what the compositor shows is read back from the X server, and
// the window manager's close request on one of them unplugs that output.
#include <gtest/gtest.h>
#include <tovu/tovu.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/error_log.h"
#include "support/eventually.h"
#include "support/pixels.h"
#include "support/servers.h"
#include "wayland/wayland_env.h"

namespace {

constexpr unsigned long kRed = 0xFF0000, kGreen = 0x00FF00;

// The GL calls the tests draw with, through tovuGetProcAddress (the context is EGL's).
constexpr unsigned int kColorBufferBit = 0x4000, kScissorTest = 0x0C11;
struct GL {
    void (*ClearColor)(float, float, float, float);
    void (*Clear)(unsigned int);
    void (*Enable)(unsigned int);
    void (*Disable)(unsigned int);
    void (*Scissor)(int, int, int, int);

    bool load() {
        ClearColor = reinterpret_cast<decltype(ClearColor)>(tovuGetProcAddress("glClearColor"));
        Clear = reinterpret_cast<decltype(Clear)>(tovuGetProcAddress("glClear"));
        Enable = reinterpret_cast<decltype(Enable)>(tovuGetProcAddress("glEnable"));
        Disable = reinterpret_cast<decltype(Disable)>(tovuGetProcAddress("glDisable"));
        Scissor = reinterpret_cast<decltype(Scissor)>(tovuGetProcAddress("glScissor"));
        return ClearColor && Clear && Enable && Disable && Scissor;
    }
    void fill(unsigned long rgb) {
        ClearColor(((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f,
                   (rgb & 0xFF) / 255.0f, 1.0f);
        Clear(kColorBufferBit);
    }
};

// What the backends reported; joystick errors of a machine without /dev/input are left out.
std::vector<ReportedError> backendErrors() {
    return reportedErrorsStartingWith("Linux: Failed to", false);
}

std::vector<std::string> sizeEvents;
int destroyedInCallback = 0;

void destroyWindow(TovuWindow* window, int, int) {
    destroyedInCallback++;
    tovuDestroyWindow(window);
}

void watchSizes(TovuWindow* window) {
    sizeEvents.clear();
    tovuSetFramebufferSizeCallback(window, [](TovuWindow*, int w, int h) {
        sizeEvents.push_back("fb " + std::to_string(w) + "x" + std::to_string(h));
    });
    tovuSetWindowSizeCallback(window, [](TovuWindow*, int w, int h) {
        sizeEvents.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
    });
}

std::string windowSize(TovuWindow* window) {
    int w = 0, h = 0;
    tovuGetWindowSize(window, &w, &h);
    return std::to_string(w) + "x" + std::to_string(h);
}

std::string framebufferSize(TovuWindow* window) {
    int w = 0, h = 0;
    tovuGetFramebufferSize(window, &w, &h);
    return std::to_string(w) + "x" + std::to_string(h);
}

TovuMonitor* monitorNamed(const char* name) {
    int count = 0;
    TovuMonitor** monitors = tovuGetMonitors(&count);
    for (int i = 0; i < count; i++)
        if (std::string(tovuGetMonitorName(monitors[i])) == name) return monitors[i];
    return nullptr;
}

class WaylandScreen : public ::testing::Test {
protected:
    // Xvfb, weston on it with the given arguments (outputs of 640x400 units), the library on
    // weston, and a connection of the test's own to the X server.
    void start(const std::vector<std::string>& westonArguments,
               const std::string& configuration = {},
               const std::vector<std::string>& modules = {}) {
        xvfb_ = XServer::xvfb(2000, 900);
        ASSERT_TRUE(xvfb_.ok());
        weston_ = WaylandCompositor::westonOnX(xvfb_.display(), 640, 400, modules, westonArguments,
                                               configuration);
        ASSERT_TRUE(weston_.ok());
        weston_.makeDefault();
        setenv("TOVU_PLATFORM", "wayland", 1);
        x_ = XOpenDisplay(xvfb_.display().c_str());
        ASSERT_NE(x_, nullptr);
        watchErrors();
        ASSERT_TRUE(tovuInit()) << describeErrors(backendErrors());
    }
    void TearDown() override {
        tovuTerminate();
        tovuSetErrorCallback(nullptr);
        if (x_) XCloseDisplay(x_);
    }

    // weston's X window that shows the named output.
    Window outputWindow(const std::string& output) {
        const std::string title = "Weston Compositor - " + output;
        Window root = 0, parent = 0, *children = nullptr, found = 0;
        unsigned int count = 0;
        if (!XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &count)) return 0;
        // weston names them in UTF-8 only.
        const Atom netWmName = XInternAtom(x_, "_NET_WM_NAME", False);
        for (unsigned int i = 0; i < count && !found; i++) {
            Atom type = 0;
            int format = 0;
            unsigned long length = 0, after = 0;
            unsigned char* name = nullptr;
            if (XGetWindowProperty(x_, children[i], netWmName, 0, 64, False, AnyPropertyType, &type,
                                   &format, &length, &after, &name) == Success &&
                name && format == 8 && title == std::string(reinterpret_cast<char*>(name), length))
                found = children[i];
            if (name) XFree(name);
        }
        if (children) XFree(children);
        return found;
    }

    // What the user's window manager would send when the output's window is closed: weston
    // then removes that output.
    void closeOutputWindow(Window window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(x_, "WM_DELETE_WINDOW", False));
        XSendEvent(x_, window, False, NoEventMask, &event);
        XSync(x_, False);
    }

    // Draws one frame with `draw` and answers whether weston's X window shows `expected` at
    // every point; repeated until it does, as weston paints in its own time.
    bool shows(
        TovuWindow* window, GL& gl, Window output, const std::vector<std::pair<int, int>>& points,
        unsigned long expected, void (*draw)(GL&) = [](GL& gl) { gl.fill(kRed); }) {
        // The seat's pointer may be over the window: no cursor image in the way.
        tovuSetInputMode(window, TOVU_CURSOR, TOVU_CURSOR_HIDDEN);
        return eventually(
            [&] {
                tovuMakeContextCurrent(window);
                draw(gl);
                tovuSwapBuffers(window);
                XSync(x_, False);
                for (const auto& [x, y] : points)
                    if (readWindowPixel(x_, output, x, y) != expected) return false;
                return true;
            },
            10.0);
    }

    // Draws red frames until the window's framebuffer has the given size: the compositor tells
    // the scale once the surface is on an output.
    static bool drawsUntilFramebuffer(TovuWindow* window, GL& gl, const std::string& size) {
        return eventually([&] {
            gl.fill(kRed);
            tovuSwapBuffers(window);
            return framebufferSize(window) == size;
        });
    }

    // A window wider than an output of 640 units is placed across both: its framebuffer has the
    // larger scale of the two, whichever the surface entered first.
    void expectLargerScaleAcrossOutputs() {
        TovuWindow* window = tovuCreateWindow(900, 300, "across", nullptr, nullptr);
        ASSERT_NE(window, nullptr) << describeErrors(backendErrors());
        tovuMakeContextCurrent(window);
        GL gl{};
        ASSERT_TRUE(gl.load());
        tovuSwapInterval(0);
        EXPECT_TRUE(drawsUntilFramebuffer(window, gl, "1800x600")) << framebufferSize(window);
        EXPECT_EQ(windowSize(window), "900x300");
        tovuDestroyWindow(window);
    }

    BackendEnvironment environment_;
    XServer xvfb_;
    WaylandCompositor weston_;
    Display* x_ = nullptr;
};

// The second output has scale 2, the first scale 1.
TEST_F(WaylandScreen, FullScreenOnTheSecondOutputUntilThatOutputGoes) {
    start({"--output-count=2"}, "[output]\nname=screen1\nscale=2\n");
    expectLargerScaleAcrossOutputs();
    TovuMonitor* second = monitorNamed("screen1");
    ASSERT_NE(second, nullptr);
    int x = 0, y = 0;
    tovuGetMonitorPos(second, &x, &y);
    EXPECT_EQ(x, 640);
    EXPECT_EQ(y, 0);

    // No mode switch: the window asked for 300x200 and is drawn at its output's size.
    TovuWindow* window = tovuCreateWindow(300, 200, "full screen", second, nullptr);
    ASSERT_NE(window, nullptr) << describeErrors(backendErrors());
    EXPECT_EQ(tovuGetWindowMonitor(window), second);
    EXPECT_EQ(windowSize(window), "640x400");
    // At its output's scale from the start.
    EXPECT_EQ(framebufferSize(window), "1280x800");
    tovuMakeContextCurrent(window);
    GL gl{};
    ASSERT_TRUE(gl.load());
    tovuSwapInterval(0);

    // The outputs' X windows both start at the top left: the second moves aside to be read.
    const Window secondOutput = outputWindow("screen1"), firstOutput = outputWindow("screen0");
    ASSERT_NE(secondOutput, 0u);
    ASSERT_NE(firstOutput, 0u);
    XMoveWindow(x_, secondOutput, 700, 0);
    EXPECT_TRUE(shows(window, gl, secondOutput, {{0, 0}, {1279, 0}, {0, 799}, {1279, 799}}, kRed));
    EXPECT_EQ(framebufferSize(window), "1280x800");
    EXPECT_NE(readWindowPixel(x_, firstOutput, 320, 200), kRed);
    // A new size changes nothing while full screen; it is the one the window returns to.
    tovuSetWindowSize(window, 320, 240);
    EXPECT_EQ(windowSize(window), "640x400");
    EXPECT_EQ(framebufferSize(window), "1280x800");

    // Another window full screen there destroys itself when it learns of its new size.
    TovuWindow* doomed = tovuCreateWindow(150, 100, "doomed", second, nullptr);
    ASSERT_NE(doomed, nullptr) << describeErrors(backendErrors());
    destroyedInCallback = 0;
    tovuSetWindowSizeCallback(doomed, destroyWindow);

    // The output goes: the windows leave full screen for the size asked for, and take the
    // scale of the output they are shown on then.
    watchSizes(window);
    closeOutputWindow(secondOutput);
    EXPECT_TRUE(eventually(
        [&] {
            tovuMakeContextCurrent(window);
            gl.fill(kGreen);
            tovuSwapBuffers(window);
            return !tovuGetWindowMonitor(window) && framebufferSize(window) == "320x240";
        },
        10.0));
    int count = 0;
    tovuGetMonitors(&count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(destroyedInCallback, 1);
    EXPECT_EQ(windowSize(window), "320x240");
    ASSERT_FALSE(sizeEvents.empty());
    EXPECT_EQ(sizeEvents.back(), "fb 320x240");
    EXPECT_NE(std::find(sizeEvents.begin(), sizeEvents.end(), "size 320x240"), sizeEvents.end());
    // The compositor keeps it at that size, shown on the output that is left.
    EXPECT_TRUE(eventually(
        [&] {
            XSync(x_, False);
            XImage* image = XGetImage(x_, firstOutput, 0, 0, 640, 400, AllPlanes, ZPixmap);
            if (!image) return false;
            int green = 0;
            for (int py = 0; py < 400; py++)
                for (int px = 0; px < 640; px++)
                    if ((XGetPixel(image, px, py) & 0xFFFFFF) == kGreen) green++;
            XDestroyImage(image);
            return green == 320 * 240;
        },
        10.0));
    EXPECT_EQ(windowSize(window), "320x240");
    tovuDestroyWindow(window);
    EXPECT_EQ(describeErrors(backendErrors()), "");
}

// The other way round from the test above: the first output has scale 2.
TEST_F(WaylandScreen, WindowAcrossOutputsOfScaleTwoAndOneHasScaleTwo) {
    start({"--output-count=2"}, "[output]\nname=screen0\nscale=2\n");
    expectLargerScaleAcrossOutputs();
    EXPECT_EQ(describeErrors(backendErrors()), "");
}

TEST_F(WaylandScreen, ScaleTwoOutputGivesTwiceThePixelsOfTheWindowSize) {
    start({"--scale=2"});
    TovuMonitor* monitor = tovuGetPrimaryMonitor();
    ASSERT_NE(monitor, nullptr);
    // Modes are the output's pixels.
    const TovuVidMode* mode = tovuGetVideoMode(monitor);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->width, 1280);
    EXPECT_EQ(mode->height, 800);

    // A window learns its scale once it is shown on the output.
    TovuWindow* window = tovuCreateWindow(320, 200, "scaled", nullptr, nullptr);
    ASSERT_NE(window, nullptr) << describeErrors(backendErrors());
    watchSizes(window);
    tovuMakeContextCurrent(window);
    GL gl{};
    ASSERT_TRUE(gl.load());
    tovuSwapInterval(0);
    EXPECT_TRUE(drawsUntilFramebuffer(window, gl, "640x400")) << framebufferSize(window);
    EXPECT_EQ(windowSize(window), "320x200");
    EXPECT_EQ(sizeEvents, std::vector<std::string>{"fb 640x400"});
    sizeEvents.clear();
    tovuSetWindowSize(window, 300, 150);
    EXPECT_EQ(sizeEvents, (std::vector<std::string>{"fb 600x300", "size 300x150"}));
    tovuDestroyWindow(window);

    // Full screen: the output's 640x400 units, in 1280x800 pixels. Every pixel of the buffer
    // reaches the output as one pixel: a one-pixel column stays one pixel wide.
    window = tovuCreateWindow(100, 100, "full screen", monitor, nullptr);
    ASSERT_NE(window, nullptr) << describeErrors(backendErrors());
    EXPECT_EQ(windowSize(window), "640x400");
    EXPECT_EQ(framebufferSize(window), "1280x800");
    const Window output = outputWindow("screen0");
    ASSERT_NE(output, 0u);
    auto column = [](GL& gl) {
        gl.fill(kRed);
        gl.Enable(kScissorTest);
        gl.Scissor(1, 0, 1, 800);
        gl.fill(kGreen);
        gl.Disable(kScissorTest);
    };
    EXPECT_TRUE(shows(window, gl, output, {{0, 0}, {2, 0}, {1279, 0}, {0, 799}, {1279, 799}}, kRed,
                      column));
    EXPECT_EQ(framebufferSize(window), "1280x800");
    EXPECT_EQ(readWindowPixel(x_, output, 1, 0), kGreen);
    EXPECT_EQ(readWindowPixel(x_, output, 1, 799), kGreen);

    // Destroyed, it leaves the output to the desktop.
    tovuDestroyWindow(window);
    EXPECT_TRUE(eventually(
        [&] {
            XSync(x_, False);
            return readWindowPixel(x_, output, 640, 400) != kRed &&
                   readWindowPixel(x_, output, 1, 400) != kGreen;
        },
        10.0));
    EXPECT_EQ(describeErrors(backendErrors()), "");
}

// A program that draws only when asked, as tools and editors do: it waits for events and draws
// in its refresh callback, never swapping on its own. The window appears with the frame of its
// creation, gets the keyboard focus, and learns the output's scale from event processing alone:
// the framebuffer's new size, then a refresh, and the frame drawn then fills the window in
// pixels. No size reaches it from inside its own swap.
struct EventDrivenProgram {
    GL gl{};
    std::vector<std::string> log;
    bool inSwap = false;
    bool sizedInSwap = false;

    static EventDrivenProgram& of(TovuWindow* window) {
        return *static_cast<EventDrivenProgram*>(tovuGetWindowUserPointer(window));
    }
    void attach(TovuWindow* window) {
        tovuSetWindowUserPointer(window, this);
        tovuSetWindowRefreshCallback(window, [](TovuWindow* w) {
            EventDrivenProgram& program = of(w);
            tovuMakeContextCurrent(w);
            program.log.push_back("refresh " + framebufferSize(w));
            // Green with a red column one pixel wide, which stays one pixel wide on the output
            // only when the buffer has the output's scale.
            program.gl.fill(kGreen);
            program.gl.Enable(kScissorTest);
            program.gl.Scissor(1, 0, 1, 10000);
            program.gl.fill(kRed);
            program.gl.Disable(kScissorTest);
            program.inSwap = true;
            tovuSwapBuffers(w);
            program.inSwap = false;
        });
        tovuSetFramebufferSizeCallback(window, [](TovuWindow* w, int width, int height) {
            EventDrivenProgram& program = of(w);
            if (program.inSwap) program.sizedInSwap = true;
            program.log.push_back("fb " + std::to_string(width) + "x" + std::to_string(height));
        });
        tovuSetWindowFocusCallback(window, [](TovuWindow* w, int focused) {
            of(w).log.push_back("focus " + std::to_string(focused));
        });
    }
    // The first refresh at the size after the framebuffer's last change, -1 when none came.
    int refreshAfterSize(const std::string& size) const {
        int sized = -1;
        for (int i = 0; i < static_cast<int>(log.size()); i++)
            if (log[i] == "fb " + size) sized = i;
        for (int i = sized + 1; sized >= 0 && i < static_cast<int>(log.size()); i++)
            if (log[i] == "refresh " + size) return i;
        return -1;
    }
    bool has(const std::string& entry) const {
        return std::find(log.begin(), log.end(), entry) != log.end();
    }
};

// tovuWaitEvents until the condition holds, within a time limit: a second thread wakes the wait
// now and then, so that a program that is never told anything still ends.
bool waitEventsUntil(const std::function<bool()>& condition, double seconds) {
    std::atomic<bool> stop{false};
    std::thread waker([&] {
        while (!stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            tovuPostEmptyEvent();
        }
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition() && std::chrono::steady_clock::now() < deadline) tovuWaitEvents();
    stop = true;
    waker.join();
    return condition();
}

TEST_F(WaylandScreen, EventDrivenProgramAppearsGetsTheFocusAndRedrawsAtScaleTwo) {
    start({"--scale=2"});
    EventDrivenProgram program;
    TovuWindow* window = tovuCreateWindow(320, 200, "event-driven", nullptr, nullptr);
    ASSERT_NE(window, nullptr) << describeErrors(backendErrors());
    program.attach(window);
    tovuMakeContextCurrent(window);
    ASSERT_TRUE(program.gl.load());
    tovuSwapInterval(0);
    tovuMakeContextCurrent(nullptr);

    EXPECT_TRUE(waitEventsUntil(
        [&] {
            return tovuGetWindowAttrib(window, TOVU_FOCUSED) &&
                   program.refreshAfterSize("640x400") >= 0;
        },
        10.0))
        << ::testing::PrintToString(program.log);
    EXPECT_TRUE(program.has("focus 1")) << ::testing::PrintToString(program.log);
    EXPECT_FALSE(program.sizedInSwap) << ::testing::PrintToString(program.log);
    EXPECT_EQ(framebufferSize(window), "640x400");
    EXPECT_EQ(windowSize(window), "320x200");

    // What it drew in the refresh reaches the output, every pixel of the framebuffer one pixel.
    const Window output = outputWindow("screen0");
    ASSERT_NE(output, 0u);
    auto pixels = [&] {
        XSync(x_, False);
        XImage* image = XGetImage(x_, output, 0, 0, 1280, 800, AllPlanes, ZPixmap);
        if (!image) return std::string();
        int green = 0, red = 0;
        for (int py = 0; py < 800; py++)
            for (int px = 0; px < 1280; px++) {
                const unsigned long pixel = XGetPixel(image, px, py) & 0xFFFFFF;
                green += pixel == kGreen;
                red += pixel == kRed;
            }
        XDestroyImage(image);
        return std::to_string(green) + " green, " + std::to_string(red) + " red";
    };
    const std::string expected = std::to_string(639 * 400) + " green, 400 red";
    EXPECT_TRUE(waitEventsUntil([&] { return pixels() == expected; }, 10.0))
        << pixels() << " " << ::testing::PrintToString(program.log);
    tovuDestroyWindow(window);
    EXPECT_EQ(describeErrors(backendErrors()), "");
}

// A window may go in the callback that tells it of its new scale. Headless weston has no seat:
// libwayland-client 1.21 never frees a surface destroyed while an event naming it (a seat's
// keyboard enter, which comes with the surface's first enter) waits in the queue, which
// LeakSanitizer reports.
TEST(WaylandScale, WindowMayGoInTheCallbackOfItsNewScale) {
    BackendEnvironment environment;
    WaylandCompositor weston = WaylandCompositor::westonHeadless(640, 400, {"--scale=2"});
    ASSERT_TRUE(weston.ok());
    weston.makeDefault();
    setenv("TOVU_PLATFORM", "wayland", 1);
    watchErrors();
    ASSERT_TRUE(tovuInit()) << describeErrors(backendErrors());
    TovuWindow* window = tovuCreateWindow(320, 200, "doomed", nullptr, nullptr);
    ASSERT_NE(window, nullptr) << describeErrors(backendErrors());
    destroyedInCallback = 0;
    tovuSetFramebufferSizeCallback(window, destroyWindow);
    tovuMakeContextCurrent(window);
    GL gl{};
    ASSERT_TRUE(gl.load());
    gl.fill(kRed);
    tovuSwapBuffers(window);
    EXPECT_TRUE(eventually([] { return destroyedInCallback == 1; }));
    tovuTerminate();
    EXPECT_EQ(describeErrors(backendErrors()), "");
    tovuSetErrorCallback(nullptr);
}

// weston 10 offers no fractional scale: the project's module adds one that asks every surface
// for 1.5.
TEST_F(WaylandScreen, FractionalScaleMapsTheLargerBufferOntoTheWindow) {
#ifndef TOVU_FRACTIONAL_SCALE_MODULE
    GTEST_SKIP() << "built without libweston's development files";
#else
    start({}, {}, {TOVU_FRACTIONAL_SCALE_MODULE});
    TovuWindow* window = tovuCreateWindow(320, 200, "fractional", nullptr, nullptr);
    ASSERT_NE(window, nullptr) << describeErrors(backendErrors());
    EXPECT_EQ(windowSize(window), "320x200");
    EXPECT_EQ(framebufferSize(window), "480x300");
    watchSizes(window);
    tovuSetWindowSize(window, 200, 100);
    EXPECT_EQ(sizeEvents, (std::vector<std::string>{"fb 300x150", "size 200x100"}));
    tovuDestroyWindow(window);

    // Full screen: 960x600 pixels shown on the 640x400 output. The buffer's left half ends at
    // the output's middle.
    window = tovuCreateWindow(100, 100, "full screen", tovuGetPrimaryMonitor(), nullptr);
    ASSERT_NE(window, nullptr) << describeErrors(backendErrors());
    EXPECT_EQ(windowSize(window), "640x400");
    EXPECT_EQ(framebufferSize(window), "960x600");
    tovuMakeContextCurrent(window);
    GL gl{};
    ASSERT_TRUE(gl.load());
    tovuSwapInterval(0);
    const Window output = outputWindow("screen0");
    ASSERT_NE(output, 0u);
    auto halves = [](GL& gl) {
        gl.fill(kRed);
        gl.Enable(kScissorTest);
        gl.Scissor(0, 0, 480, 600);
        gl.fill(kGreen);
        gl.Disable(kScissorTest);
    };
    EXPECT_TRUE(
        shows(window, gl, output, {{322, 0}, {639, 0}, {322, 399}, {639, 399}}, kRed, halves));
    for (const auto& [x, y] : {std::pair{0, 0}, {317, 0}, {0, 399}, {317, 399}})
        EXPECT_EQ(readWindowPixel(x_, output, x, y), kGreen) << x << "," << y;
    tovuDestroyWindow(window);
    EXPECT_EQ(describeErrors(backendErrors()), "");
#endif
}

}  // namespace

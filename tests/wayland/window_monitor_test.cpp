// Full screen switched at run time on Wayland, against weston's X11 backend on Xvfb with two
// outputs (the second at scale 2): a windowed window made full screen on the second output,
// moved straight to the first and made windowed again. What weston shows is read back from the
// outputs' X windows; the window's one context keeps drawing throughout.
#include <gtest/gtest.h>
#include <tovu/tovu.h>

#include <functional>
#include <string>
#include <vector>

#include "support/error_log.h"
#include "support/eventually.h"
#include "support/pixels.h"
#include "support/servers.h"
#include "wayland/wayland_env.h"

namespace {

constexpr unsigned int kColorBufferBit = 0x4000;
struct GL {
    void (*ClearColor)(float, float, float, float);
    void (*Clear)(unsigned int);
    bool load() {
        ClearColor = reinterpret_cast<decltype(ClearColor)>(tovuGetProcAddress("glClearColor"));
        Clear = reinterpret_cast<decltype(Clear)>(tovuGetProcAddress("glClear"));
        return ClearColor && Clear;
    }
    void fill(unsigned long rgb) {
        ClearColor(((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f,
                   (rgb & 0xFF) / 255.0f, 1.0f);
        Clear(kColorBufferBit);
    }
};

std::vector<ReportedError> backendErrors() {
    return reportedErrorsStartingWith("Linux: Failed to", false);
}

std::string sizeOf(void (*query)(TovuWindow*, int*, int*), TovuWindow* window) {
    int w = 0, h = 0;
    query(window, &w, &h);
    return std::to_string(w) + "x" + std::to_string(h);
}

std::string lastSize, lastFramebuffer;

TovuMonitor* monitorNamed(const char* name) {
    int count = 0;
    TovuMonitor** monitors = tovuGetMonitors(&count);
    for (int i = 0; i < count; i++)
        if (std::string(tovuGetMonitorName(monitors[i])) == name) return monitors[i];
    return nullptr;
}

class WaylandWindowMonitor : public ::testing::Test {
protected:
    void SetUp() override {
        xvfb_ = XServer::xvfb(2200, 900);
        ASSERT_TRUE(xvfb_.ok());
        weston_ = WaylandCompositor::westonOnX(xvfb_.display(), 640, 400, {}, {"--output-count=2"},
                                               "[output]\nname=screen1\nscale=2\n");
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

    // How many pixels of the output's X window have the colour.
    int countColour(Window output, int width, int height, unsigned long colour) {
        XSync(x_, False);
        XImage* image = XGetImage(x_, output, 0, 0, width, height, AllPlanes, ZPixmap);
        if (!image) return -1;
        int count = 0;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                if ((XGetPixel(image, x, y) & 0xFFFFFF) == colour) count++;
        XDestroyImage(image);
        return count;
    }

    // Draws frames of the colour until `done` holds; the context must stay the window's.
    static bool drawUntil(TovuWindow* window, GL& gl, unsigned long colour,
                          const std::function<bool()>& done) {
        // The seat's pointer may be over the window: no cursor image in the way.
        tovuSetInputMode(window, TOVU_CURSOR, TOVU_CURSOR_HIDDEN);
        return eventually(
            [&] {
                if (tovuGetCurrentContext() != window) return false;
                gl.fill(colour);
                tovuSwapBuffers(window);
                return done();
            },
            10.0);
    }

    BackendEnvironment environment_;
    XServer xvfb_;
    WaylandCompositor weston_;
    Display* x_ = nullptr;
};

TEST_F(WaylandWindowMonitor, WindowedToSecondOutputToFirstAndBack) {
    TovuMonitor* first = monitorNamed("screen0");
    TovuMonitor* second = monitorNamed("screen1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const Window firstOutput = outputWindow("screen0"), secondOutput = outputWindow("screen1");
    ASSERT_NE(firstOutput, 0u);
    ASSERT_NE(secondOutput, 0u);
    // Both X windows start at the top left: the second moves aside to be read.
    XMoveWindow(x_, secondOutput, 700, 0);

    TovuWindow* window = tovuCreateWindow(300, 200, "switch", nullptr, nullptr);
    ASSERT_NE(window, nullptr) << describeErrors(backendErrors());
    tovuSetWindowSizeCallback(window, [](TovuWindow*, int w, int h) {
        lastSize = std::to_string(w) + "x" + std::to_string(h);
    });
    tovuSetFramebufferSizeCallback(window, [](TovuWindow*, int w, int h) {
        lastFramebuffer = std::to_string(w) + "x" + std::to_string(h);
    });
    tovuMakeContextCurrent(window);
    GL gl{};
    ASSERT_TRUE(gl.load());
    tovuSwapInterval(0);
    int left = 0, top = 0, right = 0, bottom = 0;
    tovuGetWindowFrameSize(window, &left, &top, &right, &bottom);
    const int windowedTop = top;
    ASSERT_GT(windowedTop, 0) << "the library draws no decorations here";

    // Full screen on the scale-2 output: its whole size in units, twice that in pixels, and
    // every pixel of it the window's (no decorations).
    tovuSetWindowMonitor(window, second, 0, 0, 300, 200, TOVU_DONT_CARE);
    EXPECT_EQ(tovuGetWindowMonitor(window), second);
    EXPECT_TRUE(drawUntil(window, gl, 0x00FF00, [&] {
        return countColour(secondOutput, 1280, 800, 0x00FF00) == 1280 * 800;
    })) << "the second output does not show the window full screen";
    EXPECT_EQ(sizeOf(tovuGetWindowSize, window), "640x400");
    EXPECT_EQ(sizeOf(tovuGetFramebufferSize, window), "1280x800");
    EXPECT_EQ(lastSize, "640x400");
    EXPECT_EQ(lastFramebuffer, "1280x800");
    tovuGetWindowFrameSize(window, &left, &top, &right, &bottom);
    EXPECT_EQ(top, 0);

    // Straight to the first output, at scale 1.
    tovuSetWindowMonitor(window, first, 0, 0, 640, 400, 60);
    EXPECT_EQ(tovuGetWindowMonitor(window), first);
    EXPECT_TRUE(drawUntil(window, gl, 0x0000FF, [&] {
        return countColour(firstOutput, 640, 400, 0x0000FF) == 640 * 400 &&
               countColour(secondOutput, 1280, 800, 0x0000FF) == 0;
    })) << "the window did not move to the first output";
    EXPECT_EQ(sizeOf(tovuGetFramebufferSize, window), "640x400");
    EXPECT_EQ(lastFramebuffer, "640x400");

    // Windowed again at the size asked for, with its decorations back.
    tovuSetWindowMonitor(window, nullptr, 10, 20, 320, 240, TOVU_DONT_CARE);
    EXPECT_EQ(tovuGetWindowMonitor(window), nullptr);
    EXPECT_TRUE(drawUntil(window, gl, 0xFFFF00, [&] {
        const int shown = countColour(firstOutput, 640, 400, 0xFFFF00) +
                          countColour(secondOutput, 1280, 800, 0xFFFF00) / 4;
        // The decorations come back once the compositor's configure says the window is no
        // longer full screen (weston shows a smaller buffer on black until then).
        tovuGetWindowFrameSize(window, &left, &top, &right, &bottom);
        // weston places it on either output, so the framebuffer has the scale of that one
        // (or the larger of the two it spans); what both outputs show adds up in units.
        const std::string framebuffer = sizeOf(tovuGetFramebufferSize, window);
        return shown == 320 * 240 && (framebuffer == "320x240" || framebuffer == "640x480") &&
               top == windowedTop;
    })) << "not windowed at 320x240";
    EXPECT_EQ(sizeOf(tovuGetWindowSize, window), "320x240");
    EXPECT_EQ(lastSize, "320x240");

    // And full screen once more.
    tovuSetWindowMonitor(window, first, 0, 0, 640, 400, TOVU_DONT_CARE);
    EXPECT_TRUE(drawUntil(window, gl, 0xFF00FF, [&] {
        return countColour(firstOutput, 640, 400, 0xFF00FF) == 640 * 400;
    }));
    tovuDestroyWindow(window);
    EXPECT_EQ(describeErrors(backendErrors()), "");
}

int destroyedInCallback = 0;

void destroyInCallback(TovuWindow* window, int, int) {
    destroyedInCallback++;
    tovuDestroyWindow(window);
}

// The switch runs the size callbacks in the call itself: one that destroys the window ends the
// switch without anything of the window touched again (the sanitizer build sees any access).
TEST_F(WaylandWindowMonitor, CallbackDestroyingTheWindowDuringTheSwitch) {
    TovuMonitor* first = monitorNamed("screen0");
    TovuMonitor* second = monitorNamed("screen1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    struct Case {
        const char* name;
        TovuMonitor* from;
        TovuMonitor* to;
    };
    // Full screen to windowed resizes at once; the scale-2 output to the first one changes the
    // framebuffer's scale at once.
    for (const Case& c :
         {Case{"to windowed", first, nullptr}, Case{"to another output", second, first}}) {
        SCOPED_TRACE(c.name);
        TovuWindow* window = tovuCreateWindow(300, 200, "doomed", c.from, nullptr);
        ASSERT_NE(window, nullptr) << describeErrors(backendErrors());
        destroyedInCallback = 0;
        tovuSetWindowSizeCallback(window, destroyInCallback);
        tovuSetFramebufferSizeCallback(window, destroyInCallback);
        tovuSetWindowMonitor(window, c.to, 0, 0, 320, 240, TOVU_DONT_CARE);
        EXPECT_EQ(destroyedInCallback, 1);
        tovuPollEvents();
        EXPECT_EQ(destroyedInCallback, 1);
    }
    EXPECT_EQ(describeErrors(backendErrors()), "");
}

// A hidden window is shown when it becomes full screen, as one created full screen is.
TEST_F(WaylandWindowMonitor, HiddenWindowIsShownFullScreen) {
    TovuMonitor* first = monitorNamed("screen0");
    ASSERT_NE(first, nullptr);
    tovuWindowHint(TOVU_VISIBLE, TOVU_FALSE);
    TovuWindow* window = tovuCreateWindow(200, 100, "hidden", nullptr, nullptr);
    ASSERT_NE(window, nullptr) << describeErrors(backendErrors());
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_VISIBLE), 0);
    tovuSetWindowMonitor(window, first, 0, 0, 200, 100, TOVU_DONT_CARE);
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_VISIBLE), 1);
    tovuMakeContextCurrent(window);
    GL gl{};
    ASSERT_TRUE(gl.load());
    tovuSwapInterval(0);
    const Window firstOutput = outputWindow("screen0");
    XMoveWindow(x_, outputWindow("screen1"), 700, 0);
    EXPECT_TRUE(drawUntil(window, gl, 0x00FFFF, [&] {
        return countColour(firstOutput, 640, 400, 0x00FFFF) == 640 * 400;
    }));
    EXPECT_EQ(sizeOf(tovuGetWindowSize, window), "640x400");
    EXPECT_EQ(describeErrors(backendErrors()), "");
}

}  // namespace

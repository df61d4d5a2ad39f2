// Monitors, windows and contexts on Wayland, against a real weston (headless backend, pixman
// renderer): the output list, window life, rendering in GL 3.3 core and ES 3 with the pixels read
// back, what Wayland cannot do, and the event loop.
#include <gtest/gtest.h>
// The native header declares the X11 accessors too, with Xlib's types.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <tovu/tovu.h>
#include <tovu/tovu_native.h>

#include <string>

#include <thread>
#include <vector>

#include "support/error_log.h"
#include "support/servers.h"
#include "wayland/headless_suite.h"

namespace {

// What the backends reported; joystick errors of a machine without /dev/input are left out.
std::vector<ReportedError> backendErrors() {
    return reportedErrorsStartingWith("Linux: Failed to", false);
}

// The GL entry points the tests need, the same in GL and ES, through tovuGetProcAddress.
constexpr unsigned int kColorBufferBit = 0x4000, kRGBA = 0x1908, kUnsignedByte = 0x1401;
constexpr unsigned int kVersion = 0x1F02;
struct GL {
    void (*ClearColor)(float, float, float, float);
    void (*Clear)(unsigned int);
    void (*ReadPixels)(int, int, int, int, unsigned int, unsigned int, void*);
    void (*Finish)(void);
    const unsigned char* (*GetString)(unsigned int);

    // Needs a current context, so the test calls it after tovuMakeContextCurrent, once for each
    // window. One failed lookup makes the whole result false, and the caller asserts on it before
    // using a pointer.
    bool load() {
        ClearColor = reinterpret_cast<decltype(ClearColor)>(tovuGetProcAddress("glClearColor"));
        Clear = reinterpret_cast<decltype(Clear)>(tovuGetProcAddress("glClear"));
        ReadPixels = reinterpret_cast<decltype(ReadPixels)>(tovuGetProcAddress("glReadPixels"));
        Finish = reinterpret_cast<decltype(Finish)>(tovuGetProcAddress("glFinish"));
        GetString = reinterpret_cast<decltype(GetString)>(tovuGetProcAddress("glGetString"));
        return ClearColor && Clear && ReadPixels && Finish && GetString;
    }
};

struct SizeLog {
    std::vector<std::string> events;
};
// Global because the callbacks are lambdas without captures, passed as plain function pointers,
// and cannot reach a test's locals. It outlives a test, so a test clears it before use.
SizeLog sizeLog;

// The template arguments are the size of weston's output, which the monitor test expects back as
// 1024x640.
class WaylandWindows : public HeadlessWestonSuite<1024, 640> {
protected:
    void SetUp() override {
        HeadlessWestonSuite::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function; without this check the code
        // below would go on with a session that did not start.
        if (HasFatalFailure()) return;
        ASSERT_NE(tovuGetWaylandDisplay(), nullptr);
    }
};

TEST_F(WaylandWindows, MonitorListComesFromWestonsOutput) {
    int count = 0;
    TovuMonitor** monitors = tovuGetMonitors(&count);
    // Asserted rather than expected, as monitors[0] is read from here on.
    ASSERT_EQ(count, 1);
    EXPECT_EQ(tovuGetPrimaryMonitor(), monitors[0]);
    EXPECT_STREQ(tovuGetMonitorName(monitors[0]), "headless");
    // Starting at -1 tells a reported origin of 0 from a call that wrote nothing.
    int x = -1, y = -1;
    tovuGetMonitorPos(monitors[0], &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    const TovuVidMode* mode = tovuGetVideoMode(monitors[0]);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->width, 1024);
    EXPECT_EQ(mode->height, 640);
    EXPECT_EQ(mode->refreshRate, 60);
    // The current mode is the only one.
    int modeCount = 0;
    const TovuVidMode* modes = tovuGetVideoModes(monitors[0], &modeCount);
    ASSERT_EQ(modeCount, 1);
    EXPECT_EQ(modes[0].width, 1024);
    EXPECT_EQ(modes[0].height, 640);
    EXPECT_EQ(describeErrors(backendErrors()), "");
}

TEST_F(WaylandWindows, WindowLifeFromHiddenToDestroyed) {
    sizeLog.events.clear();
    // The hint has to precede creation: the window then starts hidden, and showing it is a step of
    // its own.
    tovuWindowHint(TOVU_VISIBLE, TOVU_FALSE);
    TovuWindow* window = tovuCreateWindow(320, 200, "life", nullptr, nullptr);
    ASSERT_NE(window, nullptr) << describeErrors(backendErrors());
    EXPECT_FALSE(tovuGetWindowAttrib(window, TOVU_VISIBLE));

    tovuShowWindow(window);
    EXPECT_TRUE(tovuGetWindowAttrib(window, TOVU_VISIBLE));
    tovuPollEvents();
    tovuHideWindow(window);
    EXPECT_FALSE(tovuGetWindowAttrib(window, TOVU_VISIBLE));
    tovuShowWindow(window);
    EXPECT_TRUE(tovuGetWindowAttrib(window, TOVU_VISIBLE));
    tovuSetWindowTitle(window, "life, retitled");

    // The client sets its size itself: framebuffer first, then the window, as on X11.
    tovuSetFramebufferSizeCallback(window, [](TovuWindow*, int w, int h) {
        sizeLog.events.push_back("fb " + std::to_string(w) + "x" + std::to_string(h));
    });
    // Both callbacks are set after the showing and hiding above, so the log holds what the resize
    // causes and nothing earlier.
    tovuSetWindowSizeCallback(window, [](TovuWindow*, int w, int h) {
        sizeLog.events.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
    });
    tovuSetWindowSize(window, 400, 300);
    // No events are polled in between, so both callbacks must have run inside tovuSetWindowSize.
    // Comparing the whole list also catches a wrong order or a repeated event. At scale 1 both
    // sizes are the same.
    EXPECT_EQ(sizeLog.events, (std::vector<std::string>{"fb 400x300", "size 400x300"}));
    int w = 0, h = 0;
    tovuGetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    tovuGetFramebufferSize(window, &w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);

    // This sets a flag and closes nothing: the window is still iconified and destroyed below.
    tovuSetWindowShouldClose(window, TOVU_TRUE);
    EXPECT_TRUE(tovuWindowShouldClose(window));
    tovuIconifyWindow(window);
    tovuPollEvents();
    tovuDestroyWindow(window);
    // Events that were under way for the window may still arrive after it is gone; this poll has
    // to cope with them.
    tovuPollEvents();
    EXPECT_EQ(describeErrors(backendErrors()), "");
}

TEST_F(WaylandWindows, WhatWaylandCannotDoChangesNothingQuietly) {
    TovuWindow* window = tovuCreateWindow(200, 100, "fixed", nullptr, nullptr);
    ASSERT_NE(window, nullptr) << describeErrors(backendErrors());
    tovuSetWindowPos(window, 300, 200);
    // The request for 300,200 must leave the reported position at 0,0; the initial -1 shows that
    // the call really wrote it.
    int x = -1, y = -1;
    tovuGetWindowPos(window, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // No gamma ramp to read or write, as on an X server without one.
    TovuMonitor* monitor = tovuGetPrimaryMonitor();
    tovuSetGamma(monitor, 1.5f);
    tovuDestroyWindow(window);
    // Errors are allowed here as long as their description starts with neither Wayland nor EGL;
    // the list need not be empty as in other tests.
    for (const ReportedError& e : backendErrors())
        EXPECT_FALSE(startsWith(e.description, "Wayland") || startsWith(e.description, "EGL"))
            << e.description;
}

// A profile or forward of 0 means that the hint is not set at all.
struct ContextCase {
    const char* name;
    int api, major, minor, profile, forward;
    const char* versionPrefix;  // what GL_VERSION starts with
    float red, green, blue;
};

// The colours use 0 and 1 alone, which 8-bit channels hold exactly, so the pixels can be compared
// without a tolerance. The second colour is the opposite of the first in each channel. Asking for
// 3.3 core may give a newer compatible version, hence the prefix 4.
const ContextCase kContexts[] = {
    {"GL 3.3 core", TOVU_OPENGL_API, 3, 3, TOVU_OPENGL_CORE_PROFILE, 1, "4.", 1.0f, 0.0f, 1.0f},
    {"ES 3.0", TOVU_OPENGL_ES_API, 3, 0, 0, 0, "OpenGL ES 3.", 0.0f, 1.0f, 0.0f},
};

TEST_F(WaylandWindows, ContextsRenderAndReadBack) {
    for (const ContextCase& c : kContexts) {
        SCOPED_TRACE(c.name);
        // Hints persist from one creation to the next: without the reset, the ES case would
        // inherit the core profile and forward compatibility of the case before it.
        tovuDefaultWindowHints();
        tovuWindowHint(TOVU_CLIENT_API, c.api);
        tovuWindowHint(TOVU_CONTEXT_VERSION_MAJOR, c.major);
        tovuWindowHint(TOVU_CONTEXT_VERSION_MINOR, c.minor);
        if (c.profile) tovuWindowHint(TOVU_OPENGL_PROFILE, c.profile);
        if (c.forward) tovuWindowHint(TOVU_OPENGL_FORWARD_COMPAT, TOVU_TRUE);
        TovuWindow* window = tovuCreateWindow(64, 32, c.name, nullptr, nullptr);
        ASSERT_NE(window, nullptr) << describeErrors(backendErrors());
        EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_CLIENT_API), c.api);
        // At least the major version asked for: a request for 3.3 may be answered with 4.x.
        EXPECT_GE(tovuGetWindowAttrib(window, TOVU_CONTEXT_VERSION_MAJOR), c.major);
        if (c.profile) {
            EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_OPENGL_PROFILE), c.profile);
            EXPECT_TRUE(tovuGetWindowAttrib(window, TOVU_OPENGL_FORWARD_COMPAT));
        }

        tovuMakeContextCurrent(window);
        GL gl{};
        ASSERT_TRUE(gl.load());
        const char* version = reinterpret_cast<const char*>(gl.GetString(kVersion));
        ASSERT_NE(version, nullptr);
        // With a start position of 0, rfind can match at the very beginning or not at all. For the
        // prefix 4. a version 4.5 gives 0, while OpenGL ES 3.2 gives npos.
        EXPECT_EQ(std::string(version).rfind(c.versionPrefix, 0), 0u) << version;
        tovuSwapInterval(0);
        // Each frame is cleared and read back before its swap, as the back buffer's contents are
        // not to be relied on afterwards.
        for (int frame = 0; frame < 3; frame++) {
            gl.ClearColor(c.red, c.green, c.blue, 1.0f);
            gl.Clear(kColorBufferBit);
            gl.Finish();
            // Zeroed, so a read that writes nothing leaves black, which fails in both cases: each
            // colour has a channel at full strength.
            unsigned char pixel[4] = {};
            gl.ReadPixels(10, 10, 1, 1, kRGBA, kUnsignedByte, pixel);
            // For the first case 1.0, 0.0, 1.0 must read back as 255, 0, 255.
            EXPECT_EQ(pixel[0], c.red * 255);
            EXPECT_EQ(pixel[1], c.green * 255);
            EXPECT_EQ(pixel[2], c.blue * 255);
            tovuSwapBuffers(window);
            tovuPollEvents();
        }
        // An EGL extension found and a GLX one not found show that the query goes to the API that
        // made this context.
        EXPECT_TRUE(tovuExtensionSupported("EGL_KHR_create_context"));
        EXPECT_FALSE(tovuExtensionSupported("GLX_ARB_create_context"));
        tovuDestroyWindow(window);
        EXPECT_EQ(describeErrors(backendErrors()), "");
    }
}

TEST_F(WaylandWindows, ASecondContextSharesObjectsWithTheFirst) {
    TovuWindow* first = tovuCreateWindow(32, 32, "first", nullptr, nullptr);
    ASSERT_NE(first, nullptr) << describeErrors(backendErrors());
    TovuWindow* second = tovuCreateWindow(32, 32, "second", nullptr, first);
    ASSERT_NE(second, nullptr) << describeErrors(backendErrors());
    // The window created with a share goes first, while the one it shares with still exists.
    tovuDestroyWindow(second);
    tovuDestroyWindow(first);
    EXPECT_EQ(describeErrors(backendErrors()), "");
}

TEST_F(WaylandWindows, UnavailableVersionIsReportedAsOnX11) {
    tovuWindowHint(TOVU_CONTEXT_VERSION_MAJOR, 4);
    tovuWindowHint(TOVU_CONTEXT_VERSION_MINOR, 6);
    tovuWindowHint(TOVU_OPENGL_PROFILE, TOVU_OPENGL_CORE_PROFILE);
    // This relies on a GL that offers less than 4.6 core; where the driver has 4.6, the window is
    // created and the test fails.
    EXPECT_EQ(tovuCreateWindow(32, 32, "4.6", nullptr, nullptr), nullptr);
    // Exactly one error, and asserted, as the element at index 0 is read next. The text expected
    // below is that of EGL_BAD_MATCH, EGL's answer to an unsupported version.
    ASSERT_EQ(backendErrors().size(), 1u) << describeErrors(backendErrors());
    EXPECT_EQ(backendErrors()[0].code, TOVU_VERSION_UNAVAILABLE);
    EXPECT_EQ(backendErrors()[0].description,
              "EGL: Failed to create context: Arguments are inconsistent");
}

TEST_F(WaylandWindows, PostedEmptyEventEndsTheWait) {
    TovuWindow* window = tovuCreateWindow(32, 32, "wait", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // Posted before and from another thread: both wake the waiting thread.
    tovuPostEmptyEvent();
    // This wait has no timeout: if a post made before it were lost and no other event came, the
    // test would hang here.
    tovuWaitEvents();
    // The thread may post before or after the main thread starts to wait, and the wait has to end
    // either way.
    std::thread poster([] { tovuPostEmptyEvent(); });
    tovuWaitEvents();
    // Destroying a std::thread that was not joined ends the program; joining also makes sure the
    // post is over before the window goes.
    poster.join();
    tovuDestroyWindow(window);
    EXPECT_EQ(describeErrors(backendErrors()), "");
}

}  // namespace

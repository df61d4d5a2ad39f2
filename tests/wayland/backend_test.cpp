// Which backend tovuInit chooses from the environment, and the native accessors of both
// backends, against a real weston and a real Xvfb.
#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <EGL/egl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <tovu/tovu.h>
#include <tovu/tovu_native.h>

#include <string>

#include "support/error_log.h"
#include "support/servers.h"
#include "wayland/wayland_env.h"

namespace {

// What the backends reported; joystick errors of a machine without /dev/input are left out.
std::vector<ReportedError> backendErrors() {
    // The unknown-backend message begins "Linux: TOVU_PLATFORM", which this prefix doesn't match,
    // so that error still counts.
    return reportedErrorsStartingWith("Linux: Failed to", false);
}

// The outcome of a row: which backend's display accessor must answer after tovuInit, or that
// tovuInit must return false.
enum class Expect { X11, Wayland, Fails };

// One row of the table. A null platform or wayland, or a false display, makes apply() set nothing
// for that variable, so the row then runs with what BackendEnvironment left there.
struct ChoiceCase {
    const char* name;
    const char* platform;  // TOVU_PLATFORM, or null
    bool display;          // DISPLAY names the running Xvfb
    const char* wayland;   // WAYLAND_DISPLAY: "live" (weston's socket), another name, or null
    Expect expect;
    const char* error;  // the one error reported when initialisation fails
};

// The forced rows keep the other backend's server within reach, so they also show that a forced
// choice doesn't fall back: "wayland" with "tovu-nobody" must fail although DISPLAY names a
// running Xvfb. Without a forced choice, the same dead socket leads on to X11, whose error is then
// the one reported.
const ChoiceCase kChoices[] = {
    {"both present: X11 first", nullptr, true, "live", Expect::X11, nullptr},
    {"only a compositor", nullptr, false, "live", Expect::Wayland, nullptr},
    {"forced Wayland over X11", "wayland", true, "live", Expect::Wayland, nullptr},
    {"forced X11 over Wayland", "x11", true, "live", Expect::X11, nullptr},
    {"a socket nobody answers: X11 and its error", nullptr, false, "tovu-nobody", Expect::Fails,
     "X11: Failed to open X display"},
    {"neither", nullptr, false, nullptr, Expect::Fails, "X11: Failed to open X display"},
    {"forced Wayland without a compositor", "wayland", true, "tovu-nobody", Expect::Fails,
     "Wayland: Failed to connect to display tovu-nobody"},
    {"forced X11 without a display", "x11", false, "live", Expect::Fails,
     "X11: Failed to open X display"},
    {"an unknown backend", "quartz", true, "live", Expect::Fails,
     "Linux: TOVU_PLATFORM is \"quartz\"; it must be x11 or wayland"},
};

class Backends : public ::testing::Test {
protected:
    // Both servers start once and serve all the tests here; the tests change only the environment
    // and the library's state.
    static void SetUpTestSuite() {
        xvfb_ = new XServer(XServer::xvfb(640, 480));
        weston_ = new WaylandCompositor(WaylandCompositor::westonHeadless());
    }
    static void TearDownTestSuite() {
        delete weston_;
        delete xvfb_;
    }
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a server that didn't
        // start is reported here and not as a wrong choice of backend.
        ASSERT_TRUE(xvfb_->ok());
        ASSERT_TRUE(weston_->ok());
        watchErrors();
    }
    void TearDown() override { tovuSetErrorCallback(nullptr); }

    // Only sets variables and never unsets one, so a BackendEnvironment must be in place before
    // the call. XDG_RUNTIME_DIR always points at weston's folder, so "tovu-nobody" is looked up
    // beside the real socket.
    void apply(const ChoiceCase& c) {
        if (c.platform) setenv("TOVU_PLATFORM", c.platform, 1);
        if (c.display) setenv("DISPLAY", xvfb_->display().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", weston_->runtimeDir().c_str(), 1);
        if (c.wayland)
            setenv("WAYLAND_DISPLAY",
                   std::string(c.wayland) == "live" ? weston_->socket().c_str() : c.wayland, 1);
    }

    // Pointers, so that the servers start in SetUpTestSuite and not during the program's static
    // initialisation.
    static XServer* xvfb_;
    static WaylandCompositor* weston_;
};
XServer* Backends::xvfb_ = nullptr;
WaylandCompositor* Backends::weston_ = nullptr;

TEST_F(Backends, EnvironmentChoosesTheBackend) {
    for (const ChoiceCase& c : kChoices) {
        SCOPED_TRACE(c.name);
        // Made anew for each row and before apply(), so that one row's variables don't carry over
        // into the next.
        BackendEnvironment environment;
        apply(c);
        // Starts a new list, as the accessor of the inactive backend reported an error in the row
        // before.
        watchErrors();
        const int ok = tovuInit();
        if (c.expect == Expect::Fails) {
            EXPECT_FALSE(ok);
            // Fatal because the next lines index the first error. Exactly one also means that a
            // failed choice doesn't add the other backend's complaint.
            ASSERT_EQ(backendErrors().size(), 1u) << describeErrors(backendErrors());
            EXPECT_EQ(backendErrors()[0].code, TOVU_PLATFORM_ERROR);
            EXPECT_EQ(backendErrors()[0].description, c.error);
            continue;
        }
        ASSERT_TRUE(ok) << describeErrors(backendErrors());
        const bool wayland = tovuGetWaylandDisplay() != nullptr;
        const bool x11 = tovuGetX11Display() != nullptr;
        EXPECT_EQ(wayland, c.expect == Expect::Wayland);
        EXPECT_EQ(x11, c.expect == Expect::X11);
        // The version string describes the build, whichever backend runs.
        EXPECT_STREQ(tovuGetVersionString(),
                     "3.1.1 X11 GLX glXGetProcAddress clock_gettime /dev/js shared");
        // Ends this row's backend so that the next tovuInit chooses afresh.
        tovuTerminate();
    }
}

TEST_F(Backends, NativeAccessorsAnswerOnlyForTheActiveBackend) {
    BackendEnvironment environment;
    // Before initialisation every accessor reports the core's error.
    watchErrors();
    EXPECT_EQ(tovuGetWaylandDisplay(), nullptr);
    EXPECT_EQ(tovuGetEGLDisplay(), EGL_NO_DISPLAY);
    EXPECT_EQ(tovuGetX11Display(), nullptr);
    // One error for each of the three calls above.
    ASSERT_EQ(backendErrors().size(), 3u);
    for (const ReportedError& e : backendErrors()) EXPECT_EQ(e.code, TOVU_NOT_INITIALIZED);

    struct Side {
        const char* platform;
        bool wayland;
    };
    for (const Side side : {Side{"wayland", true}, Side{"x11", false}}) {
        SCOPED_TRACE(side.platform);
        // Both servers are reachable in both rounds, so TOVU_PLATFORM alone decides. apply()
        // doesn't read the name, the expectation or the error given here.
        apply({"", side.platform, true, "live", Expect::X11, nullptr});
        ASSERT_TRUE(tovuInit()) << describeErrors(backendErrors());
        tovuWindowHint(TOVU_VISIBLE, TOVU_FALSE);
        TovuWindow* window = tovuCreateWindow(64, 48, "native", nullptr, nullptr);
        ASSERT_NE(window, nullptr) << describeErrors(backendErrors());
        int count = 0;
        TovuMonitor* monitor = tovuGetMonitors(&count)[0];
        // Drops what came before, so that the count below covers only the accessor calls.
        watchErrors();

        // Each check compares "has an answer" with the side that is active: Wayland and EGL
        // accessors must answer exactly when w is true, X11 and GLX ones exactly when it is false.
        const bool w = side.wayland;
        EXPECT_EQ(tovuGetWaylandDisplay() != nullptr, w);
        EXPECT_EQ(tovuGetWaylandWindow(window) != nullptr, w);
        EXPECT_EQ(tovuGetWaylandMonitor(monitor) != nullptr, w);
        EXPECT_EQ(tovuGetEGLDisplay() != EGL_NO_DISPLAY, w);
        EXPECT_EQ(tovuGetEGLContext(window) != EGL_NO_CONTEXT, w);
        EXPECT_EQ(tovuGetEGLSurface(window) != EGL_NO_SURFACE, w);
        EXPECT_EQ(tovuGetX11Display() != nullptr, !w);
        EXPECT_EQ(tovuGetX11Window(window) != None, !w);
        EXPECT_EQ(tovuGetX11Monitor(monitor) != None, !w);
        EXPECT_EQ(tovuGetGLXContext(window) != nullptr, !w);
        // Six accessors of the other backend, each with its error.
        const std::string inactive = w ? "X11: Not the active backend (Wayland is)"
                                       : "Wayland: Not the active backend (X11 is)";
        const auto errors = backendErrors();
        // With Wayland active the four X11 and GLX calls fail; with X11 active the three Wayland
        // and three EGL calls do.
        EXPECT_EQ(errors.size(), w ? 4u : 6u) << describeErrors(backendErrors());
        for (const ReportedError& e : errors) {
            EXPECT_EQ(e.code, TOVU_PLATFORM_ERROR);
            EXPECT_EQ(e.description, inactive);
        }
        if (w) {
            // The EGL context is the one current on this thread after making it current.
            tovuMakeContextCurrent(window);
            EXPECT_EQ(eglGetCurrentContext(), tovuGetEGLContext(window));
            EXPECT_EQ(eglGetCurrentSurface(EGL_DRAW), tovuGetEGLSurface(window));
        }
        tovuTerminate();
        tovuDefaultWindowHints();
    }
}

}  // namespace

// Contexts through the public API on Xvfb with Mesa and openbox: what the core reads back from
// each context, failures, the swap interval, framebuffer hints and a rendered frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include <X11/extensions/Xrandr.h>

#include "glx_test_support.h"
#include "support/pixels.h"
#include "support/servers.h"

#include <tovu/tovu.h>
#include <tovu/tovu_native.h>

namespace {

// Creates windows through the public calls and then judges them with GLX, GL and Xlib directly, so
// the library's own answers are held against a second source. One X server and one window manager
// last for the whole suite, while the library is initialised and terminated around each fixture
// test. Tests pass a list of hints to a creation helper, make the resulting window current where
// GL is needed, and finally look at the error log, which is shared state that SetUp starts afresh
// after initialisation.
XServer* server;
ChildProcess* windowManager;

struct Hint {
    int hint, value;
};

class GlxApi : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Kept even when the server failed to start: SetUp dereferences this pointer, and its
        // check of ok() turns the failure into a failed assertion in each test.
        server = new XServer(XServer::xvfb());
        if (!server->ok()) return;
        // tovuInit takes no display argument, so this server has to be the default before the
        // first test initialises the library.
        server->makeDefault();
        windowManager = new ChildProcess(startWindowManager(server->display()));
    }
    static void TearDownTestSuite() {
        // The window manager is a client of the server and goes first. If the server never came up
        // the pointer is still null, and deleting null does nothing.
        delete windowManager;
        windowManager = nullptr;
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(server->ok());
        // Watching starts before tovuInit so that describeErrors can say why initialisation
        // failed. A failed assertion here skips the test body, but TearDown still runs.
        watchErrors();
        ASSERT_TRUE(tovuInit()) << describeErrors();
        // What initialisation reported about other parts (no joystick directory here) is not
        // this test's business.
        watchErrors();
    }
    void TearDown() override {
        tovuTerminate();
        tovuSetErrorCallback(nullptr);
    }

    // A hidden window made with the default hints plus the given ones.
    static TovuWindow* createWindow(const std::vector<Hint>& hints, TovuWindow* share = nullptr,
                                    bool visible = false) {
        // Hints are library state that outlives a window. Without the reset, the sRGB row of the
        // framebuffer test would still ask for the 4 samples of the row before it.
        tovuDefaultWindowHints();
        tovuWindowHint(TOVU_VISIBLE, visible);
        for (const Hint& h : hints) tovuWindowHint(h.hint, h.value);
        return tovuCreateWindow(64, 64, "glx", nullptr, share);
    }

    // Starts from the finished context and works back to its configuration, so the attribute
    // checks see what the context was built on and not what the library recorded. Callers assert
    // that the result is not null before querying it.
    static GLXFBConfig configOf(TovuWindow* window) {
        Display* display = tovuGetX11Display();
        return configOfContext(display, DefaultScreen(display), tovuGetGLXContext(window));
    }
};

TEST_F(GlxApi, ContextsReadBackWithTheirAttributes) {
    // The version is a lower bound because a driver may answer a request with a newer compatible
    // version; api, profile and the two flags must match exactly.
    struct Case {
        const char* what;
        std::vector<Hint> hints;
        int api, minMajor, minMinor, profile, forward, debug;
    };
    // The first two rows give no profile hint and still expect the compatibility profile, so the
    // attribute reflects the context obtained, not the request. ES rows expect profile 0.
    const Case kCases[] = {
        {"OpenGL 1.0 default", {}, TOVU_OPENGL_API, 1, 0, TOVU_OPENGL_COMPAT_PROFILE, 0, 0},
        {"OpenGL 2.1",
         {{TOVU_CONTEXT_VERSION_MAJOR, 2}, {TOVU_CONTEXT_VERSION_MINOR, 1}},
         TOVU_OPENGL_API,
         2,
         1,
         TOVU_OPENGL_COMPAT_PROFILE,
         0,
         0},
        {"OpenGL 3.2 core",
         {{TOVU_CONTEXT_VERSION_MAJOR, 3},
          {TOVU_CONTEXT_VERSION_MINOR, 2},
          {TOVU_OPENGL_PROFILE, TOVU_OPENGL_CORE_PROFILE}},
         TOVU_OPENGL_API,
         3,
         2,
         TOVU_OPENGL_CORE_PROFILE,
         0,
         0},
        {"OpenGL 3.3 core forward-compatible",
         {{TOVU_CONTEXT_VERSION_MAJOR, 3},
          {TOVU_CONTEXT_VERSION_MINOR, 3},
          {TOVU_OPENGL_PROFILE, TOVU_OPENGL_CORE_PROFILE},
          {TOVU_OPENGL_FORWARD_COMPAT, 1}},
         TOVU_OPENGL_API,
         3,
         3,
         TOVU_OPENGL_CORE_PROFILE,
         1,
         0},
        {"OpenGL 4.5 compatibility",
         {{TOVU_CONTEXT_VERSION_MAJOR, 4},
          {TOVU_CONTEXT_VERSION_MINOR, 5},
          {TOVU_OPENGL_PROFILE, TOVU_OPENGL_COMPAT_PROFILE}},
         TOVU_OPENGL_API,
         4,
         5,
         TOVU_OPENGL_COMPAT_PROFILE,
         0,
         0},
        {"OpenGL 4.3 core debug",
         {{TOVU_CONTEXT_VERSION_MAJOR, 4},
          {TOVU_CONTEXT_VERSION_MINOR, 3},
          {TOVU_OPENGL_PROFILE, TOVU_OPENGL_CORE_PROFILE},
          {TOVU_OPENGL_DEBUG_CONTEXT, 1}},
         TOVU_OPENGL_API,
         4,
         3,
         TOVU_OPENGL_CORE_PROFILE,
         0,
         1},
        {"OpenGL ES 2.0",
         {{TOVU_CLIENT_API, TOVU_OPENGL_ES_API},
          {TOVU_CONTEXT_VERSION_MAJOR, 2},
          {TOVU_CONTEXT_VERSION_MINOR, 0}},
         TOVU_OPENGL_ES_API,
         2,
         0,
         0,
         0,
         0},
        {"OpenGL ES 3.1",
         {{TOVU_CLIENT_API, TOVU_OPENGL_ES_API},
          {TOVU_CONTEXT_VERSION_MAJOR, 3},
          {TOVU_CONTEXT_VERSION_MINOR, 1}},
         TOVU_OPENGL_ES_API,
         3,
         1,
         0,
         0,
         0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        tovuDefaultWindowHints();
        tovuWindowHint(TOVU_VISIBLE, 0);
        for (const Hint& h : c.hints) tovuWindowHint(h.hint, h.value);
        TovuWindow* window = tovuCreateWindow(64, 64, c.what, nullptr, nullptr);
        // The error list may be empty even when creation fails, so its first entry is read only
        // after that check.
        ASSERT_NE(window, nullptr)
            << (reportedErrors().empty() ? "" : reportedErrors()[0].description);
        EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_CLIENT_API), c.api);
        const int major = tovuGetWindowAttrib(window, TOVU_CONTEXT_VERSION_MAJOR);
        const int minor = tovuGetWindowAttrib(window, TOVU_CONTEXT_VERSION_MINOR);
        // Compared as a pair: for a 3.2 request, 4.5 passes on its major number alone, 3.2 passes
        // on the minor one, and 3.1 fails.
        EXPECT_TRUE(major > c.minMajor || (major == c.minMajor && minor >= c.minMinor))
            << major << "." << minor;
        EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_OPENGL_PROFILE), c.profile);
        EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_OPENGL_FORWARD_COMPAT), c.forward);
        EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_OPENGL_DEBUG_CONTEXT), c.debug);

        // The context the library made is the one GLX has current for the window.
        tovuMakeContextCurrent(window);
        EXPECT_EQ(glXGetCurrentContext(), tovuGetGLXContext(window));
        EXPECT_EQ(glXGetCurrentDrawable(), tovuGetX11Window(window));
        const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        // ES version strings begin with this prefix and desktop ones with the number, so a context
        // of the wrong API fails in either direction.
        EXPECT_EQ(startsWith(version, "OpenGL ES "), c.api == TOVU_OPENGL_ES_API) << version;
        // GL_CONTEXT_FLAGS exists from OpenGL 3.0 on. The test uses the version obtained, so a 1.0
        // request that came back as 4.5 is checked too.
        if (c.api == TOVU_OPENGL_API && major >= 3) {
            // The flags as GL itself states them, not as the library concluded.
            GLint flags = 0;
            glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
            EXPECT_EQ((flags & GL_CONTEXT_FLAG_DEBUG_BIT) != 0, c.debug != 0);
            EXPECT_EQ((flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT) != 0, c.forward != 0);
        }
        // The window is still current here, so each row also covers destroying a current context.
        tovuDestroyWindow(window);
    }
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

TEST_F(GlxApi, SharedContextSeesTheOthersObjects) {
    TovuWindow* first = createWindow({});
    ASSERT_NE(first, nullptr);
    tovuMakeContextCurrent(first);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // A generated name only becomes a texture once it is bound; without this, glIsTexture would be
    // false in the sharing context as well.
    glBindTexture(GL_TEXTURE_2D, texture);
    glFinish();

    TovuWindow* shared = createWindow({}, first);
    // The control: a context that shares nothing must not know the name, or the positive result
    // above it would prove nothing.
    TovuWindow* alone = createWindow({});
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(alone, nullptr);
    tovuMakeContextCurrent(shared);
    EXPECT_EQ(glIsTexture(texture), GL_TRUE);
    tovuMakeContextCurrent(alone);
    EXPECT_EQ(glIsTexture(texture), GL_FALSE);
}

// Relies on a driver that stops below 4.6 core. On one that offers it, creation succeeds and this
// test fails without the library being wrong.
TEST_F(GlxApi, VersionAboveTheDriverFailsAndKeepsTheCurrentContext) {
    TovuWindow* current = createWindow({});
    ASSERT_NE(current, nullptr);
    tovuMakeContextCurrent(current);

    TovuWindow* tooNew = createWindow({{TOVU_CONTEXT_VERSION_MAJOR, 4},
                                       {TOVU_CONTEXT_VERSION_MINOR, 6},
                                       {TOVU_OPENGL_PROFILE, TOVU_OPENGL_CORE_PROFILE}});
    EXPECT_EQ(tooNew, nullptr);
    // Must be an assertion that stops the test, since the lines below index the first entry.
    ASSERT_EQ(reportedErrors().size(), 1u) << describeErrors();
    EXPECT_EQ(reportedErrors()[0].code, TOVU_VERSION_UNAVAILABLE);
    EXPECT_TRUE(startsWith(reportedErrors()[0].description, "GLX: Failed to create context: "))
        << reportedErrors()[0].description;
    EXPECT_NE(reportedErrors()[0].description.find("GLXBadFBConfig"), std::string::npos)
        << reportedErrors()[0].description;
    EXPECT_EQ(tovuGetCurrentContext(), current);
    EXPECT_EQ(glXGetCurrentContext(), tovuGetGLXContext(current));
}

TEST_F(GlxApi, SwapIntervalWithoutSwapControlDoesNothing) {
    TovuWindow* window = createWindow({});
    ASSERT_NE(window, nullptr);
    tovuMakeContextCurrent(window);
    // None of these values, the negative one included, may raise an error when the server lists no
    // swap control. The extension queries at the end confirm that premise.
    for (int interval : {0, 1, 2, -1}) tovuSwapInterval(interval);
    tovuSwapBuffers(window);
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
    EXPECT_EQ(tovuExtensionSupported("GLX_EXT_swap_control"), 0);
    EXPECT_EQ(tovuExtensionSupported("GLX_ARB_create_context_profile"), 1);
}

TEST_F(GlxApi, FramebufferHintsReachTheChosenConfiguration) {
    struct Case {
        const char* what;
        std::vector<Hint> hints;
        int attrib, expected;
    };
    // The depth 16 row also drops the stencil, since the default 8 stencil bits would otherwise
    // take part in the choice.
    const Case kCases[] = {
        {"defaults: depth 24", {}, GLX_DEPTH_SIZE, 24},
        {"defaults: stencil 8", {}, GLX_STENCIL_SIZE, 8},
        {"defaults: alpha 8", {}, GLX_ALPHA_SIZE, 8},
        {"defaults: double-buffered", {}, GLX_DOUBLEBUFFER, 1},
        {"depth 16", {{TOVU_DEPTH_BITS, 16}, {TOVU_STENCIL_BITS, 0}}, GLX_DEPTH_SIZE, 16},
        {"no stencil", {{TOVU_STENCIL_BITS, 0}}, GLX_STENCIL_SIZE, 0},
        {"no alpha", {{TOVU_ALPHA_BITS, 0}}, GLX_ALPHA_SIZE, 0},
        {"4 samples", {{TOVU_SAMPLES, 4}}, GLX_SAMPLES_ARB, 4},
        {"sRGB", {{TOVU_SRGB_CAPABLE, 1}}, GLX_FRAMEBUFFER_SRGB_CAPABLE_ARB, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        TovuWindow* window = createWindow(c.hints);
        ASSERT_NE(window, nullptr);
        GLXFBConfig config = configOf(window);
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(configAttrib(tovuGetX11Display(), config, c.attrib), c.expected);
        tovuDestroyWindow(window);
    }

    Display* display = tovuGetX11Display();
    // Single-buffered configurations are not offered everywhere, so this part runs only where the
    // server has one.
    if (serverOffersDoublebuffer(display, DefaultScreen(display), 0)) {
        TovuWindow* single = createWindow({{TOVU_DOUBLEBUFFER, 0}});
        ASSERT_NE(single, nullptr);
        EXPECT_EQ(configAttrib(display, configOf(single), GLX_DOUBLEBUFFER), 0);
    }
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

// Stereo is a hard requirement, unlike a bit depth, where the nearest match will do: with no
// stereo configuration there is no window at all.
TEST_F(GlxApi, UnsatisfiableFramebufferFailsWindowCreation) {
    EXPECT_EQ(createWindow({{TOVU_STEREO, 1}}), nullptr);
    ASSERT_EQ(reportedErrors().size(), 1u) << describeErrors();
    EXPECT_EQ(reportedErrors()[0].code, TOVU_PLATFORM_ERROR);
    EXPECT_EQ(reportedErrors()[0].description, "GLX: Failed to find a suitable GLXFBConfig");
}

TEST_F(GlxApi, RenderedFrameReadsBackAfterSwap) {
    TovuWindow* window = createWindow({}, nullptr, true);
    ASSERT_NE(window, nullptr);
    tovuMakeContextCurrent(window);
    clearToColor(0x00FFFF);
    // Read before the swap, because the back buffer's content is undefined afterwards.
    EXPECT_EQ(readFramebufferPixel(5, 5), 0x00FFFFu);

    // The window manager maps the frame first; read only once the window is viewable.
    Display* display = tovuGetX11Display();
    // Zeroed so that a query that fails leaves map_state at IsUnmapped, and the loop keeps
    // waiting.
    XWindowAttributes attributes{};
    // At most 200 rounds of 10 ms, about two seconds, before the assertion below gives up.
    for (int i = 0; i < 200; i++) {
        tovuPollEvents();
        XGetWindowAttributes(display, tovuGetX11Window(window), &attributes);
        if (attributes.map_state == IsViewable) break;
        usleep(10000);
    }
    ASSERT_EQ(attributes.map_state, IsViewable);

    tovuSwapBuffers(window);
    // glFinish completes the drawing and XSync the X requests; only then does reading the window
    // through X show the swapped frame. With its outer bytes exchanged the colour would read
    // 0xFFFF00, so a red and blue mix-up is caught.
    glFinish();
    XSync(display, False);
    EXPECT_EQ(readWindowPixel(display, tovuGetX11Window(window), 5, 5), 0x00FFFFu);
}

// Uses no fixture, so the library is not initialised here. The null window is not what gets
// reported: the initialisation check comes first.
TEST(GlxApiUninitialised, NativeContextReportsNotInitialised) {
    watchErrors();
    EXPECT_EQ(tovuGetGLXContext(nullptr), nullptr);
    ASSERT_EQ(reportedErrors().size(), 1u) << describeErrors();
    EXPECT_EQ(reportedErrors()[0].code, TOVU_NOT_INITIALIZED);
    tovuSetErrorCallback(nullptr);
}

}  // namespace

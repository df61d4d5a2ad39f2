// The WGL layer driven directly, below the public API: a plain CS_OWNDC window of the test's own
// class stands in for the library's window, so pixel-format choice, both creation paths, the
// exact attribute list and the recreation decision are checked against Wine's real WGL.
#include "win32/win32_internal.h"
#include "support/framebuffer.h"
#include "support/pixels.h"
#include "support/error_log.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "wgl/wgl_tokens.h"

namespace {

// The attribute list the layer hands to wglCreateContextAttribsARB, up to its terminator.
std::vector<int> recordedAttribs;
// The driver's own entry point, which the recorder below forwards to. It must be set before the
// recorder is installed in a window, or the forwarded call goes through null.
PFN_tovuWglCreateContextAttribsARB realCreateContextAttribs;

// Takes the place of the driver's function in a window record. It copies the list pair by pair,
// terminator included, so an empty request is recorded as {0, 0}. It returns a real context
// because the layer goes on to make the result current.
HGLRC TOVU_WINAPI recordCreateContextAttribs(HDC dc, HGLRC share, const int* attribs) {
    recordedAttribs.clear();
    for (int i = 0; i < wgl::kMaxContextAttribs; i += 2) {
        recordedAttribs.push_back(attribs[i]);
        recordedAttribs.push_back(attribs[i + 1]);
        // Only a key of 0 ends the list. A value may be 0 as well, as in {0x2097, 0, 0, 0}, where
        // the first pair is a real one.
        if (attribs[i] == 0) break;
    }
    // Some recorded wishes name extensions this driver lacks: create a plain context instead.
    return realCreateContextAttribs(dc, share, nullptr);
}

constexpr wchar_t kClassName[] = L"TovuWglLayerTest";

// Version 1.0 counts as no version wish: it puts no version pair in the attribute list and does
// not on its own call for a second context.
TovuCtxConfig defaultContext() {
    TovuCtxConfig ctx{};
    ctx.api = TOVU_OPENGL_API;
    ctx.major = 1;
    ctx.minor = 0;
    return ctx;
}

// Starts each test from a fresh library record and owns the windows that newWindow makes. The
// usual course is probedWindow for a first context, then either recreate on that window or a copy
// of its learned WGL state into a new one, since the extension path is taken only when the record
// says the driver has it.
class WglLayer : public ::testing::Test {
protected:
    void SetUp() override {
        _tovu = TovuLibrary{};
        reportedErrors().clear();
        tovuSetErrorCallback(recordError);
        ASSERT_TRUE(_tovuInitContextAPI());

        WNDCLASSW wc{};
        // CS_OWNDC gives each window one private device context for its lifetime, so the handle
        // kept in wgl.dc stays the one that holds the pixel format.
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClassName;
        RegisterClassW(&wc);
    }

    // Order matters: the current context is released first, contexts go before the windows whose
    // device contexts they use, and the context API is shut down once no context needs it. The
    // class comes last, as Windows refuses to unregister one that still has windows.
    void TearDown() override {
        _tovuPlatformMakeContextCurrent(nullptr);
        for (TovuWindow* window : windows_) {
            _tovuDestroyContext(window);
            if (window->win32.handle) DestroyWindow(window->win32.handle);
            _tovuFree(window);
        }
        _tovuTerminateContextAPI();
        UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
        tovuSetErrorCallback(nullptr);
    }

    // A zeroed window record with a fresh native window (a pixel format is set once per window).
    TovuWindow* newWindow() {
        TovuWindow* window = _tovuAllocRecord<TovuWindow>();
        windows_.push_back(window);
        attachNativeWindow(window);
        return window;
    }

    // ASSERT macros need a function returning void, so the check lives here. It leaves only this
    // helper: after a failure the caller goes on with a null handle.
    static void attachNativeWindow(TovuWindow* window) {
        window->win32.handle =
            CreateWindowExW(0, kClassName, L"wgl", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(window->win32.handle, nullptr);
    }

    // What window creation does between the first and the second context: the native window goes,
    // the record with its extension state stays.
    static void recreate(TovuWindow* window) {
        // The context has to be released and deleted while its window and device context still
        // exist.
        _tovuPlatformMakeContextCurrent(nullptr);
        _tovuDestroyContext(window);
        DestroyWindow(window->win32.handle);
        window->win32.handle = nullptr;
        attachNativeWindow(window);
    }

    // A window that has made its first (legacy) context and so knows the driver's extensions.
    TovuWindow* probedWindow() {
        // A failed creation is recorded but does not stop the caller, so a test should check the
        // returned record before relying on it. On success the context is left current on this
        // thread.
        TovuWindow* window = newWindow();
        const TovuCtxConfig ctx = defaultContext();
        const TovuFbConfig fb = defaultFramebuffer();
        EXPECT_TRUE(_tovuCreateContext(window, &ctx, &fb)) << describeErrors();
        return window;
    }

    std::vector<TovuWindow*> windows_;
};

TEST_F(WglLayer, FirstContextIsLegacyCurrentAndRevealsTheDriversExtensions) {
    TovuWindow* window = newWindow();
    const TovuCtxConfig ctx = defaultContext();
    const TovuFbConfig fb = defaultFramebuffer();
    ASSERT_TRUE(_tovuCreateContext(window, &ctx, &fb)) << describeErrors();

    // Creation leaves the new context current without a separate call; the extension query below
    // and the GL calls in other tests rely on that.
    EXPECT_EQ(wglGetCurrentContext(), window->wgl.context);
    EXPECT_EQ(wglGetCurrentDC(), window->wgl.dc);
    EXPECT_EQ(_tovuPlatformGetCurrentContext(), window);
    EXPECT_NE(GetPixelFormat(window->wgl.dc), 0);

    // What this Wine and Mesa offer, and what they lack.
    const TovuContextWGL& wgl = window->wgl;
    // These values describe the environment as well as the layer, and another driver may need
    // others. Further tests lean on them: the attribute list test needs ARB_create_context, the
    // pixel format test ARB_pixel_format.
    EXPECT_TRUE(wgl.ARB_create_context);
    EXPECT_TRUE(wgl.ARB_create_context_profile);
    EXPECT_TRUE(wgl.ARB_pixel_format);
    EXPECT_TRUE(wgl.ARB_multisample);
    EXPECT_TRUE(wgl.EXT_swap_control);
    EXPECT_FALSE(wgl.EXT_create_context_es2_profile);
    EXPECT_FALSE(wgl.ARB_framebuffer_sRGB);
    EXPECT_FALSE(wgl.ARB_create_context_robustness);
    EXPECT_FALSE(wgl.ARB_context_flush_control);
    EXPECT_NE(wgl.wglCreateContextAttribsARB, nullptr);
    EXPECT_NE(wgl.wglSwapIntervalEXT, nullptr);
    EXPECT_NE(wgl.wglGetPixelFormatAttribivARB, nullptr);
    EXPECT_TRUE(wgl.wglGetExtensionsStringEXT || wgl.wglGetExtensionsStringARB);

    // Whole names from the WGL list of the current window only.
    EXPECT_EQ(_tovuPlatformExtensionSupported("WGL_ARB_pixel_format"), 1);
    // A plain substring search would find this prefix inside WGL_ARB_pixel_format.
    EXPECT_EQ(_tovuPlatformExtensionSupported("WGL_ARB_pixel"), 0);
    EXPECT_EQ(_tovuPlatformExtensionSupported("GL_ARB_multitexture"), 0);
    _tovuPlatformMakeContextCurrent(nullptr);
    EXPECT_EQ(_tovuPlatformGetCurrentContext(), nullptr);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(_tovuPlatformExtensionSupported("WGL_ARB_pixel_format"), 0);
    _tovuPlatformSwapInterval(1);  // no current window: nothing to reach, no crash
    EXPECT_EQ(reportedErrors().size(), 0u);
}

TEST_F(WglLayer, ClearedFrameReadsBack) {
    TovuWindow* window = probedWindow();
    ASSERT_NE(window->wgl.context, nullptr);
    glViewport(0, 0, 1, 1);
    clearToColor(0xFF00FF);
    // Read before the swap, because the back buffer's contents are undefined after it.
    EXPECT_EQ(readFramebufferPixel(0, 0), 0xFF00FFu);
    _tovuPlatformSwapBuffers(window);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(WglLayer, EntryPointsComeFromTheDriverOrFromOpengl32) {
    // Called for the current context it leaves behind, since wglGetProcAddress finds nothing
    // without one. The fixture keeps the window.
    probedWindow();
    // OpenGL 1.1 functions are opengl32's own exports; wglGetProcAddress does not know them.
    HMODULE opengl32 = GetModuleHandleW(L"opengl32.dll");
    ASSERT_NE(opengl32, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(_tovuPlatformGetProcAddress("glClear")),
              reinterpret_cast<void*>(GetProcAddress(opengl32, "glClear")));
    EXPECT_NE(_tovuPlatformGetProcAddress("glGenBuffers"), nullptr);
    EXPECT_NE(_tovuPlatformGetProcAddress("wglSwapIntervalEXT"), nullptr);
    EXPECT_EQ(_tovuPlatformGetProcAddress("glNoSuchFunctionTOVU"), nullptr);
}

TEST_F(WglLayer, SwapIntervalReachesTheCurrentContext) {
    TovuWindow* window = probedWindow();
    ASSERT_TRUE(window->wgl.EXT_swap_control);
    using GetInterval = int(TOVU_WINAPI*)(void);
    // Asking the driver for its interval checks the effect, not just that a call was made. The
    // step through void (*)(void) keeps compilers from warning about a cast between unlike
    // function types.
    auto getInterval = reinterpret_cast<GetInterval>(
        reinterpret_cast<void (*)(void)>(wglGetProcAddress("wglGetSwapIntervalEXT")));
    ASSERT_NE(getInterval, nullptr);
    for (int interval : {0, 1, 0}) {
        _tovuPlatformSwapInterval(interval);
        EXPECT_EQ(getInterval(), interval);
    }
}

// After recreation the second context goes through wglCreateContextAttribsARB with exactly the
// pairs the request calls for, in their fixed order.
TEST_F(WglLayer, AttributeListHoldsExactlyTheRequestedPairs) {
    TovuWindow* probe = probedWindow();
    const TovuContextWGL learned = probe->wgl;
    ASSERT_TRUE(learned.ARB_create_context);

    // robustnessExt and flushExt replace what the driver reported, so both sides of those checks
    // run on a driver that has neither extension.
    struct Case {
        const char* name;
        int api, major, minor;
        bool forward, debug;
        int profile, robustness, release;
        bool robustnessExt, flushExt;
        std::vector<int> expected;
    };
    // Each expected list is read as pairs of key and value. Their order is release behaviour
    // 0x2097, version 0x2091 and 0x2092, flags 0x2094, profile 0x9126 and reset strategy 0x8256,
    // then 0, 0. Flags add up: debug 0x1, forward 0x2 and robustness 0x4, so all three give 0x7
    // and debug with robustness 0x5. A robustness or release wish without its extension adds no
    // pair, and the ES request drops forward and has profile value 0x4.
    const Case cases[] = {
        {"3.2 core",
         TOVU_OPENGL_API,
         3,
         2,
         false,
         false,
         TOVU_OPENGL_CORE_PROFILE,
         0,
         0,
         false,
         false,
         {0x2091, 3, 0x2092, 2, 0x9126, 0x1, 0, 0}},
        {"1.0 default", TOVU_OPENGL_API, 1, 0, false, false, 0, 0, 0, false, false, {0, 0}},
        {"3.3 core forward debug",
         TOVU_OPENGL_API,
         3,
         3,
         true,
         true,
         TOVU_OPENGL_CORE_PROFILE,
         0,
         0,
         false,
         false,
         {0x2091, 3, 0x2092, 3, 0x2094, 0x3, 0x9126, 0x1, 0, 0}},
        {"4.5 compat",
         TOVU_OPENGL_API,
         4,
         5,
         false,
         false,
         TOVU_OPENGL_COMPAT_PROFILE,
         0,
         0,
         false,
         false,
         {0x2091, 4, 0x2092, 5, 0x9126, 0x2, 0, 0}},
        {"robustness without its extension",
         TOVU_OPENGL_API,
         3,
         3,
         false,
         false,
         0,
         TOVU_LOSE_CONTEXT_ON_RESET,
         0,
         false,
         false,
         {0x2091, 3, 0x2092, 3, 0, 0}},
        {"lose context on reset",
         TOVU_OPENGL_API,
         2,
         1,
         false,
         false,
         0,
         TOVU_LOSE_CONTEXT_ON_RESET,
         0,
         true,
         false,
         {0x2091, 2, 0x2092, 1, 0x2094, 0x4, 0x8256, 0x8252, 0, 0}},
        {"no reset notification with debug",
         TOVU_OPENGL_API,
         1,
         0,
         false,
         true,
         0,
         TOVU_NO_RESET_NOTIFICATION,
         0,
         true,
         false,
         {0x2094, 0x5, 0x8256, 0x8261, 0, 0}},
        {"release none comes first",
         TOVU_OPENGL_API,
         1,
         0,
         false,
         false,
         0,
         0,
         TOVU_RELEASE_BEHAVIOR_NONE,
         false,
         true,
         {0x2097, 0, 0, 0}},
        {"release flush, every pair",
         TOVU_OPENGL_API,
         4,
         5,
         true,
         true,
         TOVU_OPENGL_CORE_PROFILE,
         TOVU_NO_RESET_NOTIFICATION,
         TOVU_RELEASE_BEHAVIOR_FLUSH,
         true,
         true,
         {0x2097, 0x2098, 0x2091, 4, 0x2092, 5, 0x2094, 0x7, 0x9126, 0x1, 0x8256, 0x8261, 0, 0}},
        {"release without its extension",
         TOVU_OPENGL_API,
         1,
         0,
         false,
         false,
         0,
         0,
         TOVU_RELEASE_BEHAVIOR_FLUSH,
         false,
         false,
         {0, 0}},
        {"OpenGL ES 2.0, forward ignored",
         TOVU_OPENGL_ES_API,
         2,
         0,
         true,
         false,
         0,
         0,
         0,
         false,
         false,
         {0x2091, 2, 0x2092, 0, 0x9126, 0x4, 0, 0}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TovuWindow* window = newWindow();
        window->wgl = learned;
        // The copied handles belong to the probe window. They are cleared so that this record
        // never acts as their second owner, for instance when creation fails early and TearDown
        // destroys the record.
        window->wgl.dc = nullptr;
        window->wgl.context = nullptr;
        window->wgl.ARB_create_context_robustness = c.robustnessExt;
        window->wgl.ARB_context_flush_control = c.flushExt;
        realCreateContextAttribs = learned.wglCreateContextAttribsARB;
        // Installed again for each case, because creation reloads the entry points and so removes
        // the recorder, as the last check of the loop shows.
        window->wgl.wglCreateContextAttribsARB = recordCreateContextAttribs;

        TovuCtxConfig ctx{c.api,     c.major,      c.minor,   c.forward, c.debug,
                          c.profile, c.robustness, c.release, nullptr};
        const TovuFbConfig fb = defaultFramebuffer();
        // If creation took the legacy path, the list would stay empty and differ even from {0, 0}.
        recordedAttribs.clear();
        ASSERT_TRUE(_tovuCreateContext(window, &ctx, &fb)) << describeErrors();
        EXPECT_EQ(recordedAttribs, c.expected);
        EXPECT_EQ(wglGetCurrentContext(), window->wgl.context);
        // The extension state was learned again from the new context.
        EXPECT_EQ(window->wgl.wglCreateContextAttribsARB, realCreateContextAttribs);
    }
}

// Plays through window creation with a real request: decide, recreate the native window, create
// again. All rounds use one record, so each round also depends on the extension state having
// survived the one before.
TEST_F(WglLayer, RecreatedWindowGetsTheRequestedVersionOrTheVersionError) {
    TovuWindow* window = probedWindow();
    ASSERT_EQ(_tovuPlatformGetCurrentContext(), window);

    struct Case {
        int major, minor, profile;
        bool created;
    };
    // 4.6 is beyond what this driver offers. A requested profile is confirmed from the context's
    // mask; 2.1 asks for none and skips that check.
    const Case cases[] = {
        {3, 3, TOVU_OPENGL_CORE_PROFILE, true},   {4, 5, TOVU_OPENGL_CORE_PROFILE, true},
        {3, 2, TOVU_OPENGL_COMPAT_PROFILE, true}, {2, 1, 0, true},
        {4, 6, TOVU_OPENGL_CORE_PROFILE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor);
        TovuCtxConfig ctx = defaultContext();
        ctx.major = c.major;
        ctx.minor = c.minor;
        ctx.profile = c.profile;
        const TovuFbConfig fb = defaultFramebuffer();
        // 1 means recreate. The answer depends on ARB_create_context being known from the earlier
        // context; without it a plain 2.1 request would keep what it has.
        ASSERT_EQ(_tovuNeedsRecreationWGL(window, &ctx, &fb), 1);

        recreate(window);
        reportedErrors().clear();
        EXPECT_EQ(_tovuCreateContext(window, &ctx, &fb), c.created);
        if (c.created) {
            EXPECT_EQ(reportedErrors().size(), 0u) << describeErrors();
            const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
            ASSERT_NE(version, nullptr);
            // A driver may give more than asked (Mesa answers 3.3 core with 4.5 core).
            int major = 0, minor = 0;
            ASSERT_EQ(std::sscanf(version, "%d.%d", &major, &minor), 2) << version;
            // major * 100 + minor makes versions comparable as one number: 4.5 gives 405, which
            // satisfies a request for 3.3, or 303.
            EXPECT_GE(major * 100 + minor, c.major * 100 + c.minor) << version;
            if (c.profile) {
                GLint mask = 0;
                glGetIntegerv(0x9126, &mask);  // GL_CONTEXT_PROFILE_MASK
                EXPECT_EQ(mask, c.profile == TOVU_OPENGL_CORE_PROFILE ? 0x1 : 0x2) << version;
            }
            // What the first context taught is still known: the next round takes the same path.
            EXPECT_TRUE(window->wgl.ARB_create_context);
        } else {
            EXPECT_EQ(lastError().code, TOVU_VERSION_UNAVAILABLE);
            EXPECT_EQ(lastError().description, "WGL: Failed to create OpenGL context");
            EXPECT_EQ(window->wgl.context, nullptr);
            // Nothing was released on failure; the device context goes with the destroy.
            EXPECT_NE(window->wgl.dc, nullptr);
            // Destroying after a failed creation releases the leftover device context and clears
            // its handle, while the learned extension flags stay for another attempt.
            _tovuDestroyContext(window);
            EXPECT_EQ(window->wgl.dc, nullptr);
            EXPECT_TRUE(window->wgl.ARB_create_context);
        }
    }
}

TEST_F(WglLayer, SharedContextsSeeTheSameObjectsOnBothPaths) {
    // A zeroed record knows no extension and so shares through wglShareLists; a record with the
    // first window's state hands the share context to wglCreateContextAttribsARB.
    for (const bool extensionPath : {false, true}) {
        SCOPED_TRACE(extensionPath ? "WGL_ARB_create_context" : "wglShareLists");
        TovuWindow* first = probedWindow();
        GLuint texture = 0;
        glGenTextures(1, &texture);
        // glGenTextures only reserves the name. It becomes a texture, and glIsTexture returns true
        // for it, with the first bind.
        glBindTexture(GL_TEXTURE_2D, texture);
        ASSERT_TRUE(glIsTexture(texture));

        TovuWindow* second = newWindow();
        if (extensionPath) {
            second->wgl = first->wgl;
            second->wgl.dc = nullptr;
            second->wgl.context = nullptr;
        }
        TovuCtxConfig ctx = defaultContext();
        ctx.share = first;
        const TovuFbConfig fb = defaultFramebuffer();
        ASSERT_TRUE(_tovuCreateContext(second, &ctx, &fb)) << describeErrors();
        // Without this check the next line could pass on the first context, which knows the
        // texture anyway.
        ASSERT_EQ(wglGetCurrentContext(), second->wgl.context);
        EXPECT_TRUE(glIsTexture(texture));
    }
}

TEST_F(WglLayer, NativeFailuresAreReportedWithTheirMessages) {
    // A window that no longer exists has no device context.
    TovuWindow* window = newWindow();
    DestroyWindow(window->win32.handle);
    const TovuCtxConfig ctx = defaultContext();
    const TovuFbConfig fb = defaultFramebuffer();
    EXPECT_FALSE(_tovuCreateContext(window, &ctx, &fb));
    EXPECT_EQ(lastError().code, TOVU_PLATFORM_ERROR);
    EXPECT_EQ(lastError().description, "WGL: Failed to retrieve DC for window");
    // The window was already destroyed above; clearing the handle keeps TearDown from calling
    // DestroyWindow on it again.
    window->win32.handle = nullptr;

    // No format offers stereo: a hard constraint no candidate meets.
    TovuWindow* stereo = newWindow();
    TovuFbConfig wantStereo = defaultFramebuffer();
    wantStereo.stereo = 1;
    // Drops the device context error, so lastError below can only come from the stereo request.
    reportedErrors().clear();
    EXPECT_FALSE(_tovuCreateContext(stereo, &ctx, &wantStereo));
    EXPECT_EQ(lastError().code, TOVU_PLATFORM_ERROR);
    EXPECT_EQ(lastError().description, "WGL: Failed to find a suitable pixel format");

    // Destroying what was never made is harmless, twice over.
    TovuWindow* empty = _tovuAllocRecord<TovuWindow>();
    _tovuDestroyContext(empty);
    _tovuDestroyContext(empty);
    _tovuFree(empty);

    // Without the pixel-format entry point attributes read as 0 instead of calling through null.
    TovuWindow* bare = newWindow();
    // A window fresh from newWindow has a zeroed WGL record: its entry points are not loaded until
    // a context is created.
    EXPECT_EQ(_tovuPixelFormatAttribWGL(bare, 1, wgl::NUMBER_PIXEL_FORMATS_ARB), 0);
}

// The framebuffer request reaches the pixel format set on the device context, on both paths.
TEST_F(WglLayer, ChosenPixelFormatMatchesTheRequest) {
    TovuWindow* probe = probedWindow();
    const TovuContextWGL learned = probe->wgl;
    ASSERT_TRUE(learned.ARB_pixel_format);

    struct Case {
        const char* name;
        int alpha, depth, stencil, samples;
        bool extensionPath;
    };
    // The two 4-sample rows differ only in the path. Samples can be asked for only through the
    // extension, so the legacy choice still succeeds but yields a format with 0.
    const Case cases[] = {
        {"defaults, legacy", 8, 24, 8, 0, false},
        {"defaults, extension", 8, 24, 8, 0, true},
        {"16-bit depth, no stencil, legacy", 8, 16, 0, 0, false},
        {"no alpha, no depth, extension", 0, 0, 0, 0, true},
        {"4 samples, extension", 8, 24, 8, 4, true},
        {"4 samples wished without the extension: none", 8, 24, 8, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TovuWindow* window = newWindow();
        // Copying the learned state selects the extension path; the zeroed record of a new window
        // selects the legacy one.
        if (c.extensionPath) {
            window->wgl = learned;
            window->wgl.dc = nullptr;
            window->wgl.context = nullptr;
        }
        TovuFbConfig fb = defaultFramebuffer();
        fb.alphaBits = c.alpha;
        fb.depthBits = c.depth;
        fb.stencilBits = c.stencil;
        fb.samples = c.samples;
        const TovuCtxConfig ctx = defaultContext();
        ASSERT_TRUE(_tovuCreateContext(window, &ctx, &fb)) << describeErrors();

        const int format = GetPixelFormat(window->wgl.dc);
        ASSERT_GT(format, 0);
        PIXELFORMATDESCRIPTOR pfd;
        ASSERT_NE(DescribePixelFormat(window->wgl.dc, format, sizeof(pfd), &pfd), 0);
        // Exact matches, not minimums: a format with more bits than asked for fails here.
        EXPECT_EQ(pfd.cAlphaBits, c.alpha);
        EXPECT_EQ(pfd.cDepthBits, c.depth);
        EXPECT_EQ(pfd.cStencilBits, c.stencil);
        EXPECT_TRUE(pfd.dwFlags & PFD_DOUBLEBUFFER);
        // Samples are visible through the extension only; read them with the learned entry point.
        TovuWindow reader{};
        // This record only borrows the window's device context. It must not go to
        // _tovuDestroyContext, which would release that device context from under the window.
        reader.wgl = learned;
        reader.wgl.dc = window->wgl.dc;
        EXPECT_EQ(_tovuPixelFormatAttribWGL(&reader, format, wgl::SAMPLES_ARB),
                  c.extensionPath ? c.samples : 0);
    }
}

// The decision after the first context: keep, recreate, or fail with the reason.
TEST_F(WglLayer, RecreationDecisionFollowsRequestAndExtensions) {
    // Each bit stands for one extension in Case::ext, so a row can describe drivers that are not
    // installed.
    enum Ext : unsigned {
        Create = 1,
        Profile = 2,
        Es2 = 4,
        Multisample = 8,
        PixelFormat = 16,
        Srgb = 32,
        Flush = 64,
        Robust = 128,
    };
    // The extensions that the first test finds on this driver, as far as the decision uses them.
    constexpr unsigned kWine = Create | Profile | Multisample | PixelFormat;
    struct Case {
        const char* name;
        unsigned ext;
        int api, major, minor;
        bool forward, debug;
        int profile, robustness, release, samples, sRGB;
        // expected is 0 to keep the first context, 1 to recreate and 2 to fail; only a 2 comes
        // with an errorCode and a message.
        int expected, errorCode;
        const char* message;
    };
    const char* kForward =
        "WGL: A forward compatible OpenGL context requested but WGL_ARB_create_context is "
        "unavailable";
    const char* kProfile =
        "WGL: OpenGL profile requested but WGL_ARB_create_context_profile is unavailable";
    const char* kEs =
        "WGL: OpenGL ES requested but WGL_ARB_create_context_es2_profile is "
        "unavailable";
    // Several rows change one condition of another. 2.1 recreates with ARB_create_context and
    // silently keeps without it, and debug does likewise, whereas a forward-compatible, profile or
    // ES request that cannot be met is an error. Samples need both ARB_multisample and
    // ARB_pixel_format, so the row with Create | Multisample keeps. Robustness alone is no reason
    // to recreate, even with its extension present.
    const Case cases[] = {
        {"default keeps", kWine, TOVU_OPENGL_API, 1, 0, false, false, 0, 0, 0, 0, 0, 0, 0, nullptr},
        {"2.1 recreates", kWine, TOVU_OPENGL_API, 2, 1, false, false, 0, 0, 0, 0, 0, 1, 0, nullptr},
        {"2.1 without the extension keeps", 0, TOVU_OPENGL_API, 2, 1, false, false, 0, 0, 0, 0, 0,
         0, 0, nullptr},
        {"debug recreates", kWine, TOVU_OPENGL_API, 1, 0, false, true, 0, 0, 0, 0, 0, 1, 0,
         nullptr},
        {"debug without the extension keeps", PixelFormat, TOVU_OPENGL_API, 1, 0, false, true, 0, 0,
         0, 0, 0, 0, 0, nullptr},
        {"forward without the extension fails", PixelFormat, TOVU_OPENGL_API, 3, 3, true, false, 0,
         0, 0, 0, 0, 2, TOVU_VERSION_UNAVAILABLE, kForward},
        {"forward recreates", Create, TOVU_OPENGL_API, 3, 0, true, false, 0, 0, 0, 0, 0, 1, 0,
         nullptr},
        {"profile without its extension fails", Create, TOVU_OPENGL_API, 3, 2, false, false,
         TOVU_OPENGL_CORE_PROFILE, 0, 0, 0, 0, 2, TOVU_VERSION_UNAVAILABLE, kProfile},
        {"core profile recreates", kWine, TOVU_OPENGL_API, 3, 2, false, false,
         TOVU_OPENGL_CORE_PROFILE, 0, 0, 0, 0, 1, 0, nullptr},
        {"ES without es2 fails", kWine, TOVU_OPENGL_ES_API, 2, 0, false, false, 0, 0, 0, 0, 0, 2,
         TOVU_API_UNAVAILABLE, kEs},
        {"ES with all three recreates", Create | Profile | Es2, TOVU_OPENGL_ES_API, 2, 0, false,
         false, 0, 0, 0, 0, 0, 1, 0, nullptr},
        {"samples recreate", kWine, TOVU_OPENGL_API, 1, 0, false, false, 0, 0, 0, 4, 0, 1, 0,
         nullptr},
        {"samples without pixel format keep", Create | Multisample, TOVU_OPENGL_API, 1, 0, false,
         false, 0, 0, 0, 4, 0, 0, 0, nullptr},
        {"sRGB without its extension keeps", kWine, TOVU_OPENGL_API, 1, 0, false, false, 0, 0, 0, 0,
         1, 0, 0, nullptr},
        {"sRGB recreates", PixelFormat | Srgb, TOVU_OPENGL_API, 1, 0, false, false, 0, 0, 0, 0, 1,
         1, 0, nullptr},
        {"release with flush control recreates", Flush, TOVU_OPENGL_API, 1, 0, false, false, 0, 0,
         TOVU_RELEASE_BEHAVIOR_NONE, 0, 0, 1, 0, nullptr},
        {"release without flush control keeps", kWine, TOVU_OPENGL_API, 1, 0, false, false, 0, 0,
         TOVU_RELEASE_BEHAVIOR_FLUSH, 0, 0, 0, 0, nullptr},
        {"robustness alone keeps", kWine | Robust, TOVU_OPENGL_API, 1, 0, false, false, 0,
         TOVU_LOSE_CONTEXT_ON_RESET, 0, 0, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No native window or context is needed: the decision is made from this record and the two
        // requests.
        TovuWindow window{};
        window.wgl.ARB_create_context = c.ext & Create;
        window.wgl.ARB_create_context_profile = c.ext & Profile;
        window.wgl.EXT_create_context_es2_profile = c.ext & Es2;
        window.wgl.ARB_multisample = c.ext & Multisample;
        window.wgl.ARB_pixel_format = c.ext & PixelFormat;
        window.wgl.ARB_framebuffer_sRGB = c.ext & Srgb;
        window.wgl.ARB_context_flush_control = c.ext & Flush;
        window.wgl.ARB_create_context_robustness = c.ext & Robust;
        TovuCtxConfig ctx{c.api,     c.major,      c.minor,   c.forward, c.debug,
                          c.profile, c.robustness, c.release, nullptr};
        TovuFbConfig fb = defaultFramebuffer();
        fb.samples = c.samples;
        fb.sRGB = c.sRGB;

        reportedErrors().clear();
        EXPECT_EQ(_tovuNeedsRecreationWGL(&window, &ctx, &fb), c.expected);
        if (c.message) {
            EXPECT_EQ(reportedErrors().size(), 1u);
            EXPECT_EQ(lastError().code, c.errorCode);
            EXPECT_EQ(lastError().description, c.message);
        } else {
            // Keeping a context that falls short of the wish, such as 2.1 without the extension,
            // must stay silent.
            EXPECT_EQ(reportedErrors().size(), 0u) << describeErrors();
        }
    }
}

}  // namespace

// WGL contexts through the public API under Wine: each request is read back by the core, windows
// that need the extension path are made twice, failures leave the previous context current.
#include "win32/win32_internal.h"
#include "support/error_log.h"
#include "support/pixels.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <tovu/tovu_native.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Every native window of the library's class made on this thread, in creation order.
std::vector<HWND> created;
// Kept at file scope because a hook procedure gets no user data: SetUp stores the handle,
// watchCreation passes it on, TearDown releases it.
HHOOK hook;

// Windows calls this while a window is still being created, with the new handle in wParam. It only
// observes: a nonzero result would cancel the creation, so the answer is left to CallNextHookEx.
LRESULT CALLBACK watchCreation(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        const CBT_CREATEWNDW* info = reinterpret_cast<CBT_CREATEWNDW*>(lParam);
        // This may be a small integer atom instead of a string address, so it must pass
        // IS_INTRESOURCE before std::wstring reads through it.
        const LPCWSTR name = info->lpcs->lpszClass;
        // An atom in place of a name would not be ours.
        if (!IS_INTRESOURCE(name) && std::wstring(name) == L"TOVU30")
            created.push_back(reinterpret_cast<HWND>(wParam));
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

// The caller names the full signature, including the WINAPI calling convention, since nothing
// checks it against the function found. A null result passes through the cast unchanged and can be
// tested.
template <typename Proc>
Proc glProc(const char* name) {
    return reinterpret_cast<Proc>(tovuGetProcAddress(name));
}

class WglContexts : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is emptied and the callback set before tovuInit, so that an initialisation
        // failure shows up in describeErrors.
        reportedErrors().clear();
        created.clear();
        tovuSetErrorCallback(recordError);
        ASSERT_TRUE(tovuInit()) << describeErrors();
        // Installed after tovuInit, so windows made during initialisation are not counted. The
        // thread id limits the hook to this thread, which is why no module handle is needed.
        hook = SetWindowsHookExW(WH_CBT, watchCreation, nullptr, GetCurrentThreadId());
        ASSERT_NE(hook, nullptr);
    }

    void TearDown() override {
        UnhookWindowsHookEx(hook);
        // The error callback is removed only after this call, so errors raised during termination
        // still reach the log.
        tovuTerminate();
        tovuSetErrorCallback(nullptr);
    }

    // A hidden window from the given context hints on top of the defaults.
    static TovuWindow* window(std::initializer_list<std::pair<int, int>> hints) {
        // Hints persist between window creations, so without this reset one case's profile or
        // debug flag would leak into the next. The caller's hints come last and can override even
        // the hidden default.
        tovuDefaultWindowHints();
        tovuWindowHint(TOVU_VISIBLE, 0);
        for (auto [hint, value] : hints) tovuWindowHint(hint, value);
        return tovuCreateWindow(64, 64, "wgl", nullptr, nullptr);
    }
};

TEST_F(WglContexts, RequestsAreReadBackAndNeedTheExtensionPathWhenNotDefault) {
    struct Case {
        const char* name;
        int major, minor, profile;
        bool forward, debug;
        // Expected number of library windows created for one request: 1 if the first window is
        // kept, 2 if it is replaced to reach the extension path.
        int nativeWindows;
    };
    // Any departure from the defaults costs a second window, not just a newer version: "1.0 debug"
    // differs from the first row only in its debug flag, yet expects 2.
    const Case cases[] = {
        {"1.0 default", 1, 0, TOVU_OPENGL_ANY_PROFILE, false, false, 1},
        {"2.1", 2, 1, TOVU_OPENGL_ANY_PROFILE, false, false, 2},
        {"3.2 compatibility", 3, 2, TOVU_OPENGL_COMPAT_PROFILE, false, false, 2},
        {"3.3 core forward-compatible", 3, 3, TOVU_OPENGL_CORE_PROFILE, true, false, 2},
        {"4.5 core", 4, 5, TOVU_OPENGL_CORE_PROFILE, false, false, 2},
        {"3.3 core debug", 3, 3, TOVU_OPENGL_CORE_PROFILE, false, true, 2},
        {"1.0 debug", 1, 0, TOVU_OPENGL_ANY_PROFILE, false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        created.clear();
        TovuWindow* w = window({{TOVU_CONTEXT_VERSION_MAJOR, c.major},
                                {TOVU_CONTEXT_VERSION_MINOR, c.minor},
                                {TOVU_OPENGL_PROFILE, c.profile},
                                {TOVU_OPENGL_FORWARD_COMPAT, c.forward},
                                {TOVU_OPENGL_DEBUG_CONTEXT, c.debug}});
        ASSERT_NE(w, nullptr) << describeErrors();
        EXPECT_EQ(reportedErrors().size(), 0u) << describeErrors();

        EXPECT_EQ(tovuGetWindowAttrib(w, TOVU_CLIENT_API), TOVU_OPENGL_API);
        const int major = tovuGetWindowAttrib(w, TOVU_CONTEXT_VERSION_MAJOR);
        const int minor = tovuGetWindowAttrib(w, TOVU_CONTEXT_VERSION_MINOR);
        // Folds the version into one number, so 3.3 becomes 303 and 4.5 becomes 405. A driver may
        // give a newer context than requested, hence "at least": a 1.0 request answered with 4.5
        // passes as 405 >= 100.
        EXPECT_GE(major * 100 + minor, c.major * 100 + c.minor);
        // With no particular profile requested, the driver's choice is left unchecked.
        if (c.profile != TOVU_OPENGL_ANY_PROFILE) {
            EXPECT_EQ(tovuGetWindowAttrib(w, TOVU_OPENGL_PROFILE), c.profile);
        }
        EXPECT_EQ(tovuGetWindowAttrib(w, TOVU_OPENGL_FORWARD_COMPAT), c.forward);
        EXPECT_EQ(tovuGetWindowAttrib(w, TOVU_OPENGL_DEBUG_CONTEXT), c.debug);

        // The window the application sees is the last one made; any earlier one is gone.
        ASSERT_EQ(static_cast<int>(created.size()), c.nativeWindows);
        // The fatal size check above guarantees at least one entry, so back() and front() are
        // valid here.
        EXPECT_EQ(tovuGetWin32Window(w), created.back());
        if (c.nativeWindows == 2) {
            EXPECT_FALSE(IsWindow(created.front()));
        }

        // WGL reports only what is current on the calling thread, so the context must be made
        // current before the library's handles can be compared with WGL's own.
        tovuMakeContextCurrent(w);
        EXPECT_EQ(tovuGetWGLContext(w), wglGetCurrentContext());
        EXPECT_NE(tovuGetWGLContext(w), nullptr);
        EXPECT_EQ(WindowFromDC(wglGetCurrentDC()), tovuGetWin32Window(w));
        tovuDestroyWindow(w);
    }
}

TEST_F(WglContexts, UnavailableRequestsFailAndLeaveThePreviousContextCurrent) {
    TovuWindow* previous = window({});
    ASSERT_NE(previous, nullptr) << describeErrors();
    tovuMakeContextCurrent(previous);
    // The raw handle is kept as well as the library window, so the loop can tell whether WGL's own
    // state was restored and not just the library's record of it.
    const HGLRC previousContext = wglGetCurrentContext();

    struct Case {
        const char* name;
        int api, major, minor, profile;
        int code;
        const char* message;
    };
    // These rows depend on the driver: the first fails as expected only where 4.6 core cannot be
    // created, the second only where the ES2 profile extension is missing.
    const Case cases[] = {
        {"4.6 core", TOVU_OPENGL_API, 4, 6, TOVU_OPENGL_CORE_PROFILE, TOVU_VERSION_UNAVAILABLE,
         "WGL: Failed to create OpenGL context"},
        {"OpenGL ES 2.0", TOVU_OPENGL_ES_API, 2, 0, TOVU_OPENGL_ANY_PROFILE, TOVU_API_UNAVAILABLE,
         "WGL: OpenGL ES requested but WGL_ARB_create_context_es2_profile is unavailable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An attempt that fails before making any native window leaves this empty, and the loop at
        // the end of the case then has nothing to check.
        created.clear();
        reportedErrors().clear();
        TovuWindow* w = window({{TOVU_CLIENT_API, c.api},
                                {TOVU_CONTEXT_VERSION_MAJOR, c.major},
                                {TOVU_CONTEXT_VERSION_MINOR, c.minor},
                                {TOVU_OPENGL_PROFILE, c.profile}});
        EXPECT_EQ(w, nullptr);
        // Exactly one report is expected, so a failure must not be reported again as it travels up
        // through the creation code.
        EXPECT_EQ(reportedErrors().size(), 1u);
        EXPECT_EQ(lastError().code, c.code);
        EXPECT_EQ(lastError().description, c.message);
        EXPECT_EQ(tovuGetCurrentContext(), previous);
        EXPECT_EQ(wglGetCurrentContext(), previousContext);
        // No native window of the failed attempt is left behind.
        for (HWND handle : created) EXPECT_FALSE(IsWindow(handle));
    }
}

TEST_F(WglContexts, SharedContextSeesTheFirstContextsObjects) {
    struct Case {
        const char* name;
        int major, minor, profile;
    };
    // 1.0 shares through wglShareLists, 3.3 core through wglCreateContextAttribsARB.
    const Case cases[] = {{"1.0 default", 1, 0, TOVU_OPENGL_ANY_PROFILE},
                          {"3.3 core", 3, 3, TOVU_OPENGL_CORE_PROFILE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The braced list's backing array lives as long as this variable, so the same hints can be
        // applied to all three windows.
        const std::initializer_list<std::pair<int, int>> hints = {
            {TOVU_CONTEXT_VERSION_MAJOR, c.major},
            {TOVU_CONTEXT_VERSION_MINOR, c.minor},
            {TOVU_OPENGL_PROFILE, c.profile}};
        TovuWindow* first = window(hints);
        ASSERT_NE(first, nullptr) << describeErrors();
        tovuMakeContextCurrent(first);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        // glGenTextures only reserves a name. The texture object comes into being at the first
        // bind, and glIsTexture would answer false without it.
        glBindTexture(GL_TEXTURE_2D, texture);
        tovuMakeContextCurrent(nullptr);

        // The window() helper passes no share window, so its hint sequence is repeated here to
        // create one that shares with the first.
        tovuDefaultWindowHints();
        tovuWindowHint(TOVU_VISIBLE, 0);
        for (auto [hint, value] : hints) tovuWindowHint(hint, value);
        TovuWindow* second = tovuCreateWindow(64, 64, "shared", nullptr, first);
        ASSERT_NE(second, nullptr) << describeErrors();
        tovuMakeContextCurrent(second);
        EXPECT_TRUE(glIsTexture(texture));

        // An unshared context does not see it.
        TovuWindow* alone = window(hints);
        ASSERT_NE(alone, nullptr) << describeErrors();
        tovuMakeContextCurrent(alone);
        // This guards the check above against a false pass: if glIsTexture were true for the name
        // in every context, sharing would not have been shown.
        EXPECT_FALSE(glIsTexture(texture));

        // Released first, so that none of the three contexts is current while its window is
        // destroyed.
        tovuMakeContextCurrent(nullptr);
        tovuDestroyWindow(alone);
        tovuDestroyWindow(second);
        tovuDestroyWindow(first);
    }
}

TEST_F(WglContexts, FramebufferHintsReachThePixelFormat) {
    struct Case {
        const char* name;
        int alpha, depth, stencil, samples;
    };
    // Bit counts are compared exactly below, so the driver must offer a matching format for each
    // row. A format with 24 depth bits would fail the 16-bit row.
    const Case cases[] = {
        {"defaults", 8, 24, 8, 0},
        {"16-bit depth without stencil", 8, 16, 0, 0},
        {"no alpha, no depth, no stencil", 0, 0, 0, 0},
        {"4 samples", 8, 24, 8, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        created.clear();
        TovuWindow* w = window({{TOVU_ALPHA_BITS, c.alpha},
                                {TOVU_DEPTH_BITS, c.depth},
                                {TOVU_STENCIL_BITS, c.stencil},
                                {TOVU_SAMPLES, c.samples}});
        ASSERT_NE(w, nullptr) << describeErrors();
        // Multisampling is known only through the extensions, so it needs a second window.
        EXPECT_EQ(created.size(), c.samples ? 2u : 1u);

        const HDC dc = GetDC(tovuGetWin32Window(w));
        const int format = GetPixelFormat(dc);
        // Pixel format indices start at 1, and 0 means that none is set on the device context.
        ASSERT_GT(format, 0);
        PIXELFORMATDESCRIPTOR pfd;
        // Fatal on failure, because pfd is uninitialised until this call fills it.
        ASSERT_NE(DescribePixelFormat(dc, format, sizeof(pfd), &pfd), 0);
        EXPECT_EQ(pfd.cAlphaBits, c.alpha);
        EXPECT_EQ(pfd.cDepthBits, c.depth);
        EXPECT_EQ(pfd.cStencilBits, c.stencil);
        EXPECT_TRUE(pfd.dwFlags & PFD_DOUBLEBUFFER);
        // PIXELFORMATDESCRIPTOR has no field for the sample count, so it is queried through the
        // library's internal attribute reader.
        EXPECT_EQ(_tovuPixelFormatAttribWGL(w, format, 0x2042), c.samples);  // WGL_SAMPLES_ARB
        ReleaseDC(tovuGetWin32Window(w), dc);
        tovuDestroyWindow(w);
    }
}

TEST_F(WglContexts, RenderedFrameReadsBackAndSwaps) {
    TovuWindow* w = window({{TOVU_CONTEXT_VERSION_MAJOR, 3},
                            {TOVU_CONTEXT_VERSION_MINOR, 3},
                            {TOVU_OPENGL_PROFILE, TOVU_OPENGL_CORE_PROFILE}});
    ASSERT_NE(w, nullptr) << describeErrors();
    tovuMakeContextCurrent(w);
    glViewport(0, 0, 1, 1);
    clearToColor(0x00FFFF);
    // Read before the swap, since the back buffer's contents are undefined afterwards. The colour
    // is not symmetric: reversed channels would give 0xFFFF00 and fail.
    EXPECT_EQ(readFramebufferPixel(0, 0), 0x00FFFFu);
    tovuSwapBuffers(w);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(reportedErrors().size(), 0u) << describeErrors();
}

TEST_F(WglContexts, SwapIntervalExtensionsAndEntryPoints) {
    TovuWindow* w = window({{TOVU_CONTEXT_VERSION_MAJOR, 3},
                            {TOVU_CONTEXT_VERSION_MINOR, 3},
                            {TOVU_OPENGL_PROFILE, TOVU_OPENGL_CORE_PROFILE}});
    ASSERT_NE(w, nullptr) << describeErrors();
    tovuMakeContextCurrent(w);

    using GetInterval = int(WINAPI*)(void);
    // Asks the driver for the interval directly, so the loop checks what took effect and not what
    // the library remembers.
    const auto getInterval = glProc<GetInterval>("wglGetSwapIntervalEXT");
    ASSERT_NE(getInterval, nullptr);
    // The extension's initial interval is 1, so the first round could pass without any change; 0
    // and 2 show that the setting really reaches the driver.
    for (int interval : {1, 0, 2}) {
        tovuSwapInterval(interval);
        EXPECT_EQ(getInterval(), interval);
    }

    // A 3.3 context lists GL extensions by index; WGL names come from the WGL list.
    EXPECT_TRUE(tovuExtensionSupported("WGL_EXT_swap_control"));
    EXPECT_TRUE(tovuExtensionSupported("WGL_ARB_create_context_profile"));
    EXPECT_FALSE(tovuExtensionSupported("WGL_ARB_create_context_es2_profile"));
    // A prefix of WGL_EXT_swap_control, which is present. A plain substring search would wrongly
    // accept it, so names must match as whole words.
    EXPECT_FALSE(tovuExtensionSupported("WGL_EXT_swap"));

    HMODULE opengl32 = GetModuleHandleW(L"opengl32.dll");
    // wglGetProcAddress does not serve OpenGL 1.1 functions such as glViewport, so the lookup has
    // to end at the export of opengl32.dll itself.
    EXPECT_EQ(reinterpret_cast<void*>(tovuGetProcAddress("glViewport")),
              reinterpret_cast<void*>(GetProcAddress(opengl32, "glViewport")));
    EXPECT_NE(tovuGetProcAddress("glGenVertexArrays"), nullptr);
    // An unknown name gives null without raising an error, which the final check of the log
    // confirms.
    EXPECT_EQ(tovuGetProcAddress("glTovuDoesNotExist"), nullptr);
    EXPECT_EQ(reportedErrors().size(), 0u) << describeErrors();
}

// Uses no fixture because the library must not be initialised here. The null window shows that
// this state is checked before the window is used.
TEST(WglAccessor, NeedsTheLibrary) {
    reportedErrors().clear();
    tovuSetErrorCallback(recordError);
    EXPECT_EQ(tovuGetWGLContext(nullptr), nullptr);
    EXPECT_EQ(lastError().code, TOVU_NOT_INITIALIZED);
    tovuSetErrorCallback(nullptr);
}

}  // namespace

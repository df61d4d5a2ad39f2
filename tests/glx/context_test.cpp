// The GLX layer on its own, against Xvfb with Mesa: extension probing, framebuffer selection,
// the context attribute list, context creation and its failures, current context, swaps and the
// swap interval. Windows are made here the way the window code makes them: a zeroed record, the
// context first, then an X window with the chosen visual.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "glx/glx_internal.h"
#include "glx_test_support.h"
#include "support/framebuffer.h"
#include "support/pixels.h"
#include "support/servers.h"
#include "support/x11_connection.h"

#include <tovu/tovu_native.h>

namespace {

// Drives the library's GLX functions through the global `_tovu` record and checks the outcome
// against what GLX and the X server report themselves. The GlxLayer suite shares one X server, and
// each of its tests opens a connection, initialises the context API and thread-local storage, then
// probes the extensions. Tests simulate other drivers by changing flags and function pointers in
// `_tovu.glx`, and read failures from the errors collected since `watchErrors()`. The
// GlxAttribList tests need no server, because building an attribute list depends on those flags
// alone.
XServer* server;

TovuCtxConfig contextConfig(int api, int major, int minor, int profile = TOVU_OPENGL_ANY_PROFILE,
                            bool forward = false, bool debug = false) {
    // Starting from a zeroed config leaves `share`, `robustness` and `release` unset, so a test
    // that needs one of them sets it on the returned copy. `contextConfig(TOVU_OPENGL_API, 3, 2)`
    // therefore asks for version 3.2 and nothing more.
    TovuCtxConfig ctx{};
    ctx.api = api;
    ctx.major = major;
    ctx.minor = minor;
    ctx.profile = profile;
    ctx.forward = forward;
    ctx.debug = debug;
    return ctx;
}

// A window record, its context and the X window made with the chosen visual.
class LayerWindow {
public:
    // The record exists before `create` runs and whether or not it succeeds, so tests can look
    // into it after a failed creation. Its zeroed handles are what tell the destructor which parts
    // were made.
    LayerWindow() : record(_tovuAllocRecord<TovuWindow>()) {}
    // The destructor frees the record and the X resources, so a copy would release them a second
    // time.
    LayerWindow(const LayerWindow&) = delete;
    LayerWindow& operator=(const LayerWindow&) = delete;
    ~LayerWindow() {
        Display* display = _tovu.x11.display;
        // The first test matters when nothing is current and this window has no context: both
        // sides of the comparison would then be null and count as a match. A context belonging to
        // another window is left current.
        if (glXGetCurrentContext() && glXGetCurrentContext() == record->glx.context)
            _tovuPlatformMakeContextCurrent(nullptr);
        // This runs even after a failed `create`, since a visual may have been stored before the
        // context was refused. It uses the display, so a LayerWindow has to go out of scope in the
        // test body, before `TearDown` closes the connection.
        _tovuDestroyContext(record);
        if (record->x11.handle) XDestroyWindow(display, record->x11.handle);
        if (colormap) XFreeColormap(display, colormap);
        _tovuFree(record);
    }

    bool create(const TovuCtxConfig& ctx, const TovuFbConfig& fb = defaultFramebuffer()) {
        // The context comes first because choosing its framebuffer configuration also settles the
        // visual, and an X window's visual is fixed when it is made. On failure no colormap or
        // window exists, and the record keeps whatever the attempt stored.
        if (!_tovuCreateContext(record, &ctx, &fb)) return false;
        Display* display = _tovu.x11.display;
        auto* visual = static_cast<XVisualInfo*>(record->glx.visual);
        // The chosen visual may differ from the root window's, and X refuses a window whose
        // colormap belongs to another visual. Inheriting the parent's colormap would thus work for
        // some configurations and end in BadMatch for others.
        colormap = XCreateColormap(display, _tovu.x11.root, visual->visual, AllocNone);
        XSetWindowAttributes wa{};
        wa.colormap = colormap;
        // `CWBorderPixel` is needed although the border is 0 wide: without it the border pixmap is
        // copied from the parent, which is a BadMatch when the depths differ, for example a 32-bit
        // window on a 24-bit root.
        record->x11.handle =
            XCreateWindow(display, _tovu.x11.root, 0, 0, 64, 64, 0, visual->depth, InputOutput,
                          visual->visual, CWColormap | CWBorderPixel, &wa);
        XMapWindow(display, record->x11.handle);
        // Waits until the server has handled the requests, so an X error from making the window
        // surfaces here and not in a later GLX call.
        XSync(display, False);
        return true;
    }

    GLXFBConfig config() const {
        return configOfContext(_tovu.x11.display, _tovu.x11.screen, record->glx.context);
    }

    TovuWindow* record;
    // A colormap is a separate X resource that outlives the window using it, so its id is kept
    // here for the destructor. Zero means that none was made.
    Colormap colormap = 0;
};

class GlxLayer : public ::testing::Test {
protected:
    // Starting a server is slow compared with a test, so the suite shares one. A failed start is
    // not reported here: `SetUp` checks `ok()`, which fails every test of the suite with a clear
    // cause.
    static void SetUpTestSuite() { server = new XServer(XServer::xvfb()); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(server->ok());
        connection_.emplace(server->display());
        display = connection_->display();
        ASSERT_NE(display, nullptr);
        // Set by hand because these tests do not go through the library's public initialisation.
        // The public calls used here, such as `tovuGetGLXContext`, refuse to work without it.
        _tovuInitialized = true;
        watchErrors();
        // An ASSERT that fails in `SetUp` makes GoogleTest skip the test body but still run
        // `TearDown`. The teardown therefore has to cope with a start that stopped half-way.
        ASSERT_TRUE(_tovuInitContextAPI());
        ASSERT_TRUE(_tovuInitTLS());  // started by the dispatcher, which this layer test skips
        _tovuProbeContextExtensions();
    }

    void TearDown() override {
        // `display` is still null when the server did not start or the connection failed, and then
        // there is no GLX state to take down.
        if (display) {
            // The current context is released through GLX directly, which works whatever a test
            // did to the library's state. It has to happen while the connection is open, so
            // `connection_` is reset after the terminate calls.
            glXMakeCurrent(display, None, nullptr);
            _tovuTerminateContextAPI();
            _tovuTerminateTLS();
        }
        connection_.reset();
        _tovuInitialized = false;
        tovuSetErrorCallback(nullptr);
    }

    // Whole words of the screen's GLX extension list, read without the library.
    bool serverLists(const std::string& name) const {
        std::string list = glXQueryExtensionsString(display, _tovu.x11.screen);
        // The spaces at both ends let the first and last names match like those in the middle.
        // Searching for the bare name would report `GLX_ARB_create_context` as listed when the
        // server has just `GLX_ARB_create_context_profile`.
        list = " " + list + " ";
        return list.find(" " + name + " ") != std::string::npos;
    }

    // Optional so that the connection is opened in `SetUp`, once the server is known to run, and
    // closed at a chosen point in `TearDown` instead of when the fixture is destroyed.
    std::optional<ManualX11Connection> connection_;
    Display* display = nullptr;
};

// ---- initialisation -------------------------------------------------------------------------

TEST_F(GlxLayer, InitReadsVersionAndOnlyListedExtensions) {
    // Start-up checks the version; the extension list waits for the first context.
    _tovuTerminateContextAPI();
    // `SetUp` has already probed the extensions, so the flags and pointers it found are wiped.
    // Otherwise the checks that they are still empty after initialisation would look at leftovers.
    std::memset(&_tovu.glx, 0, sizeof(_tovu.glx));
    ASSERT_TRUE(_tovuInitContextAPI());
    EXPECT_FALSE(_tovu.glx.extensionsProbed);
    EXPECT_FALSE(_tovu.glx.ARB_create_context);
    EXPECT_EQ(_tovu.glx.glXCreateContextAttribsARB, nullptr);
    _tovuProbeContextExtensions();
    EXPECT_TRUE(_tovu.glx.extensionsProbed);

    EXPECT_EQ(_tovu.glx.versionMajor, 1);
    // Framebuffer configurations came with GLX 1.3, and the selection tested below is built on
    // them.
    EXPECT_GE(_tovu.glx.versionMinor, 3);
    // GLX error codes are counted from a base the server hands out at run time. The bad-profile
    // test adds its code to this number, so a base left at 0 would make it compare against an
    // ordinary X error.
    EXPECT_GT(_tovu.glx.errorBase, 0);

    struct Expectation {
        const char* name;
        bool TovuLibraryGLX::*flag;
    };
    // Flags are tied to names through member pointers, and each is compared with the server's own
    // list. This part of the test holds on any server, whereas the fixed expectations after the
    // loop describe the Mesa in use.
    constexpr Expectation kFlags[] = {
        {"GLX_EXT_swap_control", &TovuLibraryGLX::EXT_swap_control},
        {"GLX_SGI_swap_control", &TovuLibraryGLX::SGI_swap_control},
        {"GLX_MESA_swap_control", &TovuLibraryGLX::MESA_swap_control},
        {"GLX_ARB_multisample", &TovuLibraryGLX::ARB_multisample},
        {"GLX_ARB_framebuffer_sRGB", &TovuLibraryGLX::ARB_framebuffer_sRGB},
        {"GLX_ARB_create_context", &TovuLibraryGLX::ARB_create_context},
        {"GLX_ARB_create_context_robustness", &TovuLibraryGLX::ARB_create_context_robustness},
        {"GLX_ARB_create_context_profile", &TovuLibraryGLX::ARB_create_context_profile},
        {"GLX_EXT_create_context_es2_profile", &TovuLibraryGLX::EXT_create_context_es2_profile},
        {"GLX_ARB_context_flush_control", &TovuLibraryGLX::ARB_context_flush_control},
    };
    for (const Expectation& e : kFlags) EXPECT_EQ(_tovu.glx.*e.flag, serverLists(e.name)) << e.name;

    // What this Mesa offers: context creation with profiles, no swap control. Its
    // glXGetProcAddress still hands out the swap functions; they must not be taken.
    EXPECT_TRUE(_tovu.glx.ARB_create_context);
    EXPECT_NE(_tovu.glx.glXCreateContextAttribsARB, nullptr);
    EXPECT_FALSE(_tovu.glx.EXT_swap_control);
    EXPECT_NE(_tovuPlatformGetProcAddress("glXSwapIntervalEXT"), nullptr);
    EXPECT_EQ(_tovu.glx.glXSwapIntervalEXT, nullptr);
    EXPECT_EQ(_tovu.glx.glXSwapIntervalSGI, nullptr);
    EXPECT_EQ(_tovu.glx.glXSwapIntervalMESA, nullptr);
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

TEST_F(GlxLayer, ExtensionSupportedMatchesWholeNamesOnly) {
    struct Case {
        const char* name;
        int expected;
    };
    // The zeros cover different ways to match wrongly: `GLX_ARB_create` is the beginning of a
    // listed name, `ARB_create_context` sits inside one, and `GLX_ARB_create_context_robustness`
    // extends one without being listed itself.
    constexpr Case kCases[] = {
        {"GLX_ARB_create_context", 1},
        {"GLX_ARB_create_context_profile", 1},
        {"GLX_ARB_create", 0},
        {"ARB_create_context", 0},
        {"GLX_ARB_create_context_robustness", 0},
        {"GLX_EXT_swap_control", 0},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(_tovuPlatformExtensionSupported(c.name), c.expected) << c.name;
}

// ---- framebuffer configurations -----------------------------------------------------------

TEST_F(GlxLayer, ChosenConfigurationFollowsTheRequest) {
    struct Case {
        const char* what;
        // Edits a fresh copy of the default request, so a row states just its difference from the
        // defaults. The first five rows change nothing and check five attributes of the default
        // choice.
        void (*change)(TovuFbConfig&);
        int attrib;
        int expected;
    };
    const Case kCases[] = {
        {"depth 24", [](TovuFbConfig&) {}, GLX_DEPTH_SIZE, 24},
        {"stencil 8", [](TovuFbConfig&) {}, GLX_STENCIL_SIZE, 8},
        {"alpha 8", [](TovuFbConfig&) {}, GLX_ALPHA_SIZE, 8},
        {"double", [](TovuFbConfig&) {}, GLX_DOUBLEBUFFER, 1},
        {"no samples", [](TovuFbConfig&) {}, GLX_SAMPLES_ARB, 0},
        {"depth 16", [](TovuFbConfig& f) { f.depthBits = 16, f.stencilBits = 0; }, GLX_DEPTH_SIZE,
         16},
        {"no depth", [](TovuFbConfig& f) { f.depthBits = 0, f.stencilBits = 0; }, GLX_DEPTH_SIZE,
         0},
        {"no alpha", [](TovuFbConfig& f) { f.alphaBits = 0; }, GLX_ALPHA_SIZE, 0},
        {"4 samples", [](TovuFbConfig& f) { f.samples = 4; }, GLX_SAMPLES_ARB, 4},
        {"sRGB", [](TovuFbConfig& f) { f.sRGB = 1; }, GLX_FRAMEBUFFER_SRGB_CAPABLE_ARB, 1},
        {"accum 16",
         [](TovuFbConfig& f) {
             // The four accumulation sizes are asked for together, but a row reads back one
             // attribute, so red stands for the rest.
             f.accumRedBits = f.accumGreenBits = f.accumBlueBits = f.accumAlphaBits = 16;
         },
         GLX_ACCUM_RED_SIZE, 16},
        {"colour don't care",
         [](TovuFbConfig& f) { f.redBits = f.greenBits = f.blueBits = TOVU_DONT_CARE; },
         GLX_STENCIL_SIZE, 8},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        TovuFbConfig desired = defaultFramebuffer();
        c.change(desired);
        GLXFBConfig chosen = nullptr;
        // An ASSERT, because `chosen` stays null when the selection fails and the attribute reads
        // below would be handed no configuration.
        ASSERT_TRUE(_tovuGLXSelectFBConfig(&desired, &chosen));
        EXPECT_EQ(configAttrib(display, chosen, c.attrib), c.expected);
        // Whatever was asked, the configuration can back an RGBA window.
        EXPECT_NE(configAttrib(display, chosen, GLX_VISUAL_ID), 0);
        EXPECT_TRUE(configAttrib(display, chosen, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT);
        EXPECT_TRUE(configAttrib(display, chosen, GLX_RENDER_TYPE) & GLX_RGBA_BIT);
    }
}

// The configurations are translated once and kept; the choice from the kept list must be the
// one a fresh read of every configuration gives, for the first window and for every later one.
TEST_F(GlxLayer, KeptConfigurationsChooseAsAFreshReadDoes) {
    // The candidates as a fresh read makes them, straight from GLX.
    auto freshCandidates = [&] {
        std::vector<TovuFbConfig> list;
        int count = 0;
        GLXFBConfig* natives = glXGetFBConfigs(display, _tovu.x11.screen, &count);
        for (int i = 0; i < count; i++) {
            const GLXFBConfig n = natives[i];
            // The same three conditions decide what the library keeps. They have to agree with its
            // own filter, as the size of this list is compared with `fbconfigCount` further down.
            if (configAttrib(display, n, GLX_VISUAL_ID) == 0 ||
                !(configAttrib(display, n, GLX_RENDER_TYPE) & GLX_RGBA_BIT) ||
                !(configAttrib(display, n, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT))
                continue;
            TovuFbConfig c{};
            c.redBits = configAttrib(display, n, GLX_RED_SIZE);
            c.greenBits = configAttrib(display, n, GLX_GREEN_SIZE);
            c.blueBits = configAttrib(display, n, GLX_BLUE_SIZE);
            c.alphaBits = configAttrib(display, n, GLX_ALPHA_SIZE);
            c.depthBits = configAttrib(display, n, GLX_DEPTH_SIZE);
            c.stencilBits = configAttrib(display, n, GLX_STENCIL_SIZE);
            c.accumRedBits = configAttrib(display, n, GLX_ACCUM_RED_SIZE);
            c.accumGreenBits = configAttrib(display, n, GLX_ACCUM_GREEN_SIZE);
            c.accumBlueBits = configAttrib(display, n, GLX_ACCUM_BLUE_SIZE);
            c.accumAlphaBits = configAttrib(display, n, GLX_ACCUM_ALPHA_SIZE);
            c.auxBuffers = configAttrib(display, n, GLX_AUX_BUFFERS);
            // Stereo and double buffering are reduced to 0 or 1, the form in which the requests
            // below state them, so the chooser compares like with like.
            c.stereo = configAttrib(display, n, GLX_STEREO) ? 1 : 0;
            c.doublebuffer = configAttrib(display, n, GLX_DOUBLEBUFFER) ? 1 : 0;
            c.samples = configAttrib(display, n, GLX_SAMPLES_ARB);
            c.sRGB = configAttrib(display, n, GLX_FRAMEBUFFER_SRGB_CAPABLE_ARB);
            // Carries the native configuration through the chooser, which knows nothing of GLX.
            // The test later compares this number with the configuration the library picked.
            c.handle = reinterpret_cast<uintptr_t>(n);
            list.push_back(c);
        }
        // Frees the array alone. The configurations it pointed to belong to the display
        // connection, so their handles remain valid in the returned list and are the same on the
        // next read.
        if (natives) XFree(natives);
        return list;
    };
    // The fresh read asks for samples and sRGB without consulting the extension flags. If the
    // library had skipped either attribute for want of its extension, the two lists would differ
    // for a reason this test is not about.
    ASSERT_TRUE(_tovu.glx.ARB_multisample && _tovu.glx.ARB_framebuffer_sRGB);

    struct Hints {
        const char* what;
        int red, green, blue, alpha, depth, stencil, accum, samples, srgb, doublebuffer;
    };
    constexpr int X = TOVU_DONT_CARE;
    // No row states an expected configuration: the right answer is whatever the chooser takes from
    // a fresh list. That lets rows ask for things the server may lack, such as 2 samples or 32
    // depth bits. X marks a value the request leaves open.
    constexpr Hints kHints[] = {
        {"defaults", 8, 8, 8, 8, 24, 8, 0, 0, 0, 1},
        {"all don't care", X, X, X, X, X, X, X, X, 0, 1},
        {"565, depth 16", 5, 6, 5, 0, 16, 0, 0, 0, 0, 1},
        {"no alpha, no depth", 8, 8, 8, 0, 0, 0, 0, 0, 0, 1},
        {"4 samples", 8, 8, 8, 8, 24, 8, 0, 4, 0, 1},
        {"2 samples (none offers exactly)", 8, 8, 8, 8, 24, 8, 0, 2, 0, 1},
        {"sRGB", 8, 8, 8, 8, 24, 8, 0, 0, 1, 1},
        {"accumulation 16", 8, 8, 8, 8, 24, 8, 16, 0, 0, 1},
        {"depth 32, stencil don't care", 8, 8, 8, 8, 32, X, 0, 0, 0, 1},
        {"colour 10 bits", 10, 10, 10, 2, 24, 8, 0, 0, 0, 1},
        {"single buffered", 8, 8, 8, 8, 24, 8, 0, 0, 0, 0},
    };
    // The second pass repeats the requests after the kept list has served all the others, so a
    // selection that altered the kept records, or depended on the request before it, would give a
    // different answer here.
    for (int pass = 0; pass < 2; pass++) {
        for (const Hints& h : kHints) {
            SCOPED_TRACE(std::string(h.what) + (pass ? ", kept list" : ", first read"));
            TovuFbConfig desired{};
            desired.redBits = h.red;
            desired.greenBits = h.green;
            desired.blueBits = h.blue;
            desired.alphaBits = h.alpha;
            desired.depthBits = h.depth;
            desired.stencilBits = h.stencil;
            desired.accumRedBits = desired.accumGreenBits = desired.accumBlueBits =
                desired.accumAlphaBits = h.accum;
            desired.samples = h.samples;
            desired.sRGB = h.srgb;
            desired.doublebuffer = h.doublebuffer;

            const std::vector<TovuFbConfig> fresh = freshCandidates();
            // The result points into `fresh`, so that vector has to stay alive and unchanged until
            // the handles have been compared.
            const TovuFbConfig* expected = _tovuChooseFBConfig(
                &desired, fresh.data(), static_cast<unsigned int>(fresh.size()));
            GLXFBConfig chosen = nullptr;
            const bool found = _tovuGLXSelectFBConfig(&desired, &chosen);
            // Finding nothing is a valid outcome as long as both ways agree on it; the handles are
            // compared when there is one.
            ASSERT_EQ(found, expected != nullptr);
            if (found) {
                EXPECT_EQ(reinterpret_cast<uintptr_t>(chosen), expected->handle);
            }
            // Kept from the first read on, one record per usable configuration.
            ASSERT_NE(_tovu.glx.fbconfigs, nullptr);
            EXPECT_EQ(_tovu.glx.fbconfigCount, fresh.size());
        }
    }
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

TEST_F(GlxLayer, SingleBufferingIsHonouredWhenOffered) {
    TovuFbConfig desired = defaultFramebuffer();
    desired.doublebuffer = 0;
    GLXFBConfig chosen = nullptr;
    const bool offered = serverOffersDoublebuffer(display, _tovu.x11.screen, 0);
    // The expectation follows the server: where no single-buffered configuration exists the
    // selection has to fail. Returning a double-buffered one instead would hide from the caller
    // that drawing needs a swap to become visible.
    ASSERT_EQ(_tovuGLXSelectFBConfig(&desired, &chosen), offered);
    if (offered) {
        EXPECT_EQ(configAttrib(display, chosen, GLX_DOUBLEBUFFER), 0);
    }
}

TEST_F(GlxLayer, UnsatisfiableFramebufferFailsCreation) {
    TovuFbConfig desired = defaultFramebuffer();
    desired.stereo = 1;  // nothing on Xvfb is stereo
    LayerWindow window;
    EXPECT_FALSE(window.create(contextConfig(TOVU_OPENGL_API, 1, 0), desired));
    ASSERT_EQ(reportedErrors().size(), 1u) << describeErrors();
    EXPECT_EQ(reportedErrors()[0].code, TOVU_PLATFORM_ERROR);
    EXPECT_EQ(reportedErrors()[0].description, "GLX: Failed to find a suitable GLXFBConfig");
    EXPECT_EQ(window.record->glx.context, nullptr);
    // No configuration means no visual was fetched either. This differs from a version the driver
    // refuses, where the visual is already stored when the context fails.
    EXPECT_EQ(window.record->glx.visual, nullptr);
}

// ---- the attribute list -------------------------------------------------------------------

std::vector<int> listOf(const GLXAttribList& list) {
    // Copies just the `count` used entries. The zeros that end the list are checked separately, so
    // the expected lists can leave them out.
    return std::vector<int>(list.values, list.values + list.count);
}

TEST(GlxAttribList, HoldsExactlyWhatWasRequestedAndSupported) {
    struct Case {
        const char* what;
        TovuCtxConfig ctx;
        bool robustness, flushControl;
        std::vector<int> expected;
    };
    constexpr int MAJOR = GLX_CONTEXT_MAJOR_VERSION_ARB, MINOR = GLX_CONTEXT_MINOR_VERSION_ARB,
                  PROFILE = GLX_CONTEXT_PROFILE_MASK_ARB, FLAGS = GLX_CONTEXT_FLAGS_ARB,
                  STRATEGY = GLX_CONTEXT_RESET_NOTIFICATION_STRATEGY_ARB,
                  RELEASE = GLX_CONTEXT_RELEASE_BEHAVIOR_ARB;
    // Works on its own copy of the config and fills in the two fields that `contextConfig` leaves
    // at zero.
    auto with = [](TovuCtxConfig ctx, int robustness, int release) {
        ctx.robustness = robustness;
        ctx.release = release;
        return ctx;
    };
    // The expected order is release behaviour, version, profile, flags, reset strategy. Robustness
    // adds to two places, a bit in the flags and a strategy pair. In the last row, six pairs make
    // 12 ints, and the two closing zeros bring that to 14.
    const Case kCases[] = {
        {"1.0 passes no version", contextConfig(TOVU_OPENGL_API, 1, 0), true, true, {}},
        {"1.1", contextConfig(TOVU_OPENGL_API, 1, 1), true, true, {MAJOR, 1, MINOR, 1}},
        {"3.2 core",
         contextConfig(TOVU_OPENGL_API, 3, 2, TOVU_OPENGL_CORE_PROFILE),
         true,
         true,
         {MAJOR, 3, MINOR, 2, PROFILE, GLX_CONTEXT_CORE_PROFILE_BIT_ARB}},
        {"4.1 compat",
         contextConfig(TOVU_OPENGL_API, 4, 1, TOVU_OPENGL_COMPAT_PROFILE),
         true,
         true,
         {MAJOR, 4, MINOR, 1, PROFILE, GLX_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB}},
        {"3.3 core forward debug",
         contextConfig(TOVU_OPENGL_API, 3, 3, TOVU_OPENGL_CORE_PROFILE, true, true),
         true,
         true,
         {MAJOR, 3, MINOR, 3, PROFILE, GLX_CONTEXT_CORE_PROFILE_BIT_ARB, FLAGS,
          GLX_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB | GLX_CONTEXT_DEBUG_BIT_ARB}},
        {"ES 2.0 never forward",
         contextConfig(TOVU_OPENGL_ES_API, 2, 0, TOVU_OPENGL_ANY_PROFILE, true),
         true,
         true,
         {MAJOR, 2, MINOR, 0, PROFILE, GLX_CONTEXT_ES2_PROFILE_BIT_EXT}},
        {"ES 3.1 debug",
         contextConfig(TOVU_OPENGL_ES_API, 3, 1, TOVU_OPENGL_ANY_PROFILE, false, true),
         true,
         true,
         {MAJOR, 3, MINOR, 1, PROFILE, GLX_CONTEXT_ES2_PROFILE_BIT_EXT, FLAGS,
          GLX_CONTEXT_DEBUG_BIT_ARB}},
        {"robustness without the extension is dropped",
         with(contextConfig(TOVU_OPENGL_API, 1, 0), TOVU_LOSE_CONTEXT_ON_RESET, 0),
         false,
         true,
         {}},
        {"no reset notification",
         with(contextConfig(TOVU_OPENGL_API, 1, 0), TOVU_NO_RESET_NOTIFICATION, 0),
         true,
         true,
         {FLAGS, GLX_CONTEXT_ROBUST_ACCESS_BIT_ARB, STRATEGY, GLX_NO_RESET_NOTIFICATION_ARB}},
        {"release none comes first",
         with(contextConfig(TOVU_OPENGL_API, 2, 1), 0, TOVU_RELEASE_BEHAVIOR_NONE),
         true,
         true,
         {RELEASE, GLX_CONTEXT_RELEASE_BEHAVIOR_NONE_ARB, MAJOR, 2, MINOR, 1}},
        {"release flush",
         with(contextConfig(TOVU_OPENGL_API, 1, 0), 0, TOVU_RELEASE_BEHAVIOR_FLUSH),
         true,
         true,
         {RELEASE, GLX_CONTEXT_RELEASE_BEHAVIOR_FLUSH_ARB}},
        {"release without flush control is dropped",
         with(contextConfig(TOVU_OPENGL_API, 1, 0), 0, TOVU_RELEASE_BEHAVIOR_FLUSH),
         true,
         false,
         {}},
        {"everything at once fills the fourteen ints",
         with(contextConfig(TOVU_OPENGL_API, 4, 5, TOVU_OPENGL_CORE_PROFILE, true, true),
              TOVU_LOSE_CONTEXT_ON_RESET, TOVU_RELEASE_BEHAVIOR_FLUSH),
         true,
         true,
         {RELEASE, GLX_CONTEXT_RELEASE_BEHAVIOR_FLUSH_ARB, MAJOR, 4, MINOR, 5, PROFILE,
          GLX_CONTEXT_CORE_PROFILE_BIT_ARB, FLAGS,
          GLX_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB | GLX_CONTEXT_DEBUG_BIT_ARB |
              GLX_CONTEXT_ROBUST_ACCESS_BIT_ARB,
          STRATEGY, GLX_LOSE_CONTEXT_ON_RESET_ARB}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Clears the whole GLX state so that a row sees just the flags set below, not those of the
        // previous row or of an earlier test.
        std::memset(&_tovu.glx, 0, sizeof(_tovu.glx));
        _tovu.glx.ARB_create_context = _tovu.glx.ARB_create_context_profile = true;
        _tovu.glx.EXT_create_context_es2_profile = true;
        _tovu.glx.ARB_create_context_robustness = c.robustness;
        _tovu.glx.ARB_context_flush_control = c.flushControl;
        const GLXAttribList list = _tovuGLXBuildContextAttribs(&c.ctx);
        EXPECT_EQ(listOf(list), c.expected);
        // Has to be an ASSERT placed before the next two reads: with a larger count, `values[count
        // + 1]` would lie outside the array.
        ASSERT_LE(list.count + 2, GLXAttribList::capacity);
        EXPECT_EQ(list.values[list.count], 0);
        EXPECT_EQ(list.values[list.count + 1], 0);
    }
    // The record is global, so without this the made-up flags would still be set when the next
    // test starts.
    std::memset(&_tovu.glx, 0, sizeof(_tovu.glx));
}

TEST(GlxAttribList, RefusesPairsBeyondItsCapacity) {
    GLXAttribList list{};
    // Six pairs take indexes 0 to 11, with the names at even places: the last pair has i = 5 and
    // puts 105 at index 10. The seventh has to be refused to leave two zeros, and indexes 12 and
    // 13 show that nothing of it was written.
    for (int i = 0; i < 6; i++) EXPECT_TRUE(list.add(100 + i, i));
    EXPECT_FALSE(list.add(200, 7));
    EXPECT_EQ(list.count, 12);
    EXPECT_EQ(list.values[10], 105);
    EXPECT_EQ(list.values[12], 0);
    EXPECT_EQ(list.values[13], 0);
}

// ---- contexts on the real driver ----------------------------------------------------------

TEST_F(GlxLayer, CreatesContextsTheDriverOffers) {
    struct Case {
        const char* what;
        TovuCtxConfig ctx;
        bool es;
        // The lowest acceptable version, not the exact one, since a driver may answer a request
        // with a newer compatible version.
        int minMajor, minMinor;
    };
    const Case kCases[] = {
        {"OpenGL 1.0", contextConfig(TOVU_OPENGL_API, 1, 0), false, 1, 0},
        {"OpenGL 2.1", contextConfig(TOVU_OPENGL_API, 2, 1), false, 2, 1},
        {"OpenGL 3.2 core", contextConfig(TOVU_OPENGL_API, 3, 2, TOVU_OPENGL_CORE_PROFILE), false,
         3, 2},
        {"OpenGL 3.3 core forward",
         contextConfig(TOVU_OPENGL_API, 3, 3, TOVU_OPENGL_CORE_PROFILE, true), false, 3, 3},
        {"OpenGL 4.5 compat", contextConfig(TOVU_OPENGL_API, 4, 5, TOVU_OPENGL_COMPAT_PROFILE),
         false, 4, 5},
        {"OpenGL ES 2.0", contextConfig(TOVU_OPENGL_ES_API, 2, 0), true, 2, 0},
        {"OpenGL ES 3.1", contextConfig(TOVU_OPENGL_ES_API, 3, 1), true, 3, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        LayerWindow window;
        ASSERT_TRUE(window.create(c.ctx));
        ASSERT_NE(window.record->glx.context, nullptr);
        // `glGetString` returns null without a current context, so the version cannot be read
        // before this. The window's destructor releases the context again at the end of each
        // round.
        _tovuPlatformMakeContextCurrent(window.record);
        ASSERT_EQ(glXGetCurrentContext(), window.record->glx.context);
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        ASSERT_NE(version, nullptr);
        std::string text = version;
        EXPECT_EQ(startsWith(text, "OpenGL ES "), c.es) << text;
        // "OpenGL ES " is 10 characters long. Cutting it turns "OpenGL ES 3.1 ..." into "3.1 ...",
        // which `sscanf` can read; a desktop version string starts with the number already.
        if (c.es) text = text.substr(10);
        int major = 0, minor = 0;
        ASSERT_EQ(std::sscanf(text.c_str(), "%d.%d", &major, &minor), 2) << text;
        // The minor version counts just when the major ones are equal. For a 3.3 request, 4.0
        // passes on its major version, although its minor is lower, and 3.2 fails.
        EXPECT_TRUE(major > c.minMajor || (major == c.minMajor && minor >= c.minMinor)) << text;
    }
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

TEST_F(GlxLayer, RenderedFrameReadsBackAfterSwap) {
    LayerWindow window;
    ASSERT_TRUE(window.create(contextConfig(TOVU_OPENGL_API, 1, 0)));
    _tovuPlatformMakeContextCurrent(window.record);
    clearToColor(0xFF00FF);
    EXPECT_EQ(readFramebufferPixel(10, 10), 0xFF00FFu);

    _tovuPlatformSwapBuffers(window.record);
    // The pixel is read next through X, not GL, so rendering has to be finished and the server
    // caught up first. Otherwise the read could find the window as it was before the swap.
    glFinish();
    XSync(display, False);
    // The swap reached the X window itself.
    EXPECT_EQ(readWindowPixel(display, window.record->x11.handle, 10, 10), 0xFF00FFu);
}

TEST_F(GlxLayer, SharedContextSeesTheOthersObjects) {
    LayerWindow first;
    ASSERT_TRUE(first.create(contextConfig(TOVU_OPENGL_API, 1, 0)));
    _tovuPlatformMakeContextCurrent(first.record);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // `glGenTextures` merely reserves a name. The texture comes into being at its first bind, and
    // until then `glIsTexture` would answer false even in this context.
    glBindTexture(GL_TEXTURE_2D, texture);
    glFinish();

    TovuCtxConfig sharing = contextConfig(TOVU_OPENGL_API, 1, 0);
    sharing.share = first.record;
    // The second window shares with the first, while `alone` is the control: the same texture name
    // has to be unknown there, which shows that the positive answer comes from sharing.
    LayerWindow second, alone;
    ASSERT_TRUE(second.create(sharing));
    ASSERT_TRUE(alone.create(contextConfig(TOVU_OPENGL_API, 1, 0)));

    _tovuPlatformMakeContextCurrent(second.record);
    EXPECT_EQ(glIsTexture(texture), GL_TRUE);
    _tovuPlatformMakeContextCurrent(alone.record);
    EXPECT_EQ(glIsTexture(texture), GL_FALSE);
}

TEST_F(GlxLayer, VersionAboveTheDriverFailsAndKeepsTheCurrentContext) {
    LayerWindow current;
    ASSERT_TRUE(current.create(contextConfig(TOVU_OPENGL_API, 1, 0)));
    _tovuPlatformMakeContextCurrent(current.record);

    LayerWindow tooNew;
    // The driver under test stops below 4.6, so the refusal comes from the real
    // `glXCreateContextAttribsARB` as an X error and not from a check in the library.
    EXPECT_FALSE(tooNew.create(contextConfig(TOVU_OPENGL_API, 4, 6, TOVU_OPENGL_CORE_PROFILE)));
    EXPECT_EQ(tooNew.record->glx.context, nullptr);
    // The visual stays with the half-made window, for its destruction to free.
    EXPECT_NE(tooNew.record->glx.visual, nullptr);
    ASSERT_EQ(reportedErrors().size(), 1u) << describeErrors();
    EXPECT_EQ(reportedErrors()[0].code, TOVU_VERSION_UNAVAILABLE);
    EXPECT_TRUE(startsWith(reportedErrors()[0].description, "GLX: Failed to create context: "))
        << reportedErrors()[0].description;
    // The error's name shows that the X error reached the message. Just the prefix and this name
    // are compared, because the rest of the text comes from the X libraries.
    EXPECT_NE(reportedErrors()[0].description.find("GLXBadFBConfig"), std::string::npos)
        << reportedErrors()[0].description;
    // Context and drawable are both compared, since a failed attempt that rebound the context to
    // another drawable would send the caller's next frame to the wrong window.
    EXPECT_EQ(glXGetCurrentContext(), current.record->glx.context);
    EXPECT_EQ(glXGetCurrentDrawable(), current.record->x11.handle);
}

TEST_F(GlxLayer, MissingExtensionsRefuseTheRequestBeforeAnyContext) {
    struct Case {
        const char* what;
        bool TovuLibraryGLX::*missing;
        TovuCtxConfig ctx;
        int code;
        const char* description;
    };
    // The two ES rows expect the same message, as ES needs both the profile extension and the ES2
    // one. The rows without `ARB_create_context` or its profile extension still name
    // `GLX_ARB_create_context_profile`, for that is the text the library reports.
    const Case kCases[] = {
        {"ES without the ES2 profile", &TovuLibraryGLX::EXT_create_context_es2_profile,
         contextConfig(TOVU_OPENGL_ES_API, 2, 0), TOVU_API_UNAVAILABLE,
         "GLX: OpenGL ES requested but GLX_EXT_create_context_es2_profile is unavailable"},
        {"ES without profiles", &TovuLibraryGLX::ARB_create_context_profile,
         contextConfig(TOVU_OPENGL_ES_API, 2, 0), TOVU_API_UNAVAILABLE,
         "GLX: OpenGL ES requested but GLX_EXT_create_context_es2_profile is unavailable"},
        {"forward without create_context", &TovuLibraryGLX::ARB_create_context,
         contextConfig(TOVU_OPENGL_API, 3, 0, TOVU_OPENGL_ANY_PROFILE, true),
         TOVU_VERSION_UNAVAILABLE,
         "GLX: Forward compatibility requested but GLX_ARB_create_context_profile is "
         "unavailable"},
        {"profile without create_context_profile", &TovuLibraryGLX::ARB_create_context_profile,
         contextConfig(TOVU_OPENGL_API, 3, 2, TOVU_OPENGL_CORE_PROFILE), TOVU_VERSION_UNAVAILABLE,
         "GLX: An OpenGL profile requested but GLX_ARB_create_context_profile is unavailable"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Only the flag goes back: the configurations the attempt read stay with the library,
        // which frees them at termination.
        const bool had = _tovu.glx.*c.missing;
        // The driver itself still supports the feature. Clearing the flag shows that the library
        // decides by its flags and refuses before it asks the driver.
        _tovu.glx.*c.missing = false;
        // Starts the collection anew for this row; without it the count of exactly one error would
        // fail from the second row on.
        watchErrors();
        {
            LayerWindow window;
            EXPECT_FALSE(window.create(c.ctx));
            EXPECT_EQ(window.record->glx.context, nullptr);
        }
        _tovu.glx.*c.missing = had;
        ASSERT_EQ(reportedErrors().size(), 1u) << describeErrors();
        EXPECT_EQ(reportedErrors()[0].code, c.code);
        EXPECT_EQ(reportedErrors()[0].description, c.description);
    }
}

TEST_F(GlxLayer, WithoutCreateContextAPlainContextIsMade) {
    _tovu.glx.ARB_create_context = false;
    // The flag and the pointer are cleared together, which is the state probing leaves on a server
    // that does not list the extension.
    _tovu.glx.glXCreateContextAttribsARB = nullptr;
    LayerWindow window;
    // Version 2.1 without a profile or forward compatibility can be met by a plain context. Asking
    // for either of those would turn the missing extension into an error, as the test above shows.
    TovuCtxConfig ctx = contextConfig(TOVU_OPENGL_API, 2, 1);
    ctx.debug = true;  // cannot be passed on without the extension; not an error
    ctx.robustness = TOVU_LOSE_CONTEXT_ON_RESET;
    ASSERT_TRUE(window.create(ctx));
    _tovuPlatformMakeContextCurrent(window.record);
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

// ---- the bad-profile fallback -------------------------------------------------------------

// Stands in for glXCreateContextAttribsARB on a driver that refuses the list with an X error.
struct RefusingDriver {
    // The library calls `create` through a plain function pointer, which has no object to carry
    // state. The error to raise and the number of calls are therefore static and have to be set
    // again before each use.
    static inline int errorCode;
    static inline int calls;

    static GLXContext create(Display* display, GLXFBConfig, GLXContext, int, const int*) {
        calls++;
        // Deliver the error to whatever handler is installed now, as Xlib would.
        XErrorHandler handler = XSetErrorHandler(nullptr);
        // Xlib has no call that just reads the installed handler. Setting a new one returns the
        // old, so the line above takes the handler out and this one puts it back before it is
        // called.
        XSetErrorHandler(handler);
        XErrorEvent event{};
        event.display = display;
        event.error_code = static_cast<unsigned char>(errorCode);
        // Calling the handler directly makes the error known before this function returns. A real
        // one would arrive with the server's reply.
        handler(display, &event);
        return nullptr;
    }
};

TEST_F(GlxLayer, BadProfileFallsBackToPlainContextOnlyWithoutProfileRequest) {
    // The GLX code is relative, so the server's error base is added to get the number an X error
    // event carries. BadMatch in the table below is a core X error and is used as it is.
    const int badProfile = _tovu.glx.errorBase + kGLXBadProfileARB;
    struct Case {
        const char* what;
        TovuCtxConfig ctx;
        int errorCode;
        bool created;
    };
    // A plain context can stand in just for the first row. It could not honour a core profile,
    // forward compatibility or ES, and an error other than the bad profile says nothing about
    // profiles, so those requests have to fail.
    const Case kCases[] = {
        {"3.2, no profile", contextConfig(TOVU_OPENGL_API, 3, 2), badProfile, true},
        {"3.2 core", contextConfig(TOVU_OPENGL_API, 3, 2, TOVU_OPENGL_CORE_PROFILE), badProfile,
         false},
        {"3.2 forward", contextConfig(TOVU_OPENGL_API, 3, 2, TOVU_OPENGL_ANY_PROFILE, true),
         badProfile, false},
        {"ES 2.0", contextConfig(TOVU_OPENGL_ES_API, 2, 0), badProfile, false},
        {"another error", contextConfig(TOVU_OPENGL_API, 3, 2), BadMatch, false},
    };
    _tovu.glx.glXCreateContextAttribsARB = RefusingDriver::create;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        RefusingDriver::errorCode = c.errorCode;
        RefusingDriver::calls = 0;
        watchErrors();
        LayerWindow window;
        EXPECT_EQ(window.create(c.ctx), c.created);
        // One call in every row: the fallback has to make its context another way, not by asking
        // the refused function again with a shorter list.
        EXPECT_EQ(RefusingDriver::calls, 1);
        EXPECT_EQ(window.record->glx.context != nullptr, c.created);
        if (c.created) {
            EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
        } else {
            ASSERT_EQ(reportedErrors().size(), 1u) << describeErrors();
            EXPECT_EQ(reportedErrors()[0].code, TOVU_VERSION_UNAVAILABLE);
            EXPECT_TRUE(
                startsWith(reportedErrors()[0].description, "GLX: Failed to create context: "))
                << reportedErrors()[0].description;
        }
    }
}

// ---- current context, swap interval, native accessor --------------------------------------

TEST_F(GlxLayer, MakeCurrentBindsAndReleases) {
    LayerWindow window;
    ASSERT_TRUE(window.create(contextConfig(TOVU_OPENGL_API, 1, 0)));
    _tovuPlatformMakeContextCurrent(window.record);
    EXPECT_EQ(glXGetCurrentContext(), window.record->glx.context);
    EXPECT_EQ(glXGetCurrentDrawable(), window.record->x11.handle);
    // The library's answer is a window record and GLX's is a context, so they are checked side by
    // side. Both have to follow a bind and a release, or later calls would act on a window that is
    // no longer current.
    EXPECT_EQ(_tovuPlatformGetCurrentContext(), window.record);
    _tovuPlatformMakeContextCurrent(nullptr);
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
    EXPECT_EQ(_tovuPlatformGetCurrentContext(), nullptr);
}

struct SwapIntervalLog {
    static inline std::string calls;
    static inline GLXDrawable drawable;
    static int sgi(int interval) {
        calls += "SGI " + std::to_string(interval) + ";";
        return 0;
    }
    // This is the one form that takes a drawable, so it is noted for comparison with the current
    // window. The other two apply to the current context.
    static void ext(Display*, GLXDrawable target, int interval) {
        drawable = target;
        calls += "EXT " + std::to_string(interval) + ";";
    }
    static int mesa(unsigned int interval) {
        calls += "MESA " + std::to_string(interval) + ";";
        return 0;
    }
};

TEST_F(GlxLayer, SwapIntervalUsesTheFirstListedExtension) {
    LayerWindow window;
    ASSERT_TRUE(window.create(contextConfig(TOVU_OPENGL_API, 1, 0)));
    _tovuPlatformMakeContextCurrent(window.record);

    // Xvfb lists no swap control: the call does nothing (and does not crash in Mesa).
    _tovuPlatformSwapInterval(1);
    _tovuPlatformSwapInterval(0);

    struct Case {
        bool ext, mesa, sgi;
        int interval;
        const char* expected;
    };
    // The order of preference is EXT, then MESA, then SGI. The SGI extension does not accept
    // intervals below 1, so 0 and -1 must not reach it and the log stays empty. EXT gets -1
    // unchanged, the value used for adaptive swaps.
    constexpr Case kCases[] = {
        {true, true, true, 1, "EXT 1;"},     {true, false, false, 0, "EXT 0;"},
        {true, false, false, -1, "EXT -1;"}, {false, true, true, 2, "MESA 2;"},
        {false, true, false, 0, "MESA 0;"},  {false, false, true, 1, "SGI 1;"},
        {false, false, true, 0, ""},         {false, false, true, -1, ""},
        {false, false, false, 1, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.ext << c.mesa << c.sgi << " " << c.interval);
        _tovu.glx.EXT_swap_control = c.ext;
        _tovu.glx.MESA_swap_control = c.mesa;
        _tovu.glx.SGI_swap_control = c.sgi;
        _tovu.glx.glXSwapIntervalEXT = c.ext ? SwapIntervalLog::ext : nullptr;
        _tovu.glx.glXSwapIntervalMESA = c.mesa ? SwapIntervalLog::mesa : nullptr;
        _tovu.glx.glXSwapIntervalSGI = c.sgi ? SwapIntervalLog::sgi : nullptr;
        SwapIntervalLog::calls.clear();
        // Without this reset, the drawable noted in an earlier EXT row would satisfy the check
        // even if this row passed none.
        SwapIntervalLog::drawable = 0;
        _tovuPlatformSwapInterval(c.interval);
        EXPECT_EQ(SwapIntervalLog::calls, c.expected);
        if (c.ext) {
            EXPECT_EQ(SwapIntervalLog::drawable, window.record->x11.handle);
        }
    }
}

TEST_F(GlxLayer, DestroyReleasesVisualAndContextOnce) {
    LayerWindow window;
    ASSERT_TRUE(window.create(contextConfig(TOVU_OPENGL_API, 1, 0)));
    EXPECT_EQ(tovuGetGLXContext(window.record), window.record->glx.context);
    // Besides the two calls here, the LayerWindow destructor makes a third on the same record.
    // Clearing the pointers is what keeps the visual and the context from being freed again.
    _tovuDestroyContext(window.record);
    EXPECT_EQ(window.record->glx.context, nullptr);
    EXPECT_EQ(window.record->glx.visual, nullptr);
    _tovuDestroyContext(window.record);  // nothing left: nothing happens
    EXPECT_EQ(tovuGetGLXContext(window.record), nullptr);
}

TEST_F(GlxLayer, NativeContextNeedsInitialisation) {
    LayerWindow window;
    ASSERT_TRUE(window.create(contextConfig(TOVU_OPENGL_API, 1, 0)));
    _tovuInitialized = false;
    EXPECT_EQ(tovuGetGLXContext(window.record), nullptr);
    // Set back before the ASSERT, which leaves the test when it fails, so that the window's
    // destruction and the teardown run with the flag as `SetUp` left it.
    _tovuInitialized = true;
    ASSERT_EQ(reportedErrors().size(), 1u) << describeErrors();
    EXPECT_EQ(reportedErrors()[0].code, TOVU_NOT_INITIALIZED);
}

}  // namespace

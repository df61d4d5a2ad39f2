// EGL configurations on Wayland against a real weston (headless backend, pixman renderer) and
// Mesa: they are translated once per connection, and the choice from the kept lists must be the
// one a fresh read of every configuration gives, for each client API, for the first window and
// for every later one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/error_log.h"
#include "support/servers.h"
#include "wayland/headless_suite.h"
#include "wayland/wayland_internal.h"

namespace {

// If EGL rejects the query it leaves value alone, so the attribute reads as 0 and fails the mask
// tests below.
int attrib(EGLConfig config, EGLint name) {
    EGLint value = 0;
    _tovuEGL.GetConfigAttrib(_tovu.egl.display, config, name, &value);
    return value;
}

// The candidates for one renderable bit as a fresh read makes them, straight from EGL.
std::vector<TovuFbConfig> freshCandidates(EGLint renderable) {
    EGLint count = 0;
    // With no array, EGL only reports how many configurations there are; the second call fills the
    // vector sized from that.
    _tovuEGL.GetConfigs(_tovu.egl.display, nullptr, 0, &count);
    std::vector<EGLConfig> natives(static_cast<size_t>(count));
    _tovuEGL.GetConfigs(_tovu.egl.display, natives.data(), count, &count);
    std::vector<TovuFbConfig> list;
    for (EGLConfig n : natives) {
        // Surface and renderable types are bit masks, so one configuration can pass for several
        // APIs and appear in the list of each.
        if (attrib(n, EGL_COLOR_BUFFER_TYPE) != EGL_RGB_BUFFER ||
            !(attrib(n, EGL_SURFACE_TYPE) & EGL_WINDOW_BIT) ||
            !(attrib(n, EGL_RENDERABLE_TYPE) & renderable))
            continue;
        TovuFbConfig c{};
        c.redBits = attrib(n, EGL_RED_SIZE);
        c.greenBits = attrib(n, EGL_GREEN_SIZE);
        c.blueBits = attrib(n, EGL_BLUE_SIZE);
        c.alphaBits = attrib(n, EGL_ALPHA_SIZE);
        c.depthBits = attrib(n, EGL_DEPTH_SIZE);
        c.stencilBits = attrib(n, EGL_STENCIL_SIZE);
        c.samples = attrib(n, EGL_SAMPLES);
        // EGL has no such attribute to read, so it is set to 1 here and in every request.
        c.doublebuffer = 1;
        // The native handle travels as an integer, so the test can tell apart two configurations
        // whose sizes are all equal.
        c.handle = reinterpret_cast<uintptr_t>(n);
        list.push_back(c);
    }
    return list;
}

class WaylandEGLConfigs : public HeadlessWestonSuite<640, 480> {
protected:
    void SetUp() override {
        HeadlessWestonSuite::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so it has to be checked for
        // here.
        if (HasFatalFailure()) return;
        // Errors from starting the library are dropped, so the final checks see only what the test
        // itself caused.
        reportedErrors().clear();
    }
};

TEST_F(WaylandEGLConfigs, KeptConfigurationsChooseAsAFreshReadDoes) {
    struct Api {
        const char* what;
        int api, major;
        EGLint renderable;
    };
    const Api kApis[] = {
        {"OpenGL", TOVU_OPENGL_API, 3, EGL_OPENGL_BIT},
        {"OpenGL ES 1", TOVU_OPENGL_ES_API, 1, EGL_OPENGL_ES_BIT},
        {"OpenGL ES 2", TOVU_OPENGL_ES_API, 2, EGL_OPENGL_ES2_BIT},
        {"OpenGL ES 3", TOVU_OPENGL_ES_API, 3, EGL_OPENGL_ES3_BIT_KHR},
    };
    struct Hints {
        const char* what;
        int red, green, blue, alpha, depth, stencil, samples;
    };
    // Short only to keep the table readable.
    constexpr int X = TOVU_DONT_CARE;
    constexpr Hints kHints[] = {
        {"defaults", 8, 8, 8, 8, 24, 8, 0},
        {"all don't care", X, X, X, X, X, X, X},
        {"565, depth 16", 5, 6, 5, 0, 16, 0, 0},
        {"no alpha, no depth", 8, 8, 8, 0, 0, 0, 0},
        {"4 samples", 8, 8, 8, 8, 24, 8, 4},
        {"2 samples (none offers exactly)", 8, 8, 8, 8, 24, 8, 2},
        {"depth 32, stencil don't care", 8, 8, 8, 8, 32, X, 0},
        {"colour 10 bits", 10, 10, 10, 2, 24, 8, 0},
    };
    // Starting the library must not read the lists. If they were there already, the first pass
    // would never exercise the initial read.
    ASSERT_FALSE(_tovu.egl.configsRead) << "read before the first context";
    // Each pass makes 4 x 8 = 32 choices. The second repeats them all on lists that have already
    // served every API, so a choice that altered a kept list would show.
    for (int pass = 0; pass < 2; pass++) {
        for (const Api& a : kApis) {
            const std::vector<TovuFbConfig> fresh = freshCandidates(a.renderable);
            for (const Hints& h : kHints) {
                SCOPED_TRACE(std::string(a.what) + ", " + h.what +
                             (pass ? ", kept lists" : ", first read"));
                TovuCtxConfig ctx{};
                ctx.api = a.api;
                ctx.major = a.major;
                TovuFbConfig desired{};
                desired.redBits = h.red;
                desired.greenBits = h.green;
                desired.blueBits = h.blue;
                desired.alphaBits = h.alpha;
                desired.depthBits = h.depth;
                desired.stencilBits = h.stencil;
                desired.samples = h.samples;
                desired.doublebuffer = 1;

                // The same chooser runs over the fresh list, so a difference can only come from
                // the candidates. The result points into fresh, which outlives the loop over the
                // hints, and is null when nothing was chosen.
                const TovuFbConfig* expected = _tovuChooseFBConfig(
                    &desired, fresh.data(), static_cast<unsigned int>(fresh.size()));
                EGLConfig chosen = nullptr;
                const bool found = _tovuEGLChooseConfig(&ctx, &desired, &chosen);
                // Both sides must also agree on finding nothing. Stopping here on a mismatch keeps
                // expected from being null where its handle is read.
                ASSERT_EQ(found, expected != nullptr);
                if (found) {
                    EXPECT_EQ(reinterpret_cast<uintptr_t>(chosen), expected->handle);
                }
                // Kept from the first read on, one record per configuration of the API.
                ASSERT_TRUE(_tovu.egl.configsRead);
            }
        }
    }
    EXPECT_EQ(describeErrors(), "");
}

// Windows made after the first take their configuration from the kept lists, and a second
// connection reads its own.
TEST_F(WaylandEGLConfigs, WindowsUseTheKeptListsUntilTermination) {
    tovuWindowHint(TOVU_VISIBLE, TOVU_FALSE);
    TovuWindow* first = tovuCreateWindow(32, 32, "first", nullptr, nullptr);
    ASSERT_NE(first, nullptr) << describeErrors();
    ASSERT_TRUE(_tovu.egl.configsRead);
    // The address is remembered to recognise the list later; slot 0 is the OpenGL one, as the
    // count below confirms.
    const TovuFbConfig* kept = _tovu.egl.configs[0];
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(_tovu.egl.configCounts[0], freshCandidates(EGL_OPENGL_BIT).size());

    // Another client API needs other candidates, yet must not cause the OpenGL list to be built
    // again.
    tovuWindowHint(TOVU_CLIENT_API, TOVU_OPENGL_ES_API);
    tovuWindowHint(TOVU_CONTEXT_VERSION_MAJOR, 3);
    TovuWindow* second = tovuCreateWindow(32, 32, "second", nullptr, nullptr);
    ASSERT_NE(second, nullptr) << describeErrors();
    EXPECT_EQ(_tovu.egl.configs[0], kept) << "read again";
    EXPECT_TRUE(attrib(second->egl.config, EGL_RENDERABLE_TYPE) & EGL_OPENGL_ES3_BIT_KHR);

    tovuTerminate();
    EXPECT_FALSE(_tovu.egl.configsRead);
    // Handles belong to the display they were read from, so no slot may keep a list past the
    // connection.
    for (const TovuFbConfig* list : _tovu.egl.configs) EXPECT_EQ(list, nullptr);
    ASSERT_TRUE(tovuInit());
    EXPECT_FALSE(_tovu.egl.configsRead) << "a new connection starts without a list";
    // Only messages starting with EGL count here, unlike in the test above.
    EXPECT_EQ(describeErrors(reportedErrorsStartingWith("EGL")), "");
}

}  // namespace

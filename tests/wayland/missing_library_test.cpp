// A machine without one of the libraries the Wayland backend loads when it starts: this program
// puts its own dlopen in front of the C library's, refusing the one library a case names. The
// Wayland start then fails with the library's name through the error callback, and X11, which
// needs none of them, works in the same process, as does Wayland once the library is back.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <tovu/tovu.h>

#include <string>

#include "support/error_log.h"
#include "support/servers.h"
#include "wayland/wayland_env.h"

namespace {

// The shared object the next dlopen calls shall not find; empty: all are found.
std::string refused;

}  // namespace

extern "C" void* dlopen(const char* file, int mode) {
    using Open = void* (*)(const char*, int);
    static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
    if (file && !refused.empty() && refused == file) return nullptr;
    return real(file, mode);
}

namespace {

class WaylandMissingLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        weston_ = WaylandCompositor::westonHeadless(640, 480);
        ASSERT_TRUE(weston_.ok());
        weston_.makeDefault();
        xvfb_ = XServer::xvfb(640, 480);
        ASSERT_TRUE(xvfb_.ok());
        xvfb_.makeDefault();
        watchErrors();
    }
    void TearDown() override {
        refused.clear();
        tovuTerminate();
        tovuSetErrorCallback(nullptr);
    }
    // Starts the backend, makes a window on it and ends again; true when all went well.
    static bool windowOn(const char* platform) {
        setenv("TOVU_PLATFORM", platform, 1);
        if (!tovuInit()) return false;
        tovuWindowHint(TOVU_VISIBLE, TOVU_FALSE);
        TovuWindow* window = tovuCreateWindow(64, 64, platform, nullptr, nullptr);
        const bool made = window != nullptr;
        tovuTerminate();
        return made;
    }

    BackendEnvironment environment_;
    WaylandCompositor weston_;
    XServer xvfb_;
};

TEST_F(WaylandMissingLibrary, FailsTheWaylandStartAndLeavesX11Working) {
    for (const char* library : {"libwayland-client.so.0", "libwayland-egl.so.1",
                                "libwayland-cursor.so.0", "libxkbcommon.so.0", "libEGL.so.1"}) {
        refused = library;
        setenv("TOVU_PLATFORM", "wayland", 1);
        EXPECT_FALSE(tovuInit()) << library;
        EXPECT_TRUE(
            reportedOnly(TOVU_PLATFORM_ERROR, std::string("Wayland: Failed to load ") + library));
        // The failed start left nothing behind that X11 trips over.
        EXPECT_TRUE(windowOn("x11")) << library << ": " << describeErrors();
        reportedErrors().clear();
        // Asked for by name, the backend is not available at all: nothing starts.
        EXPECT_EQ(tovuPlatformSupported(TOVU_PLATFORM_WAYLAND), TOVU_FALSE) << library;
        EXPECT_EQ(tovuPlatformSupported(TOVU_PLATFORM_X11), TOVU_TRUE) << library;
        tovuInitHint(TOVU_PLATFORM, TOVU_PLATFORM_WAYLAND);
        EXPECT_FALSE(tovuInit()) << library;
        EXPECT_TRUE(
            reportedOnly(TOVU_PLATFORM_UNAVAILABLE, "The requested platform is not available"));
        tovuInitHint(TOVU_PLATFORM, TOVU_ANY_PLATFORM);
        reportedErrors().clear();
    }
    EXPECT_EQ(tovuPlatformSupported(TOVU_PLATFORM_WAYLAND), TOVU_FALSE);
    refused.clear();
    EXPECT_EQ(tovuPlatformSupported(TOVU_PLATFORM_WAYLAND), TOVU_TRUE);
    refused.clear();
    EXPECT_TRUE(windowOn("wayland")) << describeErrors();
    EXPECT_EQ(describeErrors(reportedErrorsStartingWith("Wayland")), "");
}

}  // namespace

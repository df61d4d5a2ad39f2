// Choosing the backend in code, with an X server and a compositor both running: the
// TOVU_PLATFORM init hint wins over the environment variable, tovuGetPlatform names what
// started, tovuPlatformSupported answers before tovuInit and keeps no library loaded, and a
// supported backend whose server cannot be reached fails with its own message.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <tovu/tovu.h>

#include <string>

#include "support/error_log.h"
#include "support/servers.h"
#include "wayland/wayland_env.h"

// The sanitizer build keeps every module loaded (its reports need them).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVU_TEST_KEEPS_MODULES 1
#endif
#endif

namespace {

class PlatformSelection : public ::testing::Test {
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
        tovuTerminate();
        tovuInitHint(TOVU_PLATFORM, TOVU_ANY_PLATFORM);
        tovuSetErrorCallback(nullptr);
    }
    // The platform a start gives, with a window made on it; 0 when either fails.
    static int startAndCreate() {
        if (!tovuInit()) return 0;
        tovuWindowHint(TOVU_VISIBLE, TOVU_FALSE);
        TovuWindow* window = tovuCreateWindow(64, 64, "platform", nullptr, nullptr);
        const int platform = window ? tovuGetPlatform() : 0;
        tovuTerminate();
        return platform;
    }

    BackendEnvironment environment_;
    WaylandCompositor weston_;
    XServer xvfb_;
};

TEST_F(PlatformSelection, HintWinsOverTheEnvironmentAndGetPlatformNamesTheBackend) {
    struct Case {
        const char* variable;  // TOVU_PLATFORM in the environment, or nullptr
        int hint;
        int expected;
    };
    const Case kCases[] = {
        {nullptr, TOVU_ANY_PLATFORM, TOVU_PLATFORM_X11},  // DISPLAY is set
        {"wayland", TOVU_ANY_PLATFORM, TOVU_PLATFORM_WAYLAND},
        {nullptr, TOVU_PLATFORM_WAYLAND, TOVU_PLATFORM_WAYLAND},
        {"x11", TOVU_PLATFORM_WAYLAND, TOVU_PLATFORM_WAYLAND},
        {"wayland", TOVU_PLATFORM_X11, TOVU_PLATFORM_X11},
        // Even a value the variable may not have is not looked at.
        {"neither", TOVU_PLATFORM_X11, TOVU_PLATFORM_X11},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.variable ? c.variable : "(unset)") + " " +
                     std::to_string(c.hint));
        if (c.variable)
            setenv("TOVU_PLATFORM", c.variable, 1);
        else
            unsetenv("TOVU_PLATFORM");
        tovuInitHint(TOVU_PLATFORM, c.hint);
        EXPECT_EQ(startAndCreate(), c.expected) << describeErrors();
        // (A machine without /dev/input reports that, whatever the backend.)
        EXPECT_EQ(describeErrors(reportedErrorsStartingWith("Linux: ", false)), "");
        reportedErrors().clear();
    }
    // The hint outlived every start and end.
    unsetenv("TOVU_PLATFORM");
    EXPECT_EQ(startAndCreate(), TOVU_PLATFORM_X11);
}

TEST_F(PlatformSelection, SupportedBeforeInitKeepsNothingLoaded) {
    const bool libraryWasLoaded = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_EQ(tovuPlatformSupported(TOVU_PLATFORM_X11), TOVU_TRUE);
    EXPECT_EQ(tovuPlatformSupported(TOVU_PLATFORM_WAYLAND), TOVU_TRUE);
    EXPECT_EQ(tovuPlatformSupported(TOVU_PLATFORM_WIN32), TOVU_FALSE);
    EXPECT_EQ(tovuPlatformSupported(TOVU_PLATFORM_WEB), TOVU_FALSE);
    EXPECT_TRUE(reportedNothing());
#if !defined(TOVU_TEST_KEEPS_MODULES)
    if (!libraryWasLoaded) {
        EXPECT_EQ(dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD), nullptr)
            << "the check left libwayland-client loaded";
    }
#endif
    (void)libraryWasLoaded;

    // A platform this library does not hold is refused before anything starts.
    for (int platform : {TOVU_PLATFORM_WIN32, TOVU_PLATFORM_WEB}) {
        reportedErrors().clear();
        tovuInitHint(TOVU_PLATFORM, platform);
        EXPECT_FALSE(tovuInit());
        EXPECT_TRUE(
            reportedOnly(TOVU_PLATFORM_UNAVAILABLE, "The requested platform is not available"));
        EXPECT_EQ(tovuGetPlatform(), 0);
    }
}

TEST_F(PlatformSelection, UnreachableServerFailsWithTheBackendsOwnMessage) {
    struct Case {
        int hint;
        const char* variable;  // set to a server nobody runs
        const char* value;
        const char* prefix;
    };
    const Case kCases[] = {
        {TOVU_PLATFORM_X11, "DISPLAY", ":4095", "X11: "},
        {TOVU_PLATFORM_WAYLAND, "WAYLAND_DISPLAY", "tovu-nobody-listens", "Wayland: "},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.prefix);
        const std::string saved = getenv(c.variable);
        setenv(c.variable, c.value, 1);
        reportedErrors().clear();
        tovuInitHint(TOVU_PLATFORM, c.hint);
        EXPECT_FALSE(tovuInit());
        ASSERT_FALSE(reportedErrors().empty());
        EXPECT_EQ(reportedErrors().front().code, TOVU_PLATFORM_ERROR);
        EXPECT_TRUE(startsWith(reportedErrors().front().description, c.prefix))
            << reportedErrors().front().description;
        setenv(c.variable, saved.c_str(), 1);
        // With the server back, the same hint starts.
        EXPECT_EQ(startAndCreate(), c.hint);
    }
}

}  // namespace

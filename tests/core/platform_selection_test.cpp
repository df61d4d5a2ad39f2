// Choosing and naming the backend: the TOVU_PLATFORM init hint (checked, kept across init and
// terminate, refusing an unsupported platform before anything starts), tovuPlatformSupported
// before initialisation, tovuGetPlatform.
#include "core_fixture.h"

#include <string>

namespace {

class PlatformSelectionTest : public CoreUninitializedTest {};

TEST_F(PlatformSelectionTest, InitHintTakesKnownPlatformsAndRefusesEverythingElse) {
    struct Case {
        int hint, value;
        int stored;               // the hint's value afterwards
        const char* description;  // the INVALID_ENUM reported, or nullptr
    };
    const Case kCases[] = {
        {TOVU_PLATFORM, TOVU_PLATFORM_WAYLAND, TOVU_PLATFORM_WAYLAND, nullptr},
        {TOVU_PLATFORM, TOVU_PLATFORM_WIN32, TOVU_PLATFORM_WIN32, nullptr},
        {TOVU_PLATFORM, TOVU_PLATFORM_WEB, TOVU_PLATFORM_WEB, nullptr},
        {TOVU_PLATFORM, TOVU_PLATFORM_X11, TOVU_PLATFORM_X11, nullptr},
        // A refused value leaves the one before.
        {TOVU_PLATFORM, 0x00060005, TOVU_PLATFORM_X11, "Invalid platform 0x00060005"},
        {TOVU_PLATFORM, 0, TOVU_PLATFORM_X11, "Invalid platform 0x00000000"},
        {TOVU_PLATFORM, TOVU_TRUE, TOVU_PLATFORM_X11, "Invalid platform 0x00000001"},
        {0x00050002, TOVU_PLATFORM_WAYLAND, TOVU_PLATFORM_X11, "Invalid init hint 0x00050002"},
        {TOVU_RED_BITS, 8, TOVU_PLATFORM_X11, "Invalid init hint 0x00021001"},
        {TOVU_PLATFORM, TOVU_ANY_PLATFORM, TOVU_ANY_PLATFORM, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.hint) + " " + std::to_string(c.value));
        reportedErrors().clear();
        tovuInitHint(c.hint, c.value);
        EXPECT_EQ(_tovuInitHints.platform, c.stored);
        if (c.description)
            EXPECT_TRUE(reportedOnly(TOVU_INVALID_ENUM, c.description));
        else
            EXPECT_TRUE(reportedNothing());
    }
    // Setting a hint is no backend call and needs no initialisation.
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(PlatformSelectionTest, UnsupportedPlatformFailsInitBeforeTheBackendStarts) {
    fake.supportedPlatforms = {TOVU_PLATFORM_X11};
    tovuInitHint(TOVU_PLATFORM, TOVU_PLATFORM_WAYLAND);
    EXPECT_FALSE(tovuInit());
    EXPECT_TRUE(reportedOnly(TOVU_PLATFORM_UNAVAILABLE, "The requested platform is not available"));
    EXPECT_EQ(fake.calls,
              (std::vector<std::string>{"Supported:" + std::to_string(TOVU_PLATFORM_WAYLAND)}));
    EXPECT_FALSE(_tovuInitialized);
    EXPECT_EQ(tovuGetPlatform(), 0);

    // The hint is still in force: the same refusal again, until it names a supported one.
    reportedErrors().clear();
    EXPECT_FALSE(tovuInit());
    EXPECT_TRUE(reportedOnly(TOVU_PLATFORM_UNAVAILABLE, "The requested platform is not available"));
    fake.supportedPlatforms = {TOVU_PLATFORM_X11, TOVU_PLATFORM_WAYLAND};
    fake.platform = TOVU_PLATFORM_WAYLAND;
    fake.calls.clear();
    reportedErrors().clear();
    ASSERT_TRUE(tovuInit());
    EXPECT_EQ(fake.calls[0], "Supported:" + std::to_string(TOVU_PLATFORM_WAYLAND));
    EXPECT_EQ(fake.calls[1], "Init");
    EXPECT_EQ(tovuGetPlatform(), TOVU_PLATFORM_WAYLAND);
    EXPECT_TRUE(reportedNothing());
}

TEST_F(PlatformSelectionTest, HintKeepsItsValueAcrossInitAndTerminate) {
    tovuInitHint(TOVU_PLATFORM, TOVU_PLATFORM_X11);
    for (int round = 0; round < 2; round++) {
        ASSERT_TRUE(tovuInit());
        // Set while initialised, it counts from the next start on.
        tovuInitHint(TOVU_PLATFORM, TOVU_PLATFORM_X11);
        tovuTerminate();
        EXPECT_EQ(_tovuInitHints.platform, TOVU_PLATFORM_X11);
    }
    EXPECT_EQ(fakeCalls("Supported:"), 2);
    EXPECT_EQ(fakeCalls("Init"), 2);
    // The default asks the backend nothing before it starts.
    tovuInitHint(TOVU_PLATFORM, TOVU_ANY_PLATFORM);
    fake.calls.clear();
    ASSERT_TRUE(tovuInit());
    EXPECT_EQ(fakeCalls("Supported:"), 0);
    EXPECT_TRUE(reportedNothing());
}

TEST_F(PlatformSelectionTest, SupportedAnswersBeforeInitAndChecksItsArgument) {
    fake.supportedPlatforms = {TOVU_PLATFORM_WAYLAND};
    EXPECT_EQ(tovuPlatformSupported(TOVU_PLATFORM_WAYLAND), TOVU_TRUE);
    EXPECT_EQ(tovuPlatformSupported(TOVU_PLATFORM_X11), TOVU_FALSE);
    EXPECT_EQ(tovuPlatformSupported(TOVU_PLATFORM_WIN32), TOVU_FALSE);
    EXPECT_EQ(tovuPlatformSupported(TOVU_PLATFORM_WEB), TOVU_FALSE);
    EXPECT_TRUE(reportedNothing());
    EXPECT_EQ(fakeCalls("Supported:"), 4);

    // "Any" is no platform; an unknown value never reaches the backend.
    for (int value : {TOVU_ANY_PLATFORM, 0x00060005, 0}) {
        reportedErrors().clear();
        EXPECT_EQ(tovuPlatformSupported(value), TOVU_FALSE);
        char expected[64];
        snprintf(expected, sizeof(expected), "Invalid platform 0x%08X", value);
        EXPECT_TRUE(reportedOnly(TOVU_INVALID_ENUM, expected));
    }
    EXPECT_EQ(fakeCalls("Supported:"), 4);
}

TEST_F(PlatformSelectionTest, GetPlatformNamesTheRunningBackend) {
    fake.platform = TOVU_PLATFORM_WIN32;
    ASSERT_TRUE(tovuInit());
    EXPECT_EQ(tovuGetPlatform(), TOVU_PLATFORM_WIN32);
    tovuTerminate();
    EXPECT_EQ(tovuGetPlatform(), 0);
    EXPECT_TRUE(reportedOnly(TOVU_NOT_INITIALIZED, "The TOVU library is not initialized"));
}

}  // namespace

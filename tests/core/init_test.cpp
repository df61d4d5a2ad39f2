// Library lifecycle, version and error reporting on the fake backend.
#include "core_fixture.h"

#include <cmath>
#include <cstring>

namespace {

// Tests in this group start with the library down and call tovuInit themselves, so they can
// arrange a backend failure beforehand.
class LifecycleTest : public CoreUninitializedTest {};

TEST_F(LifecycleTest, VersionAnswersWithoutInitialisation) {
    // Zero is a legal version part, so the outputs start at -1 to show that each was really
    // written.
    int major = -1, minor = -1, rev = -1;
    tovuGetVersion(&major, &minor, &rev);
    EXPECT_EQ(major, TOVU_VERSION_MAJOR);
    EXPECT_EQ(minor, TOVU_VERSION_MINOR);
    EXPECT_EQ(rev, TOVU_VERSION_REVISION);

    // Null pointers are skipped, the others still filled.
    int onlyMinor = -1;
    tovuGetVersion(nullptr, &onlyMinor, nullptr);
    EXPECT_EQ(onlyMinor, TOVU_VERSION_MINOR);
    tovuGetVersion(nullptr, nullptr, nullptr);

    const char* before = tovuGetVersionString();
    ASSERT_TRUE(tovuInit());
    const char* during = tovuGetVersionString();
    tovuTerminate();
    // Comparing two const char pointers checks the address, not the text. The same string must be
    // handed out before, during and after initialisation, so a caller may keep the pointer across
    // tovuTerminate.
    EXPECT_EQ(before, during);
    EXPECT_EQ(before, tovuGetVersionString());
    EXPECT_STREQ(before, _TOVU_VERSION_NUMBER " Fake");
    EXPECT_TRUE(reportedNothing());
}

TEST_F(LifecycleTest, FailingBackendIsTerminatedAndLibraryStaysUninitialised) {
    fake.initFails = true;
    EXPECT_FALSE(tovuInit());
    // Terminate follows even though Init failed, so a backend has to cope with being terminated
    // half set up. GetMonitors is absent because initialisation stops at the first failure.
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"Init", "Terminate"}));
    EXPECT_FALSE(_tovuInitialized);

    // Every other call now reports that the library is not initialised.
    EXPECT_EQ(tovuGetPrimaryMonitor(), nullptr);
    EXPECT_TRUE(reportedOnly(TOVU_NOT_INITIALIZED, "The TOVU library is not initialized"));
}

TEST_F(LifecycleTest, NoMonitorsFailsInitialisation) {
    fake.monitors.clear();
    EXPECT_FALSE(tovuInit());
    EXPECT_TRUE(reportedOnly(TOVU_PLATFORM_ERROR, "No monitors found"));
    // Here the backend's own Init succeeds and the empty monitor list is what fails, so
    // GetMonitors appears between Init and Terminate.
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"Init", "GetMonitors", "Terminate"}));
    EXPECT_FALSE(_tovuInitialized);
}

TEST_F(LifecycleTest, SecondInitChangesNothing) {
    ASSERT_TRUE(tovuInit());
    // 5 differs from the default of 8, so a second tovuInit that ran the setup again would be
    // caught by redBits going back to 8.
    tovuWindowHint(TOVU_RED_BITS, 5);
    TovuMonitor* primary = tovuGetPrimaryMonitor();
    fake.calls.clear();

    EXPECT_TRUE(tovuInit());
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(_tovu.hints.redBits, 5);
    EXPECT_EQ(tovuGetPrimaryMonitor(), primary);
    tovuTerminate();

    // The next initialisation starts from the defaults again.
    ASSERT_TRUE(tovuInit());
    EXPECT_EQ(_tovu.hints.redBits, 8);
    EXPECT_TRUE(reportedNothing());
}

TEST_F(LifecycleTest, TerminateWithoutInitIsSilent) {
    tovuTerminate();
    tovuTerminate();
    ASSERT_TRUE(tovuInit());
    tovuTerminate();
    // Dropping the calls of the real init and terminate leaves the list to the extra tovuTerminate
    // alone, which must not reach the backend.
    fake.calls.clear();
    tovuTerminate();
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(reportedNothing());
}

TEST_F(LifecycleTest, TerminateZeroesTheLibraryRecord) {
    ASSERT_TRUE(tovuInit());
    // An open window gives the record non-zero contents, so the comparison below proves that
    // termination cleared them.
    ASSERT_TRUE(tovuCreateWindow(64, 64, "zero", nullptr, nullptr));
    tovuTerminate();
    // Static storage is zeroed before anything else happens to it, padding included, which is what
    // makes a bytewise memcmp meaningful. An automatic object could hold stray padding bytes.
    static const TovuLibrary zero{};
    EXPECT_EQ(std::memcmp(&_tovu, &zero, sizeof(zero)), 0);
    EXPECT_FALSE(_tovuInitialized);
}

TEST_F(LifecycleTest, ErrorCallbackSurvivesTerminationAndSeesItsErrors) {
    // The setter returns the previous callback, so passing recordError again reads the current
    // registration without changing it.
    EXPECT_EQ(tovuSetErrorCallback(recordError), recordError);
    ASSERT_TRUE(tovuInit());
    tovuTerminate();
    EXPECT_EQ(tovuSetErrorCallback(recordError), recordError);

    // An error the backend raises while termination destroys a window reaches the callback.
    ASSERT_TRUE(tovuInit());
    ASSERT_NE(tovuCreateWindow(64, 64, "last", nullptr, nullptr), nullptr);
    fake.destroyWindowReports = true;
    tovuTerminate();
    EXPECT_TRUE(reportedOnly(TOVU_PLATFORM_ERROR, "Fake: destroy failed"));
}

TEST_F(LifecycleTest, NoCallbackNoReport) {
    tovuSetErrorCallback(nullptr);
    EXPECT_EQ(tovuGetPrimaryMonitor(), nullptr);
    // The null returned is the callback installed above. From here recordError listens again,
    // after the error has already been raised.
    EXPECT_EQ(tovuSetErrorCallback(recordError), nullptr);
    // Earlier errors are not replayed.
    EXPECT_TRUE(reportedNothing());
}

struct DescriptionCase {
    int code;
    const char* description;
};

// This suite derives straight from the googletest base, not from a core fixture, so each test
// clears the error list and installs and removes the callback itself.
class ErrorStringTest : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(ErrorStringTest, NullFormatUsesDefaultDescription) {
    reportedErrors().clear();
    tovuSetErrorCallback(recordError);
    // With a null format the message is chosen from the code alone, and it has to match what
    // tovuErrorString gives for that code.
    _tovuInputError(GetParam().code, nullptr);
    tovuSetErrorCallback(nullptr);
    EXPECT_TRUE(reportedOnly(GetParam().code, GetParam().description));
    EXPECT_STREQ(tovuErrorString(GetParam().code), GetParam().description);
}

// Expected for codes without a description of their own; the last three rows try zero, an unlisted
// positive value and a negative one.
constexpr const char* unknown = "ERROR: UNKNOWN ERROR TOKEN PASSED TO tovuErrorString";
INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorStringTest,
    ::testing::Values(
        DescriptionCase{TOVU_NOT_INITIALIZED, "The TOVU library is not initialized"},
        DescriptionCase{TOVU_NO_CURRENT_CONTEXT, "There is no current context"},
        DescriptionCase{TOVU_INVALID_ENUM, "Invalid argument for enum parameter"},
        DescriptionCase{TOVU_INVALID_VALUE, "Invalid value for parameter"},
        DescriptionCase{TOVU_OUT_OF_MEMORY, "Out of memory"},
        DescriptionCase{TOVU_API_UNAVAILABLE, "The requested client API is unavailable"},
        DescriptionCase{TOVU_VERSION_UNAVAILABLE,
                        "The requested client API version is unavailable"},
        DescriptionCase{TOVU_PLATFORM_ERROR, "A platform-specific error occurred"},
        DescriptionCase{TOVU_FORMAT_UNAVAILABLE, "The requested format is unavailable"},
        DescriptionCase{TOVU_PLATFORM_UNAVAILABLE, "The requested platform is not available"},
        DescriptionCase{TOVU_FEATURE_UNAVAILABLE,
                        "The requested feature is not provided by the platform"},
        DescriptionCase{0, unknown}, DescriptionCase{0x000100FF, unknown},
        DescriptionCase{-1, unknown}));

TEST(ErrorReporting, OverlongMessageIsCutTo16383Characters) {
    // Only a lambda without captures converts to a plain function pointer, so the text goes into a
    // static. Assigning to a std::string copies it, which keeps it valid after the callback
    // returns.
    static std::string received;
    tovuSetErrorCallback([](int, const char* description) { received = description; });
    std::string longText(20000, 'x');
    // Index 16382 is the 16383rd character, the last one that fits. Cutting one character earlier
    // would leave an 'x' at the end instead.
    longText[16382] = 'y';
    _tovuInputError(TOVU_PLATFORM_ERROR, "%s", longText.c_str());
    tovuSetErrorCallback(nullptr);
    // A fatal check, because back() on an empty string is undefined.
    ASSERT_EQ(received.size(), 16383u);
    EXPECT_EQ(received.back(), 'y');
}

TEST(ErrorReporting, FormatsArguments) {
    reportedErrors().clear();
    tovuSetErrorCallback(recordError);
    // With a format given, the arguments 1 and 6 yield "1.6" and the default description of the
    // code is not added.
    _tovuInputError(TOVU_INVALID_VALUE, "Invalid OpenGL version %i.%i", 1, 6);
    tovuSetErrorCallback(nullptr);
    EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE, "Invalid OpenGL version 1.6"));
}

}  // namespace

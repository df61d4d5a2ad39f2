// Reading back a new context's attributes, extension queries, entry points and the current
// context.
#include "core_fixture.h"

#include <map>

namespace {

// Values from the OpenGL interface, written out so that no GL header is needed. The first four are
// used as keys of fake.glIntegers, the last three as the answers stored under them.
constexpr unsigned int FLAGS = 0x821E;
constexpr unsigned int PROFILE_MASK = 0x9126;
constexpr unsigned int RESET_STRATEGY = 0x8256;
constexpr unsigned int RELEASE_BEHAVIOR = 0x82FB;
constexpr int LOSE_CONTEXT = 0x8252;
constexpr int NO_NOTIFICATION = 0x8261;
constexpr int RELEASE_FLUSH = 0x82FC;

// A zeroed window record made current, standing for a window whose context was just created.
class ContextTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        window = _tovuAllocRecord<TovuWindow>();
        fake.current = window;
    }
    void TearDown() override {
        // The record is released only after the fake has stopped pointing at it, and before the
        // base class tears down.
        fake.current = nullptr;
        _tovuFree(window);
        CoreTest::TearDown();
    }
    // Offers the extensions both as the 2.x list and as the 3.x indexed list.
    void offerExtensions(const std::vector<std::string>& names) {
        // The names are joined by single spaces: "GL_A" and "GL_B" become "GL_A GL_B". No names
        // give an empty string, not a null one, because a null list stands for a failed query.
        extensionList.clear();
        for (const auto& name : names) extensionList += (extensionList.empty() ? "" : " ") + name;
        // The fake keeps a bare pointer, so the text has to live in the fixture; a local string
        // would be gone on return. Changing extensionList later without setting this pointer again
        // could leave it dangling.
        fake.glExtensions = extensionList.c_str();
        fake.glIndexedExtensions = names;
    }
    // Requests plain OpenGL 1.0 with no other wishes, so what appears in the record comes from the
    // fake's answers. Debug is the one wish that varies, because the debug output extension counts
    // only when debug was asked for.
    bool refresh(bool debugRequested = false) {
        TovuCtxConfig config{TOVU_OPENGL_API, 1, 0, false, debugRequested, 0, 0, 0, nullptr};
        return _tovuRefreshContextAttribs(&config);
    }
    // Gives each row a zeroed record, so that a value read back for the previous row cannot pass
    // for this row's result. The new record has to be made current again, as the old pointer is
    // freed.
    void resetWindow() {
        _tovuFree(window);
        window = _tovuAllocRecord<TovuWindow>();
        fake.current = window;
    }

    TovuWindow* window = nullptr;
    std::string extensionList;
};

TEST_F(ContextTest, VersionStringGivesApiAndVersion) {
    struct Case {
        const char* version;
        int api, major, minor, revision;
        const char* error;  // null: the refresh succeeds
    };
    const int GL = TOVU_OPENGL_API, ES = TOVU_OPENGL_ES_API;
    const char* const noVersion = "No version found in context version string";
    // A known OpenGL ES prefix selects the API and is skipped; the number must follow at once.
    // Parts that are not given stay zero, so "7" reads as 7.0.0, and text behind the number is
    // ignored, so "4.5.0 NVIDIA 535.54" reads as 4.5.0.
    const Case cases[] = {
        {"OpenGL ES-CM 1.1", ES, 1, 1, 0, nullptr},
        {"OpenGL ES-CL 1.0 Vendor", ES, 1, 0, 0, nullptr},
        {"OpenGL ES 3.0 Mesa 23.2.1", ES, 3, 0, 0, nullptr},
        {"OpenGL ES 3.2.5 Vendor", ES, 3, 2, 5, nullptr},
        {"4.5.0 NVIDIA 535.54", GL, 4, 5, 0, nullptr},
        {"4.6.1 Compatibility Profile", GL, 4, 6, 1, nullptr},
        {"3.3 Mesa 23.0", GL, 3, 3, 0, nullptr},
        {"2.1", GL, 2, 1, 0, nullptr},
        {"7", GL, 7, 0, 0, nullptr},
        // Only the first matching prefix is skipped.
        {"OpenGL ES-CM OpenGL ES 1.1", ES, 0, 0, 0, noVersion},
        // Without the trailing space it is no OpenGL ES prefix, and no number follows.
        {"OpenGL ES3.0", GL, 0, 0, 0, noVersion},
        {"OpenGL ES-CM1.1", GL, 0, 0, 0, noVersion},
        {"OpenGL 4.5", GL, 0, 0, 0, noVersion},
        {"OpenGL ES ", ES, 0, 0, 0, noVersion},
        {"", GL, 0, 0, 0, noVersion},
        {nullptr, GL, 0, 0, 0, "Failed to retrieve context version string"},
    };
    for (const Case& c : cases) {
        resetWindow();
        fake.glVersion = c.version;
        // Building a std::string from a null pointer is undefined, so the null row gets a label of
        // its own.
        const std::string label = c.version ? c.version : "(null)";
        EXPECT_EQ(refresh(), c.error == nullptr) << label;
        if (c.error)
            EXPECT_TRUE(reportedOnly(TOVU_PLATFORM_ERROR, c.error)) << label;
        else
            EXPECT_TRUE(reportedNothing()) << label;
        // The record is checked for failing rows too. The API is settled before the number is
        // looked for: "OpenGL ES " leaves OpenGL ES with version 0.0.0, and a null string leaves
        // OpenGL.
        EXPECT_EQ(window->context.api, c.api) << label;
        EXPECT_EQ(window->context.major, c.major) << label;
        EXPECT_EQ(window->context.minor, c.minor) << label;
        EXPECT_EQ(window->context.revision, c.revision) << label;
    }
}

// Each attribute is read only where the context can answer for it. Flags need OpenGL 3.0 and the
// profile needs 3.2, while robustness and release behaviour depend on an extension instead of a
// version. Whatever cannot be read, or has an unknown value, stays zero and is not an error.
TEST_F(ContextTest, FlagsProfileRobustnessAndReleaseAreReadBack) {
    struct Case {
        const char* what;
        const char* version;
        std::vector<std::string> extensions;
        std::map<unsigned int, int> integers;
        // The last input of a row, passed to refresh(); the fields after it are the values
        // expected in the record.
        bool debugRequested;
        bool forward, debug;
        int profile, robustness, release;
    };
    const int CORE = TOVU_OPENGL_CORE_PROFILE, COMPAT = TOVU_OPENGL_COMPAT_PROFILE;
    // In the flags, bit 1 is forward compatibility and bit 2 is debug; in the profile mask, bit 1
    // is core and bit 2 is compatibility. So flags 3 on a 2.1 context set nothing, and mask 3 on
    // 4.6 gives the compatibility profile. The robustness extension goes by API: GL_ARB_robustness
    // for OpenGL, GL_EXT_robustness for OpenGL ES. A release behaviour of 0 is a real answer,
    // "none", and is told from "not read" by the extension.
    const Case cases[] = {
        {"3.1 forward-compatible has no profile",
         "3.1.0",
         {},
         {{FLAGS, 1}, {PROFILE_MASK, 1}},
         false,
         true,
         false,
         0,
         0,
         0},
        {"2.1 reads no flags", "2.1 Mesa", {}, {{FLAGS, 3}}, true, false, false, 0, 0, 0},
        {"debug bit", "3.0", {}, {{FLAGS, 2}}, false, false, true, 0, 0, 0},
        {"debug output extension with debug requested",
         "3.3",
         {"GL_ARB_debug_output"},
         {},
         true,
         false,
         true,
         0,
         0,
         0},
        {"debug output extension without request",
         "3.3",
         {"GL_ARB_debug_output"},
         {},
         false,
         false,
         false,
         0,
         0,
         0},
        {"debug requested without the extension", "4.0", {}, {}, true, false, false, 0, 0, 0},
        {"core profile", "3.2", {}, {{PROFILE_MASK, 1}}, false, false, false, CORE, 0, 0},
        {"compatibility bit wins",
         "4.6",
         {},
         {{PROFILE_MASK, 3}},
         false,
         false,
         false,
         COMPAT,
         0,
         0},
        {"no bit but the compatibility extension",
         "3.2",
         {"GL_ARB_compatibility"},
         {},
         false,
         false,
         false,
         COMPAT,
         0,
         0},
        {"no bit, no extension", "3.2", {}, {}, false, false, false, 0, 0, 0},
        {"lose context on reset",
         "3.3",
         {"GL_ARB_robustness"},
         {{RESET_STRATEGY, LOSE_CONTEXT}},
         false,
         false,
         false,
         0,
         TOVU_LOSE_CONTEXT_ON_RESET,
         0},
        {"no reset notification",
         "2.0",
         {"GL_ARB_robustness"},
         {{RESET_STRATEGY, NO_NOTIFICATION}},
         false,
         false,
         false,
         0,
         TOVU_NO_RESET_NOTIFICATION,
         0},
        {"unknown reset strategy",
         "3.3",
         {"GL_ARB_robustness"},
         {{RESET_STRATEGY, 1}},
         false,
         false,
         false,
         0,
         0,
         0},
        {"strategy without the extension",
         "3.3",
         {},
         {{RESET_STRATEGY, LOSE_CONTEXT}},
         false,
         false,
         false,
         0,
         0,
         0},
        {"OpenGL ES robustness",
         "OpenGL ES 3.0",
         {"GL_EXT_robustness"},
         {{RESET_STRATEGY, LOSE_CONTEXT}, {FLAGS, 1}, {PROFILE_MASK, 1}},
         false,
         false,
         false,
         0,
         TOVU_LOSE_CONTEXT_ON_RESET,
         0},
        {"OpenGL ES ignores the desktop extension",
         "OpenGL ES 2.0",
         {"GL_ARB_robustness"},
         {{RESET_STRATEGY, LOSE_CONTEXT}},
         false,
         false,
         false,
         0,
         0,
         0},
        {"release behaviour none",
         "4.5",
         {"GL_KHR_context_flush_control"},
         {{RELEASE_BEHAVIOR, 0}},
         false,
         false,
         false,
         0,
         0,
         TOVU_RELEASE_BEHAVIOR_NONE},
        {"release behaviour flush",
         "OpenGL ES 3.1",
         {"GL_KHR_context_flush_control"},
         {{RELEASE_BEHAVIOR, RELEASE_FLUSH}},
         false,
         false,
         false,
         0,
         0,
         TOVU_RELEASE_BEHAVIOR_FLUSH},
        {"unknown release behaviour",
         "4.5",
         {"GL_KHR_context_flush_control"},
         {{RELEASE_BEHAVIOR, 7}},
         false,
         false,
         false,
         0,
         0,
         0},
    };
    for (const Case& c : cases) {
        resetWindow();
        fake.glVersion = c.version;
        // Both forms of the list are filled because the row's version decides which one is
        // consulted: the string below 3.0, the indexed list from 3.0 on.
        offerExtensions(c.extensions);
        fake.glIntegers = c.integers;
        ASSERT_TRUE(refresh(c.debugRequested)) << c.what;
        EXPECT_TRUE(reportedNothing()) << c.what;
        EXPECT_EQ(window->context.forward, c.forward) << c.what;
        EXPECT_EQ(window->context.debug, c.debug) << c.what;
        EXPECT_EQ(window->context.profile, c.profile) << c.what;
        EXPECT_EQ(window->context.robustness, c.robustness) << c.what;
        EXPECT_EQ(window->context.release, c.release) << c.what;
    }
}

TEST_F(ContextTest, IndexedQueryIsLookedUpFromVersionThree) {
    fake.glVersion = "2.1";
    ASSERT_TRUE(refresh());
    // Below 3.0 the entry point is not even asked for, so its absence there cannot make the
    // refresh fail.
    EXPECT_EQ(window->context.GetStringi, nullptr);
    EXPECT_EQ(fakeCalls("GetProcAddress:glGetStringi"), 0);

    resetWindow();
    fake.glVersion = "3.0";
    ASSERT_TRUE(refresh());
    EXPECT_NE(window->context.GetStringi, nullptr);

    resetWindow();
    // The version is still "3.0" from above, so the lookup is required and its failure makes the
    // whole refresh fail.
    fake.getStringiMissing = true;
    EXPECT_FALSE(refresh());
    EXPECT_TRUE(reportedOnly(TOVU_PLATFORM_ERROR, "Entry point retrieval is broken"));
}

TEST(ExtensionString, MatchesWholeWordsOnly) {
    struct Case {
        const char* name;
        const char* list;
        bool found;
    };
    // A match counts only when it starts at the list's beginning or after a space and ends at a
    // space or the list's end. After a partial match the search has to go on: in "XGL_B GL_BB
    // GL_B" only the third word counts. An empty name is not found, whereas a name with a space in
    // it matches a run of whole words.
    const Case cases[] = {
        {"GL_A", "GL_A GL_B GL_C", true},
        {"GL_B", "GL_A GL_B GL_C", true},
        {"GL_C", "GL_A GL_B GL_C", true},
        {"GL_A", "GL_A", true},
        {"GL_A", "GL_AB GL_B", false},       // beginning of a longer word
        {"GL_B", "GL_A XGL_B", false},       // end of a longer word
        {"GL_B", "GL_A XGL_BX", false},      // inside a longer word
        {"GL_B", "XGL_B GL_BB GL_B", true},  // a later whole word after partial ones
        {"GL_B", "GL_A  GL_B ", true},       // extra spaces
        {"GL_A", "", false},
        {"", "GL_A GL_B", false},
        {"", "", false},
        {"GL_A GL_B", "GL_A GL_B GL_C", true},
        // Right behind a partial match is still inside that word, not at the list's start.
        {"G", "GG", false},
        {"GL_A", "GL_AGL_A", false},
        {"GL_A", "GL_AGL_A GL_A", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(_tovuStringInExtensionString(c.name, c.list), c.found)
            << "\"" << c.name << "\" in \"" << c.list << "\"";
}

TEST_F(ContextTest, ExtensionSupportedSearchesTheClientListThenThePlatformList) {
    fake.glVersion = "2.1";
    ASSERT_TRUE(refresh());
    // Offered after the refresh, which shows that the list is read at the time of the query and
    // not stored with the context.
    offerExtensions({"GL_ARB_one", "GL_ARB_two"});
    fake.platformExtensions = "GLX_ARB_create_context";
    fake.calls.clear();

    EXPECT_EQ(tovuExtensionSupported("GL_ARB_two"), 1);
    // A name found in the client list ends the search, so the platform is not asked.
    EXPECT_EQ(fakeCalls("PlatformExtensionSupported"), 0);
    EXPECT_EQ(tovuExtensionSupported("GLX_ARB_create_context"), 1);
    // The beginning of "GL_ARB_one" is no match. The query falls through to the platform, which
    // makes the second of the two calls counted next.
    EXPECT_EQ(tovuExtensionSupported("GL_ARB_on"), 0);
    EXPECT_EQ(fakeCalls("PlatformExtensionSupported"), 2);
    EXPECT_TRUE(reportedNothing());

    // A null client list is an error that ends the query. The platform list does hold the name,
    // but it is not consulted: the answer is 0 and the call count stays at two.
    fake.glExtensions = nullptr;
    EXPECT_EQ(tovuExtensionSupported("GLX_ARB_create_context"), 0);
    EXPECT_TRUE(reportedOnly(TOVU_PLATFORM_ERROR, "Failed to retrieve extension string"));
    EXPECT_EQ(fakeCalls("PlatformExtensionSupported"), 2);
}

TEST_F(ContextTest, ExtensionSupportedUsesTheIndexedListFromVersionThree) {
    fake.glVersion = "3.3";
    ASSERT_TRUE(refresh());
    fake.glIndexedExtensions = {"GL_ARB_one", "GL_ARB_two", "GL_ARB_three"};
    // Present only in the string form, so finding it on a 3.3 context would mean that the wrong
    // list was read.
    fake.glExtensions = "GL_ARB_only_in_the_old_list";
    fake.platformExtensions = "GLX_EXT_swap_control";
    fake.calls.clear();

    EXPECT_EQ(tovuExtensionSupported("GL_ARB_three"), 1);
    EXPECT_EQ(tovuExtensionSupported("GL_ARB_only_in_the_old_list"), 0);
    EXPECT_EQ(tovuExtensionSupported("GL_ARB_thr"), 0);  // exact names only
    EXPECT_EQ(tovuExtensionSupported("GLX_EXT_swap_control"), 1);
    EXPECT_TRUE(reportedNothing());

    // The fake now fails at index 1. "GL_ARB_three" sits at index 2 and is out of reach, while
    // "GL_ARB_one" at index 0 is found before the failure.
    fake.indexedFailAt = 1;
    EXPECT_EQ(tovuExtensionSupported("GL_ARB_three"), 0);
    EXPECT_TRUE(reportedOnly(TOVU_PLATFORM_ERROR, "Failed to retrieve extension string 1"));
    fake.calls.clear();
    // The client list is walked first even for a platform name, so this query meets the failing
    // index and stops there without asking the platform.
    EXPECT_EQ(tovuExtensionSupported("GLX_EXT_swap_control"), 0);
    EXPECT_TRUE(reportedOnly(TOVU_PLATFORM_ERROR, "Failed to retrieve extension string 1"));
    EXPECT_EQ(fakeCalls("PlatformExtensionSupported"), 0);
    // A name found before the failing index is still found.
    EXPECT_EQ(tovuExtensionSupported("GL_ARB_one"), 1);
}

TEST_F(ContextTest, ExtensionSupportedNeedsAContextAndAName) {
    EXPECT_EQ(tovuExtensionSupported(""), 0);
    EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE, "Invalid value for parameter"));
    EXPECT_EQ(tovuExtensionSupported(nullptr), 0);
    EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE, "Invalid value for parameter"));

    fake.current = nullptr;
    // The empty name is wrong here as well, but the context is checked first, so only that error
    // is reported.
    EXPECT_EQ(tovuExtensionSupported(""), 0);
    EXPECT_TRUE(reportedOnly(TOVU_NO_CURRENT_CONTEXT, "There is no current context"));
    EXPECT_EQ(tovuExtensionSupported("GL_ARB_fake"), 0);
    EXPECT_TRUE(reportedOnly(TOVU_NO_CURRENT_CONTEXT, "There is no current context"));
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(ContextTest, MakeCurrentCallsTheBackendOnlyForAChange) {
    TovuWindow* other = _tovuAllocRecord<TovuWindow>();

    // The set-up has already made this window current in the fake, so there is nothing to change
    // and the backend is left alone.
    tovuMakeContextCurrent(window);
    EXPECT_EQ(fakeCalls("MakeContextCurrent"), 0);

    tovuMakeContextCurrent(other);
    EXPECT_EQ(fakeCalls("MakeContextCurrent"), 1);
    EXPECT_EQ(tovuGetCurrentContext(), other);

    // Null releases the current context. That is a change and reaches the backend; the same
    // request repeated below is not, so the count stays at two: one call for the other window and
    // one for null.
    tovuMakeContextCurrent(nullptr);
    EXPECT_EQ(fake.calls.back(), "MakeContextCurrent:null");
    EXPECT_EQ(tovuGetCurrentContext(), nullptr);

    tovuMakeContextCurrent(nullptr);
    EXPECT_EQ(fakeCalls("MakeContextCurrent"), 2);
    EXPECT_TRUE(reportedNothing());
    // By now no context is current, so the record can be freed without leaving the fake pointing
    // at it.
    _tovuFree(other);
}

TEST_F(ContextTest, SwapIntervalAndProcAddressNeedAContextSwapBuffersDoesNot) {
    tovuSwapInterval(1);
    EXPECT_EQ(fake.swapInterval, 1);
    EXPECT_NE(tovuGetProcAddress("glGetStringi"), nullptr);
    // An unknown function is an ordinary null answer from the backend, not an error.
    EXPECT_EQ(tovuGetProcAddress("glUnknown"), nullptr);
    EXPECT_EQ(fake.calls.back(), "GetProcAddress:glUnknown");
    EXPECT_TRUE(reportedNothing());

    // The system's lookup would read through a null name.
    EXPECT_EQ(tovuGetProcAddress(nullptr), nullptr);
    EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE, "Null function name"));

    fake.current = nullptr;
    fake.calls.clear();
    // Refused before the backend is reached, so the interval stays at the 1 set above.
    tovuSwapInterval(0);
    EXPECT_TRUE(reportedOnly(TOVU_NO_CURRENT_CONTEXT, "There is no current context"));
    EXPECT_EQ(tovuGetProcAddress("glGetStringi"), nullptr);
    EXPECT_TRUE(reportedOnly(TOVU_NO_CURRENT_CONTEXT, "There is no current context"));
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(fake.swapInterval, 1);

    // The window to swap is given as an argument, so this works although no context is current.
    tovuSwapBuffers(window);
    EXPECT_EQ(fakeCalls("SwapBuffers"), 1);
    EXPECT_TRUE(reportedNothing());
}

// ---- through window creation --------------------------------------------------------------

class ContextCreationTest : public CoreTest {};

// Follows the whole path: the hints become the request, the new context's attributes are read
// back, and the version found is compared with the one wanted. The first row fails at the
// comparison (3.1 for a wanted 3.2), the second at the reading back, and the third succeeds.
TEST_F(ContextCreationTest, CreationReadsBackTheContextAndChecksItsVersion) {
    struct Case {
        const char* version;
        int wantMajor, wantMinor;
        bool forward;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"3.1.0 Vendor", 3, 2, false, TOVU_VERSION_UNAVAILABLE,
         "The requested client API version is unavailable"},
        {"OpenGL ES3.0", 1, 0, false, TOVU_PLATFORM_ERROR,
         "No version found in context version string"},
        {"3.1.4 Vendor", 3, 1, true, 0, nullptr},
    };
    for (const Case& c : cases) {
        fake.glVersion = c.version;
        fake.glIntegers = {{FLAGS, 1}, {PROFILE_MASK, 1}};
        // Hints persist between window creations, so they are reset before each row sets its own.
        tovuDefaultWindowHints();
        tovuWindowHint(TOVU_CONTEXT_VERSION_MAJOR, c.wantMajor);
        tovuWindowHint(TOVU_CONTEXT_VERSION_MINOR, c.wantMinor);
        tovuWindowHint(TOVU_OPENGL_FORWARD_COMPAT, c.forward);
        TovuWindow* created = tovuCreateWindow(320, 240, "context", nullptr, nullptr);
        if (c.code) {
            EXPECT_EQ(created, nullptr) << c.version;
            EXPECT_TRUE(reportedOnly(c.code, c.message)) << c.version;
            // A window refused after its context was made must not leave that context current.
            EXPECT_EQ(tovuGetCurrentContext(), nullptr) << c.version;
            continue;
        }
        ASSERT_NE(created, nullptr) << c.version;
        EXPECT_TRUE(reportedNothing());
        EXPECT_EQ(tovuGetWindowAttrib(created, TOVU_CLIENT_API), TOVU_OPENGL_API);
        EXPECT_EQ(tovuGetWindowAttrib(created, TOVU_CONTEXT_VERSION_MAJOR), 3);
        EXPECT_EQ(tovuGetWindowAttrib(created, TOVU_CONTEXT_VERSION_MINOR), 1);
        EXPECT_EQ(tovuGetWindowAttrib(created, TOVU_CONTEXT_REVISION), 4);
        // Comes from bit 1 of the flags the fake reports.
        EXPECT_EQ(tovuGetWindowAttrib(created, TOVU_OPENGL_FORWARD_COMPAT), 1);
        // The mask does report the core bit, but profiles are read only from 3.2 on and this
        // context is 3.1.
        EXPECT_EQ(tovuGetWindowAttrib(created, TOVU_OPENGL_PROFILE), 0);
        tovuDestroyWindow(created);
    }
}

}  // namespace

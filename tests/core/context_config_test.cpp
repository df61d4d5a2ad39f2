// Context request validation, the version check after creation, and framebuffer choice.
#include "core_fixture.h"

namespace {

constexpr int GL = TOVU_OPENGL_API;
constexpr int ES = TOVU_OPENGL_ES_API;
constexpr int CORE = TOVU_OPENGL_CORE_PROFILE;
constexpr int COMPAT = TOVU_OPENGL_COMPAT_PROFILE;
constexpr int DC = TOVU_DONT_CARE;

const char* const profileValueMessage = "Invalid OpenGL profile";
const char* const profileVersionMessage =
    "Context profiles are only defined for OpenGL version 3.2 and above";
const char* const forwardMessage =
    "Forward-compatibility is only defined for OpenGL version 3.0 and above";
const char* const robustnessMessage = "Invalid context robustness mode";
const char* const releaseMessage = "Invalid context release behavior";

// Each row fills one request, then checks the return value and the error list together: a valid
// row returns true and reports nothing, a broken one returns false and reports the error of the
// first rule it breaks. This is a plain TEST without tovuInit, so validation has to work on an
// uninitialised library.
TEST(ContextConfigValidation, RulesApplyInOrderAndTheFirstBrokenOneIsReported) {
    struct Case {
        int api, major, minor;
        bool forward;
        // A 0 in any of these three means the hint was not set, and it passes validation.
        int profile, robustness, release;
        int code;             // 0: valid
        std::string message;  // the full description of the reported error
    };
    // The version rows pin the last minor of each early major: OpenGL stops at 1.5, 2.1 and 3.3,
    // ES at 1.1 and 2.0, while 4.9, 17.42 and ES 3.7 pass because later minors have no upper
    // limit. Rows that break several rules fix the order. OpenGL 3.4 with bad robustness and
    // release values reports the version, 2.0 with forward compatibility and bad robustness
    // reports forward compatibility, and 2.1 with an unknown profile reports the value, although
    // 2.1 is also too old for profiles.
    const Case cases[] = {
        // Client API.
        // 0 is TOVU_NO_API: no context, and none of the other hints is looked at.
        {TOVU_NO_API, 3, 3, false, 0, 0, 0, 0, ""},
        {0x00030004, 3, 3, false, 0, 0, 0, TOVU_INVALID_ENUM, "Invalid client API"},
        {0x00030003, 3, 3, false, 0, 0, 0, TOVU_INVALID_ENUM, "Invalid client API"},
        // OpenGL versions.
        {GL, 1, 0, false, 0, 0, 0, 0, ""},
        {GL, 1, 5, false, 0, 0, 0, 0, ""},
        {GL, 1, 6, false, 0, 0, 0, TOVU_INVALID_VALUE, "Invalid OpenGL version 1.6"},
        {GL, 2, 1, false, 0, 0, 0, 0, ""},
        {GL, 2, 2, false, 0, 0, 0, TOVU_INVALID_VALUE, "Invalid OpenGL version 2.2"},
        {GL, 3, 3, false, 0, 0, 0, 0, ""},
        {GL, 3, 4, false, 0, 0, 0, TOVU_INVALID_VALUE, "Invalid OpenGL version 3.4"},
        {GL, 4, 9, false, 0, 0, 0, 0, ""},
        {GL, 5, 0, false, 0, 0, 0, 0, ""},
        {GL, 17, 42, false, 0, 0, 0, 0, ""},
        {GL, 0, 0, false, 0, 0, 0, TOVU_INVALID_VALUE, "Invalid OpenGL version 0.0"},
        {GL, -1, 0, false, 0, 0, 0, TOVU_INVALID_VALUE, "Invalid OpenGL version -1.0"},
        {GL, 4, -1, false, 0, 0, 0, TOVU_INVALID_VALUE, "Invalid OpenGL version 4.-1"},
        // Profiles: the value first, then the version.
        {GL, 3, 1, false, CORE, 0, 0, TOVU_INVALID_VALUE, profileVersionMessage},
        {GL, 3, 2, false, CORE, 0, 0, 0, ""},
        {GL, 4, 0, false, COMPAT, 0, 0, 0, ""},
        {GL, 2, 1, false, 0x00032003, 0, 0, TOVU_INVALID_ENUM, profileValueMessage},
        {GL, 2, 2, false, 0x00032003, 0, 0, TOVU_INVALID_VALUE, "Invalid OpenGL version 2.2"},
        // Forward compatibility.
        {GL, 2, 1, true, 0, 0, 0, TOVU_INVALID_VALUE, forwardMessage},
        {GL, 3, 0, true, 0, 0, 0, 0, ""},
        {GL, 3, 1, true, CORE, 0, 0, TOVU_INVALID_VALUE, profileVersionMessage},
        // OpenGL ES: profile and forward compatibility are not examined.
        {ES, 1, 0, false, 0, 0, 0, 0, ""},
        {ES, 1, 1, false, 0, 0, 0, 0, ""},
        {ES, 1, 2, false, 0, 0, 0, TOVU_INVALID_VALUE, "Invalid OpenGL ES version 1.2"},
        {ES, 2, 0, false, 0, 0, 0, 0, ""},
        {ES, 2, 1, false, 0, 0, 0, TOVU_INVALID_VALUE, "Invalid OpenGL ES version 2.1"},
        {ES, 3, 1, false, 0, 0, 0, 0, ""},
        {ES, 3, 7, false, 0, 0, 0, 0, ""},
        {ES, 0, 0, false, 0, 0, 0, TOVU_INVALID_VALUE, "Invalid OpenGL ES version 0.0"},
        {ES, 2, -1, false, 0, 0, 0, TOVU_INVALID_VALUE, "Invalid OpenGL ES version 2.-1"},
        {ES, 2, 0, true, 0x00032003, 0, 0, 0, ""},
        // Robustness, then release behaviour.
        {GL, 3, 3, false, 0, TOVU_NO_RESET_NOTIFICATION, 0, 0, ""},
        {GL, 3, 3, false, 0, TOVU_LOSE_CONTEXT_ON_RESET, 0, 0, ""},
        {ES, 2, 0, false, 0, 0x00031003, 0, TOVU_INVALID_ENUM, robustnessMessage},
        {GL, 3, 3, false, 0, 0, TOVU_RELEASE_BEHAVIOR_FLUSH, 0, ""},
        {GL, 3, 3, false, 0, 0, TOVU_RELEASE_BEHAVIOR_NONE, 0, ""},
        {GL, 3, 3, false, 0, 0, 0x00035003, TOVU_INVALID_ENUM, releaseMessage},
        // Precedence between the rules.
        {GL, 3, 4, false, 0, 0x00031003, 0x00035003, TOVU_INVALID_VALUE,
         "Invalid OpenGL version 3.4"},
        {GL, 3, 3, false, 0, 0x00031003, 0x00035003, TOVU_INVALID_ENUM, robustnessMessage},
        {GL, 2, 0, true, 0, 0x00031003, 0, TOVU_INVALID_VALUE, forwardMessage},
        {0x00030003, 9, 9, true, 0x00032003, 0x00031003, 0x00035003, TOVU_INVALID_ENUM,
         "Invalid client API"},
        {TOVU_NO_API, 9, 9, true, 0x00032003, 0x00031003, 0x00035003, 0, ""},
    };
    // No fixture installs the recorder for a plain TEST, so the test does it here and removes it
    // at the end.
    tovuSetErrorCallback(recordError);
    for (const Case& c : cases) {
        // Emptying the list per row keeps an error left by one failing row from failing the next
        // one too.
        reportedErrors().clear();
        // Value-initialised, so fields the table has no column for start as zero or null.
        TovuCtxConfig config{};
        config.api = c.api;
        config.major = c.major;
        config.minor = c.minor;
        config.forward = c.forward;
        config.profile = c.profile;
        config.robustness = c.robustness;
        config.release = c.release;
        config.debug = true;  // never examined
        // Api and version identify the row in a failure message, since the loop runs all rows from
        // the same source lines.
        const std::string label = "api " + std::to_string(c.api) + " version " +
                                  std::to_string(c.major) + "." + std::to_string(c.minor);
        EXPECT_EQ(_tovuIsValidContextConfig(&config), c.code == 0) << label;
        if (c.code)
            EXPECT_TRUE(reportedOnly(c.code, c.message)) << label;
        else
            EXPECT_TRUE(reportedNothing()) << label;
    }
    // The callback and the error list are global and outlive this test, so both are put back for
    // whichever test runs next.
    tovuSetErrorCallback(nullptr);
    reportedErrors().clear();
}

// Checks the version test that runs after a context was made. The window record is allocated
// directly instead of through tovuCreateWindow, so a test can write any version into its context,
// and the fixture has to free it itself.
class CreatedContextTest : public CoreTest {
protected:
    void TearDown() override {
        // The fake must stop pointing at the record before it is freed; otherwise the termination
        // in the base TearDown would run with a dangling current window.
        fake.current = nullptr;
        _tovuFree(window);
        CoreTest::TearDown();
    }
    // A zeroed window record made current, as a created window is during the check.
    TovuWindow* window = _tovuAllocRecord<TovuWindow>();
};

TEST_F(CreatedContextTest, ContextBelowTheRequestedVersionIsRefused) {
    struct Case {
        int wantMajor, wantMinor, gotMajor, gotMinor;
        bool accepted;
    };
    // Major decides first and minor counts only when the majors are equal. For a request of 3.2,
    // 4.0 passes although 0 is less than 2, and 2.9 fails although 9 is greater than 2. A newer
    // context than asked for is accepted, as 3.3 for 3.2 and 3.0 for 2.0 show.
    const Case cases[] = {
        {3, 2, 3, 1, false}, {3, 2, 3, 2, true}, {3, 2, 3, 3, true},  {3, 2, 4, 0, true},
        {3, 2, 2, 9, false}, {1, 0, 1, 0, true}, {4, 6, 4, 5, false}, {2, 0, 3, 0, true},
    };
    // The check receives the request alone, so it has to find the created context through the
    // window that is current. One record serves all rows; only its version numbers change.
    fake.current = window;
    for (const Case& c : cases) {
        window->context.major = c.gotMajor;
        window->context.minor = c.gotMinor;
        // Everything but the version is accepted whatever it is.
        window->context.api = TOVU_OPENGL_ES_API;
        window->context.profile = TOVU_OPENGL_COMPAT_PROFILE;
        TovuCtxConfig config{TOVU_OPENGL_API,
                             c.wantMajor,
                             c.wantMinor,
                             true,
                             true,
                             TOVU_OPENGL_CORE_PROFILE,
                             TOVU_LOSE_CONTEXT_ON_RESET,
                             0,
                             nullptr};
        const std::string label = std::to_string(c.wantMajor) + "." + std::to_string(c.wantMinor) +
                                  " got " + std::to_string(c.gotMajor) + "." +
                                  std::to_string(c.gotMinor);
        EXPECT_EQ(_tovuIsValidContext(&config), c.accepted) << label;
        if (c.accepted)
            EXPECT_TRUE(reportedNothing()) << label;
        else
            EXPECT_TRUE(reportedOnly(TOVU_VERSION_UNAVAILABLE,
                                     "The requested client API version is unavailable"))
                << label;
    }
}

// ---- framebuffer choice -------------------------------------------------------------------

// A complete single-sampled double-buffered RGBA8 configuration with depth and stencil.
TovuFbConfig config(uintptr_t handle) {
    // Filled by position, so a change in the member order of TovuFbConfig would shift these values
    // without a compile error. The last two are doublebuffer and handle; the handle only names a
    // candidate in failure messages.
    TovuFbConfig result{8, 8, 8, 8, 24, 8, 0, 0, 0, 0, 0, 0, 0, 0, 1, handle};
    return result;
}

// The desired record as the default hints build it.
TovuFbConfig desiredDefaults() {
    // Equal to config() apart from the handle, so an unmodified candidate matches this request
    // exactly and each row below only has to state its differences.
    TovuFbConfig result{8, 8, 8, 8, 24, 8, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    return result;
}

// One choice to make: a request, the candidates in the order they are offered, and the expected
// winner. The order matters, because equal candidates are settled in favour of the earlier one.
struct FbCase {
    // Printed when the row fails, so it states the rule the row checks.
    const char* what;
    TovuFbConfig desired;
    std::vector<TovuFbConfig> candidates;
    int chosen;  // index into candidates, -1 for none
};

template <typename Change>
TovuFbConfig with(TovuFbConfig base, Change change) {
    // The base was taken by value, so the change touches a copy and the shared desired record
    // stays as it was for the following rows.
    change(base);
    return base;
}

// The rows rank candidates in four steps: buffering and stereo rule a candidate out, then the
// number of missing buffers counts, then the colour distance, then the distance of the remaining
// channels. A later step matters only when the earlier ones tie, so most rows make the winner
// worse in a later step to show that it is not consulted.
TEST(FramebufferChoice, HardConstraintsThenMissingBuffersThenColourThenExtra) {
    const TovuFbConfig desired = desiredDefaults();
    const FbCase cases[] = {
        {"single buffering is never given a double-buffered configuration",
         with(desired, [](TovuFbConfig& c) { c.doublebuffer = 0; }),
         {config(1), with(config(2),
                          [](TovuFbConfig& c) {
                              // This is the only single-buffered candidate, so it wins despite its
                              // 4-bit colour and missing depth buffer; the perfect match beside it
                              // is ruled out before any scoring.
                              c.doublebuffer = 0;
                              c.redBits = c.greenBits = c.blueBits = 4;
                              c.depthBits = 0;
                          })},
         1},
        {"no single-buffered candidate gives nothing",
         with(desired, [](TovuFbConfig& c) { c.doublebuffer = 0; }),
         {config(1), config(2)},
         -1},
        {"double buffering skips single-buffered candidates",
         desired,
         {with(config(1), [](TovuFbConfig& c) { c.doublebuffer = 0; }),
          with(config(2), [](TovuFbConfig& c) { c.redBits = 5; })},
         1},
        {"stereo is never given a mono configuration",
         with(desired, [](TovuFbConfig& c) { c.stereo = 1; }),
         {config(1), with(config(2),
                          [](TovuFbConfig& c) {
                              // Being stereo is enough here. The other candidate matches the
                              // 24-bit depth exactly but is mono and is never scored.
                              c.stereo = 1;
                              c.depthBits = 16;
                          })},
         1},
        {"stereo without a stereo candidate gives nothing",
         with(desired, [](TovuFbConfig& c) { c.stereo = 1; }),
         {config(1)},
         -1},
        {"mono accepts stereo",
         desired,
         {with(config(1), [](TovuFbConfig& c) { c.stereo = 1; })},
         0},
        {"a smaller depth buffer beats none at all",
         desired,
         {with(config(1), [](TovuFbConfig& c) { c.depthBits = 0; }), with(config(2),
                                                                          [](TovuFbConfig& c) {
                                                                              // A 16-bit depth buffer is smaller than the 24 bits
                                                                              // asked for but is not missing, so this candidate
                                                                              // has nothing missing against one for the other. The
                                                                              // 5-6-5 colour would lose on distance but is not
                                                                              // reached.
                                                                              c.depthBits = 16;
                                                                              c.redBits =
                                                                                  c.blueBits = 5;
                                                                              c.greenBits = 6;
                                                                          })},
         1},
        {"each missing alpha, stencil or sample buffer counts one",
         with(desired, [](TovuFbConfig& c) { c.samples = 4; }),
         {with(config(1),
               [](TovuFbConfig& c) {
                   // No samples and no stencil make two missing buffers.
                   c.samples = 0;
                   c.stencilBits = 0;
               }),
          with(config(2),
               [](TovuFbConfig& c) {
                   // Two samples where four were asked for is not missing, so only the absent
                   // alpha counts, making one. The third candidate has nothing missing and wins
                   // even though its 16 samples are far from 4.
                   c.samples = 2;
                   c.alphaBits = 0;
               }),
          with(config(3), [](TovuFbConfig& c) { c.samples = 16; })},
         2},
        {"identical candidates keep the earliest",
         desired,
         {with(config(1), [](TovuFbConfig& c) { c.redBits = 10; }), config(2), config(3)},
         1},
        {"colour outweighs every other channel",
         desired,
         {with(config(1), [](TovuFbConfig& c) { c.redBits = 9; }), with(config(2),
                                                                        [](TovuFbConfig& c) {
                                                                            // Colour is exact here, while depth, stencil and an
                                                                            // unrequested accumulation channel are all off. A
                                                                            // stencil of 1 bit still counts as present. The
                                                                            // first candidate differs by a single red bit and
                                                                            // loses, because colour is compared before any of
                                                                            // these.
                                                                            c.depthBits = 32;
                                                                            c.stencilBits = 1;
                                                                            c.accumRedBits = 16;
                                                                        })},
         1},
        {"don't-care colour falls to the other channels",
         with(desired, [](TovuFbConfig& c) { c.redBits = c.greenBits = c.blueBits = DC; }),
         {with(config(1), [](TovuFbConfig& c) { c.depthBits = 16; }),
          with(config(2), [](TovuFbConfig& c) { c.redBits = c.greenBits = c.blueBits = 16; })},
         1},
        {"a don't-care extra channel is not scored",
         with(desired, [](TovuFbConfig& c) { c.depthBits = DC; }),
         {with(config(1),
               [](TovuFbConfig& c) {
                   // The missing stencil is the one fault that counts in this row. The second
                   // candidate has no depth buffer at all, but depth was marked don't-care, so it
                   // has nothing missing and wins.
                   c.stencilBits = 0;
                   // Having depth earns nothing when the request does not care about it.
                   c.depthBits = 24;
               }),
          with(config(2), [](TovuFbConfig& c) { c.depthBits = 0; })},
         1},
        {"four aux buffers: two offered count two missing, none counts four",
         with(desired, [](TovuFbConfig& c) { c.auxBuffers = 4; }),
         {with(config(1), [](TovuFbConfig& c) { c.auxBuffers = 0; }),
          with(config(2),
               [](TovuFbConfig& c) {
                   // Two of the four aux buffers are absent, and depth and stencil are gone too: 2
                   // + 1 + 1 = 4 missing, the same as the first candidate, which offers no aux
                   // buffers at all.
                   c.auxBuffers = 2;
                   c.depthBits = 0;
                   c.stencilBits = 0;
               }),
          with(config(3),
               [](TovuFbConfig& c) {
                   // Only the two aux buffers are missing here, the lowest count of the three, so
                   // this candidate wins before its 1-bit red is looked at.
                   c.auxBuffers = 2;
                   c.redBits = 1;
               })},
         2},
        {"aux buffers do not enter the extra distance",
         with(desired, [](TovuFbConfig& c) { c.auxBuffers = 2; }),
         {with(config(1),
               [](TovuFbConfig& c) {
                   // Six aux buffers more than requested and alpha off by one bit. If the surplus
                   // counted as distance, this candidate would lose to the next one.
                   c.auxBuffers = 8;
                   c.alphaBits = 7;
               }),
          with(config(2),
               [](TovuFbConfig& c) {
                   // The aux count is exact, but alpha is off by two bits, so this one is further
                   // away than the first.
                   c.auxBuffers = 2;
                   c.alphaBits = 6;
               })},
         0},
        {"sRGB is a single point of extra distance",
         with(desired, [](TovuFbConfig& c) { c.sRGB = 1; }),
         {with(config(1),
               [](TovuFbConfig& c) {
                   // sRGB matches but alpha is two bits short, which costs more than the single
                   // point the other candidate pays for lacking sRGB.
                   c.sRGB = 1;
                   c.alphaBits = 6;
               }),
          config(2)},
         1},
        {"sRGB decides between otherwise equal candidates",
         with(desired, [](TovuFbConfig& c) { c.sRGB = 1; }),
         {config(1), with(config(2), [](TovuFbConfig& c) { c.sRGB = 1; })},
         1},
        {"no candidates gives nothing", desired, {}, -1},
    };
    for (const FbCase& c : cases) {
        // An empty candidate list is passed with a count of 0, so the pointer is not to be read
        // then.
        const TovuFbConfig* chosen = _tovuChooseFBConfig(
            &c.desired, c.candidates.data(), static_cast<unsigned int>(c.candidates.size()));
        // A negative index stands for no usable candidate, which the chooser answers with null.
        if (c.chosen < 0) {
            EXPECT_EQ(chosen, nullptr) << c.what;
        } else {
            // Addresses are compared, not contents: the result has to point into the caller's
            // array, and between identical candidates only the address tells which one was taken.
            EXPECT_EQ(chosen, c.candidates.data() + c.chosen)
                << c.what << ": got handle " << (chosen ? chosen->handle : 0);
        }
    }
}

}  // namespace

// Window hints and their translation into the configurations handed to the backend.
#include "core_fixture.h"

#include <cstring>

namespace {

// The tests write hints through tovuWindowHint and read the result at two places: the raw ints in
// _tovu.hints, and the framebuffer, window and context configurations the fake backend keeps from
// the last tovuCreateWindow. Hints are library-wide state, so a value set once applies to later
// windows until tovuDefaultWindowHints or a new initialisation resets it. The first tests walk a
// table of tokens, fields and defaults; the later ones create windows and follow the values into
// the configurations and the window record. Storing a hint checks only the token, while a bad
// value shows up at creation.
class HintsTest : public CoreTest {};

// Ties a public token to the member that stores it. The pointer to member lets one loop read and
// write any of the fields, which works only while the field is a plain int.
struct HintDefault {
    int token;
    int TovuHints::*field;
    int value;
};

// The table loops below cover just the hints listed here, so a new hint needs a row to have its
// default, its storage and its reset checked.
const HintDefault hintDefaults[] = {
    {TOVU_RED_BITS, &TovuHints::redBits, 8},
    {TOVU_GREEN_BITS, &TovuHints::greenBits, 8},
    {TOVU_BLUE_BITS, &TovuHints::blueBits, 8},
    {TOVU_ALPHA_BITS, &TovuHints::alphaBits, 8},
    {TOVU_DEPTH_BITS, &TovuHints::depthBits, 24},
    {TOVU_STENCIL_BITS, &TovuHints::stencilBits, 8},
    {TOVU_ACCUM_RED_BITS, &TovuHints::accumRedBits, 0},
    {TOVU_ACCUM_GREEN_BITS, &TovuHints::accumGreenBits, 0},
    {TOVU_ACCUM_BLUE_BITS, &TovuHints::accumBlueBits, 0},
    {TOVU_ACCUM_ALPHA_BITS, &TovuHints::accumAlphaBits, 0},
    {TOVU_AUX_BUFFERS, &TovuHints::auxBuffers, 0},
    {TOVU_STEREO, &TovuHints::stereo, 0},
    {TOVU_RESIZABLE, &TovuHints::resizable, 1},
    {TOVU_VISIBLE, &TovuHints::visible, 1},
    {TOVU_DECORATED, &TovuHints::decorated, 1},
    {TOVU_FOCUSED, &TovuHints::focused, 1},
    {TOVU_AUTO_ICONIFY, &TovuHints::autoIconify, 1},
    {TOVU_FLOATING, &TovuHints::floating, 0},
    {TOVU_SAMPLES, &TovuHints::samples, 0},
    {TOVU_SRGB_CAPABLE, &TovuHints::sRGB, 0},
    {TOVU_REFRESH_RATE, &TovuHints::refreshRate, TOVU_DONT_CARE},
    {TOVU_DOUBLEBUFFER, &TovuHints::doublebuffer, 1},
    {TOVU_CLIENT_API, &TovuHints::api, TOVU_OPENGL_API},
    {TOVU_CONTEXT_VERSION_MAJOR, &TovuHints::major, 1},
    {TOVU_CONTEXT_VERSION_MINOR, &TovuHints::minor, 0},
    {TOVU_OPENGL_FORWARD_COMPAT, &TovuHints::forward, 0},
    {TOVU_OPENGL_DEBUG_CONTEXT, &TovuHints::debug, 0},
    {TOVU_OPENGL_PROFILE, &TovuHints::profile, TOVU_OPENGL_ANY_PROFILE},
    {TOVU_CONTEXT_ROBUSTNESS, &TovuHints::robustness, TOVU_NO_ROBUSTNESS},
    {TOVU_CONTEXT_RELEASE_BEHAVIOR, &TovuHints::release, TOVU_ANY_RELEASE_BEHAVIOR},
    {TOVU_SCALE_TO_MONITOR, &TovuHints::scaleToMonitor, 0},
    {TOVU_MAXIMIZED, &TovuHints::maximized, 0},
};

TEST_F(HintsTest, InitialisationSetsEveryDefault) {
    // Reads the fields before any hint call, so what it sees is the state that initialisation left
    // behind.
    for (const auto& hint : hintDefaults)
        EXPECT_EQ(_tovu.hints.*hint.field, hint.value) << "hint 0x" << std::hex << hint.token;
}

TEST_F(HintsTest, EachTokenStoresItsValueUnvalidatedInItsOwnField) {
    for (const auto& hint : hintDefaults) {
        // Starting each round from the defaults keeps the -12345 of earlier rounds out of the way.
        // Otherwise a token that also wrote into a field already tested would leave the same value
        // there and go unnoticed.
        tovuDefaultWindowHints();
        TovuHints expected = _tovu.hints;
        // The expected state is the defaults with one field changed. For TOVU_RED_BITS that is
        // redBits at -12345 and the rest untouched, so comparing the whole struct catches a write
        // to a wrong field as well as a missing one.
        expected.*hint.field = -12345;
        tovuWindowHint(hint.token, -12345);
        EXPECT_EQ(std::memcmp(&_tovu.hints, &expected, sizeof(expected)), 0)
            << "hint 0x" << std::hex << hint.token;
    }
    // -12345 makes no sense as a bit depth or a version, yet storing it reports nothing: values
    // are not judged at this point.
    EXPECT_TRUE(reportedNothing());
}

TEST_F(HintsTest, DefaultWindowHintsUndoesChanges) {
    // 77 differs from the numeric defaults 0, 1, 8 and 24, so a field that the reset forgot cannot
    // pass by chance.
    for (const auto& hint : hintDefaults) tovuWindowHint(hint.token, 77);
    tovuDefaultWindowHints();
    for (const auto& hint : hintDefaults) EXPECT_EQ(_tovu.hints.*hint.field, hint.value);
}

TEST_F(HintsTest, NextInitialisationResetsHints) {
    tovuWindowHint(TOVU_SAMPLES, 4);
    tovuWindowHint(TOVU_VISIBLE, 0);
    // Both hints were moved off their defaults, samples from 0 to 4 and visible from 1 to 0, so a
    // value surviving the restart would show.
    tovuTerminate();
    ASSERT_TRUE(tovuInit());
    EXPECT_EQ(_tovu.hints.samples, 0);
    EXPECT_EQ(_tovu.hints.visible, 1);
}

TEST_F(HintsTest, AttributeOnlyAndUnknownTokensAreRejected) {
    const TovuHints before = _tovu.hints;
    // Some of these tokens name real attributes that can be queried but not hinted. The error is
    // checked after each call, so the message can tell which token was wrongly accepted.
    for (int token : {TOVU_ICONIFIED, TOVU_CONTEXT_REVISION, 0, -1, 0x00021011, 0x0002FFFF}) {
        tovuWindowHint(token, 3);
        EXPECT_TRUE(reportedOnly(TOVU_INVALID_ENUM, "Invalid window hint"))
            << "token 0x" << std::hex << token;
    }
    // Compared once after the loop: the value 3 must not have landed in any field during any
    // round.
    EXPECT_EQ(std::memcmp(&_tovu.hints, &before, sizeof(before)), 0);
}

TEST_F(HintsTest, InvalidContextVersionIsOnlyReportedAtCreation) {
    // Major 0 joins the default minor 0, which gives the "0.0" in the message below. The hint call
    // itself stays silent; creation finds the bad version and returns null.
    tovuWindowHint(TOVU_CONTEXT_VERSION_MAJOR, 0);
    EXPECT_TRUE(reportedNothing());
    EXPECT_EQ(tovuCreateWindow(64, 48, "t", nullptr, nullptr), nullptr);
    EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE, "Invalid OpenGL version 0.0"));
}

TEST_F(HintsTest, DefaultsTranslateIntoConfigurations) {
    TovuWindow* window = tovuCreateWindow(64, 48, "title", nullptr, nullptr);
    ASSERT_NE(window, nullptr);

    // This is a reference into the fake, so it shows the most recent creation. A test that creates
    // a second window has to copy the record first.
    const TovuFbConfig& fb = fake.lastFbConfig;
    EXPECT_EQ(fb.redBits, 8);
    EXPECT_EQ(fb.greenBits, 8);
    EXPECT_EQ(fb.blueBits, 8);
    EXPECT_EQ(fb.alphaBits, 8);
    EXPECT_EQ(fb.depthBits, 24);
    EXPECT_EQ(fb.stencilBits, 8);
    EXPECT_EQ(fb.accumRedBits + fb.accumGreenBits + fb.accumBlueBits + fb.accumAlphaBits, 0);
    EXPECT_EQ(fb.auxBuffers, 0);
    EXPECT_EQ(fb.stereo, 0);
    EXPECT_EQ(fb.samples, 0);
    EXPECT_EQ(fb.sRGB, 0);
    EXPECT_EQ(fb.doublebuffer, 1);
    EXPECT_EQ(fb.handle, 0u);

    const TovuWndConfig& wnd = fake.lastWndConfig;
    EXPECT_EQ(wnd.width, 64);
    EXPECT_EQ(wnd.height, 48);
    EXPECT_STREQ(wnd.title, "title");
    EXPECT_TRUE(wnd.resizable && wnd.visible && wnd.decorated && wnd.focused && wnd.autoIconify);
    EXPECT_FALSE(wnd.floating);
    EXPECT_FALSE(wnd.scaleToMonitor);
    EXPECT_EQ(wnd.monitor, nullptr);

    const TovuCtxConfig& ctx = fake.lastCtxConfig;
    EXPECT_EQ(ctx.api, TOVU_OPENGL_API);
    EXPECT_EQ(ctx.major, 1);
    EXPECT_EQ(ctx.minor, 0);
    EXPECT_FALSE(ctx.forward);
    EXPECT_FALSE(ctx.debug);
    EXPECT_EQ(ctx.profile, TOVU_OPENGL_ANY_PROFILE);
    EXPECT_EQ(ctx.robustness, TOVU_NO_ROBUSTNESS);
    EXPECT_EQ(ctx.release, TOVU_ANY_RELEASE_BEHAVIOR);
    // No hint stands behind share: it comes from the last argument of tovuCreateWindow, null here.
    EXPECT_EQ(ctx.share, nullptr);
}

// Booleans become 1 for any non-zero hint, DONT_CARE included; other fields are copied.
TEST_F(HintsTest, BooleanFieldsTurnAnyNonZeroIntoOne) {
    // The values are chosen to be non-zero but not 1, negative ones included, so that a field
    // turned into a boolean can be told from one that is copied.
    tovuWindowHint(TOVU_STEREO, TOVU_DONT_CARE);
    tovuWindowHint(TOVU_DOUBLEBUFFER, 5);
    tovuWindowHint(TOVU_SRGB_CAPABLE, 5);
    tovuWindowHint(TOVU_SAMPLES, TOVU_DONT_CARE);
    tovuWindowHint(TOVU_DEPTH_BITS, TOVU_DONT_CARE);
    tovuWindowHint(TOVU_VISIBLE, 5);
    tovuWindowHint(TOVU_FLOATING, -3);
    tovuWindowHint(TOVU_RESIZABLE, 0);
    tovuWindowHint(TOVU_SCALE_TO_MONITOR, -2);
    // Forward-compatible contexts exist only from OpenGL 3.0 on, so the version is raised from the
    // default 1.0 to 3.2 along with that hint.
    tovuWindowHint(TOVU_CONTEXT_VERSION_MAJOR, 3);
    tovuWindowHint(TOVU_CONTEXT_VERSION_MINOR, 2);
    tovuWindowHint(TOVU_OPENGL_FORWARD_COMPAT, 9);
    tovuWindowHint(TOVU_OPENGL_DEBUG_CONTEXT, 2);
    // Must be set before the window is created: the hints ask for 3.2, and the fake's context
    // answers with 3.3.0, which is new enough.
    fake.glVersion = "3.3.0";
    TovuWindow* window = tovuCreateWindow(64, 48, "t", nullptr, nullptr);
    ASSERT_NE(window, nullptr);

    EXPECT_EQ(fake.lastFbConfig.stereo, 1);
    EXPECT_EQ(fake.lastFbConfig.doublebuffer, 1);
    // sRGB is copied although it acts like a switch, so 5 stays 5. Code reading this field has to
    // test for non-zero and not compare with 1.
    EXPECT_EQ(fake.lastFbConfig.sRGB, 5);
    EXPECT_EQ(fake.lastFbConfig.samples, TOVU_DONT_CARE);
    EXPECT_EQ(fake.lastFbConfig.depthBits, TOVU_DONT_CARE);

    EXPECT_TRUE(fake.lastWndConfig.visible);
    EXPECT_TRUE(fake.lastWndConfig.floating);
    EXPECT_FALSE(fake.lastWndConfig.resizable);
    EXPECT_TRUE(fake.lastWndConfig.scaleToMonitor);
    EXPECT_TRUE(fake.lastCtxConfig.forward);
    EXPECT_TRUE(fake.lastCtxConfig.debug);

    // A visible hint of 5 shows the window as 1 does.
    EXPECT_EQ(fakeCalls("ShowWindow:" + fakeName(window)), 1);
    // The window record holds the converted value too: the hint -3 reads back as 1, not as -3.
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_FLOATING), 1);
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_RESIZABLE), 0);
}

TEST_F(HintsTest, FullScreenForcesResizableVisibleFocusedOnly) {
    // Each of these six hints is set against its default. A true resizable, visible or focused
    // below can therefore only come from full screen forcing it, while the other three show that
    // the hint was respected.
    tovuWindowHint(TOVU_RESIZABLE, 0);
    tovuWindowHint(TOVU_VISIBLE, 0);
    tovuWindowHint(TOVU_FOCUSED, 0);
    tovuWindowHint(TOVU_DECORATED, 0);
    tovuWindowHint(TOVU_AUTO_ICONIFY, 0);
    tovuWindowHint(TOVU_FLOATING, 1);
    tovuWindowHint(TOVU_RED_BITS, 5);
    tovuWindowHint(TOVU_GREEN_BITS, 6);
    tovuWindowHint(TOVU_BLUE_BITS, 4);
    tovuWindowHint(TOVU_REFRESH_RATE, 75);
    TovuMonitor* monitor = tovuGetPrimaryMonitor();
    TovuWindow* window = tovuCreateWindow(640, 480, "full", monitor, nullptr);
    ASSERT_NE(window, nullptr);

    const TovuWndConfig& wnd = fake.lastWndConfig;
    EXPECT_TRUE(wnd.resizable);
    EXPECT_TRUE(wnd.visible);
    EXPECT_TRUE(wnd.focused);
    EXPECT_FALSE(wnd.decorated);
    EXPECT_FALSE(wnd.autoIconify);
    EXPECT_TRUE(wnd.floating);
    EXPECT_EQ(wnd.monitor, monitor);

    // The record must agree with the configuration the backend received, including the forced
    // resizable.
    EXPECT_TRUE(window->resizable);
    EXPECT_FALSE(window->decorated);
    EXPECT_FALSE(window->autoIconify);
    EXPECT_TRUE(window->floating);
    EXPECT_EQ(window->monitor, monitor);
    EXPECT_EQ(tovuGetWindowMonitor(window), monitor);

    // The desired mode combines the size arguments, 640 by 480, with the colour hints 5, 6, 4 and
    // the refresh rate hint 75. The three colour depths differ so that swapped channels would
    // fail.
    const TovuVidMode expected{640, 480, 5, 6, 4, 75};
    EXPECT_EQ(std::memcmp(&window->videoMode, &expected, sizeof(expected)), 0);
}

TEST_F(HintsTest, WindowedModeLeavesVideoModeEmpty) {
    TovuWindow* window = tovuCreateWindow(640, 480, "t", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // The colour hints default to 8, yet none of them reaches the record: without a monitor the
    // mode stays all zero.
    const TovuVidMode empty{};
    EXPECT_EQ(std::memcmp(&window->videoMode, &empty, sizeof(empty)), 0);
    EXPECT_EQ(window->monitor, nullptr);
}

// The fields of each record that come from the hints (records have padding: no memcmp).
std::vector<int> fbFields(const TovuFbConfig& c) {
    // Listed by hand, so a field added to the record goes uncompared until it is added here too.
    // The cast of handle lets it share one int vector with the rest.
    return {c.redBits,       c.greenBits,      c.blueBits,     c.alphaBits,
            c.depthBits,     c.stencilBits,    c.accumRedBits, c.accumGreenBits,
            c.accumBlueBits, c.accumAlphaBits, c.auxBuffers,   c.stereo,
            c.samples,       c.sRGB,           c.doublebuffer, static_cast<int>(c.handle)};
}
// Width, height, title and monitor are left out because they come from the arguments of
// tovuCreateWindow and may differ between windows.
std::vector<int> wndFields(const TovuWndConfig& c) {
    return {c.resizable,   c.visible,  c.decorated,     c.focused,
            c.autoIconify, c.floating, c.scaleToMonitor};
}
// Leaves out share, which is an argument as well and differs between the two windows compared
// below.
std::vector<int> ctxFields(const TovuCtxConfig& c) {
    return {c.api, c.major, c.minor, c.forward, c.debug, c.profile, c.robustness, c.release};
}

TEST_F(HintsTest, TwoWindowsWithoutHintChangesGetIdenticalRecords) {
    // Hints off their defaults make the comparison meaningful: if creating a window reset them,
    // the second record would have samples 0 and floating false.
    tovuWindowHint(TOVU_SAMPLES, 4);
    tovuWindowHint(TOVU_FLOATING, 1);
    TovuWindow* first = tovuCreateWindow(64, 48, "one", nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    // Copies, because the second creation overwrites the fake's last records.
    const TovuFbConfig fb1 = fake.lastFbConfig;
    const TovuWndConfig wnd1 = fake.lastWndConfig;
    const TovuCtxConfig ctx1 = fake.lastCtxConfig;

    TovuWindow* second = tovuCreateWindow(32, 16, "two", nullptr, first);
    ASSERT_NE(second, nullptr);
    const TovuWndConfig wnd2 = fake.lastWndConfig;
    const TovuCtxConfig ctx2 = fake.lastCtxConfig;
    EXPECT_EQ(ctx2.share, first);

    // Apart from size, title, monitor and share, the records match field for field.
    EXPECT_EQ(fbFields(fb1), fbFields(fake.lastFbConfig));
    EXPECT_EQ(wndFields(wnd1), wndFields(wnd2));
    EXPECT_EQ(ctxFields(ctx1), ctxFields(ctx2));
    EXPECT_EQ(wnd2.width, 32);
    EXPECT_STREQ(wnd2.title, "two");
}

}  // namespace

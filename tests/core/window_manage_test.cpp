// Window management in the core: every argument checked before the backend hears of it, the
// record keeping what the backends apply, and the attributes an existing window changes.
#include "core_fixture.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace {

using Calls = std::vector<std::string>;

// Each test here starts with a visible 64x48 window, which the fake's log calls w1, and an emptied
// call log. The tests call the public functions and then compare up to three things: the error
// reported, the fields of the TovuWindow record, and the exact strings the fake logged, with their
// order and arguments. Refused calls must leave the record and the log alone, and accepted ones
// must show in the places that concern them. A second fixture further down repeats the calls
// without an initialised library.
class WindowManageTest : public CoreTest {
protected:
    void SetUp() override {
        // The base fixture has to come first, because creating a window needs an initialised
        // library.
        CoreTest::SetUp();
        window = tovuCreateWindow(64, 48, "test", nullptr, nullptr);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // window without checking it again.
        ASSERT_NE(window, nullptr);
        // Creation logs backend calls of its own. Clearing them lets a test expect an exact list,
        // or an empty one.
        fake.calls.clear();
    }
    // The calls of the window management operations, in order.
    static Calls managementCalls() {
        // Works as a filter: creating or showing a window inside a test does not disturb the lists
        // compared. An operation missing here would go unseen in them.
        return callsWith({"SetWindowSizeLimits", "SetWindowAspectRatio", "SetWindowIcon",
                          "RequestWindowAttention", "FocusWindow", "SetWindowOpacity",
                          "SetWindowAttrib"});
    }
    TovuWindow* window = nullptr;
};

// Four bytes per pixel make 1024 bytes, enough for 16x16 and also for the 32x8 image used further
// down. The contents do not matter, as only sizes are compared.
unsigned char pixels[4 * 16 * 16];

TEST_F(WindowManageTest, BadArgumentsAreRefusedBeforeTheBackendAndChangeNothing) {
    const TovuImage good{16, 16, pixels};
    const TovuImage noPixels{16, 16, nullptr};
    const TovuImage zeroWide{0, 16, pixels};
    const TovuImage negativeHigh{16, -1, pixels};
    // 46341 is the smallest side whose square, 2147488281, already passes the largest 32-bit int,
    // 2147483647; 46340 squared is 2147395600 and still fits.
    const TovuImage overflowing{46341, 46341, pixels};  // 46341² × 4 bytes pass 2^31
    // A good image ahead of a bad one: the whole array must be checked before the backend is
    // called, or the first image would already have been handed over.
    const TovuImage mixed[] = {good, zeroWide};
    // Many cases sit right beside an accepted value. -1 is TOVU_DONT_CARE, so -2 is the nearest
    // refused limit; a maximum of 199 is one below its minimum of 200; 32768 is one past 32767. A
    // maximum of 0 is refused although a minimum of 0 is allowed.
    const struct {
        const char* what;
        // Some of the lambdas capture the images above by reference, which a plain function
        // pointer could not hold. The images must therefore outlive this table.
        std::function<void(TovuWindow*)> call;
        int code;
        const char* description;
    } cases[] = {
        {"negative minimum width", [](TovuWindow* w) { tovuSetWindowSizeLimits(w, -2, 1, -1, -1); },
         TOVU_INVALID_VALUE, "Invalid window size limits"},
        {"negative maximum height",
         [](TovuWindow* w) { tovuSetWindowSizeLimits(w, -1, -1, 100, -5); }, TOVU_INVALID_VALUE,
         "Invalid window size limits"},
        {"maximum width below minimum",
         [](TovuWindow* w) { tovuSetWindowSizeLimits(w, 200, 10, 199, 20); }, TOVU_INVALID_VALUE,
         "Invalid window size limits"},
        {"maximum height below minimum",
         [](TovuWindow* w) { tovuSetWindowSizeLimits(w, 10, 200, 20, 100); }, TOVU_INVALID_VALUE,
         "Invalid window size limits"},
        {"zero maximum", [](TovuWindow* w) { tovuSetWindowSizeLimits(w, -1, -1, 0, -1); },
         TOVU_INVALID_VALUE, "Invalid window size limits"},
        {"beyond 16 bits", [](TovuWindow* w) { tovuSetWindowSizeLimits(w, 32768, -1, -1, -1); },
         TOVU_INVALID_VALUE, "Invalid window size limits"},
        {"zero numerator", [](TovuWindow* w) { tovuSetWindowAspectRatio(w, 0, 9); },
         TOVU_INVALID_VALUE, "Invalid window aspect ratio"},
        {"negative denominator", [](TovuWindow* w) { tovuSetWindowAspectRatio(w, 16, -9); },
         TOVU_INVALID_VALUE, "Invalid window aspect ratio"},
        {"one side don't care", [](TovuWindow* w) { tovuSetWindowAspectRatio(w, 16, -1); },
         TOVU_INVALID_VALUE, "Invalid window aspect ratio"},
        {"negative icon count", [](TovuWindow* w) { tovuSetWindowIcon(w, -1, nullptr); },
         TOVU_INVALID_VALUE, "Invalid icon image count"},
        {"icons without array", [](TovuWindow* w) { tovuSetWindowIcon(w, 2, nullptr); },
         TOVU_INVALID_VALUE, "Invalid icon image count"},
        {"icon without pixels", [&](TovuWindow* w) { tovuSetWindowIcon(w, 1, &noPixels); },
         TOVU_INVALID_VALUE, "Invalid image"},
        {"icon of zero width", [&](TovuWindow* w) { tovuSetWindowIcon(w, 1, &zeroWide); },
         TOVU_INVALID_VALUE, "Invalid image dimensions"},
        {"icon of negative height", [&](TovuWindow* w) { tovuSetWindowIcon(w, 1, &negativeHigh); },
         TOVU_INVALID_VALUE, "Invalid image dimensions"},
        {"icon whose size overflows", [&](TovuWindow* w) { tovuSetWindowIcon(w, 1, &overflowing); },
         TOVU_INVALID_VALUE, "Invalid image dimensions"},
        {"bad second icon", [&](TovuWindow* w) { tovuSetWindowIcon(w, 2, mixed); },
         TOVU_INVALID_VALUE, "Invalid image dimensions"},
        {"opacity below 0", [](TovuWindow* w) { tovuSetWindowOpacity(w, -0.01f); },
         TOVU_INVALID_VALUE, "Invalid window opacity"},
        {"opacity above 1", [](TovuWindow* w) { tovuSetWindowOpacity(w, 1.5f); },
         TOVU_INVALID_VALUE, "Invalid window opacity"},
        {"opacity NaN", [](TovuWindow* w) { tovuSetWindowOpacity(w, std::nanf("")); },
         TOVU_INVALID_VALUE, "Invalid window opacity"},
        {"visible is no settable attribute",
         [](TovuWindow* w) { tovuSetWindowAttrib(w, TOVU_VISIBLE, 0); }, TOVU_INVALID_ENUM,
         "Invalid window attribute"},
        {"hovered is read only", [](TovuWindow* w) { tovuSetWindowAttrib(w, TOVU_HOVERED, 1); },
         TOVU_INVALID_ENUM, "Invalid window attribute"},
        {"transparency is fixed at creation",
         [](TovuWindow* w) { tovuSetWindowAttrib(w, TOVU_TRANSPARENT_FRAMEBUFFER, 1); },
         TOVU_INVALID_ENUM, "Invalid window attribute"},
        {"a framebuffer hint", [](TovuWindow* w) { tovuSetWindowAttrib(w, TOVU_RED_BITS, 1); },
         TOVU_INVALID_ENUM, "Invalid window attribute"},
        {"nonsense attribute", [](TovuWindow* w) { tovuSetWindowAttrib(w, 0, 1); },
         TOVU_INVALID_ENUM, "Invalid window attribute"},
    };
    unsigned char before[sizeof(TovuWindow)];
    // Comparing raw bytes covers the whole record, whichever field a refused call might change.
    // Padding does no harm here, since the same object is compared with its own earlier bytes.
    std::memcpy(before, window, sizeof(before));
    for (const auto& c : cases) {
        c.call(window);
        EXPECT_TRUE(reportedOnly(c.code, c.description)) << c.what;
        EXPECT_EQ(std::memcmp(before, window, sizeof(before)), 0) << c.what;
    }
    // One check after the loop is enough: the log was emptied in SetUp, so a single backend call
    // from any case would still be in it.
    EXPECT_EQ(fake.calls, Calls{});
}

TEST_F(WindowManageTest, LimitsAndAspectAreRecordedAndPassedOn) {
    EXPECT_EQ(window->minwidth, TOVU_DONT_CARE);
    EXPECT_EQ(window->maxheight, TOVU_DONT_CARE);
    EXPECT_EQ(window->numer, TOVU_DONT_CARE);

    // Minimum and maximum are compared only where both are set: a maximum width of -1 lies below
    // the minimum of 100 and is still accepted, because it means no limit. A minimum height of 0
    // is valid too.
    tovuSetWindowSizeLimits(window, 100, 0, TOVU_DONT_CARE, 300);
    tovuSetWindowSizeLimits(window, 50, 50, 50, 50);  // equal minimum and maximum: a fixed size
    tovuSetWindowAspectRatio(window, 16, 9);
    // Both sides as TOVU_DONT_CARE lift the ratio again; with only one of them the call is
    // refused, as tested above.
    tovuSetWindowAspectRatio(window, TOVU_DONT_CARE, TOVU_DONT_CARE);
    EXPECT_TRUE(reportedNothing());
    EXPECT_EQ(managementCalls(),
              (Calls{"SetWindowSizeLimits:w1:100,0,-1,300", "SetWindowSizeLimits:w1:50,50,50,50",
                     "SetWindowAspectRatio:w1:16:9", "SetWindowAspectRatio:w1:-1:-1"}));
    // The last accepted call wins: 50 replaces the 100 and 300 of the first one.
    EXPECT_EQ(window->minwidth, 50);
    EXPECT_EQ(window->maxheight, 50);
    EXPECT_EQ(window->numer, TOVU_DONT_CARE);
    EXPECT_EQ(window->denom, TOVU_DONT_CARE);
}

TEST_F(WindowManageTest, FullScreenWindowsKeepLimitsWithoutApplyingThem) {
    TovuMonitor* monitor = tovuGetPrimaryMonitor();
    TovuWindow* full = tovuCreateWindow(640, 480, "full", monitor, nullptr);
    ASSERT_NE(full, nullptr);
    fake.calls.clear();
    // The 640x480 window lies far outside 10 to 30 by 20 to 40. That is no error, and the numbers
    // only go into the record.
    tovuSetWindowSizeLimits(full, 10, 20, 30, 40);
    tovuSetWindowAspectRatio(full, 4, 3);
    EXPECT_TRUE(reportedNothing());
    EXPECT_EQ(managementCalls(), Calls{});
    EXPECT_EQ(full->minheight, 20);
    EXPECT_EQ(full->maxwidth, 30);
    EXPECT_EQ(full->numer, 4);
}

TEST_F(WindowManageTest, IconImagesReachTheBackendInOrder) {
    const TovuImage images[] = {{16, 16, pixels}, {32, 8, pixels}};
    // The log line gives the count first and then the sizes in array order, so 2:16x16:32x8 would
    // change if the images were swapped.
    tovuSetWindowIcon(window, 2, images);
    // A null array is fine with a count of 0, while the same null with a count of 2 is refused
    // above.
    tovuSetWindowIcon(window, 0, nullptr);  // the default icon back
    EXPECT_TRUE(reportedNothing());
    EXPECT_EQ(managementCalls(), (Calls{"SetWindowIcon:w1:2:16x16:32x8", "SetWindowIcon:w1:0"}));
}

TEST_F(WindowManageTest, OpacityIsKeptOnlyWhenTheBackendAppliedIt) {
    EXPECT_EQ(tovuGetWindowOpacity(window), 1.0f);
    tovuSetWindowOpacity(window, 0.25f);
    // 0 is still inside the accepted range. It and 0.25 are exact as floats, so comparing with ==
    // holds.
    tovuSetWindowOpacity(window, 0.0f);
    EXPECT_TRUE(reportedNothing());
    EXPECT_EQ(tovuGetWindowOpacity(window), 0.0f);

    // From here on the fake reports the error itself. 0.75 is a valid opacity, so the core passes
    // it on, and the record has to stay at the last applied value, 0.
    fake.opacityUnavailable = true;
    tovuSetWindowOpacity(window, 0.75f);
    EXPECT_TRUE(reportedOnly(TOVU_FEATURE_UNAVAILABLE, "Fake: no opacity"));
    EXPECT_EQ(tovuGetWindowOpacity(window), 0.0f);
    // Counts 0.25, 0 and the failed 0.75: the failure came from the backend, not from a check
    // ahead of it.
    EXPECT_EQ(fakeCalls("SetWindowOpacity"), 3);
}

TEST_F(WindowManageTest, AttentionAndFocusGoStraightToTheBackend) {
    tovuRequestWindowAttention(window);
    tovuFocusWindow(window);
    EXPECT_TRUE(reportedNothing());
    EXPECT_EQ(managementCalls(), (Calls{"RequestWindowAttention:w1", "FocusWindow:w1"}));
}

TEST_F(WindowManageTest, AttributesChangeTheRecordAndOnlyRealChangesReachTheBackend) {
    // The last column separates attributes the window system must apply from those that live only
    // in the record.
    const struct {
        int token;
        bool initial;
        bool backend;  // the window system must change the window
    } attribs[] = {
        {TOVU_DECORATED, true, true},      {TOVU_RESIZABLE, true, true},
        {TOVU_FLOATING, false, true},      {TOVU_AUTO_ICONIFY, true, false},
        {TOVU_FOCUS_ON_SHOW, true, false},
    };
    for (const auto& a : attribs) {
        fake.calls.clear();
        EXPECT_EQ(tovuGetWindowAttrib(window, a.token), int{a.initial});
        // Sets the value it already has; a backend call for it would add an entry to the exact
        // list below.
        tovuSetWindowAttrib(window, a.token, a.initial ? TOVU_TRUE : TOVU_FALSE);  // no change
        // For an attribute that starts out false, 7 must be stored and logged as 1, not as 7.
        tovuSetWindowAttrib(window, a.token, a.initial ? TOVU_FALSE : 7);  // 7 counts as true
        EXPECT_EQ(tovuGetWindowAttrib(window, a.token), int{!a.initial});
        tovuSetWindowAttrib(window, a.token, a.initial);
        EXPECT_EQ(tovuGetWindowAttrib(window, a.token), int{a.initial});
        EXPECT_TRUE(reportedNothing()) << "0x" << std::hex << a.token;
        const std::string prefix = "SetWindowAttrib:w1:" + std::to_string(a.token) + ":";
        // Decorated starts true, so its log ends in 0 and then 1; floating starts false and gives
        // 1 and then 0. Attributes kept only in the record expect an empty list, though their
        // values changed just the same.
        const Calls expected = a.backend ? Calls{prefix + std::to_string(!a.initial),
                                                 prefix + std::to_string(a.initial)}
                                         : Calls{};
        EXPECT_EQ(managementCalls(), expected) << "0x" << std::hex << a.token;
    }
}

TEST_F(WindowManageTest, FocusOnShowChoosesBetweenShowingAndUnhiding) {
    // The hint affects windows created after it, so quiet starts with the attribute off while the
    // window from SetUp keeps it on.
    tovuWindowHint(TOVU_FOCUS_ON_SHOW, TOVU_FALSE);
    TovuWindow* quiet = tovuCreateWindow(64, 48, "quiet", nullptr, nullptr);
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(tovuGetWindowAttrib(quiet, TOVU_FOCUS_ON_SHOW), 0);
    fake.calls.clear();
    tovuShowWindow(quiet);
    tovuShowWindow(window);
    // Swapping the attribute on both windows shows that it is looked up at each show: w2 moves
    // from UnhideWindow to ShowWindow, and w1 the other way.
    tovuSetWindowAttrib(quiet, TOVU_FOCUS_ON_SHOW, TOVU_TRUE);
    tovuSetWindowAttrib(window, TOVU_FOCUS_ON_SHOW, TOVU_FALSE);
    tovuShowWindow(quiet);
    tovuShowWindow(window);
    EXPECT_EQ(callsWith({"ShowWindow", "UnhideWindow"}),
              (Calls{"UnhideWindow:w2", "ShowWindow:w1", "ShowWindow:w2", "UnhideWindow:w1"}));
}

TEST_F(WindowManageTest, TransparencyHintReachesTheBackendWhichDecidesTheAttribute) {
    // The last record still belongs to the window from SetUp, which was created without the hint.
    EXPECT_FALSE(fake.lastFbConfig.transparent);
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_TRANSPARENT_FRAMEBUFFER), 0);
    tovuWindowHint(TOVU_TRANSPARENT_FRAMEBUFFER, TOVU_TRUE);
    TovuWindow* clear = tovuCreateWindow(64, 48, "clear", nullptr, nullptr);
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(fake.lastFbConfig.transparent);
    EXPECT_EQ(tovuGetWindowAttrib(clear, TOVU_TRANSPARENT_FRAMEBUFFER), 1);

    // A backend without the means clears it while it creates the window.
    fake.duringCreate = [](TovuWindow* w) { w->transparent = false; };
    // The hint is still on, so the 0 read below can only come from the hook. Falling back to an
    // opaque window is no error either.
    TovuWindow* opaque = tovuCreateWindow(64, 48, "opaque", nullptr, nullptr);
    ASSERT_NE(opaque, nullptr);
    EXPECT_EQ(tovuGetWindowAttrib(opaque, TOVU_TRANSPARENT_FRAMEBUFFER), 0);
    EXPECT_TRUE(reportedNothing());
}

TEST_F(WindowManageTest, HoveredIsAskedOfTheBackendEachTime) {
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_HOVERED), 0);
    // Changes the fake's state behind the core's back, with no event sent. The next query must see
    // it, so the core cannot answer from a stored value.
    window->fake.hovered = 1;
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_HOVERED), 1);
    EXPECT_TRUE(reportedNothing());
}

// Runs without tovuInit, so each function has to stop at its initialisation check.
class WindowManageUninitializedTest : public CoreUninitializedTest {};

TEST_F(WindowManageUninitializedTest, EveryFunctionReportsAndTouchesNothing) {
    // A record of its own: nothing may be read from or written to it.
    TovuWindow record{};
    // The arguments are otherwise valid, which leaves the missing initialisation as the only
    // possible error.
    const TovuImage image{1, 1, pixels};
    // The comma operator turns the functions returning nothing into ones returning true, so they
    // fit the same type as the opacity getter, which must return 0 here.
    const std::function<bool()> calls[] = {
        [&] { return tovuSetWindowSizeLimits(&record, 1, 1, 2, 2), true; },
        [&] { return tovuSetWindowAspectRatio(&record, 1, 1), true; },
        [&] { return tovuSetWindowIcon(&record, 1, &image), true; },
        [&] { return tovuRequestWindowAttention(&record), true; },
        [&] { return tovuFocusWindow(&record), true; },
        [&] { return tovuSetWindowOpacity(&record, 0.5f), true; },
        [&] { return tovuGetWindowOpacity(&record) == 0.0f; },
        [&] { return tovuSetWindowAttrib(&record, TOVU_DECORATED, 0), true; },
    };
    for (const auto& call : calls) {
        EXPECT_TRUE(call());
        EXPECT_TRUE(reportedOnly(TOVU_NOT_INITIALIZED, "The TOVU library is not initialized"));
    }
    // The record started out zeroed, so a difference means that a function wrote to it before
    // noticing the missing initialisation.
    const TovuWindow zero{};
    EXPECT_EQ(std::memcmp(&record, &zero, sizeof(zero)), 0);
    EXPECT_TRUE(fake.calls.empty());
}

}  // namespace

// winmm joysticks: the real winmm of the test system (Wine has no joystick attached), and a
// scripted driver put into the entry-point slots to check axes, buttons, hats and names.
#include "zeroed_library.h"

#include <mmsystem.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// ---- without a device -----------------------------------------------------------------------

class RealWinmm : public ZeroedLibrary {
protected:
    // An assertion that fails here skips the test body, but gtest still runs TearDown, so the
    // joystick and library clean-up happens either way.
    void SetUp() override {
        ZeroedLibrary::SetUp();
        ASSERT_TRUE(_tovuLoadLibrariesWin32()) << describeErrors();
        ASSERT_TRUE(_tovuInitJoysticks());
    }
    // Undoes SetUp in reverse: the joysticks are terminated while the system libraries are still
    // loaded.
    void TearDown() override {
        _tovuTerminateJoysticks();
        _tovuFreeLibrariesWin32();
        ZeroedLibrary::TearDown();
    }
};

// Walks ids 0 to 15. An absent joystick counts as an ordinary answer, so the queries return null
// and a zero count without reporting an error.
TEST_F(RealWinmm, NoDeviceMeansAbsentNullAndNoError) {
    for (int joy = 0; joy < 16; joy++) {
        EXPECT_EQ(_tovuPlatformJoystickPresent(joy), 0) << joy;
        int count = 0;
        EXPECT_EQ(_tovuPlatformGetJoystickAxes(joy, &count), nullptr) << joy;
        EXPECT_EQ(count, 0);
        EXPECT_EQ(_tovuPlatformGetJoystickButtons(joy, &count), nullptr) << joy;
        EXPECT_EQ(count, 0);
        EXPECT_EQ(_tovuPlatformGetJoystickName(joy), nullptr) << joy;
    }
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

// ---- a scripted driver ----------------------------------------------------------------------

struct FakeDevice {
    // False makes all three fake entry points answer JOYERR_UNPLUGGED.
    bool attached;
    // Fails only joyGetPosEx, so a query can get its capabilities and then lose the position.
    bool positionFails;
    JOYCAPSW caps;
    JOYINFOEX position;
    // Gains one entry for each joyGetPosEx call that succeeds; refused calls leave no trace.
    std::vector<DWORD> requestedFlags;
    // Gains one entry for each joyGetDevCapsW call, including those answered with
    // JOYERR_UNPLUGGED.
    std::vector<UINT> capsSizes;
};
// Global because the winmm callbacks are plain functions with no context argument. The fixture
// resets it before each test.
FakeDevice device;

// Only id 3 exists, so a lookup under a wrong id shows up as an unplugged device.
UINT WINAPI fakeGetDevCaps(UINT_PTR id, JOYCAPSW* caps, UINT size) {
    device.capsSizes.push_back(size);
    if (id != 3 || !device.attached) return JOYERR_UNPLUGGED;
    *caps = device.caps;
    return JOYERR_NOERROR;
}

// Refuses a record whose dwSize the caller did not fill in, which makes a forgotten size show up
// as a failed query.
UINT WINAPI fakeGetPosEx(UINT id, JOYINFOEX* info) {
    if (id != 3 || !device.attached || device.positionFails) return JOYERR_UNPLUGGED;
    if (info->dwSize != sizeof(JOYINFOEX)) return JOYERR_PARMS;
    device.requestedFlags.push_back(info->dwFlags);
    // The flags are kept aside because copying the scripted position overwrites the whole record,
    // including the caller's dwSize and dwFlags.
    const DWORD flags = info->dwFlags;
    *info = device.position;
    info->dwSize = sizeof(JOYINFOEX);
    info->dwFlags = flags;
    return JOYERR_NOERROR;
}

// Ignores positionFails: a device that is attached but cannot deliver its extended position still
// answers here.
UINT WINAPI fakeGetPos(UINT id, JOYINFO* info) {
    if (id != 3 || !device.attached) return JOYERR_UNPLUGGED;
    *info = {};
    return JOYERR_NOERROR;
}

class ScriptedJoystick : public ZeroedLibrary {
protected:
    void SetUp() override {
        ZeroedLibrary::SetUp();
        // Clears the scripted values and both call logs, so a test can count the calls it made
        // itself.
        device = {};
        device.attached = true;
        // A two-axis, four-button pad on the usual 0..65535 range.
        device.caps.wXmin = device.caps.wYmin = 0;
        device.caps.wXmax = device.caps.wYmax = 65535;
        device.caps.wNumButtons = 4;
        // X sits at its minimum and Y at its maximum, so the default axes normalise to -1 and 1
        // and a swapped pair is visible.
        device.position.dwXpos = 0;
        device.position.dwYpos = 65535;
        device.position.dwPOV = JOY_POVCENTERED;
        // The slots are filled after the base set-up. From here on the joystick functions reach
        // the fakes instead of winmm.
        auto& winmm = _tovu.win32.winmm;
        winmm.joyGetDevCapsW = reinterpret_cast<PFN_tovuJoyGetDevCapsW>(fakeGetDevCaps);
        winmm.joyGetPosEx = reinterpret_cast<PFN_tovuJoyGetPosEx>(fakeGetPosEx);
        winmm.joyGetPos = reinterpret_cast<PFN_tovuJoyGetPos>(fakeGetPos);
    }
    void TearDown() override {
        _tovuTerminateJoysticks();
        ZeroedLibrary::TearDown();
    }

    // Copies the result into a vector for comparison. A null result becomes the single value -99,
    // which no expected list contains, so failure cannot pass for a list of axes.
    static std::vector<float> axes() {
        int count = 0;
        const float* values = _tovuPlatformGetJoystickAxes(3, &count);
        if (!values) return {-99.f};
        return {values, values + count};
    }
    // Widens the button bytes to int so that they compare and print as numbers. A device without
    // buttons gives an empty vector, while a null result gives -99.
    static std::vector<int> buttons() {
        int count = 0;
        const unsigned char* values = _tovuPlatformGetJoystickButtons(3, &count);
        if (!values) return {-99};
        return {values, values + count};
    }
};

TEST_F(ScriptedJoystick, PresenceFollowsTheDriver) {
    EXPECT_EQ(_tovuPlatformJoystickPresent(3), 1);
    EXPECT_EQ(_tovuPlatformJoystickPresent(4), 0);
    device.attached = false;
    EXPECT_EQ(_tovuPlatformJoystickPresent(3), 0);
}

TEST_F(ScriptedJoystick, TwoAxisPadAsksForThePositionFlagsAndNormalises) {
    EXPECT_EQ(axes(), (std::vector<float>{-1.f, 1.f}));
    // One axis query must read the position exactly once.
    ASSERT_EQ(device.requestedFlags.size(), 1u);
    // 0x3F combines the six flags JOY_RETURNX to JOY_RETURNV (1+2+4+8+16+32). They are all
    // requested although this pad has only two axes.
    EXPECT_EQ(device.requestedFlags[0], DWORD(0x3F));
    EXPECT_EQ(device.capsSizes.back(), sizeof(JOYCAPSW));
    // The record sizes are part of the winmm binary interface, so these two lines catch a changed
    // packing or a narrow-character build.
    EXPECT_EQ(sizeof(JOYCAPSW), 728u);
    EXPECT_EQ(sizeof(JOYINFOEX), 52u);
}

// An axis the device lacks leaves no gap: with only JOYCAPS_HASR set, the R value -0.5 moves up to
// third place. The index of an optional axis therefore depends on the capabilities.
TEST_F(ScriptedJoystick, OptionalAxesComeInXYZRUVOrder) {
    struct Case {
        UINT caps;
        std::vector<float> expected;
    };
    // Each axis sits at a different point of its own range, so order mix-ups show.
    device.caps.wZmin = 100, device.caps.wZmax = 300, device.position.dwZpos = 200;  // 0
    device.caps.wRmin = 0, device.caps.wRmax = 4, device.position.dwRpos = 1;        // -0.5
    device.caps.wUmin = 0, device.caps.wUmax = 4, device.position.dwUpos = 3;        // 0.5
    device.caps.wVmin = 10, device.caps.wVmax = 20, device.position.dwVpos = 20;     // 1
    const Case cases[] = {
        {0, {-1.f, 1.f}},
        {JOYCAPS_HASZ | JOYCAPS_HASR, {-1.f, 1.f, 0.f, -0.5f}},
        {JOYCAPS_HASU | JOYCAPS_HASV, {-1.f, 1.f, 0.5f, 1.f}},
        {JOYCAPS_HASR, {-1.f, 1.f, -0.5f}},
        {JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASU | JOYCAPS_HASV,
         {-1.f, 1.f, 0.f, -0.5f, 0.5f, 1.f}},
        // Hat bits say nothing about axes.
        {JOYCAPS_HASPOV | JOYCAPS_POV4DIR, {-1.f, 1.f}},
    };
    for (const Case& c : cases) {
        device.caps.wCaps = c.caps;
        EXPECT_EQ(axes(), c.expected) << std::hex << c.caps;
    }
}

TEST_F(ScriptedJoystick, ButtonsAreTheMaskBitsUpToTheButtonCount) {
    device.position.dwButtons = 0b1111'0101;  // bits above the fourth button must not leak in
    EXPECT_EQ(buttons(), (std::vector<int>{1, 0, 1, 0}));
    ASSERT_FALSE(device.requestedFlags.empty());
    // 0xC0 is JOY_RETURNPOV (0x40) with JOY_RETURNBUTTONS (0x80). The hat is requested even though
    // this pad reports none.
    EXPECT_EQ(device.requestedFlags.back(), DWORD(0xC0));

    device.caps.wNumButtons = 0;
    // No buttons is still a success: the pointer is non-null and the count is zero, otherwise the
    // helper would return -99.
    EXPECT_EQ(buttons(), std::vector<int>{});
}

// dwButtons has 32 bits, so 40 reported buttons give 32 entries, and the four hat entries follow
// at index 32, making 36.
TEST_F(ScriptedJoystick, ButtonCountBeyondTheMaskWidthIsCapped) {
    device.caps.wNumButtons = 40;
    device.caps.wCaps = JOYCAPS_HASPOV | JOYCAPS_POV4DIR;
    // Sets the lowest and the highest bit, so both ends of the mask are checked; the count below
    // shows that nothing in between is set.
    device.position.dwButtons = 0x80000001u;
    device.position.dwPOV = 0;
    const std::vector<int> values = buttons();
    ASSERT_EQ(values.size(), 36u);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[31], 1);
    EXPECT_EQ(std::count(values.begin(), values.begin() + 32, 1), 2);
    EXPECT_EQ((std::vector<int>(values.begin() + 32, values.end())),
              (std::vector<int>{1, 0, 0, 0}));
}

// dwPOV is in hundredths of a degree, so dividing by 4500 gives the direction: 4499 gives 0 (up),
// 31500 gives 7 (up and left) and 36000 gives 8, which is centred. JOY_POVCENTERED is 65535 and
// gives 14, also centred.
TEST_F(ScriptedJoystick, FourWayHatAppendsUpRightDownLeft) {
    struct Case {
        DWORD pov;
        std::vector<int> hat;  // up, right, down, left
    };
    const Case cases[] = {
        {0, {1, 0, 0, 0}},
        {4500, {1, 1, 0, 0}},
        {9000, {0, 1, 0, 0}},
        {13500, {0, 1, 1, 0}},
        {18000, {0, 0, 1, 0}},
        {22500, {0, 0, 1, 1}},
        {27000, {0, 0, 0, 1}},
        {31500, {1, 0, 0, 1}},
        {JOY_POVCENTERED, {0, 0, 0, 0}},
        // Between the eight directions the lower one wins; anything past 8 steps is centred.
        {4499, {1, 0, 0, 0}},
        {36000, {0, 0, 0, 0}},
        {0xFFFFFFFF, {0, 0, 0, 0}},
    };
    device.caps.wCaps = JOYCAPS_HASPOV | JOYCAPS_POV4DIR;
    device.position.dwButtons = 0b0110;
    for (const Case& c : cases) {
        device.position.dwPOV = c.pov;
        // The mask 0b0110 gives these four button entries, which must stay unchanged in front of
        // the hat entries.
        std::vector<int> expected = {0, 1, 1, 0};
        expected.insert(expected.end(), c.hat.begin(), c.hat.end());
        EXPECT_EQ(buttons(), expected) << c.pov;
    }
}

TEST_F(ScriptedJoystick, HatNeedsBothPovCapabilities) {
    // A real direction, so a hat appended by mistake would lengthen the list beyond the four
    // buttons.
    device.position.dwPOV = 9000;
    for (UINT caps : {UINT(JOYCAPS_HASPOV), UINT(JOYCAPS_POV4DIR), UINT(JOYCAPS_POVCTS),
                      UINT(JOYCAPS_HASPOV | JOYCAPS_POVCTS)}) {
        device.caps.wCaps = caps;
        EXPECT_EQ(buttons().size(), 4u) << caps;
    }
}

// Covers both places where a query can stop: first the position read fails after the capabilities
// succeed, then the capabilities fail.
TEST_F(ScriptedJoystick, FailuresGiveNullAndLeaveTheCountAtZero) {
    device.positionFails = true;
    int count = 0;
    EXPECT_EQ(_tovuPlatformGetJoystickAxes(3, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(_tovuPlatformGetJoystickButtons(3, &count), nullptr);
    EXPECT_EQ(count, 0);
    device.positionFails = false;
    device.attached = false;
    EXPECT_EQ(_tovuPlatformGetJoystickAxes(3, &count), nullptr);
    EXPECT_EQ(_tovuPlatformGetJoystickButtons(3, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

TEST_F(ScriptedJoystick, NameIsTheProductNameInUTF8) {
    wcscpy(device.caps.szPname, L"Pad \u00e9\u20ac");
    const char* name = _tovuPlatformGetJoystickName(3);
    ASSERT_NE(name, nullptr);
    // U+00E9 becomes the two bytes C3 A9 and U+20AC the three bytes E2 82 AC.
    EXPECT_STREQ(name, "Pad \xc3\xa9\xe2\x82\xac");
    // The returned string is the one stored in the joystick's slot, so callers must not free it or
    // keep it across another name query.
    EXPECT_EQ(name, _tovu.joysticks[3].name);

    // A later name replaces the earlier one; a failed query keeps it.
    wcscpy(device.caps.szPname, L"Wheel");
    EXPECT_STREQ(_tovuPlatformGetJoystickName(3), "Wheel");
    device.attached = false;
    EXPECT_EQ(_tovuPlatformGetJoystickName(3), nullptr);
    EXPECT_STREQ(_tovu.joysticks[3].name, "Wheel");
}

TEST_F(ScriptedJoystick, NameFillingTheWholeFieldStopsAtItsEnd) {
    // No terminator inside szPname; the bytes after it in the record must not be read.
    std::fill(std::begin(device.caps.szPname), std::end(device.caps.szPname), L'n');
    device.caps.wMid = 'X';
    const char* name = _tovuPlatformGetJoystickName(3);
    ASSERT_NE(name, nullptr);
    // std::size counts wide characters rather than bytes, so the result must have one 'n' for each
    // element of the field.
    EXPECT_EQ(std::string(name), std::string(std::size(device.caps.szPname), 'n'));
}

TEST_F(ScriptedJoystick, TerminationFreesEverySlotsName) {
    // First, middle and last slot. The names come from the library's own allocator because
    // termination releases them.
    for (int joy : {0, 7, 15}) {
        _tovu.joysticks[joy].name = static_cast<char*>(_tovuCalloc(8, 1));
    }
    // TearDown terminates again, so a second call has to cope with slots that are already null.
    _tovuTerminateJoysticks();
    for (const TovuWinmmJoystick& joystick : _tovu.joysticks) EXPECT_EQ(joystick.name, nullptr);
}

// ---- axis normalisation ---------------------------------------------------------------------

TEST(JoystickAxis, NormalisesPositionIntoMinusOneToOne) {
    struct Case {
        DWORD position, minimum, maximum;
        float expected;
    };
    const Case cases[] = {
        {0, 0, 65535, -1.f},
        {65535, 0, 65535, 1.f},
        {32768, 0, 65536, 0.f},
        {16384, 0, 65536, -0.5f},
        {150, 100, 200, 0.f},
        {100, 100, 200, -1.f},
        {0, 100, 200, -3.f},  // outside the reported range is passed on, not clamped
        {0xFFFFFFFF, 0, 0xFFFFFFFF, 1.f},
        {10, 20, 0, 0.f},  // a reversed range inverts the axis
        {20, 20, 0, -1.f},
        // An empty range cannot be scaled: centred instead of NaN or infinity.
        {5, 7, 7, 0.f},
        {7, 7, 7, 0.f},
    };
    for (const Case& c : cases) {
        const float value = _tovuNormalizeAxisWin32(c.position, c.minimum, c.maximum);
        EXPECT_FLOAT_EQ(value, c.expected)
            << c.position << " in " << c.minimum << ".." << c.maximum;
        EXPECT_TRUE(std::isfinite(value));
    }
}

}  // namespace

// Gamepads in the core: the mapping parser, the table of kept mappings, the standard layout
// evaluated through a mapping, the functions' checks, and connection events, on the fake backend.
#include "core_fixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

#if defined(_WIN32)
// Mapping lines may carry a platform field. Lines naming the running platform are kept and others
// are skipped, so the tests need one name of each kind for the system they are built on.
const std::string kThisPlatform = "Windows";
const std::string kOtherPlatform = "Linux";
#else
const std::string kThisPlatform = "Linux";
const std::string kOtherPlatform = "Windows";
#endif

// Exactly 32 lower-case hex digits. The malformed cases below are made from it by adding, removing
// or replacing characters.
const std::string kGuid = "03000000de0000000100000010000000";  // the fake pad's

// ---- the parser, line by line -----------------------------------------------------------

std::string describe(const TovuGamepadSource& s) {
    // Turns a parsed source into short text so one string comparison checks all its members. It
    // lists the output half, the input half, the kind and index, the hat mask after a dot, and "~"
    // when inverted; "-righty:+a3" becomes "out- +a3", and an empty slot becomes "-".
    if (s.type == TOVU_SOURCE_NONE) return "-";
    std::string text;
    // Output is the half of the gamepad axis that is driven, while range, printed next, is the
    // half of the device axis that is read. They are independent.
    if (s.output == TOVU_RANGE_POSITIVE) text += "out+ ";
    if (s.output == TOVU_RANGE_NEGATIVE) text += "out- ";
    if (s.range == TOVU_RANGE_POSITIVE) text += "+";
    if (s.range == TOVU_RANGE_NEGATIVE) text += "-";
    text += s.type == TOVU_SOURCE_BUTTON ? "b" : s.type == TOVU_SOURCE_AXIS ? "a" : "h";
    text += std::to_string(s.index);
    if (s.type == TOVU_SOURCE_HAT) text += "." + std::to_string(s.hatBits);
    if (s.inverted) text += "~";
    return text;
}

// Returns the parser's result unchanged: 1 for a usable mapping, 0 for a line to skip, -1 for a
// malformed one. The length is passed separately from the text.
int parse(const std::string& line, TovuGamepadMapping* mapping, std::string* reason = nullptr) {
    // Starts as an empty string, so a parser that leaves it alone on success gives an empty reason
    // and not a null pointer.
    const char* why = "";
    const int result = _tovuParseGamepadMapping(line.c_str(), line.size(), mapping, &why);
    if (reason) *reason = why;
    return result;
}

TEST(GamepadMappingParser, EverySourceKindLandsInItsField) {
    struct Case {
        std::string field;
        bool axis;  // an axis field: slot [0] or [1]
        int index;
        // Which slot of an axis to look in: 0 holds a whole axis or its positive half, 1 the
        // negative half. Button rows ignore it.
        int half;
        std::string expected;
    };
    // Between them the rows cover the standard buttons and axes and the three kinds of source. A
    // hat is written as index, dot, mask, so "h3.12" is hat 3 with mask 12. Buttons may be fed by
    // axes and axes by buttons or hats.
    const Case cases[] = {
        {"a:b0", false, TOVU_GAMEPAD_BUTTON_A, 0, "b0"},
        {"b:b12", false, TOVU_GAMEPAD_BUTTON_B, 0, "b12"},
        {"x:b255", false, TOVU_GAMEPAD_BUTTON_X, 0, "b255"},
        {"y:a3", false, TOVU_GAMEPAD_BUTTON_Y, 0, "a3"},
        {"leftshoulder:+a4", false, TOVU_GAMEPAD_BUTTON_LEFT_BUMPER, 0, "+a4"},
        {"rightshoulder:-a5", false, TOVU_GAMEPAD_BUTTON_RIGHT_BUMPER, 0, "-a5"},
        {"back:a2~", false, TOVU_GAMEPAD_BUTTON_BACK, 0, "a2~"},
        {"start:h0.8", false, TOVU_GAMEPAD_BUTTON_START, 0, "h0.8"},
        {"guide:b10", false, TOVU_GAMEPAD_BUTTON_GUIDE, 0, "b10"},
        {"leftstick:b9", false, TOVU_GAMEPAD_BUTTON_LEFT_THUMB, 0, "b9"},
        {"rightstick:b11", false, TOVU_GAMEPAD_BUTTON_RIGHT_THUMB, 0, "b11"},
        {"dpup:h0.1", false, TOVU_GAMEPAD_BUTTON_DPAD_UP, 0, "h0.1"},
        {"dpright:h1.2", false, TOVU_GAMEPAD_BUTTON_DPAD_RIGHT, 0, "h1.2"},
        {"dpdown:h0.4", false, TOVU_GAMEPAD_BUTTON_DPAD_DOWN, 0, "h0.4"},
        {"dpleft:h3.12", false, TOVU_GAMEPAD_BUTTON_DPAD_LEFT, 0, "h3.12"},
        {"leftx:a0", true, TOVU_GAMEPAD_AXIS_LEFT_X, 0, "a0"},
        {"lefty:a1~", true, TOVU_GAMEPAD_AXIS_LEFT_Y, 0, "a1~"},
        {"rightx:b3", true, TOVU_GAMEPAD_AXIS_RIGHT_X, 0, "b3"},
        {"righty:h0.4", true, TOVU_GAMEPAD_AXIS_RIGHT_Y, 0, "h0.4"},
        {"lefttrigger:+a2", true, TOVU_GAMEPAD_AXIS_LEFT_TRIGGER, 0, "+a2"},
        {"righttrigger:-a5~", true, TOVU_GAMEPAD_AXIS_RIGHT_TRIGGER, 0, "-a5~"},
        {"+leftx:b7", true, TOVU_GAMEPAD_AXIS_LEFT_X, 0, "out+ b7"},
        {"-leftx:b6", true, TOVU_GAMEPAD_AXIS_LEFT_X, 1, "out- b6"},
        {"-righty:+a3", true, TOVU_GAMEPAD_AXIS_RIGHT_Y, 1, "out- +a3"},
    };
    for (const Case& c : cases) {
        // Left uninitialised on purpose of the check below: the parser has to clear every slot
        // itself, or stale contents would be counted as set.
        TovuGamepadMapping mapping;
        ASSERT_EQ(parse(kGuid + ",Pad," + c.field + ",", &mapping), 1) << c.field;
        const TovuGamepadSource& source =
            c.axis ? mapping.axes[c.index][c.half] : mapping.buttons[c.index];
        EXPECT_EQ(describe(source), c.expected) << c.field;
        // Nothing else was set.
        int set = 0;
        // One field must fill one slot. Counting the used slots of all buttons and both halves of
        // all axes catches a field that also lands somewhere else.
        for (const TovuGamepadSource& b : mapping.buttons) set += b.type != TOVU_SOURCE_NONE;
        for (const auto& a : mapping.axes) set += (a[0].type != 0) + (a[1].type != 0);
        EXPECT_EQ(set, 1) << c.field;
    }
}

TEST(GamepadMappingParser, LinesToSkipAndMalformedLines) {
    struct Case {
        std::string line;
        // 1 for a mapping, 0 for a line that is skipped without an error, -1 for a malformed line.
        int result;
        std::string reason;  // its start, for malformed lines
    };
    // A valid start, so that whatever follows it is the only thing that can be wrong in a row.
    const std::string ok = kGuid + ",Pad,";
    // The limits sit next to accepted values: button 255 parses in the test above and 256 fails
    // here, and a hat mask of 0 or 16 is refused. Signs before a source and "~" after it belong to
    // axes only, so "+b1" and "b1~" fail. Unknown fields are ignored, even with values that are no
    // source, but a half-range sign on one is an error. A bad field counts before the platform
    // does, so a line for another platform is still reported when malformed.
    const Case cases[] = {
        {"", 0, ""},
        {"   \t\r", 0, ""},
        {"# a comment, with " + kGuid, 0, ""},
        {"  # indented comment", 0, ""},
        {ok + "a:b0,platform:" + kOtherPlatform + ",", 0, ""},
        {ok + "platform:Mac OS X,a:b0", 0, ""},
        {ok + "a:b0,platform:" + kThisPlatform + ",", 1, ""},
        {ok + "a:b0,platform:" + kThisPlatform + "\r", 1, ""},
        {ok, 1, ""},
        {kGuid + ",Pad", 1, ""},
        {ok + ",,a:b0,,", 1, ""},
        {ok + "misc1:b15,paddle1:b16,touchpad:b17,hint:!SDL_X:=1,crc:1234,sdk>=:2", 1, ""},
        {kGuid + "0,Pad,a:b0", -1, "the GUID"},
        {kGuid.substr(1) + ",Pad,a:b0", -1, "the GUID"},
        {"0300000g" + kGuid.substr(8) + ",Pad,a:b0", -1, "the GUID"},
        {kGuid, -1, "the name"},
        {kGuid + ",", -1, "the name"},
        {kGuid + ",,a:b0", -1, "the name"},
        {ok + "a", -1, "a field"},
        {ok + "a:", -1, "a source"},
        {ok + "a:c1", -1, "a source"},
        {ok + "a:b", -1, "a source"},
        {ok + "a:b256", -1, "a source"},
        {ok + "a:b1x", -1, "a source"},
        {ok + "a:+b1", -1, "a source"},
        {ok + "a:b1~", -1, "a source"},
        {ok + "a:h0", -1, "a source"},
        {ok + "a:h0.", -1, "a source"},
        {ok + "a:h0.0", -1, "a source"},
        {ok + "a:h0.16", -1, "a source"},
        {ok + "a:-h0.1", -1, "a source"},
        {ok + "a:a1~~", -1, "a source"},
        {ok + "a:a 1", -1, "a source"},
        {ok + "+a:b1", -1, "a half range"},
        {ok + "-misc1:b1", -1, "a half range"},
        // Malformed on another platform's line is still malformed.
        {ok + "a:q,platform:" + kOtherPlatform, -1, "a source"},
    };
    for (const Case& c : cases) {
        TovuGamepadMapping mapping;
        std::string reason;
        EXPECT_EQ(parse(c.line, &mapping, &reason), c.result) << c.line;
        // Searching backwards from position 0 tests whether the reason starts with the expected
        // text. An empty expectation matches anything, so lines that are not malformed put no
        // condition on it.
        EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << c.line << ": " << reason;
    }
}

TEST(GamepadMappingParser, GuidIsLowerCasedAndNameBounded) {
    TovuGamepadMapping mapping;
    // The GUID is given in mixed case and stored in lower case, which lets later lookups compare
    // it regardless of how a line was written.
    ASSERT_EQ(parse("03000000DE000000010000001000ABCD,Pad,a:b0", &mapping), 1);
    EXPECT_STREQ(mapping.guid, "03000000de000000010000001000abcd");

    // 126 ASCII bytes and a two-byte character fit no more: the character is left out whole.
    const std::string name = std::string(126, 'n') + "\xc3\xa9" + "tail";
    // The stored name holds 127 bytes and a terminator. After 126 letters the two-byte character
    // would need 128, so the name ends before it, and "tail" is not appended either, although its
    // first byte would fit.
    ASSERT_EQ(parse(kGuid + "," + name + ",a:b0", &mapping), 1);
    EXPECT_EQ(std::string(mapping.name), std::string(126, 'n'));
    // Cutting the name must not disturb the position in the line: the field behind it is still
    // parsed.
    EXPECT_EQ(describe(mapping.buttons[0]), "b0");
    // 127 one-byte characters fill the name exactly and nothing is lost.
    ASSERT_EQ(parse(kGuid + "," + std::string(127, 'm') + ",a:b0", &mapping), 1);
    EXPECT_EQ(std::string(mapping.name), std::string(127, 'm'));
}

TEST(GamepadMappingParser, LaterFieldsWinAndHalvesReplaceWholeAxes) {
    TovuGamepadMapping mapping;
    // The second "a" field replaces the first. "+leftx" then takes the slot the whole axis a0
    // held, and "-leftx" fills the second one, so nothing of a0 is left to be added in.
    ASSERT_EQ(parse(kGuid + ",Pad,a:b0,a:b4,leftx:a0,+leftx:b1,-leftx:b2", &mapping), 1);
    EXPECT_EQ(describe(mapping.buttons[0]), "b4");
    EXPECT_EQ(describe(mapping.axes[0][0]), "out+ b1");
    EXPECT_EQ(describe(mapping.axes[0][1]), "out- b2");
    // In the other order the whole axis takes the first slot and must also empty the second;
    // otherwise the old negative half would still pull on the axis.
    ASSERT_EQ(parse(kGuid + ",Pad,-leftx:b2,+leftx:b1,leftx:a3", &mapping), 1);
    EXPECT_EQ(describe(mapping.axes[0][0]), "a3");
    EXPECT_EQ(describe(mapping.axes[0][1]), "-");
}

// ---- evaluation -------------------------------------------------------------------------

struct EvalCase {
    // The mapping fields to append after GUID and name, as they would stand in a line.
    std::string fields;
    // The raw device state: axes, then buttons, then hats. An empty list means the device has none
    // of that kind, which is how sources beyond its counts are tested.
    std::vector<float> axes;
    std::vector<unsigned char> buttons;
    std::vector<unsigned char> hats;
    int output;  // button index, or 100 + axis index
    // Holds either a button state or an axis value; the button constants convert to float without
    // loss.
    float expected;
};

TEST(GamepadEvaluation, SourcesMapOntoTheStandardLayout) {
    // A half axis is stretched over the full output: "+a0" at 0.5 gives 2 * 0.5 - 1 = 0, and
    // values on the other side stay at -1. A button is pressed when that result is above zero, so
    // "+a0" at 0.6 gives 0.2 and presses while 0.4 gives -0.2 and does not. Inversion comes before
    // the half is taken: "-a0~" at 0.75 becomes -0.75, whose negative half gives 2 * 0.75 - 1 =
    // 0.5.
    const EvalCase cases[] = {
        // Buttons from buttons, axes past the middle of their (half) range, hat directions.
        {"a:b1", {}, {0, 1}, {}, TOVU_GAMEPAD_BUTTON_A, TOVU_PRESS},
        {"a:b1", {}, {1, 0}, {}, TOVU_GAMEPAD_BUTTON_A, TOVU_RELEASE},
        {"a:a0", {0.1f}, {}, {}, TOVU_GAMEPAD_BUTTON_A, TOVU_PRESS},
        {"a:a0", {-0.1f}, {}, {}, TOVU_GAMEPAD_BUTTON_A, TOVU_RELEASE},
        {"a:+a0", {0.6f}, {}, {}, TOVU_GAMEPAD_BUTTON_A, TOVU_PRESS},
        {"a:+a0", {0.4f}, {}, {}, TOVU_GAMEPAD_BUTTON_A, TOVU_RELEASE},
        {"a:+a0", {-1.f}, {}, {}, TOVU_GAMEPAD_BUTTON_A, TOVU_RELEASE},
        {"a:-a0", {-0.6f}, {}, {}, TOVU_GAMEPAD_BUTTON_A, TOVU_PRESS},
        {"a:-a0", {0.9f}, {}, {}, TOVU_GAMEPAD_BUTTON_A, TOVU_RELEASE},
        {"a:a0~", {-0.3f}, {}, {}, TOVU_GAMEPAD_BUTTON_A, TOVU_PRESS},
        {"dpup:h1.1", {}, {}, {0, TOVU_HAT_LEFT_UP}, TOVU_GAMEPAD_BUTTON_DPAD_UP, TOVU_PRESS},
        {"dpup:h1.1",
         {},
         {},
         {TOVU_HAT_UP, TOVU_HAT_DOWN},
         TOVU_GAMEPAD_BUTTON_DPAD_UP,
         TOVU_RELEASE},
        {"dpleft:h0.8", {}, {}, {TOVU_HAT_LEFT_DOWN}, TOVU_GAMEPAD_BUTTON_DPAD_LEFT, TOVU_PRESS},
        // Sources beyond the device's counts read as released or resting.
        {"a:b5", {}, {1}, {}, TOVU_GAMEPAD_BUTTON_A, TOVU_RELEASE},
        {"dpup:h2.1", {}, {}, {1}, TOVU_GAMEPAD_BUTTON_DPAD_UP, TOVU_RELEASE},
        {"leftx:a4", {1.f}, {}, {}, 100 + TOVU_GAMEPAD_AXIS_LEFT_X, 0.f},
        {"lefttrigger:a4", {1.f}, {}, {}, 100 + TOVU_GAMEPAD_AXIS_LEFT_TRIGGER, -1.f},
        // Axes from axes: whole, inverted, halves stretched over the whole output.
        {"leftx:a1", {0.f, -0.25f}, {}, {}, 100 + TOVU_GAMEPAD_AXIS_LEFT_X, -0.25f},
        {"lefty:a1~", {0.f, -0.25f}, {}, {}, 100 + TOVU_GAMEPAD_AXIS_LEFT_Y, 0.25f},
        {"lefttrigger:+a0", {0.f}, {}, {}, 100 + TOVU_GAMEPAD_AXIS_LEFT_TRIGGER, -1.f},
        {"lefttrigger:+a0", {0.5f}, {}, {}, 100 + TOVU_GAMEPAD_AXIS_LEFT_TRIGGER, 0.f},
        {"lefttrigger:+a0", {1.f}, {}, {}, 100 + TOVU_GAMEPAD_AXIS_LEFT_TRIGGER, 1.f},
        {"lefttrigger:+a0", {-1.f}, {}, {}, 100 + TOVU_GAMEPAD_AXIS_LEFT_TRIGGER, -1.f},
        {"righttrigger:-a0", {-0.75f}, {}, {}, 100 + TOVU_GAMEPAD_AXIS_RIGHT_TRIGGER, 0.5f},
        {"righttrigger:-a0~", {0.75f}, {}, {}, 100 + TOVU_GAMEPAD_AXIS_RIGHT_TRIGGER, 0.5f},
        {"righttrigger:a0~", {1.f}, {}, {}, 100 + TOVU_GAMEPAD_AXIS_RIGHT_TRIGGER, -1.f},
        // Axes from buttons and hats: -1 released, 1 pressed; halves 0 and +-1, summed.
        {"lefttrigger:b0", {}, {0}, {}, 100 + TOVU_GAMEPAD_AXIS_LEFT_TRIGGER, -1.f},
        {"lefttrigger:b0", {}, {1}, {}, 100 + TOVU_GAMEPAD_AXIS_LEFT_TRIGGER, 1.f},
        {"righty:h0.4", {}, {}, {TOVU_HAT_DOWN}, 100 + TOVU_GAMEPAD_AXIS_RIGHT_Y, 1.f},
        {"+leftx:b1,-leftx:b0", {}, {0, 1}, {}, 100 + TOVU_GAMEPAD_AXIS_LEFT_X, 1.f},
        {"+leftx:b1,-leftx:b0", {}, {1, 0}, {}, 100 + TOVU_GAMEPAD_AXIS_LEFT_X, -1.f},
        {"+leftx:b1,-leftx:b0", {}, {1, 1}, {}, 100 + TOVU_GAMEPAD_AXIS_LEFT_X, 0.f},
        {"+leftx:b1,-leftx:b0", {}, {0, 0}, {}, 100 + TOVU_GAMEPAD_AXIS_LEFT_X, 0.f},
        {"-lefty:h0.1,+lefty:h0.4",
         {},
         {},
         {TOVU_HAT_LEFT_UP},
         100 + TOVU_GAMEPAD_AXIS_LEFT_Y,
         -1.f},
        // Half outputs from axes: a split stick given as two axes.
        {"-leftx:-a0,+leftx:+a1", {-0.5f, 0.f}, {}, {}, 100 + TOVU_GAMEPAD_AXIS_LEFT_X, -0.5f},
        {"-leftx:-a0,+leftx:+a1", {0.f, 0.75f}, {}, {}, 100 + TOVU_GAMEPAD_AXIS_LEFT_X, 0.75f},
    };
    for (const EvalCase& c : cases) {
        TovuGamepadMapping mapping;
        ASSERT_EQ(parse(kGuid + ",Pad," + c.fields, &mapping), 1) << c.fields;
        TovuJoystickView view{};
        // The view only borrows the row's vectors. For an empty one the pointer may be null, and
        // the count of 0 keeps it from being read.
        view.axes = c.axes.data();
        view.axisCount = static_cast<int>(c.axes.size());
        view.buttons = c.buttons.data();
        view.buttonCount = static_cast<int>(c.buttons.size());
        view.hats = c.hats.data();
        view.hatCount = static_cast<int>(c.hats.size());
        TovuGamepadState state;
        _tovuEvaluateGamepad(&mapping, &view, &state);
        // Values from 100 up stand for axes, so 100 + 2 checks axis 2; smaller ones are button
        // indexes.
        if (c.output >= 100) {
            EXPECT_FLOAT_EQ(state.axes[c.output - 100], c.expected) << c.fields;
        } else {
            EXPECT_EQ(state.buttons[c.output], c.expected) << c.fields;
        }
    }
}

TEST(GamepadEvaluation, UnmappedOutputsRest) {
    TovuGamepadMapping mapping;
    ASSERT_EQ(parse(kGuid + ",Pad,", &mapping), 1);
    // All inputs are fully active, so an output that took a value without being mapped would not
    // look at rest.
    const float axes[3] = {1.f, 1.f, 1.f};
    const unsigned char buttons[3] = {1, 1, 1};
    TovuJoystickView view{};
    view.axes = axes;
    view.axisCount = 3;
    view.buttons = buttons;
    view.buttonCount = 3;
    TovuGamepadState state;
    // Fills the state with a pattern that is no resting value, so an output the evaluation forgot
    // to write is caught.
    memset(&state, 0x55, sizeof(state));
    _tovuEvaluateGamepad(&mapping, &view, &state);
    for (unsigned char b : state.buttons) EXPECT_EQ(b, TOVU_RELEASE);
    // Resting differs by axis: the four stick axes rest in the middle at 0, the two triggers at
    // -1, which is fully released.
    EXPECT_EQ(std::vector<float>(state.axes, state.axes + 6),
              (std::vector<float>{0.f, 0.f, 0.f, 0.f, -1.f, -1.f}));
}

// ---- through the API --------------------------------------------------------------------

class GamepadTest : public CoreTest {
protected:
    // Runs before tovuInit, so the pad already sits in slot 2 when the library starts. The tests
    // rely on its values: buttons 0 and 2 are down, axis 0 is at 0.5, axis 1 at -1, axis 4 at 1,
    // and the hat points right and up.
    void configureFake() override {
        FakePad pad;
        pad.axes = {0.5f, -1.f, 0.f, 0.25f, 1.f, -1.f};
        pad.buttons = {1, 0, 1, 0};
        pad.hats = {TOVU_HAT_RIGHT_UP};
        fake.pads[2] = pad;
    }
    std::string lastErrorText() const {
        return reportedErrors().empty() ? "" : reportedErrors().back().description;
    }
};

TEST_F(GamepadTest, EveryFunctionChecksTheSlot) {
    // The nearest invalid slots on either side of the valid range.
    for (int jid : {-1, TOVU_JOYSTICK_LAST + 1}) {
        // A value no answer would give, so the 0 expected below shows that the count is written
        // even when the slot is refused.
        int count = 7;
        TovuGamepadState state;
        EXPECT_EQ(tovuGetJoystickGUID(jid), nullptr);
        EXPECT_TRUE(reportedOnly(TOVU_INVALID_ENUM, "Invalid joystick"));
        EXPECT_EQ(tovuGetJoystickHats(jid, &count), nullptr);
        EXPECT_EQ(count, 0);
        EXPECT_TRUE(reportedOnly(TOVU_INVALID_ENUM, "Invalid joystick"));
        EXPECT_EQ(tovuJoystickIsGamepad(jid), TOVU_FALSE);
        EXPECT_TRUE(reportedOnly(TOVU_INVALID_ENUM, "Invalid joystick"));
        EXPECT_EQ(tovuGetGamepadName(jid), nullptr);
        EXPECT_TRUE(reportedOnly(TOVU_INVALID_ENUM, "Invalid joystick"));
        EXPECT_EQ(tovuGetGamepadState(jid, &state), TOVU_FALSE);
        EXPECT_TRUE(reportedOnly(TOVU_INVALID_ENUM, "Invalid joystick"));
        EXPECT_EQ(tovuSetJoystickRumble(jid, 0.f, 0.f), TOVU_FALSE);
        EXPECT_TRUE(reportedOnly(TOVU_INVALID_ENUM, "Invalid joystick"));
    }
    // Slot 2 is valid and holds a pad, so the null state is the only thing left to object to.
    EXPECT_EQ(tovuGetGamepadState(2, nullptr), TOVU_FALSE);
    EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE, "Invalid gamepad state"));
    EXPECT_EQ(tovuUpdateGamepadMappings(nullptr), TOVU_FALSE);
    EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE, "Invalid gamepad mappings"));
    // NaN compares false with everything, so a check that only looks for values below 0 or above 1
    // would let it through. Each strength is tried alone with the other at 0, so both have to be
    // checked.
    for (float bad : {-0.01f, 1.01f, NAN, INFINITY}) {
        EXPECT_EQ(tovuSetJoystickRumble(2, bad, 0.f), TOVU_FALSE);
        EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE, "Invalid rumble strength"));
        EXPECT_EQ(tovuSetJoystickRumble(2, 0.f, bad), TOVU_FALSE);
        EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE, "Invalid rumble strength"));
    }
    // None of it reached the backend.
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(fake.rumbles.empty());
}

TEST_F(GamepadTest, IdentityHatsAndAnEmptySlot) {
    EXPECT_STREQ(tovuGetJoystickGUID(2), kGuid.c_str());
    int count = -1;
    const unsigned char* hats = tovuGetJoystickHats(2, &count);
    ASSERT_NE(hats, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(hats[0], TOVU_HAT_RIGHT_UP);
    // The count is optional, and asking again gives the same array.
    EXPECT_EQ(tovuGetJoystickHats(2, nullptr), hats);

    count = -1;
    // Slot 3 is a valid number with nothing plugged in. That is an ordinary answer, not an error:
    // the functions return null, false or a count of 0 and report nothing.
    EXPECT_EQ(tovuGetJoystickGUID(3), nullptr);
    EXPECT_EQ(tovuGetJoystickHats(3, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(tovuJoystickIsGamepad(3), TOVU_FALSE);
    EXPECT_EQ(tovuGetGamepadName(3), nullptr);
    TovuGamepadState state;
    // The state is filled even when the call returns false, so a caller that ignores the result
    // sees a pad at rest with its triggers released, not leftover memory.
    EXPECT_EQ(tovuGetGamepadState(3, &state), TOVU_FALSE);
    EXPECT_EQ(state.axes[TOVU_GAMEPAD_AXIS_RIGHT_TRIGGER], -1.f);
    EXPECT_EQ(tovuSetJoystickRumble(3, 1.f, 1.f), TOVU_FALSE);
    EXPECT_TRUE(reportedNothing());
}

TEST_F(GamepadTest, MappingLinesMakeAGamepadAndReplaceEachOther) {
    // The pad is present but no mapping matches its GUID yet, so it is a joystick and not a
    // gamepad.
    EXPECT_EQ(tovuJoystickIsGamepad(2), TOVU_FALSE);
    TovuGamepadState state;
    EXPECT_EQ(tovuGetGamepadState(2, &state), TOVU_FALSE);

    EXPECT_EQ(tovuUpdateGamepadMappings((kGuid + ",First,a:b0,leftx:a0\n").c_str()), TOVU_TRUE);
    EXPECT_EQ(tovuJoystickIsGamepad(2), TOVU_TRUE);
    EXPECT_STREQ(tovuGetGamepadName(2), "First");
    ASSERT_EQ(tovuGetGamepadState(2, &state), TOVU_TRUE);
    // Button 0 of the fake pad is down and its axis 0 is at 0.5, passed through unchanged by
    // "leftx:a0".
    EXPECT_EQ(state.buttons[TOVU_GAMEPAD_BUTTON_A], TOVU_PRESS);
    EXPECT_FLOAT_EQ(state.axes[TOVU_GAMEPAD_AXIS_LEFT_X], 0.5f);

    // The same GUID in upper case, in a later call: replaced, not added.
    std::string upper = kGuid;
    for (char& c : upper) c = static_cast<char>(toupper(c));
    EXPECT_EQ(tovuUpdateGamepadMappings((upper + ",Second,a:b1,lefty:a1~,dpup:h0.1").c_str()),
              TOVU_TRUE);
    // Still one entry: the upper-case GUID was matched with the stored lower-case one.
    EXPECT_EQ(_tovu.gamepads.mappingCount, 1);
    EXPECT_STREQ(tovuGetGamepadName(2), "Second");
    ASSERT_EQ(tovuGetGamepadState(2, &state), TOVU_TRUE);
    // The new line replaces the old one whole. Button 1 is up, so A is released; leftx is no
    // longer mapped and rests at 0; lefty is axis 1 inverted, from -1 to 1; and the hat's right-up
    // position includes the up direction.
    EXPECT_EQ(state.buttons[TOVU_GAMEPAD_BUTTON_A], TOVU_RELEASE);
    EXPECT_FLOAT_EQ(state.axes[TOVU_GAMEPAD_AXIS_LEFT_X], 0.f);
    EXPECT_FLOAT_EQ(state.axes[TOVU_GAMEPAD_AXIS_LEFT_Y], 1.f);
    EXPECT_EQ(state.buttons[TOVU_GAMEPAD_BUTTON_DPAD_UP], TOVU_PRESS);
    EXPECT_TRUE(reportedNothing());
}

TEST_F(GamepadTest, DriverLayoutAppliesUntilAMappingLineOverridesIt) {
    FakePad& pad = fake.pads[2];
    pad.hasDriverMapping = true;
    const char* reason = "";
    const std::string driver = kGuid + ",driver,a:b2,righttrigger:a4";
    // Parsed straight into the fake pad, not through tovuUpdateGamepadMappings, so the core's
    // table stays empty and the layout can only come from the backend.
    ASSERT_EQ(_tovuParseGamepadMapping(driver.c_str(), driver.size(), &pad.driverMapping, &reason),
              1);
    EXPECT_EQ(tovuJoystickIsGamepad(2), TOVU_TRUE);
    // With a driver layout the name is the device's own; the "driver" written in the parsed line
    // is not used.
    EXPECT_STREQ(tovuGetGamepadName(2), "Fake Gamepad");
    TovuGamepadState state;
    ASSERT_EQ(tovuGetGamepadState(2, &state), TOVU_TRUE);
    // A reads button 2, which is down, and the right trigger reads axis 4, which is at 1.
    EXPECT_EQ(state.buttons[TOVU_GAMEPAD_BUTTON_A], TOVU_PRESS);
    EXPECT_FLOAT_EQ(state.axes[TOVU_GAMEPAD_AXIS_RIGHT_TRIGGER], 1.f);

    // A line for the same GUID takes over completely. The right trigger, which only the driver
    // layout mapped, falls back to rest at -1 instead of being merged in.
    ASSERT_TRUE(tovuUpdateGamepadMappings((kGuid + ",Line,a:b1").c_str()));
    EXPECT_STREQ(tovuGetGamepadName(2), "Line");
    ASSERT_EQ(tovuGetGamepadState(2, &state), TOVU_TRUE);
    EXPECT_EQ(state.buttons[TOVU_GAMEPAD_BUTTON_A], TOVU_RELEASE);
    EXPECT_FLOAT_EQ(state.axes[TOVU_GAMEPAD_AXIS_RIGHT_TRIGGER], -1.f);
}

TEST_F(GamepadTest, MalformedLinesAreNamedByNumberAndTheOthersApply) {
    const std::string other = "0500000011110000222200003333000f";
    const std::string text = "# database\r\n" + other + ",Good one,a:b3\r\n" + kGuid +
                             ",Bad,a:q7\n\n" + "short,guid\n" + kGuid + ",Good two,b:b0\n" + kGuid +
                             ",Ignored,a:b1,platform:" + kOtherPlatform + "\n" + kGuid +
                             ",Last bad,x:h0\n";
    std::vector<std::string> seen;
    // One bad line is enough for a false result, but the good lines around it are applied all the
    // same.
    EXPECT_EQ(tovuUpdateGamepadMappings(text.c_str()), TOVU_FALSE);
    for (const ReportedError& error : reportedErrors()) {
        EXPECT_EQ(error.code, TOVU_INVALID_VALUE);
        // Keeps the part up to the first colon, which holds the line number, and drops the detail
        // after it.
        seen.push_back(error.description.substr(0, error.description.find(':')));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Invalid gamepad mapping on line 3",
                                              "Invalid gamepad mapping on line 5",
                                              "Invalid gamepad mapping on line 8"}));
    reportedErrors().clear();
    EXPECT_EQ(_tovu.gamepads.mappingCount, 2);
    EXPECT_STREQ(tovuGetGamepadName(2), "Good two");
    EXPECT_TRUE(tovuUpdateGamepadMappings(""));
    EXPECT_TRUE(tovuUpdateGamepadMappings("\n\n# only comments\n"));
    EXPECT_TRUE(reportedNothing());
}

TEST_F(GamepadTest, TheTableKeepsTheNewestMappingsAndFindsEachOne) {
    // More GUIDs than the table holds, in one text: the first ones give way, in order.
    const int total = kTovuMaxMappings + 10;
    std::string text;
    // 32 hex digits and the terminator.
    char guid[33];
    for (int i = 0; i < total; i++) {
        // Pads the number with zeros to 32 hex digits, giving a distinct valid GUID for each i; 10
        // ends in "0a".
        snprintf(guid, sizeof(guid), "%032x", i);
        // The remainder keeps the button number at 199 or less, below the largest one the parser
        // accepts.
        text += std::string(guid) + ",Pad " + std::to_string(i) + ",a:b" + std::to_string(i % 200) +
                "\n";
    }
    ASSERT_EQ(tovuUpdateGamepadMappings(text.c_str()), TOVU_TRUE);
    EXPECT_EQ(_tovu.gamepads.mappingCount, kTovuMaxMappings);
    FakePad& pad = fake.pads[2];
    // Ten more than fit means 0 to 9 were pushed out. The list checks both sides of that edge, one
    // in the middle and the newest.
    for (int i : {0, 9, 10, 500, total - 1}) {
        snprintf(guid, sizeof(guid), "%032x", i);
        // Changing the fake pad's GUID turns the name query into a lookup of any entry, without
        // plugging in another device.
        pad.guid = guid;
        const char* name = tovuGetGamepadName(2);
        if (i < 10) {
            EXPECT_EQ(name, nullptr) << i;
        } else {
            ASSERT_NE(name, nullptr) << i;
            EXPECT_EQ(std::string(name), "Pad " + std::to_string(i));
        }
    }
    // Updating a kept one leaves the rest where they are.
    snprintf(guid, sizeof(guid), "%032x", 10);
    // A GUID and a name with no fields are a complete mapping, enough to see which entry is found.
    ASSERT_TRUE(tovuUpdateGamepadMappings((std::string(guid) + ",Renamed,").c_str()));
    pad.guid = guid;
    EXPECT_STREQ(tovuGetGamepadName(2), "Renamed");
    snprintf(guid, sizeof(guid), "%032x", 11);
    pad.guid = guid;
    EXPECT_STREQ(tovuGetGamepadName(2), "Pad 11");
    // One more new GUID replaces the one added longest ago (10: an update keeps its place),
    // and is found afterwards like the others.
    ASSERT_TRUE(tovuUpdateGamepadMappings("ffffffffffffffffffffffffffffffff,New,"));
    EXPECT_EQ(_tovu.gamepads.mappingCount, kTovuMaxMappings);
    // The pad still has GUID 11, the neighbour of the entry just replaced, so the lookup has to
    // work after the replacement too.
    EXPECT_STREQ(tovuGetGamepadName(2), "Pad 11");
    snprintf(guid, sizeof(guid), "%032x", 10);
    pad.guid = guid;
    EXPECT_EQ(tovuGetGamepadName(2), nullptr);
    pad.guid = "ffffffffffffffffffffffffffffffff";
    EXPECT_STREQ(tovuGetGamepadName(2), "New");
}

TEST_F(GamepadTest, HugeTextIsReadInOnePass) {
    // Some 40 MB: a long line of unknown fields, many comments, one mapping at the end.
    std::string text = kGuid + ",Long";
    // Ten bytes a million times put about 10 MB on a single line. Measuring the rest of the text
    // again for each field or line would make the time grow with the square of the size.
    for (int i = 0; i < 1000000; i++) text += ",misc1:b1";
    text += "\n";
    for (int i = 0; i < 300000; i++) text += "# comment line that goes on for a while\n";
    text += kGuid + ",Found,a:b0\n";
    // Both mapping lines carry the pad's GUID, so the last one winning shows that reading went on
    // to the end.
    ASSERT_EQ(tovuUpdateGamepadMappings(text.c_str()), TOVU_TRUE);
    EXPECT_STREQ(tovuGetGamepadName(2), "Found");
}

TEST_F(GamepadTest, RumbleReachesTheBackendWhichMayRefuse) {
    EXPECT_EQ(tovuSetJoystickRumble(2, 0.25f, 1.f), TOVU_TRUE);
    EXPECT_EQ(tovuSetJoystickRumble(2, 0.f, 0.f), TOVU_TRUE);
    // The fake logs slot and both strengths in the order they were passed. Zero for both is passed
    // on like any other value.
    EXPECT_EQ(fake.rumbles, (std::vector<std::string>{"2:0.25:1", "2:0:0"}));
    // A refusal by the backend comes back as false together with the backend's own error, which
    // the core does not replace.
    fake.pads[2].rumbleFails = true;
    EXPECT_EQ(tovuSetJoystickRumble(2, 1.f, 0.f), TOVU_FALSE);
    EXPECT_TRUE(reportedOnly(TOVU_FEATURE_UNAVAILABLE, "Fake: no rumble"));
    EXPECT_STREQ(tovuErrorString(TOVU_FEATURE_UNAVAILABLE),
                 "The requested feature is not provided by the platform");
}

// ---- connection events ------------------------------------------------------------------

std::vector<std::string> joystickEvents;
// A named function rather than a lambda, so a test can compare it with the pointer the setter
// returns. It writes the slot and a sign, "4+" for connected and "4-" for disconnected.
void recordJoystick(int jid, int event) {
    joystickEvents.push_back(std::to_string(jid) + (event == TOVU_CONNECTED      ? "+"
                                                    : event == TOVU_DISCONNECTED ? "-"
                                                                                 : "?"));
}

class JoystickEventsTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        joystickEvents.clear();
    }
};

TEST_F(JoystickEventsTest, ChangesArriveFromTheEventFunctionsOnly) {
    EXPECT_EQ(tovuSetJoystickCallback(recordJoystick), nullptr);
    // Reporting a connection only notes the change; the callback runs later, inside an event
    // function. Slot 4 is noted before slot 1, but delivery goes by slot number, hence "1+" before
    // "4+" below.
    _tovuInputJoystickConnection(4, true);
    _tovuInputJoystickConnection(1, true);
    EXPECT_TRUE(joystickEvents.empty());
    tovuPollEvents();
    EXPECT_EQ(joystickEvents, (std::vector<std::string>{"1+", "4+"}));
    // Polling also asks the backend to look for changes before it delivers them.
    EXPECT_GE(fake.connectionUpdates, 1);

    // Gone and back between two calls: both are told, the loss first. Gone and nothing: once.
    joystickEvents.clear();
    _tovuInputJoystickConnection(4, false);
    _tovuInputJoystickConnection(4, true);
    _tovuInputJoystickConnection(1, false);
    tovuWaitEvents();  // without a window it returns at once, but still delivers
    // Delivery is by slot, and within slot 4 the loss comes before the return, so a program drops
    // the old device before it takes the new one.
    EXPECT_EQ(joystickEvents, (std::vector<std::string>{"1-", "4-", "4+"}));
    joystickEvents.clear();
    // A second poll tells nothing, since delivered changes are not kept.
    tovuPollEvents();
    EXPECT_TRUE(joystickEvents.empty());

    // Plugged and pulled before any event call: nothing to tell.
    _tovuInputJoystickConnection(7, true);
    _tovuInputJoystickConnection(7, false);
    tovuPollEvents();
    EXPECT_TRUE(joystickEvents.empty());
    EXPECT_EQ(tovuSetJoystickCallback(nullptr), recordJoystick);
}

TEST_F(JoystickEventsTest, ChangesFoundDuringTheUpdateAreToldAtOnce) {
    tovuSetJoystickCallback(recordJoystick);
    // Runs while the backend is updating connections. The update comes before the delivery, so a
    // device found there is told by the same poll and not by the next.
    fake.duringConnectionUpdate = [] { _tovuInputJoystickConnection(9, true); };
    tovuPollEvents();
    EXPECT_EQ(joystickEvents, (std::vector<std::string>{"9+"}));
}

TEST_F(JoystickEventsTest, ACallbackMayTerminateTheLibrary) {
    // The first callback shuts the library down while a second change is waiting. The delivery has
    // to notice this and stop, so slot 1 is not told.
    tovuSetJoystickCallback([](int jid, int event) {
        recordJoystick(jid, event);
        tovuTerminate();
    });
    _tovuInputJoystickConnection(0, true);
    _tovuInputJoystickConnection(1, true);
    tovuPollEvents();
    EXPECT_EQ(joystickEvents, (std::vector<std::string>{"0+"}));
    // Brings the library back up before the fixture's TearDown.
    EXPECT_TRUE(tovuInit());
}

// Uses no fixture because it has to place a device around the library's start itself.
TEST(JoystickEventsAtInit, DevicesPresentAtInitAreNotReported) {
    fakeReset();
    reportedErrors().clear();
    tovuSetErrorCallback(recordError);
    // The fake backend's start plugs nothing; a slot filled before the core's init finishes is
    // what a backend's own start does.
    ASSERT_TRUE(tovuInit());
    _tovuInputJoystickConnection(3, true);
    // Runs the core's gamepad setup again after slot 3 was filled, which takes the devices present
    // as the starting point and leaves nothing to tell.
    _tovuInitGamepads();
    joystickEvents.clear();
    tovuSetJoystickCallback(recordJoystick);
    tovuPollEvents();
    EXPECT_TRUE(joystickEvents.empty());
    // The slot is known to be connected although that was not announced, so its removal is told
    // like any other.
    _tovuInputJoystickConnection(3, false);
    tovuPollEvents();
    EXPECT_EQ(joystickEvents, (std::vector<std::string>{"3-"}));
    tovuTerminate();
    tovuSetErrorCallback(nullptr);
}

TEST_F(CoreUninitializedTest, GamepadFunctionsNeedTheLibrary) {
    int count = 3;
    TovuGamepadState state;
    EXPECT_EQ(tovuGetJoystickGUID(0), nullptr);
    EXPECT_EQ(tovuGetJoystickHats(0, &count), nullptr);
    // Outputs are written even without the library: the count becomes 0, and the state below is
    // set to rest.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(tovuSetJoystickCallback(recordJoystick), nullptr);
    EXPECT_EQ(tovuJoystickIsGamepad(0), TOVU_FALSE);
    EXPECT_EQ(tovuGetGamepadName(0), nullptr);
    EXPECT_EQ(tovuGetGamepadState(0, &state), TOVU_FALSE);
    EXPECT_EQ(state.axes[TOVU_GAMEPAD_AXIS_LEFT_TRIGGER], -1.f);
    // The text is no valid mapping line either, but the missing initialisation is checked first
    // and is the error reported.
    EXPECT_EQ(tovuUpdateGamepadMappings("x"), TOVU_FALSE);
    EXPECT_EQ(tovuSetJoystickRumble(0, 0.f, 0.f), TOVU_FALSE);
    // Eight calls, one error each, so a function that reported twice or stayed silent would change
    // the count.
    ASSERT_EQ(reportedErrors().size(), 8u);
    for (const ReportedError& error : reportedErrors()) EXPECT_EQ(error.code, TOVU_NOT_INITIALIZED);
}

}  // namespace

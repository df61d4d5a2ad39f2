// Clipboard, joystick and timer wrappers on the fake backend.
#include "core_fixture.h"

#include <cmath>
#include <limits>

namespace {

using Calls = std::vector<std::string>;

class ServicesTest : public CoreTest {};

TEST_F(ServicesTest, ClipboardRoundTripAndNullStringRejected) {
    TovuWindow* window = tovuCreateWindow(64, 48, "clip", nullptr, nullptr);
    // Creating the window may itself leave entries in the log, so it is emptied here to make the
    // list at the end hold clipboard calls only.
    fake.calls.clear();
    EXPECT_EQ(tovuGetClipboardString(window), nullptr);
    tovuSetClipboardString(window, "grüße");
    EXPECT_STREQ(tovuGetClipboardString(window), "grüße");
    // A null string is refused by the wrapper: four clipboard calls are made, but the log below
    // holds only the first three.
    tovuSetClipboardString(window, nullptr);
    EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE, "Invalid clipboard string"));
    EXPECT_EQ(fake.calls,
              (Calls{"GetClipboardString", "SetClipboardString", "GetClipboardString"}));
}

TEST_F(ServicesTest, JoystickIndicesOutsideTheRangeAreRejected) {
    // The first two values sit one step outside either end of the range, 0 to TOVU_JOYSTICK_LAST.
    for (int joy : {-1, TOVU_JOYSTICK_LAST + 1, 1000}) {
        // Starts nonzero so that the zero expected below must have been written by the rejected
        // call; it is set to 5 again before the buttons query for the same reason.
        int count = 5;
        EXPECT_EQ(tovuJoystickPresent(joy), 0);
        EXPECT_TRUE(reportedOnly(TOVU_INVALID_ENUM, "Invalid joystick"));
        EXPECT_EQ(tovuGetJoystickAxes(joy, &count), nullptr);
        EXPECT_EQ(count, 0);
        EXPECT_TRUE(reportedOnly(TOVU_INVALID_ENUM, "Invalid joystick"));
        count = 5;
        EXPECT_EQ(tovuGetJoystickButtons(joy, &count), nullptr);
        EXPECT_EQ(count, 0);
        EXPECT_TRUE(reportedOnly(TOVU_INVALID_ENUM, "Invalid joystick"));
        EXPECT_EQ(tovuGetJoystickName(joy), nullptr);
        EXPECT_TRUE(reportedOnly(TOVU_INVALID_ENUM, "Invalid joystick"));
    }
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(ServicesTest, JoysticksAnswerFromTheBackend) {
    int count = -1;
    EXPECT_EQ(tovuJoystickPresent(0), 1);
    // The last index is still in range: an absent joystick there answers 0 without an error.
    EXPECT_EQ(tovuJoystickPresent(TOVU_JOYSTICK_LAST), 0);
    const float* axes = tovuGetJoystickAxes(0, &count);
    ASSERT_NE(axes, nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(axes[1], -1.0f);
    const unsigned char* buttons = tovuGetJoystickButtons(0, &count);
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_STREQ(tovuGetJoystickName(0), "Fake Pad");

    // An absent joystick leaves the count at zero.
    count = 9;
    EXPECT_EQ(tovuGetJoystickAxes(3, &count), nullptr);
    EXPECT_EQ(count, 0);

    // A null count does not crash the backend's write.
    EXPECT_NE(tovuGetJoystickAxes(0, nullptr), nullptr);
    EXPECT_NE(tovuGetJoystickButtons(0, nullptr), nullptr);
    EXPECT_TRUE(reportedNothing());
}

TEST_F(ServicesTest, SetTimeAcceptsItsRangeOnly) {
    // The upper limit lies between 18446744073 and 18446744074 seconds. NaN needs its own row
    // because each ordered comparison with it is false, so a test of the form "below zero or above
    // the limit" would let it through.
    const struct {
        double time;
        bool accepted;
    } cases[] = {
        {0.0, true},
        {18446744073.0, true},
        {1.5, true},
        {-0.5, false},
        {18446744074.0, false},
        {std::nan(""), false},
        {std::numeric_limits<double>::infinity(), false},
        {-std::numeric_limits<double>::infinity(), false},
    };
    for (const auto& c : cases) {
        // A marker that differs from each time in the table: after a refused value the clock must
        // still read 42.
        fake.time = 42.0;
        fake.calls.clear();
        tovuSetTime(c.time);
        if (c.accepted) {
            EXPECT_TRUE(reportedNothing()) << c.time;
            EXPECT_EQ(fake.calls, Calls{"SetTime"});
            EXPECT_EQ(tovuGetTime(), c.time);
        } else {
            EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE, "Invalid time")) << c.time;
            EXPECT_TRUE(fake.calls.empty());
            EXPECT_EQ(tovuGetTime(), 42.0);
        }
    }
}

}  // namespace

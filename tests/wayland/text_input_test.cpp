// Input-method composition on weston 10, which offers no text-input protocol: the compose
// tables still make the characters, the preedit callback never runs, the calls that need the
// protocol say it is missing, and text input switched off leaves only key events.
#include <linux/input-event-codes.h>

#include <string>
#include <vector>

#include "wayland/seat_fixture.h"

namespace {

// Shared by the callbacks and the tests at file scope, because the callbacks are lambdas without
// captures and can reach no fixture member. Entries stand in the order the callbacks ran.
std::vector<std::string> events;

class WaylandTextInput : public WaylandSeat {
protected:
    void SetUp() override {
        WaylandSeat::SetUp();
        // A fatal assertion in the base only leaves the base's own SetUp, so without this check
        // the callbacks could be set on a null window.
        if (HasFatalFailure()) return;
        tovuSetKeyCallback(window_, [](TovuWindow*, int key, int, int action, int) {
            events.push_back("key " + std::to_string(key) + " " + std::to_string(action));
        });
        tovuSetCharCallback(window_, [](TovuWindow*, unsigned int codepoint) {
            events.push_back("char " + std::to_string(codepoint));
        });
        tovuSetPreeditCallback(window_, [](TovuWindow*, const char* text, int, int, int) {
            events.push_back(std::string("preedit ") + text);
        });
        events.clear();
    }
    // Plays evdev key codes, a positive one as a press and a negative one as a release, and
    // returns what the callbacks recorded. KEY_E, -KEY_E is one full stroke.
    std::vector<std::string> type(const std::vector<int>& keys, size_t count) {
        events.clear();
        for (int code : keys)
            EXPECT_TRUE(input().key(code < 0 ? -code : code, code > 0)) << input().lastError();
        EXPECT_TRUE(eventually([&] { return events.size() >= count; }, 20));
        // The wait ends as soon as count entries are there; one more poll lets a surplus event
        // show up and fail the caller's exact comparison.
        tovuPollEvents();
        return events;
    }
    static std::string key(int token, int action) {
        return "key " + std::to_string(token) + " " + std::to_string(action);
    }
};

TEST_F(WaylandTextInput, ComposeFallbackWithoutPreeditAndTextInputOff) {
    ASSERT_TRUE(input().keymap("us", "intl")) << input().lastError();
    // In this layout the apostrophe is a dead key: its press gives a key event but no character,
    // and the E then yields é, U+00E9, which is 233. That makes four key events and one character.
    const std::vector<int> acuteE = {KEY_APOSTROPHE, -KEY_APOSTROPHE, KEY_E, -KEY_E};
    EXPECT_EQ(type(acuteE, 5),
              (std::vector<std::string>{key(TOVU_KEY_APOSTROPHE, 1), key(TOVU_KEY_APOSTROPHE, 0),
                                        key(TOVU_KEY_E, 1), "char 233", key(TOVU_KEY_E, 0)}));

    // Drops earlier reports, so that the check below sees what the cursor rectangle call caused.
    reportedErrors().clear();
    tovuSetPreeditCursorRectangle(window_, 10, 10, 2, 16);
    EXPECT_TRUE(reportedOnly(TOVU_FEATURE_UNAVAILABLE,
                             "Wayland: The compositor offers no text input for the cursor "
                             "rectangle"));
    tovuResetPreedit(window_);
    EXPECT_TRUE(reportedOnly(TOVU_FEATURE_UNAVAILABLE,
                             "Wayland: The compositor offers no text input to cancel a "
                             "composition in"));

    tovuSetInputMode(window_, TOVU_TEXT_INPUT, TOVU_FALSE);
    EXPECT_EQ(type({KEY_A, -KEY_A}, 2),
              (std::vector<std::string>{key(TOVU_KEY_A, 1), key(TOVU_KEY_A, 0)}));
    // Switching back on must restore characters on the same window: 97 is a plain "a", with no
    // accent left over.
    tovuSetInputMode(window_, TOVU_TEXT_INPUT, TOVU_TRUE);
    EXPECT_EQ(type({KEY_A, -KEY_A}, 3),
              (std::vector<std::string>{key(TOVU_KEY_A, 1), "char 97", key(TOVU_KEY_A, 0)}));
}

}  // namespace

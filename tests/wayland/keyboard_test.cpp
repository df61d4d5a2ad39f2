// The keyboard on Wayland, driven through the project's weston input module: key tokens and
// characters by keymap.
#include <string>
#include <vector>

#include "wayland/seat_fixture.h"

namespace {

std::vector<std::string> events;

void onKey(TovuWindow*, int key, int, int action, int mods) {
    events.push_back("key " + std::to_string(key) + " " + std::to_string(action) + " " +
                     std::to_string(mods));
}
void onChar(TovuWindow*, unsigned int codepoint) {
    events.push_back("char " + std::to_string(codepoint));
}

class WaylandKeyboard : public WaylandSeat {
protected:
    void SetUp() override {
        WaylandSeat::SetUp();
        if (HasFatalFailure()) return;
        tovuSetKeyCallback(window_, onKey);
        tovuSetCharCallback(window_, onChar);
        events.clear();
    }
    // Presses and releases the keys in order (negative: release), then collects events until
    // `count` have arrived.
    std::vector<std::string> type(const std::vector<int>& keys, size_t count) {
        events.clear();
        for (int key : keys)
            EXPECT_TRUE(input().key(key < 0 ? -key : key, key > 0)) << input().lastError();
        EXPECT_TRUE(eventually([&] { return events.size() >= count; }, 20));
        tovuPollEvents();
        return events;
    }
};

TEST_F(WaylandKeyboard, KeysGiveTokensAndCharactersOfTheKeymap) {
    const std::string P = " 1 ", R = " 0 ";
    const std::string a = std::to_string(TOVU_KEY_A), q = std::to_string(TOVU_KEY_Q),
                      shift = std::to_string(TOVU_KEY_LEFT_SHIFT);
    const std::string mShift = std::to_string(TOVU_MOD_SHIFT);
    struct Case {
        const char* layout;
        std::vector<int> keys;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"us", {KEY_A, -KEY_A}, {"key " + a + P + "0", "char 97", "key " + a + R + "0"}},
        {"us",
         {KEY_LEFTSHIFT, KEY_A, -KEY_A, -KEY_LEFTSHIFT},
         {"key " + shift + P + "0", "key " + a + P + mShift, "char 65", "key " + a + R + mShift,
          "key " + shift + R + mShift}},
        // Tokens name the key's place (as on X11), characters come from the keymap: the French
        // layout's "a" is on the key of US "q".
        {"fr", {KEY_Q, -KEY_Q}, {"key " + q + P + "0", "char 97", "key " + q + R + "0"}},
        {"de",
         {KEY_Y, -KEY_Y},
         {"key " + std::to_string(TOVU_KEY_Y) + P + "0", "char 122",
          "key " + std::to_string(TOVU_KEY_Y) + R + "0"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(input().keymap(c.layout)) << input().lastError();
        EXPECT_EQ(type(c.keys, c.expected.size()), c.expected) << c.layout;
    }
    EXPECT_EQ(describeErrors(reportedErrorsStartingWith("Wayland")), "");
}

}  // namespace

// Key names on a real Xvfb: the character each key types in the layout in use, followed while the
// library runs through layout changes (setxkbmap) and group switches, with dead keys named by
// their accent; and checked against what the library itself gets when the key is pressed.
#include "x11/event_log.h"

#include <X11/XKBlib.h>

namespace {

struct NameCase {
    int key;
    const char* name;
};

class KeyNameTest : public X11EventsTest {
protected:
    void SetUp() override {
        X11EventsTest::SetUp();
        if (HasFatalFailure()) return;
        setLayout("-layout us");
        startLibrary();
    }
    void TearDown() override {
        X11EventsTest::TearDown();
        runOn(display(), "setxkbmap -layout us");
    }
    void setLayout(const std::string& arguments) {
        ASSERT_EQ(run("setxkbmap " + arguments), 0);
        XSync(peer_, False);
    }
    // Processes events until the key has the name (the layout change is an event the library
    // must have taken in).
    bool becomes(int key, const char* name) {
        for (int i = 0; i < 100; i++) {
            tovuPollEvents();
            const char* now = tovuGetKeyName(key, 0);
            if (now && std::string(now) == name) return true;
            pumpFor(20);
        }
        return false;
    }
    void expectNames(const std::vector<NameCase>& cases) {
        for (const NameCase& c : cases) {
            const char* name = tovuGetKeyName(c.key, 0);
            EXPECT_STREQ(name ? name : "(null)", c.name) << c.key;
        }
    }
};

TEST_F(KeyNameTest, NamesFollowTheLayoutWhileRunning) {
    expectNames({{TOVU_KEY_A, "a"},
                 {TOVU_KEY_Q, "q"},
                 {TOVU_KEY_W, "w"},
                 {TOVU_KEY_Z, "z"},
                 {TOVU_KEY_SEMICOLON, ";"},
                 {TOVU_KEY_1, "1"},
                 {TOVU_KEY_GRAVE, "`"},
                 {TOVU_KEY_APOSTROPHE, "'"},
                 {TOVU_KEY_KP_1, "1"},
                 {TOVU_KEY_KP_ADD, "+"}});

    setLayout("-layout fr");
    ASSERT_TRUE(becomes(TOVU_KEY_Q, "a"));
    // AZERTY; the key right of P is a dead circumflex, named by its accent.
    expectNames({{TOVU_KEY_A, "q"},
                 {TOVU_KEY_W, "z"},
                 {TOVU_KEY_Z, "w"},
                 {TOVU_KEY_M, ","},
                 {TOVU_KEY_SEMICOLON, "m"},
                 {TOVU_KEY_1, "&"},
                 {TOVU_KEY_LEFT_BRACKET, "^"}});

    setLayout("-layout de");
    ASSERT_TRUE(becomes(TOVU_KEY_Y, "z"));
    expectNames({{TOVU_KEY_Z, "y"},
                 {TOVU_KEY_SEMICOLON, "\xC3\xB6"},  // ö
                 {TOVU_KEY_MINUS, "\xC3\x9F"},      // ß
                 {TOVU_KEY_GRAVE, "^"},             // dead circumflex
                 {TOVU_KEY_EQUAL, "\xC2\xB4"}});    // dead acute: ´
}

TEST_F(KeyNameTest, NamesFollowTheGroup) {
    setLayout("-layout us,ru");
    ASSERT_TRUE(becomes(TOVU_KEY_A, "a"));
    // Another client switches the keyboard to the second group.
    ASSERT_TRUE(XkbLockGroup(peer_, XkbUseCoreKbd, 1));
    XSync(peer_, False);
    ASSERT_TRUE(becomes(TOVU_KEY_A, "\xD1\x84"));                // ф
    expectNames({{TOVU_KEY_Q, "\xD0\xB9"}, {TOVU_KEY_1, "1"}});  // й
    ASSERT_TRUE(XkbLockGroup(peer_, XkbUseCoreKbd, 0));
    XSync(peer_, False);
    ASSERT_TRUE(becomes(TOVU_KEY_A, "a"));
}

// A name is what the key types: each key pressed (a key event with no modifiers) gives the
// named character.
TEST_F(KeyNameTest, NamesAreWhatTheKeysType) {
    setLayout("-layout fr");
    ASSERT_TRUE(becomes(TOVU_KEY_Q, "a"));
    TovuWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    for (int key : {TOVU_KEY_A, TOVU_KEY_Q, TOVU_KEY_W, TOVU_KEY_M, TOVU_KEY_SEMICOLON, TOVU_KEY_1,
                    TOVU_KEY_SLASH}) {
        SCOPED_TRACE(key);
        const int code = tovuGetKeyScancode(key);
        ASSERT_GE(code, 8);
        const std::string name = tovuGetKeyName(key, 0);
        // The same answer for the key as an unknown key with its scancode.
        EXPECT_EQ(tovuGetKeyName(TOVU_KEY_UNKNOWN, code), name);
        gLog.clear();
        XEvent event{};
        event.xkey.type = KeyPress;
        event.xkey.window = xid(window);
        event.xkey.root = DefaultRootWindow(peer_);
        event.xkey.keycode = static_cast<unsigned int>(code);
        event.xkey.same_screen = True;
        sendToWindow(window, event);
        const std::vector<std::string> typed = collect({"char "}, 1);
        ASSERT_EQ(typed.size(), 1u);
        unsigned int codepoint = 0;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(name.c_str());
        if (p[0] < 0x80)
            codepoint = p[0];
        else if ((p[0] & 0xE0) == 0xC0)
            codepoint = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
        else
            codepoint = ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
        EXPECT_EQ(typed[0], charEv(codepoint));
    }
}

}  // namespace

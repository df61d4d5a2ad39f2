// Text input on a real Xvfb: characters through Xlib's built-in input method and through the
// keysym path without one, dead keys, and input-method text longer than the lookup buffer.
#include "x11/event_log.h"

#include <X11/keysym.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace {

class TextInputTest : public X11EventsTest {
protected:
    void SetUp() override {
        X11EventsTest::SetUp();
        if (HasFatalFailure()) return;
        // Xlib's input method needs a UTF-8 locale; the library takes LC_CTYPE from here.
        setenv("LC_ALL", "C.UTF-8", 1);
    }
    void TearDown() override {
        X11EventsTest::TearDown();
        unsetenv("XCOMPOSEFILE");
        run("setxkbmap us");
    }

    // Without an input method the window has no input context and characters come from the
    // keysym of each event.
    static void dropInputContext(TovuWindow* window) {
        window->x11.inputContextPending = false;
        if (!window->x11.inputContext) return;
        XDestroyIC(window->x11.inputContext);
        window->x11.inputContext = nullptr;
    }

    // The first key line comes before the first character line, and each character's
    // charMods call before its char call.
    static void expectKeyFirst() {
        size_t firstKey = gLog.size(), firstChar = gLog.size();
        for (size_t i = 0; i < gLog.size(); i++) {
            if (gLog[i].rfind("key", 0) == 0 && firstKey == gLog.size()) firstKey = i;
            if (gLog[i].rfind("char", 0) == 0 && firstChar == gLog.size()) firstChar = i;
        }
        if (firstChar != gLog.size()) {
            EXPECT_LT(firstKey, firstChar);
        }
    }
};

struct KeyCase {
    const char* keys;  // xdotool key arguments
    int key;           // token of the first key press, or -2 to skip the check
    int keyMods;
    // Character lines expected with the input method and without it.
    std::vector<std::string> withIM, withoutIM;
};

TEST_F(TextInputTest, KeyEventsComeBeforeTheirCharacters) {
    const std::vector<std::string> a{charModsEv('a'), charEv('a')};
    const KeyCase cases[] = {
        {"Return", TOVU_KEY_ENTER, 0, {}, {}},
        {"a", TOVU_KEY_A, 0, a, a},
        {"shift+a",
         TOVU_KEY_LEFT_SHIFT,
         0,
         {charModsEv('A', TOVU_MOD_SHIFT), charEv('A')},
         {charModsEv('A', TOVU_MOD_SHIFT), charEv('A')}},
        // Latin-1 and Cyrillic letters on spare key codes, mapped while the library runs.
        {"eacute", -2, 0, {charModsEv(0xE9), charEv(0xE9)}, {charModsEv(0xE9), charEv(0xE9)}},
        {"Cyrillic_zhe",
         -2,
         0,
         {charModsEv(0x436), charEv(0x436)},
         {charModsEv(0x436), charEv(0x436)}},
        // Through the input method Control+A is the control character U+0001, which the core
        // drops; through the keysym it is the letter, for charMods only.
        {"ctrl+a", TOVU_KEY_LEFT_CONTROL, 0, {}, {charModsEv('a', TOVU_MOD_CONTROL)}},
    };

    for (bool withIM : {true, false}) {
        startLibrary();
        TovuWindow* window = openWindow();
        ASSERT_NE(window, nullptr);
        // The mapping changes after initialisation: the library has to follow it.
        ASSERT_EQ(run("xmodmap -e 'keycode 93 = eacute Eacute' "
                      "-e 'keycode 97 = Cyrillic_zhe Cyrillic_ZHE'"),
                  0);
        pumpFor(200);
        // The input context waits for the window's first focus or key press.
        if (!withIM) dropInputContext(window);

        for (const KeyCase& c : cases) {
            SCOPED_TRACE(std::string(c.keys) + (withIM ? " with IM" : " without IM"));
            gLog.clear();
            run(std::string("xdotool key ") + c.keys);
            const std::vector<std::string>& expected = withIM ? c.withIM : c.withoutIM;
            // Every press has its release: wait for all of them.
            pumpUntil([] {
                size_t presses = 0, releases = 0;
                for (const std::string& line : logOf({"key"}))
                    (line.find("release") != std::string::npos ? releases : presses)++;
                return presses > 0 && presses == releases;
            });
            std::vector<std::string> chars = collect({"char"}, expected.size());
            EXPECT_EQ(chars, expected);
            std::vector<std::string> keys = logOf({"key"});
            ASSERT_FALSE(keys.empty());
            if (c.key != -2) {
                EXPECT_EQ(keys.front(), keyEv(c.key, TOVU_PRESS, c.keyMods));
            }
            expectKeyFirst();
        }
        if (withIM) {
            EXPECT_NE(window->x11.inputContext, nullptr) << "Xlib's input method in C.UTF-8";
        }
        tovuTerminate();
    }
}

// us-intl: dead_acute then e composes é. The dead key gives its key event and no character.
TEST_F(TextInputTest, DeadKeyComposesWithTheNextKey) {
    ASSERT_EQ(run("setxkbmap us -variant intl"), 0);
    startLibrary();
    TovuWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    // A window whose input context is still to be made when a key comes (one that never had
    // the focus): the dead key makes it and goes through it at once.
    dropInputContext(window);
    window->x11.inputContextPending = true;

    run("xdotool key dead_acute");
    std::vector<std::string> keys = collect({"key"}, 2);
    EXPECT_EQ(keys, (std::vector<std::string>{keyEv(TOVU_KEY_APOSTROPHE, TOVU_PRESS),
                                              keyEv(TOVU_KEY_APOSTROPHE, TOVU_RELEASE)}));
    EXPECT_TRUE(logOf({"char"}).empty());
    EXPECT_NE(window->x11.inputContext, nullptr);

    gLog.clear();
    run("xdotool key e");
    EXPECT_EQ(collect({"char"}, 2), (std::vector<std::string>{charModsEv(0xE9), charEv(0xE9)}));
    EXPECT_EQ(logOf({"key"}), (std::vector<std::string>{keyEv(TOVU_KEY_E, TOVU_PRESS),
                                                        keyEv(TOVU_KEY_E, TOVU_RELEASE)}));
    expectKeyFirst();
}

// A composition whose result is longer than the 64-character lookup buffer: all of it arrives,
// in order, and nothing past what the input method returned.
TEST_F(TextInputTest, InputMethodTextLongerThanTheBufferArrivesWhole) {
    ASSERT_EQ(run("setxkbmap us -variant intl"), 0);
    // 70 characters, Cyrillic so that each is one wide character of more than one byte.
    std::u32string expected;
    std::string text;
    const char* letters = "абвгдежзий";
    for (int i = 0; i < 7; i++) text += letters;
    for (char32_t c = U'а'; c <= U'й'; c++) expected += c;
    std::u32string all;
    for (int i = 0; i < 7; i++) all += expected;
    ASSERT_GT(all.size(), static_cast<size_t>(kTextBufferLength));

    char path[] = "/tmp/tovu-compose-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        std::ofstream compose(path);
        compose << "include \"%L\"\n<dead_acute> <q> : \"" << text << "\"\n";
    }
    setenv("XCOMPOSEFILE", path, 1);
    startLibrary();
    TovuWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    // The window's first focus or key press opens the input method, which reads the compose file.
    run("xdotool key dead_acute q");
    std::vector<std::string> chars = collect({"char "}, all.size());
    std::vector<std::string> wanted;
    for (char32_t c : all) wanted.push_back(charEv(c));
    EXPECT_EQ(chars, wanted);
    unlink(path);
}

}  // namespace

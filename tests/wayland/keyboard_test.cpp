// The keyboard on Wayland, driven through the project's weston input module: key tokens and
// characters by keymap, dead keys, key repeat at the compositor's rate and delay, the held keys
// released when the focus goes, and keymap changes while the library runs.
#include <stdlib.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/event_times.h"
#include "wayland/seat_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> events;
std::vector<Clock::time_point> presses, repeats;

void onKey(TovuWindow*, int key, int, int action, int mods) {
    if (action == TOVU_PRESS) presses.push_back(Clock::now());
    if (action == TOVU_REPEAT) repeats.push_back(Clock::now());
    events.push_back("key " + std::to_string(key) + " " + std::to_string(action) + " " +
                     std::to_string(mods));
}
void onChar(TovuWindow*, unsigned int codepoint) {
    events.push_back("char " + std::to_string(codepoint));
}
void onFocus(TovuWindow*, int focused) {
    events.push_back(focused ? "focus" : "unfocus");
}

std::string key(int token, int action, int mods = 0) {
    return "key " + std::to_string(token) + " " + std::to_string(action) + " " +
           std::to_string(mods);
}
std::string character(unsigned int codepoint) {
    return "char " + std::to_string(codepoint);
}

class WaylandKeyboard : public WaylandSeat {
protected:
    void SetUp() override {
        WaylandSeat::SetUp();
        if (HasFatalFailure()) return;
        tovuSetKeyCallback(window_, onKey);
        tovuSetCharCallback(window_, onChar);
        tovuSetWindowFocusCallback(window_, onFocus);
        forget();
    }
    void TearDown() override {
        EXPECT_EQ(describeErrors(reportedErrorsStartingWith("Wayland")), "");
        WaylandSeat::TearDown();
    }
    static void forget() {
        events.clear();
        presses.clear();
        repeats.clear();
    }
    // Presses and releases the keys in order (negative: release), then collects events until
    // `count` have arrived.
    std::vector<std::string> type(const std::vector<int>& keys, size_t count) {
        forget();
        for (int code : keys)
            EXPECT_TRUE(input().key(code < 0 ? -code : code, code > 0)) << input().lastError();
        EXPECT_TRUE(eventually([&] { return events.size() >= count; }, 20));
        tovuPollEvents();
        return events;
    }
    // Watches for a while that nothing more arrives: the one way to see that repeating stopped.
    std::vector<std::string> quietFor(double seconds) {
        events.clear();
        eventually([] { return false; }, seconds);
        return events;
    }
    std::vector<std::string> withoutRepeats() const {
        std::vector<std::string> kept;
        for (const std::string& e : events)
            if (e.find(" 2 ") == std::string::npos) kept.push_back(e);
        return kept;
    }
};

TEST_F(WaylandKeyboard, KeysGiveTokensAndCharactersOfTheKeymap) {
    const int shift = TOVU_MOD_SHIFT;
    struct Case {
        const char* layout;
        const char* variant;
        std::vector<int> keys;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"us", "", {KEY_A, -KEY_A}, {key(TOVU_KEY_A, 1), character('a'), key(TOVU_KEY_A, 0)}},
        {"us",
         "",
         {KEY_LEFTSHIFT, KEY_A, -KEY_A, -KEY_LEFTSHIFT},
         {key(TOVU_KEY_LEFT_SHIFT, 1), key(TOVU_KEY_A, 1, shift), character('A'),
          key(TOVU_KEY_A, 0, shift), key(TOVU_KEY_LEFT_SHIFT, 0, shift)}},
        // Tokens name the key's place (as on X11), characters come from the keymap: the French
        // layout's "a" is on the key of US "q", the German "z" on that of US "y".
        {"fr", "", {KEY_Q, -KEY_Q}, {key(TOVU_KEY_Q, 1), character('a'), key(TOVU_KEY_Q, 0)}},
        {"de", "", {KEY_Y, -KEY_Y}, {key(TOVU_KEY_Y, 1), character('z'), key(TOVU_KEY_Y, 0)}},
        // Keys without a printable place are known by their symbols: Colemak's Caps Lock key
        // is a backspace.
        {"us",
         "colemak",
         {KEY_CAPSLOCK, -KEY_CAPSLOCK, KEY_S, -KEY_S},
         {key(TOVU_KEY_BACKSPACE, 1), key(TOVU_KEY_BACKSPACE, 0), key(TOVU_KEY_S, 1),
          character('r'), key(TOVU_KEY_S, 0)}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(input().keymap(c.layout, c.variant)) << input().lastError();
        EXPECT_EQ(type(c.keys, c.expected.size()), c.expected) << c.layout << " " << c.variant;
    }
}

// Key names follow the keymap the compositor sends and its active layout: us, fr and de, and a
// second layout that Caps Lock switches to (grp:caps_toggle), dead keys by their accent.
TEST_F(WaylandKeyboard, KeyNamesFollowTheKeymapAndLayout) {
    struct Name {
        int key;
        const char* name;
    };
    struct Case {
        const char* layout;
        const char* options;
        std::vector<int> keys;  // pressed after the keymap arrived
        std::vector<Name> names;
    };
    const Case cases[] = {
        {"us", "", {}, {{TOVU_KEY_A, "a"}, {TOVU_KEY_SEMICOLON, ";"}, {TOVU_KEY_KP_1, "1"}}},
        {"fr",
         "",
         {},
         {{TOVU_KEY_Q, "a"}, {TOVU_KEY_1, "&"}, {TOVU_KEY_LEFT_BRACKET, "^"}, {TOVU_KEY_M, ","}}},
        {"de",
         "",
         {},
         {{TOVU_KEY_Y, "z"}, {TOVU_KEY_SEMICOLON, "\xC3\xB6"}, {TOVU_KEY_GRAVE, "^"}}},
        {"us,ru", "grp:caps_toggle", {}, {{TOVU_KEY_A, "a"}}},
        {"us,ru",
         "grp:caps_toggle",
         {KEY_CAPSLOCK, -KEY_CAPSLOCK},
         {{TOVU_KEY_A, "\xD1\x84"}, {TOVU_KEY_Q, "\xD0\xB9"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout + std::string(" ") + c.options);
        ASSERT_TRUE(input().keymap(c.layout, "", c.options)) << input().lastError();
        ASSERT_TRUE(input().command("sync"));
        tovuPollEvents();
        if (!c.keys.empty()) type(c.keys, 2);
        for (const Name& n : c.names) {
            const char* name = tovuGetKeyName(n.key, 0);
            EXPECT_STREQ(name ? name : "(null)", n.name) << n.key;
            // The key with its scancode, as an unknown key, has the same name.
            const char* byCode = tovuGetKeyName(TOVU_KEY_UNKNOWN, tovuGetKeyScancode(n.key));
            EXPECT_STREQ(byCode ? byCode : "(null)", n.name) << n.key;
        }
    }
    EXPECT_EQ(tovuGetKeyName(TOVU_KEY_F1, 0), nullptr);
    EXPECT_EQ(tovuGetKeyName(TOVU_KEY_SPACE, 0), nullptr);
}

// Keys stamped by weston (on its clock) and dispatched late: each time lies within its
// injection, before its dispatch, never decreasing. The errors are printed for the record.
TEST_F(WaylandKeyboard, EventTimesAreWhenTheCompositorStampedTheKeys) {
    static EventTimeLog times;
    times = EventTimeLog{};
    tovuSetKeyCallback(window_, [](TovuWindow*, int, int, int, int) { times.record(); });
    for (int i = 0; i < 10; i++) {
        SCOPED_TRACE(i);
        times.clear();
        const double before = tovuGetTime();
        ASSERT_TRUE(input().key(KEY_A, true));
        ASSERT_TRUE(input().key(KEY_A, false));
        const double after = tovuGetTime();
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        ASSERT_TRUE(eventually([] { return times.size() >= 2; }, 5));
        times.check(before, after, 0.002, 0.1);
    }
    times.print("Wayland");
}

// Caps Lock and Num Lock toggled by the seat's own keys: their bits only with the mode on.
TEST_F(WaylandKeyboard, LockKeyBitsOnlyWithTheMode) {
    constexpr int kLocks = TOVU_MOD_CAPS_LOCK | TOVU_MOD_NUM_LOCK;
    type({KEY_CAPSLOCK, -KEY_CAPSLOCK, KEY_NUMLOCK, -KEY_NUMLOCK}, 4);
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "mode on" : "mode off");
        tovuSetInputMode(window_, TOVU_LOCK_KEY_MODS, on);
        const int mods = on ? kLocks : 0;
        EXPECT_EQ(type({KEY_X, -KEY_X}, 3),
                  (std::vector<std::string>{key(TOVU_KEY_X, 1, mods), character('X'),
                                            key(TOVU_KEY_X, 0, mods)}));
    }
    type({KEY_CAPSLOCK, -KEY_CAPSLOCK, KEY_NUMLOCK, -KEY_NUMLOCK}, 4);
    EXPECT_EQ(type({KEY_X, -KEY_X}, 3),
              (std::vector<std::string>{key(TOVU_KEY_X, 1), character('x'), key(TOVU_KEY_X, 0)}));
}

TEST_F(WaylandKeyboard, DeadKeysComposeCharacters) {
    struct Case {
        const char* layout;
        const char* variant;
        std::vector<int> keys;
        int deadToken;
        int mods;
        unsigned int composed;
    };
    const Case cases[] = {
        // The French circumflex right of P, then e.
        {"fr", "", {KEY_LEFTBRACE, -KEY_LEFTBRACE, KEY_E, -KEY_E}, TOVU_KEY_LEFT_BRACKET, 0, 0xEA},
        // The German circumflex left of 1, then e.
        {"de", "", {KEY_GRAVE, -KEY_GRAVE, KEY_E, -KEY_E}, TOVU_KEY_GRAVE, 0, 0xEA},
        // The US international acute, then e.
        {"us",
         "intl",
         {KEY_APOSTROPHE, -KEY_APOSTROPHE, KEY_E, -KEY_E},
         TOVU_KEY_APOSTROPHE,
         0,
         0xE9},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(input().keymap(c.layout, c.variant)) << input().lastError();
        const std::vector<std::string> expected = {key(c.deadToken, 1), key(c.deadToken, 0),
                                                   key(TOVU_KEY_E, 1), character(c.composed),
                                                   key(TOVU_KEY_E, 0)};
        EXPECT_EQ(type(c.keys, expected.size()), expected) << c.layout << " " << c.variant;
    }
    // A dead key followed by space gives the accent itself; the sequence starts afresh after.
    ASSERT_TRUE(input().keymap("de"));
    EXPECT_EQ(
        type({KEY_GRAVE, -KEY_GRAVE, KEY_SPACE, -KEY_SPACE, KEY_A, -KEY_A}, 7),
        (std::vector<std::string>{key(TOVU_KEY_GRAVE, 1), key(TOVU_KEY_GRAVE, 0),
                                  key(TOVU_KEY_SPACE, 1), character('^'), key(TOVU_KEY_SPACE, 0),
                                  key(TOVU_KEY_A, 1), character('a'), key(TOVU_KEY_A, 0)}));
}

// A dead key belongs to the window it was typed in, as each X11 window has its own input
// context: the focus moving on leaves the next window's text untouched.
TEST_F(WaylandKeyboard, DeadKeyDoesNotFollowTheFocusToAnotherWindow) {
    ASSERT_TRUE(input().keymap("fr"));
    EXPECT_EQ(
        type({KEY_LEFTBRACE, -KEY_LEFTBRACE}, 2),
        (std::vector<std::string>{key(TOVU_KEY_LEFT_BRACKET, 1), key(TOVU_KEY_LEFT_BRACKET, 0)}));
    // The shell gives a window it maps the keyboard.
    TovuWindow* second = showWindow("second");
    ASSERT_NE(second, nullptr);
    tovuSetKeyCallback(second, onKey);
    tovuSetCharCallback(second, onChar);
    ASSERT_TRUE(eventually([&] { return tovuGetWindowAttrib(second, TOVU_FOCUSED) != 0; }, 20));
    EXPECT_EQ(type({KEY_E, -KEY_E}, 3),
              (std::vector<std::string>{key(TOVU_KEY_E, 1), character('e'), key(TOVU_KEY_E, 0)}));
}

// Holds a key for a while and checks the repeats against the compositor's rate and delay. The
// library's repeat timer counts every period that passed, so the number of repeats seen by a
// given time follows from the press time alone, however late the test reads them.
TEST_F(WaylandKeyboard, HeldKeyRepeatsAtTheCompositorsRateAndDelay) {
    struct Case {
        int rate, delay;  // keys a second, milliseconds
    };
    for (const Case c : {Case{50, 150}, Case{20, 300}}) {
        ASSERT_TRUE(input().repeat(c.rate, c.delay));
        forget();
        ASSERT_TRUE(input().key(KEY_B, true));
        ASSERT_TRUE(eventually([] { return presses.size() == 1; }, 20));
        const Clock::time_point pressed = presses[0];
        const auto delay = std::chrono::milliseconds(c.delay);
        const auto period = std::chrono::microseconds(1000000 / c.rate);
        // Some ten repeats' worth.
        ASSERT_TRUE(eventually([&] { return Clock::now() > pressed + delay + 10 * period; }, 20));
        const Clock::time_point seen = Clock::now();
        tovuPollEvents();
        const Clock::time_point read = Clock::now();
        ASSERT_FALSE(repeats.empty()) << "no repeat at rate " << c.rate;
        // Repeats are reported as such, and the key still reads as pressed.
        EXPECT_EQ(tovuGetKey(window_, TOVU_KEY_B), TOVU_PRESS);
        EXPECT_GE(repeats[0] - pressed, delay) << c.rate;
        // Every repeat due by `seen` has come, and none due only after `read` (the timer starts
        // just after the press is reported: a period's leeway for a busy machine).
        const auto dueBy = [&](Clock::time_point t) {
            return static_cast<long>((t - pressed - delay) / period) + 1;
        };
        EXPECT_GE(static_cast<long>(repeats.size()), dueBy(seen) - 2) << c.rate;
        EXPECT_LE(static_cast<long>(repeats.size()), dueBy(read) + 1) << c.rate;
        for (size_t i = 1; i < events.size(); i++) {
            if (events[i].rfind("key", 0) != 0) continue;
            EXPECT_EQ(events[i], key(TOVU_KEY_B, TOVU_REPEAT));
        }

        // Released: no more repeats.
        ASSERT_TRUE(input().key(KEY_B, false));
        ASSERT_TRUE(
            eventually([] { return !events.empty() && events.back() == key(TOVU_KEY_B, 0); }, 20));
        EXPECT_EQ(quietFor(0.3 + c.delay / 1000.0), std::vector<std::string>{}) << c.rate;
    }
}

TEST_F(WaylandKeyboard, NoRepeatWhenTheCompositorTurnsItOff) {
    ASSERT_TRUE(input().repeat(0, 100));
    EXPECT_EQ(type({KEY_B}, 2), (std::vector<std::string>{key(TOVU_KEY_B, 1), character('b')}));
    EXPECT_EQ(quietFor(0.5), std::vector<std::string>{});
    ASSERT_TRUE(input().key(KEY_B, false));
}

// Runs tovuWaitEvents with a watchdog that wakes it after the seconds; true when it returned
// before, by itself.
bool waitEventsReturnsWithin(double seconds) {
    std::atomic<bool> returned{false}, woken{false};
    std::thread watchdog([&] {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (!returned && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!returned) {
            woken = true;
            tovuPostEmptyEvent();
        }
    });
    tovuWaitEvents();
    returned = true;
    watchdog.join();
    return !woken;
}

TEST_F(WaylandKeyboard, RepeatEndsWithItsWindow) {
    // A hidden window stays, so that waiting for events still waits.
    tovuWindowHint(TOVU_VISIBLE, TOVU_FALSE);
    ASSERT_NE(tovuCreateWindow(64, 64, "stays", nullptr, nullptr), nullptr);
    ASSERT_TRUE(input().repeat(50, 100));
    forget();
    ASSERT_TRUE(input().key(KEY_B, true));
    ASSERT_TRUE(eventually([] { return repeats.size() >= 2; }, 20));
    tovuDestroyWindow(window_);
    window_ = nullptr;
    // What the compositor sends about the window's end is taken in; after that nothing wakes
    // the application while the key stays down.
    eventually([] { return false; }, 0.3);
    EXPECT_FALSE(waitEventsReturnsWithin(0.5));
    ASSERT_TRUE(input().key(KEY_B, false));
}

TEST_F(WaylandKeyboard, FocusLossReleasesHeldKeysAndStopsTheRepeat) {
    ASSERT_TRUE(input().repeat(50, 100));
    forget();
    ASSERT_TRUE(input().key(KEY_LEFTSHIFT, true));
    ASSERT_TRUE(input().key(KEY_A, true));
    ASSERT_TRUE(eventually([] { return repeats.size() >= 2; }, 20));
    ASSERT_TRUE(input().clearFocus());
    EXPECT_TRUE(eventually(
        [&] {
            return tovuGetKey(window_, TOVU_KEY_A) == TOVU_RELEASE &&
                   tovuGetKey(window_, TOVU_KEY_LEFT_SHIFT) == TOVU_RELEASE;
        },
        3));
    tovuPollEvents();
    // As on X11: the focus callback, then a release of each held key, in token order and
    // without modifiers.
    std::vector<std::string> afterLoss;
    bool lost = false;
    for (const std::string& e : withoutRepeats()) {
        if (e == "unfocus") lost = true;
        if (lost && e.rfind("char", 0) != 0) afterLoss.push_back(e);
    }
    EXPECT_EQ(afterLoss, (std::vector<std::string>{"unfocus", key(TOVU_KEY_A, 0),
                                                   key(TOVU_KEY_LEFT_SHIFT, 0)}));
    EXPECT_EQ(tovuGetKey(window_, TOVU_KEY_A), TOVU_RELEASE);
    EXPECT_EQ(quietFor(0.4), std::vector<std::string>{});

    // The keys come up elsewhere; back in focus, typing works as before.
    ASSERT_TRUE(input().key(KEY_A, false));
    ASSERT_TRUE(input().key(KEY_LEFTSHIFT, false));
    ASSERT_TRUE(input().moveOver(kTitle, 20, 20)) << input().lastError();
    ASSERT_TRUE(input().focusUnderPointer()) << input().lastError();
    ASSERT_TRUE(eventually([&] { return tovuGetWindowAttrib(window_, TOVU_FOCUSED) != 0; }, 20));
    EXPECT_EQ(type({KEY_C, -KEY_C}, 3),
              (std::vector<std::string>{key(TOVU_KEY_C, 1), character('c'), key(TOVU_KEY_C, 0)}));
}

TEST_F(WaylandKeyboard, KeymapChangeStopsTheRepeatAndRebuildsTheKeys) {
    // Colemak's Caps Lock key is a backspace; held with Q, whose repeats run.
    ASSERT_TRUE(input().keymap("us", "colemak"));
    ASSERT_TRUE(input().repeat(50, 100));
    forget();
    ASSERT_TRUE(input().key(KEY_CAPSLOCK, true));
    ASSERT_TRUE(input().key(KEY_Q, true));
    ASSERT_TRUE(eventually([] { return repeats.size() >= 2; }, 20));
    EXPECT_EQ(events.front(), key(TOVU_KEY_BACKSPACE, TOVU_PRESS));

    // A new keymap while both are held: the repeat ends with the keymap it was started under.
    ASSERT_TRUE(input().keymap("us"));
    EXPECT_EQ(quietFor(0.4), std::vector<std::string>{});

    // Releases name the keys as their presses did, whatever the keymap says now.
    EXPECT_EQ(type({-KEY_Q, -KEY_CAPSLOCK}, 2),
              (std::vector<std::string>{key(TOVU_KEY_Q, 0), key(TOVU_KEY_BACKSPACE, 0)}));
    EXPECT_EQ(tovuGetKey(window_, TOVU_KEY_BACKSPACE), TOVU_RELEASE);
    // New presses are known by the new keymap.
    EXPECT_EQ(type({KEY_E, -KEY_E, KEY_CAPSLOCK, -KEY_CAPSLOCK}, 5),
              (std::vector<std::string>{key(TOVU_KEY_E, 1), character('e'), key(TOVU_KEY_E, 0),
                                        key(TOVU_KEY_CAPS_LOCK, 1), key(TOVU_KEY_CAPS_LOCK, 0)}));
}

// A compose file of the test's own (XCOMPOSEFILE) with a sequence no locale has, watched for
// every time it is opened; the folder goes with everything in it.
class WaylandOwnCompose : public WaylandKeyboard {
protected:
    void SetUp() override {
        char templ[] = "/tmp/tovu-compose-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir_ = templ;
        file_ = dir_ + "/Compose";
        // dead_circumflex then e gives an omega here.
        std::ofstream(file_) << "<dead_circumflex> <e> : \"\xCE\xA9\" U03A9\n";
        WaylandKeyboard::SetUp();
    }
    // Only the library sees the file: weston's own clients read compose tables too.
    void beforeInit() override {
        watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch_, 0);
        ASSERT_GE(inotify_add_watch(watch_, file_.c_str(), IN_OPEN), 0);
        setenv("XCOMPOSEFILE", file_.c_str(), 1);
    }
    void TearDown() override {
        WaylandKeyboard::TearDown();
        unsetenv("XCOMPOSEFILE");
        if (watch_ >= 0) close(watch_);
        if (!file_.empty()) unlink(file_.c_str());
        if (!dir_.empty()) rmdir(dir_.c_str());
    }
    // Whether the file was opened since the last call: 1 or 0 (inotify merges repeated events
    // that wait unread).
    int opened() {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        ssize_t length;
        while ((length = read(watch_, buffer, sizeof(buffer))) > 0) {
            for (char* p = buffer; p < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                if (event->mask & IN_OPEN) count++;
                p += sizeof(inotify_event) + event->len;
            }
        }
        return count;
    }
    std::string dir_, file_;
    int watch_ = -1;
};

TEST_F(WaylandOwnCompose, TheComposeTableIsReadOnceAndServesEveryKeymap) {
    EXPECT_EQ(opened(), 1);
    const std::vector<std::string> omega = {key(TOVU_KEY_LEFT_BRACKET, 1),
                                            key(TOVU_KEY_LEFT_BRACKET, 0), key(TOVU_KEY_E, 1),
                                            character(0x3A9), key(TOVU_KEY_E, 0)};
    for (const char* layout : {"fr", "us", "fr"}) {
        ASSERT_TRUE(input().keymap(layout)) << input().lastError();
        // The French circumflex is right of P; between the French ones, the US keymap types e.
        if (std::string(layout) == "fr") {
            EXPECT_EQ(type({KEY_LEFTBRACE, -KEY_LEFTBRACE, KEY_E, -KEY_E}, omega.size()), omega);
        } else {
            EXPECT_EQ(
                type({KEY_E, -KEY_E}, 3),
                (std::vector<std::string>{key(TOVU_KEY_E, 1), character('e'), key(TOVU_KEY_E, 0)}));
        }
        EXPECT_EQ(opened(), 0) << "the compose file was read again for the keymap " << layout;
    }
}

}  // namespace

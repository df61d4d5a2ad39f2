// Key and button state, input modes, cursor position and the input intake.
#include "core_fixture.h"

#include <cmath>
#include <cstring>

namespace {

using Calls = std::vector<std::string>;

// Log of delivered events, one string per callback call, in order. It sits outside the fixture
// because callbacks without captures can't reach members, and it outlives each test, so SetUp
// clears it.
std::vector<std::string> seen;

// An unsigned argument would be ambiguous between this overload and the double one, which is why
// codepoints are cast to int before they are logged.
std::string str(int a) {
    return std::to_string(a);
}
// The %g format drops trailing zeros, so 2.0 becomes "2" and 12.25 stays "12.25". It keeps six
// significant digits, so larger or finer positions are compared as doubles instead.
std::string str(double a) {
    char text[64];
    std::snprintf(text, sizeof(text), "%g", a);
    return text;
}

// Gives each test a fresh 64x48 window whose key, button, position and character callbacks write
// to the log. Tests feed the _tovuInput functions as a backend would, then compare the log, the
// window's state and the calls made to the fake backend.
class InputTest : public CoreTest {
protected:
    TovuWindow* window = nullptr;

    void SetUp() override {
        // The base must run first: window creation needs an initialised library, and nothing in
        // this class calls tovuInit.
        CoreTest::SetUp();
        seen.clear();
        window = tovuCreateWindow(64, 48, "input", nullptr, nullptr);
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs with a
        // null window.
        ASSERT_NE(window, nullptr);
        tovuSetKeyCallback(window, [](TovuWindow*, int key, int scancode, int action, int mods) {
            seen.push_back("key " + str(key) + " " + str(scancode) + " " + str(action) + " " +
                           str(mods));
        });
        tovuSetMouseButtonCallback(window, [](TovuWindow*, int button, int action, int mods) {
            seen.push_back("button " + str(button) + " " + str(action) + " " + str(mods));
        });
        tovuSetCursorPosCallback(window, [](TovuWindow*, double x, double y) {
            seen.push_back("pos " + str(x) + " " + str(y));
        });
        tovuSetCharCallback(window, [](TovuWindow*, unsigned int c) {
            seen.push_back("char " + str(static_cast<int>(c)));
        });
        tovuSetCharModsCallback(window, [](TovuWindow*, unsigned int c, int mods) {
            seen.push_back("charmods " + str(static_cast<int>(c)) + " " + str(mods));
        });
        // Creating the window calls the backend too; clearing here lets tests compare against only
        // the calls they cause.
        fake.calls.clear();
    }

    bool allKeysReleased() const {
        // Reads the table directly because tovuGetKey would reset a stuck key while looking at it.
        for (unsigned char state : window->keys)
            if (state != TOVU_RELEASE) return false;
        return true;
    }

    // Focus the window and put the real cursor at (30, 40) in its 64x48 client area.
    void focusWithCursorAt30x40() {
        _tovuInputWindowFocus(window, true);
        // Written straight into the fake, so the cursor moves without a motion event reaching the
        // library or the log.
        window->fake.cursorX = 30;
        window->fake.cursorY = 40;
        fake.calls.clear();
    }
};

// The log reads key, scancode, action, mods. W gives action 1, then 2 for the repeat, then 0. The
// second release of W and the lone release of E find the key already released and add nothing.
TEST_F(InputTest, SecondPressIsARepeatAndDoubleReleaseIsDropped) {
    _tovuInputKey(window, TOVU_KEY_W, 25, TOVU_PRESS, TOVU_MOD_ALT);
    _tovuInputKey(window, TOVU_KEY_W, 25, TOVU_PRESS, TOVU_MOD_ALT);
    // The repeat exists only in the callback's action; the table keeps TOVU_PRESS, so polling
    // never has to deal with a third value.
    EXPECT_EQ(window->keys[TOVU_KEY_W], TOVU_PRESS);
    EXPECT_EQ(tovuGetKey(window, TOVU_KEY_W), TOVU_PRESS);
    _tovuInputKey(window, TOVU_KEY_W, 25, TOVU_RELEASE, 0);
    _tovuInputKey(window, TOVU_KEY_W, 25, TOVU_RELEASE, 0);
    _tovuInputKey(window, TOVU_KEY_E, 26, TOVU_RELEASE, 0);  // never pressed
    EXPECT_EQ(seen, (Calls{"key 87 25 1 4", "key 87 25 2 4", "key 87 25 0 0"}));
    EXPECT_EQ(tovuGetKey(window, TOVU_KEY_W), TOVU_RELEASE);
}

TEST_F(InputTest, KeysOutsideTheTablePassThroughWithoutState) {
    // These values lie on both sides of the table, so they must never be used as an index. With no
    // stored state there is nothing to compare with: a second press stays action 1 and a second
    // release is still delivered.
    for (int key : {TOVU_KEY_UNKNOWN, TOVU_KEY_LAST + 1, -1000}) {
        seen.clear();
        _tovuInputKey(window, key, 200, TOVU_PRESS, 1);
        _tovuInputKey(window, key, 200, TOVU_PRESS, 1);
        _tovuInputKey(window, key, 200, TOVU_RELEASE, 0);
        _tovuInputKey(window, key, 200, TOVU_RELEASE, 0);
        const std::string k = str(key);
        EXPECT_EQ(seen, (Calls{"key " + k + " 200 1 1", "key " + k + " 200 1 1",
                               "key " + k + " 200 0 0", "key " + k + " 200 0 0"}));
        EXPECT_TRUE(allKeysReleased());
    }
}

TEST_F(InputTest, InvalidKeyAndButtonQueries) {
    for (int key : {TOVU_KEY_UNKNOWN, TOVU_KEY_LAST + 1}) {
        EXPECT_EQ(tovuGetKey(window, key), 0);
        // Each round expects a single error, which relies on reportedOnly consuming what it has
        // checked.
        EXPECT_TRUE(reportedOnly(TOVU_INVALID_ENUM, "Invalid key")) << key;
    }
    for (int button : {-1, TOVU_MOUSE_BUTTON_LAST + 1}) {
        EXPECT_EQ(tovuGetMouseButton(window, button), 0);
        EXPECT_TRUE(reportedOnly(TOVU_INVALID_ENUM, "Invalid mouse button")) << button;
    }
    // TOVU_KEY_LAST is itself a valid key, so the range check has to include it.
    EXPECT_EQ(tovuGetKey(window, TOVU_KEY_LAST), TOVU_RELEASE);
    EXPECT_EQ(tovuGetKey(window, TOVU_KEY_SPACE), TOVU_RELEASE);
    EXPECT_TRUE(reportedNothing());
}

TEST_F(InputTest, StickyKeysHoldAShortPressUntilRead) {
    // Any non-zero value switches the mode on and is stored as 1, so 5 reads back as 1.
    tovuSetInputMode(window, TOVU_STICKY_KEYS, 5);
    EXPECT_EQ(tovuGetInputMode(window, TOVU_STICKY_KEYS), 1);

    _tovuInputKey(window, TOVU_KEY_Q, 24, TOVU_PRESS, 0);
    _tovuInputKey(window, TOVU_KEY_Q, 24, TOVU_RELEASE, 0);
    // In sticky mode a release stores _TOVU_STICK instead of TOVU_RELEASE. The callback still sees
    // the release at once; only polling is held back.
    EXPECT_EQ(window->keys[TOVU_KEY_Q], _TOVU_STICK);
    // A second release of a stuck key is reported again.
    _tovuInputKey(window, TOVU_KEY_Q, 24, TOVU_RELEASE, 0);
    EXPECT_EQ(seen, (Calls{"key 81 24 1 0", "key 81 24 0 0", "key 81 24 0 0"}));
    // The first read answers TOVU_PRESS and sets the stuck key to released, so the second read
    // answers TOVU_RELEASE.
    EXPECT_EQ(tovuGetKey(window, TOVU_KEY_Q), TOVU_PRESS);
    EXPECT_EQ(tovuGetKey(window, TOVU_KEY_Q), TOVU_RELEASE);

    // Turning the mode off drops unread presses; setting the same value again changes nothing.
    _tovuInputKey(window, TOVU_KEY_Q, 24, TOVU_PRESS, 0);
    _tovuInputKey(window, TOVU_KEY_Q, 24, TOVU_RELEASE, 0);
    tovuSetInputMode(window, TOVU_STICKY_KEYS, 1);
    EXPECT_EQ(window->keys[TOVU_KEY_Q], _TOVU_STICK);
    tovuSetInputMode(window, TOVU_STICKY_KEYS, 0);
    EXPECT_EQ(tovuGetInputMode(window, TOVU_STICKY_KEYS), 0);
    EXPECT_EQ(tovuGetKey(window, TOVU_KEY_Q), TOVU_RELEASE);
}

TEST_F(InputTest, StickyButtonsAndButtonIntake) {
    tovuSetInputMode(window, TOVU_STICKY_MOUSE_BUTTONS, -2);
    EXPECT_EQ(tovuGetInputMode(window, TOVU_STICKY_MOUSE_BUTTONS), 1);
    EXPECT_EQ(tovuGetInputMode(window, TOVU_STICKY_KEYS), 0);

    // Buttons follow simpler rules than keys. A second press is delivered as 1 again, a release
    // without a press still arrives, and numbers outside the table are dropped rather than passed
    // through. Six calls therefore give four events.
    _tovuInputMouseClick(window, TOVU_MOUSE_BUTTON_MIDDLE, TOVU_PRESS, 0);
    _tovuInputMouseClick(window, TOVU_MOUSE_BUTTON_MIDDLE, TOVU_PRESS, 0);  // no repeat
    _tovuInputMouseClick(window, TOVU_MOUSE_BUTTON_MIDDLE, TOVU_RELEASE, 8);
    _tovuInputMouseClick(window, TOVU_MOUSE_BUTTON_RIGHT, TOVU_RELEASE, 0);  // not dropped
    _tovuInputMouseClick(window, TOVU_MOUSE_BUTTON_LAST + 1, TOVU_PRESS, 0);
    _tovuInputMouseClick(window, -1, TOVU_PRESS, 0);
    EXPECT_EQ(seen, (Calls{"button 2 1 0", "button 2 1 0", "button 2 0 8", "button 1 0 0"}));
    EXPECT_EQ(tovuGetMouseButton(window, TOVU_MOUSE_BUTTON_MIDDLE), TOVU_PRESS);
    EXPECT_EQ(tovuGetMouseButton(window, TOVU_MOUSE_BUTTON_MIDDLE), TOVU_RELEASE);

    _tovuInputMouseClick(window, TOVU_MOUSE_BUTTON_4, TOVU_PRESS, 0);
    _tovuInputMouseClick(window, TOVU_MOUSE_BUTTON_4, TOVU_RELEASE, 0);
    // Button 4 is stuck and unread at this point; leaving the mode must release it, or a later
    // poll would report an old click.
    tovuSetInputMode(window, TOVU_STICKY_MOUSE_BUTTONS, 0);
    EXPECT_EQ(tovuGetMouseButton(window, TOVU_MOUSE_BUTTON_4), TOVU_RELEASE);
    for (unsigned char state : window->mouseButtons) EXPECT_EQ(state, TOVU_RELEASE);
}

TEST_F(InputTest, ControlCharactersAreDroppedAndCharModsComesFirst) {
    // The cases sit on the edges of the two dropped ranges, 0x00 to 0x1F and 0x7F to 0x9F. There
    // is no upper limit, so even 0xFFFFFFFF, which is no Unicode character, goes through.
    const struct {
        unsigned int codepoint;
        bool delivered;
    } cases[] = {{0x00, false},  {0x1F, false},    {0x20, true},      {0x7E, true},
                 {0x7F, false},  {0x80, false},    {0x9F, false},     {0xA0, true},
                 {0x20AC, true}, {0x10FFFF, true}, {0xFFFFFFFF, true}};
    for (const auto& c : cases) {
        seen.clear();
        _tovuInputChar(window, c.codepoint, TOVU_MOD_SHIFT, true);
        // Same cast as in the callbacks, so 0xFFFFFFFF prints as -1 on both sides of the
        // comparison.
        const std::string code = str(static_cast<int>(c.codepoint));
        if (c.delivered)
            EXPECT_EQ(seen, (Calls{"charmods " + code + " 1", "char " + code})) << c.codepoint;
        else
            EXPECT_TRUE(seen.empty()) << c.codepoint;
    }

    seen.clear();
    // The last argument says whether this is plain text. When false, as with Control held, only
    // the callback with modifiers fires.
    _tovuInputChar(window, 'a', TOVU_MOD_CONTROL, false);
    EXPECT_EQ(seen, Calls{"charmods 97 2"});
}

// Backends always report the lock keys; only a window with the mode on sees their bits, and
// the other bits are untouched either way.
TEST_F(InputTest, LockKeyBitsPassOnlyWithTheMode) {
    const int all = TOVU_MOD_SHIFT | TOVU_MOD_CAPS_LOCK | TOVU_MOD_NUM_LOCK;
    for (bool on : {false, true}) {
        seen.clear();
        tovuSetInputMode(window, TOVU_LOCK_KEY_MODS, on ? 5 : 0);
        EXPECT_EQ(tovuGetInputMode(window, TOVU_LOCK_KEY_MODS), on ? TOVU_TRUE : TOVU_FALSE);
        _tovuInputKey(window, TOVU_KEY_A, 38, TOVU_PRESS, all);
        _tovuInputChar(window, 'A', all, true);
        _tovuInputMouseClick(window, 0, TOVU_PRESS, all);
        const std::string mods = str(on ? all : TOVU_MOD_SHIFT);
        EXPECT_EQ(seen, (Calls{"key 65 38 1 " + mods, "charmods 65 " + mods, "char 65",
                               "button 0 1 " + mods}))
            << on;
        // Without this release, the A press of the second round would arrive as a repeat with
        // action 2 and not match. The release events themselves are wiped by the clear at the top
        // of the loop.
        _tovuInputKey(window, TOVU_KEY_A, 38, TOVU_RELEASE, 0);
        _tovuInputMouseClick(window, 0, TOVU_RELEASE, 0);
    }
    EXPECT_TRUE(fake.calls.empty());
}

// Raw motion is asked of the backend only when it changes, and refused where the platform has
// none: the mode then stays off and the backend hears nothing.
TEST_F(InputTest, RawMouseMotionModeIsCheckedAndPassedOn) {
    EXPECT_EQ(tovuRawMouseMotionSupported(), TOVU_TRUE);
    // The support query is itself recorded as a backend call, so it is removed before the modes
    // are set.
    fake.calls.clear();
    tovuSetInputMode(window, TOVU_RAW_MOUSE_MOTION, TOVU_TRUE);
    // 7 counts as on, which is already the state, so no SetRawMouseMotion follows. Support is
    // checked before the values are compared, which explains the second RawMouseMotionSupported
    // below. Switching off skips that check.
    tovuSetInputMode(window, TOVU_RAW_MOUSE_MOTION, 7);
    EXPECT_EQ(tovuGetInputMode(window, TOVU_RAW_MOUSE_MOTION), TOVU_TRUE);
    tovuSetInputMode(window, TOVU_RAW_MOUSE_MOTION, TOVU_FALSE);
    EXPECT_EQ(fake.calls, (Calls{"RawMouseMotionSupported", "SetRawMouseMotion:1",
                                 "RawMouseMotionSupported", "SetRawMouseMotion:0"}));
    EXPECT_TRUE(reportedNothing());

    fake.rawMotionMissing = true;
    fake.calls.clear();
    EXPECT_EQ(tovuRawMouseMotionSupported(), TOVU_FALSE);
    tovuSetInputMode(window, TOVU_RAW_MOUSE_MOTION, TOVU_TRUE);
    EXPECT_TRUE(reportedOnly(TOVU_FEATURE_UNAVAILABLE, "Raw mouse motion is not supported"));
    EXPECT_EQ(tovuGetInputMode(window, TOVU_RAW_MOUSE_MOTION), TOVU_FALSE);
    // One query comes from the public function and one from the refused attempt to switch on. No
    // SetRawMouseMotion is sent.
    EXPECT_EQ(fake.calls, (Calls{"RawMouseMotionSupported", "RawMouseMotionSupported"}));
    // Turning it off needs nothing of the platform.
    tovuSetInputMode(window, TOVU_RAW_MOUSE_MOTION, TOVU_FALSE);
    EXPECT_TRUE(reportedNothing());
}

TEST_F(InputTest, PassThroughInputIntake) {
    // SetUp leaves these three callbacks unset, so they are installed here to write to the same
    // log.
    tovuSetScrollCallback(window, [](TovuWindow*, double x, double y) {
        seen.push_back("scroll " + str(x) + " " + str(y));
    });
    tovuSetCursorEnterCallback(window,
                               [](TovuWindow*, int e) { seen.push_back("enter " + str(e)); });
    tovuSetDropCallback(window, [](TovuWindow*, int count, const char** paths) {
        std::string text = "drop " + str(count);
        for (int i = 0; i < count; i++) text += std::string(" ") + paths[i];
        seen.push_back(text);
    });
    // A space and a non-ASCII letter show that paths arrive with their bytes unchanged.
    const char* paths[] = {"/tmp/a b", "/tmp/ç"};
    _tovuInputScroll(window, -1.5, 2);
    _tovuInputCursorEnter(window, 1);
    _tovuInputCursorEnter(window, 0);
    _tovuInputDrop(window, 2, paths);
    _tovuInputCursorMotion(window, 12.25, -3);
    EXPECT_EQ(seen, (Calls{"scroll -1.5 2", "enter 1", "enter 0", "drop 2 /tmp/a b /tmp/ç",
                           "pos 12.25 -3"}));
    // Outside the disabled mode positions are not stored.
    EXPECT_EQ(window->cursorPosX, 0.0);
    EXPECT_EQ(window->cursorPosY, 0.0);
}

TEST_F(InputTest, DisabledCursorTurnsDeltasIntoAVirtualPosition) {
    // Setting the field directly skips the saving and centring done by tovuSetInputMode, so the
    // test can choose its own starting point of (100, 100).
    window->cursorMode = TOVU_CURSOR_DISABLED;
    window->cursorPosX = 100;
    window->cursorPosY = 100;
    // In this mode the arguments are offsets: (3, 4) leads to (103, 104) and (1, -1) to (104,
    // 103). A motion of zero on both axes causes no event, and -0.0 compares equal to zero, so it
    // is dropped as well.
    _tovuInputCursorMotion(window, 3, 4);
    _tovuInputCursorMotion(window, 0, 0);
    _tovuInputCursorMotion(window, 1, -1);
    _tovuInputCursorMotion(window, 0, -0.0);
    EXPECT_EQ(seen, (Calls{"pos 103 104", "pos 104 103"}));

    double x = 0, y = 0;
    tovuGetCursorPos(window, &x, &y);
    EXPECT_EQ(x, 104.0);
    EXPECT_EQ(y, 103.0);

    // Not-a-number is not zero and goes on.
    seen.clear();
    // NaN compares unequal to everything, so the zero test lets it through and adding it turns the
    // stored x into NaN.
    _tovuInputCursorMotion(window, std::nan(""), 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(std::isnan(window->cursorPosX));
}

TEST_F(InputTest, InputModeTokensAreChecked) {
    // TOVU_CURSOR_NORMAL is a value of the cursor mode, not a mode, so it is refused like the
    // others. Both the getter and the setter check the token.
    for (int mode : {0, TOVU_CURSOR - 1, TOVU_CURSOR_NORMAL, 0x00033100}) {
        EXPECT_EQ(tovuGetInputMode(window, mode), 0);
        EXPECT_TRUE(reportedOnly(TOVU_INVALID_ENUM, "Invalid input mode"));
        tovuSetInputMode(window, mode, 1);
        EXPECT_TRUE(reportedOnly(TOVU_INVALID_ENUM, "Invalid input mode"));
    }
    EXPECT_EQ(tovuGetInputMode(window, TOVU_CURSOR), TOVU_CURSOR_NORMAL);

    // Focus matters here: on an unfocused window a cursor mode never reaches the backend, so the
    // empty call list at the end would prove nothing.
    _tovuInputWindowFocus(window, true);
    fake.calls.clear();
    for (int value : {0, 1, TOVU_CURSOR_DISABLED + 1, TOVU_STICKY_KEYS}) {
        tovuSetInputMode(window, TOVU_CURSOR, value);
        EXPECT_TRUE(reportedOnly(TOVU_INVALID_ENUM, "Invalid cursor mode")) << value;
    }
    EXPECT_EQ(tovuGetInputMode(window, TOVU_CURSOR), TOVU_CURSOR_NORMAL);
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(InputTest, DisablingTheFocusedCursorCentresItAndEnablingPutsItBack) {
    focusWithCursorAt30x40();
    tovuSetInputMode(window, TOVU_CURSOR, TOVU_CURSOR_DISABLED);
    // The order counts. The position is read before the cursor moves, or (30, 40) would be lost.
    // The target is half the window size, 64/2 and 48/2, and the mode is applied last.
    EXPECT_EQ(fake.calls, (Calls{"GetCursorPos", "GetWindowSize:wh", "SetCursorPos:32,24",
                                 "ApplyCursorMode:w1"}));
    EXPECT_EQ(tovuGetInputMode(window, TOVU_CURSOR), TOVU_CURSOR_DISABLED);
    // The saved position lives in the library record rather than in the window, so there is one
    // slot for all windows.
    EXPECT_EQ(_tovu.savedCursorPosX, 30.0);
    EXPECT_EQ(_tovu.savedCursorPosY, 40.0);

    // The application keeps seeing where the cursor was, not where the backend holds it.
    double x = -1, y = -1;
    tovuGetCursorPos(window, &x, &y);
    EXPECT_EQ(x, 30.0);
    EXPECT_EQ(y, 40.0);

    fake.calls.clear();
    tovuSetInputMode(window, TOVU_CURSOR, TOVU_CURSOR_DISABLED);
    EXPECT_TRUE(fake.calls.empty());

    tovuSetInputMode(window, TOVU_CURSOR, TOVU_CURSOR_NORMAL);
    // Leaving the disabled mode puts the cursor back at the saved point first and then applies the
    // new mode, without asking the backend for anything.
    EXPECT_EQ(fake.calls, (Calls{"SetCursorPos:30,40", "ApplyCursorMode:w1"}));
    EXPECT_TRUE(reportedNothing());
}

TEST_F(InputTest, DisabledToHiddenRestoresTheCursorAndNormalToHiddenOnlyApplies) {
    focusWithCursorAt30x40();
    // Hiding affects only the look of the cursor, so nothing is saved or moved. Only leaving the
    // disabled mode, as in the last step, brings the saved position back.
    tovuSetInputMode(window, TOVU_CURSOR, TOVU_CURSOR_HIDDEN);
    EXPECT_EQ(fake.calls, Calls{"ApplyCursorMode:w1"});
    fake.calls.clear();
    tovuSetInputMode(window, TOVU_CURSOR, TOVU_CURSOR_DISABLED);
    fake.calls.clear();
    tovuSetInputMode(window, TOVU_CURSOR, TOVU_CURSOR_HIDDEN);
    EXPECT_EQ(fake.calls, (Calls{"SetCursorPos:30,40", "ApplyCursorMode:w1"}));
}

TEST_F(InputTest, CursorModeOfAnUnfocusedWindowIsOnlyStored) {
    // Starting with the disabled mode matters, since that one would read and centre the cursor if
    // the window had focus, and leaving it would move the cursor again.
    for (int mode : {TOVU_CURSOR_DISABLED, TOVU_CURSOR_HIDDEN, TOVU_CURSOR_NORMAL}) {
        tovuSetInputMode(window, TOVU_CURSOR, mode);
        EXPECT_EQ(tovuGetInputMode(window, TOVU_CURSOR), mode);
    }
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(reportedNothing());
}

TEST_F(InputTest, SetCursorPosActsOnlyOnTheFocusedWindow) {
    // Without focus the request is ignored silently: no backend call and no error.
    tovuSetCursorPos(window, 5, 6);
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(reportedNothing());

    focusWithCursorAt30x40();
    tovuSetCursorPos(window, 5, 6);
    EXPECT_EQ(fake.calls, Calls{"SetCursorPos:5,6"});

    // Disabled: only the virtual position moves, and is answered exactly.
    tovuSetInputMode(window, TOVU_CURSOR, TOVU_CURSOR_DISABLED);
    fake.calls.clear();
    // The position is far outside the 64x48 window and comes back unclamped. 1e9 + 0.25 is exact
    // in a double but not in a float, so any narrowing on the way would show.
    tovuSetCursorPos(window, 1e9 + 0.25, -7.5);
    EXPECT_TRUE(fake.calls.empty());
    double x = 0, y = 0;
    tovuGetCursorPos(window, &x, &y);
    EXPECT_EQ(x, 1e9 + 0.25);
    EXPECT_EQ(y, -7.5);
    // A null output is skipped while the other is still filled, and the answer comes from the
    // stored position, not the backend.
    tovuGetCursorPos(window, nullptr, &y);
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(InputTest, GetCursorPosAsksTheBackendOutsideTheDisabledMode) {
    // The window has no focus here; unlike setting the position, reading it does not need any.
    window->fake.cursorX = 1.5;
    window->fake.cursorY = 2.5;
    double x = 0, y = 0;
    tovuGetCursorPos(window, &x, &y);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, 2.5);
    tovuGetCursorPos(window, nullptr, nullptr);
    // The second GetCursorPos comes from the call with two null pointers: the backend is asked
    // even when neither value is wanted.
    EXPECT_EQ(fake.calls, (Calls{"GetCursorPos", "GetCursorPos"}));
}

}  // namespace

// The Win32 window procedure and the event pump under Wine: input injected with SendInput or
// built as real messages reaches the right callbacks, in the right order.
#include "win32/window_fixture.h"

#include "support/event_times.h"

#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>
#include <thread>

using namespace tovutest;

namespace {

// A physical key: its scan code with the virtual key the layout gives it, so that the
// messages carry both (and TranslateMessage can make characters).
void sendKey(WORD scan, bool extended, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = scan;
    input.ki.wVk =
        static_cast<WORD>(MapVirtualKeyW(extended ? (0xE000u | scan) : scan, MAPVK_VSC_TO_VK_EX));
    input.ki.dwFlags = (extended ? KEYEVENTF_EXTENDEDKEY : 0) | (up ? KEYEVENTF_KEYUP : 0);
    SendInput(1, &input, sizeof(INPUT));
}

void tapKey(WORD scan, bool extended = false) {
    sendKey(scan, extended, false);
    sendKey(scan, extended, true);
}

void sendUnicode(const wchar_t* text) {
    for (const wchar_t* unit = text; *unit; unit++) {
        for (const DWORD flag : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
            INPUT input = {};
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = *unit;
            input.ki.dwFlags = KEYEVENTF_UNICODE | flag;
            SendInput(1, &input, sizeof(INPUT));
        }
    }
}

void sendMouse(DWORD flags, DWORD data = 0) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    input.mi.mouseData = data;
    SendInput(1, &input, sizeof(INPUT));
}

// Moves the pointer as a real device would, so the window sees WM_MOUSEMOVE.
void movePointer(int x, int y) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = (x * 65536 + width - 1) / width;
    input.mi.dy = (y * 65536 + height - 1) / height;
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof(INPUT));
}

POINT clientCentre(HWND hwnd) {
    RECT area = {};
    GetClientRect(hwnd, &area);
    POINT centre = {area.right / 2, area.bottom / 2};
    ClientToScreen(hwnd, &centre);
    return centre;
}

int indexOf(Ev type, int from = 0) {
    for (int i = from; i < static_cast<int>(gEvents.size()); i++)
        if (gEvents[i].type == type) return i;
    return -1;
}

class EventsTest : public WindowTest {
protected:
    TovuWindow* window = nullptr;
    HWND hwnd = nullptr;

    void SetUp() override {
        WindowTest::SetUp();
        // Park the pointer far from where the window appears, so it enters only when a test
        // moves it in.
        movePointer(GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2);
        window = createFocused();
        ASSERT_NE(window, nullptr);
        hwnd = tovuGetWin32Window(window);
    }

    // Puts the pointer over the client area and waits for the enter report.
    void enterWindow() {
        const POINT centre = clientCentre(hwnd);
        movePointer(centre.x, centre.y);
        ASSERT_TRUE(pumpUntil([] { return !eventsOf(Ev::Enter).empty(); }));
        gEvents.clear();
    }
};

struct KeyCase {
    const char* name;
    WORD scan;
    bool extended;
    int key;
};

const KeyCase kKeyCases[] = {
    {"A", 0x1E, false, TOVU_KEY_A},
    {"Escape", 0x01, false, TOVU_KEY_ESCAPE},
    {"F5", 0x3F, false, TOVU_KEY_F5},
    {"left Ctrl", 0x1D, false, TOVU_KEY_LEFT_CONTROL},
    {"right Ctrl", 0x1D, true, TOVU_KEY_RIGHT_CONTROL},
    {"right Shift", 0x36, false, TOVU_KEY_RIGHT_SHIFT},
    {"Left arrow", 0x4B, true, TOVU_KEY_LEFT},
    {"Up arrow", 0x48, true, TOVU_KEY_UP},
    {"keypad Enter", 0x1C, true, TOVU_KEY_KP_ENTER},
};

}  // namespace

TEST_F(EventsTest, InjectedKeysReportTokenScancodeAndAction) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        gEvents.clear();
        tapKey(c.scan, c.extended);
        ASSERT_TRUE(pumpUntil([] { return eventsOf(Ev::Key).size() >= 2; }));
        pumpFor(30);
        const auto keys = eventsOf(Ev::Key);
        ASSERT_EQ(keys.size(), 2u);
        const int scancode = c.scan | (c.extended ? 0x100 : 0);
        EXPECT_EQ(keys[0].a, c.key);
        EXPECT_EQ(keys[0].b, scancode);
        EXPECT_EQ(keys[0].c, TOVU_PRESS);
        EXPECT_EQ(keys[1].a, c.key);
        EXPECT_EQ(keys[1].b, scancode);
        EXPECT_EQ(keys[1].c, TOVU_RELEASE);
        EXPECT_EQ(tovuGetKey(window, c.key), TOVU_RELEASE);
    }
}

TEST_F(EventsTest, KeyComesBeforeItsCharacter) {
    tapKey(0x1E);  // A
    ASSERT_TRUE(pumpUntil([] { return !eventsOf(Ev::Char).empty(); }));
    const int key = indexOf(Ev::Key);
    const int mods = indexOf(Ev::CharMods);
    const int plain = indexOf(Ev::Char);
    ASSERT_GE(key, 0);
    EXPECT_EQ(gEvents[key].c, TOVU_PRESS);
    EXPECT_LT(key, mods);
    EXPECT_LT(mods, plain);
    EXPECT_EQ(gEvents[plain].a, 'a');
    EXPECT_EQ(gEvents[mods].b, 0);
}

TEST_F(EventsTest, ModifiersAccompanyKeysAndCharacters) {
    sendKey(0x2A, false, false);  // left Shift down
    tapKey(0x1E);
    sendKey(0x2A, false, true);
    ASSERT_TRUE(pumpUntil([] { return !eventsOf(Ev::Char).empty(); }));
    pumpFor(30);
    EXPECT_EQ(eventsOf(Ev::Char)[0].a, 'A');
    EXPECT_EQ(eventsOf(Ev::CharMods)[0].b, TOVU_MOD_SHIFT);
    bool sawShiftedA = false;
    for (const Event& e : eventsOf(Ev::Key))
        if (e.a == TOVU_KEY_A && e.c == TOVU_PRESS) sawShiftedA = e.d == TOVU_MOD_SHIFT;
    EXPECT_TRUE(sawShiftedA);
}

// Caps Lock (scan 0x3A) and Num Lock (0x45, extended) toggled by injected key presses: their
// bits reach the key and character callbacks only with the mode on.
TEST_F(EventsTest, LockKeyBitsOnlyWithTheMode) {
    constexpr int kLocks = TOVU_MOD_CAPS_LOCK | TOVU_MOD_NUM_LOCK;
    auto toggleLocks = [] {
        tapKey(0x3A);
        tapKey(0x45, true);
        ASSERT_TRUE(pumpUntil([] { return eventsOf(Ev::Key).size() >= 4; }));
        pumpFor(30);
        gEvents.clear();
    };
    auto typeA = [] {
        gEvents.clear();
        tapKey(0x1E);
        EXPECT_TRUE(pumpUntil([] { return eventsOf(Ev::Key).size() >= 2; }));
        pumpFor(30);
    };
    toggleLocks();
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "mode on" : "mode off");
        tovuSetInputMode(window, TOVU_LOCK_KEY_MODS, on);
        typeA();
        const int mods = on ? kLocks : 0;
        for (const Event& e : eventsOf(Ev::Key)) EXPECT_EQ(e.d, mods);
        ASSERT_FALSE(eventsOf(Ev::CharMods).empty());
        EXPECT_EQ(eventsOf(Ev::CharMods)[0].a, 'A');
        EXPECT_EQ(eventsOf(Ev::CharMods)[0].b, mods);
    }
    toggleLocks();
    typeA();
    for (const Event& e : eventsOf(Ev::Key)) EXPECT_EQ(e.d, 0);
}

// Key names under the US layout, each what the key types when it is pressed; keys that type
// nothing have none.
TEST_F(EventsTest, KeyNamesAreWhatTheKeysType) {
    struct Case {
        int key;
        const char* name;
    };
    const Case cases[] = {{TOVU_KEY_A, "a"},         {TOVU_KEY_Z, "z"},     {TOVU_KEY_1, "1"},
                          {TOVU_KEY_SEMICOLON, ";"}, {TOVU_KEY_SLASH, "/"}, {TOVU_KEY_KP_7, "7"},
                          {TOVU_KEY_KP_ADD, "+"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* name = tovuGetKeyName(c.key, 0);
        EXPECT_STREQ(name ? name : "(null)", c.name);
        const int scancode = tovuGetKeyScancode(c.key);
        ASSERT_GT(scancode, 0);
        EXPECT_STREQ(tovuGetKeyName(TOVU_KEY_UNKNOWN, scancode), name);
        if (c.key >= TOVU_KEY_KP_0) continue;
        gEvents.clear();
        tapKey(static_cast<WORD>(scancode & 0xFF), (scancode & 0x100) != 0);
        ASSERT_TRUE(pumpUntil([] { return !eventsOf(Ev::Char).empty(); }));
        EXPECT_EQ(eventsOf(Ev::Char)[0].a, static_cast<int>(static_cast<unsigned char>(c.name[0])));
    }
    for (int key : {TOVU_KEY_F1, TOVU_KEY_LEFT_SHIFT, TOVU_KEY_SPACE, TOVU_KEY_ENTER})
        EXPECT_EQ(tovuGetKeyName(key, 0), nullptr) << key;
    EXPECT_EQ(tovuGetKeyName(TOVU_KEY_UNKNOWN, 512), nullptr);
    EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE, "Win32: Invalid scancode 512"));
}

// Keys injected at known times and dispatched late: each key callback's event time lies within
// its injection (the tick count's resolution allowed for), before its dispatch, never
// decreasing. The errors are printed for the record.
TEST_F(EventsTest, EventTimesAreWhenTheInputWasQueued) {
    static EventTimeLog times;
    times = EventTimeLog{};
    tovuSetKeyCallback(window, [](TovuWindow*, int, int, int, int) { times.record(); });
    for (int i = 0; i < 10; i++) {
        SCOPED_TRACE(i);
        times.clear();
        const double before = tovuGetTime();
        tapKey(0x1E);
        const double after = tovuGetTime();
        Sleep(120);
        ASSERT_TRUE(pumpUntil([] { return times.size() >= 2; }));
        // GetTickCount counts in steps of up to 16 ms.
        times.check(before, after, 0.02, 0.09);
    }
    times.print("Win32");
    EXPECT_EQ(tovuGetEventTime(), 0.0);
}

// Under the X keyboard's French layout (run alone, in a Wine started on it): AZERTY's letters,
// the digit row's unshifted characters, and the dead circumflex by its accent, each what the
// key types (the dead key aside, which types nothing until the next key).
TEST_F(EventsTest, KeyNamesFollowTheXKeyboardsLayout) {
    const char* layout = getenv("TOVU_TEST_XKB_LAYOUT");
    if (!layout || std::strcmp(layout, "fr") != 0) GTEST_SKIP() << "runs under the French layout";
    struct Case {
        int key;
        const char* name;
        bool typed;
    };
    const Case cases[] = {{TOVU_KEY_Q, "a", true},         {TOVU_KEY_A, "q", true},
                          {TOVU_KEY_W, "z", true},         {TOVU_KEY_Z, "w", true},
                          {TOVU_KEY_SEMICOLON, "m", true}, {TOVU_KEY_M, ",", true},
                          {TOVU_KEY_1, "&", true},         {TOVU_KEY_LEFT_BRACKET, "^", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* name = tovuGetKeyName(c.key, 0);
        EXPECT_STREQ(name ? name : "(null)", c.name);
        if (!c.typed) continue;
        const int scancode = tovuGetKeyScancode(c.key);
        gEvents.clear();
        tapKey(static_cast<WORD>(scancode & 0xFF), (scancode & 0x100) != 0);
        ASSERT_TRUE(pumpUntil([] { return !eventsOf(Ev::Char).empty(); }));
        EXPECT_EQ(eventsOf(Ev::Char)[0].a, static_cast<int>(static_cast<unsigned char>(c.name[0])));
    }
}

TEST_F(EventsTest, UnicodeInjectionGivesCharactersOnly) {
    // é, 日 and a character outside the BMP (a surrogate pair in UTF-16).
    sendUnicode(L"\u00E9\u65E5\U0001F600");
    ASSERT_TRUE(pumpUntil([] { return eventsOf(Ev::Char).size() >= 3; }));
    pumpFor(30);
    const auto chars = eventsOf(Ev::Char);
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[0].a, 0xE9);
    EXPECT_EQ(chars[1].a, 0x65E5);
    EXPECT_EQ(chars[2].a, 0x1F600);
    // The carrier key (VK_PACKET) is no key of the keyboard.
    EXPECT_TRUE(eventsOf(Ev::Key).empty());
}

TEST_F(EventsTest, CharacterMessagesJoinSurrogatesAndFilterControls) {
    SendMessageW(hwnd, WM_CHAR, 0xD83D, 0);
    SendMessageW(hwnd, WM_CHAR, 0xDE00, 0);
    SendMessageW(hwnd, WM_CHAR, 0xDE00, 0);  // a lone second half is dropped
    SendMessageW(hwnd, WM_CHAR, 0x1F, 0);    // a control character is dropped by the core
    SendMessageW(hwnd, WM_CHAR, 0x20, 0);
    EXPECT_EQ(SendMessageW(hwnd, 0x0109 /* WM_UNICHAR */, 0xFFFF, 0), 1);
    SendMessageW(hwnd, 0x0109, 0x1F680, 0);
    const auto chars = eventsOf(Ev::Char);
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[0].a, 0x1F600);
    EXPECT_EQ(chars[1].a, 0x20);
    EXPECT_EQ(chars[2].a, 0x1F680);
}

TEST_F(EventsTest, AltLetterReachesOnlyTheModsCallback) {
    sendKey(0x38, false, false);  // left Alt
    tapKey(0x1E);
    sendKey(0x38, false, true);
    ASSERT_TRUE(pumpUntil([] { return !eventsOf(Ev::CharMods).empty(); }));
    pumpFor(100);
    const auto mods = eventsOf(Ev::CharMods);
    ASSERT_EQ(mods.size(), 1u);
    EXPECT_EQ(mods[0].a, 'a');
    EXPECT_EQ(mods[0].b, TOVU_MOD_ALT);
    EXPECT_TRUE(eventsOf(Ev::Char).empty());
    // No window menu opened: the keyboard still reaches the window.
    gEvents.clear();
    tapKey(0x30);  // B
    EXPECT_TRUE(pumpUntil([] { return !eventsOf(Ev::Char).empty(); }));
    EXPECT_EQ(eventsOf(Ev::Char)[0].a, 'b');
}

TEST_F(EventsTest, PrintScreenIsPressedAndReleasedAtKeyUp) {
    SendMessageW(hwnd, WM_KEYUP, VK_SNAPSHOT, (LPARAM)((0x137u << 16) | 0xC0000001u));
    const auto keys = eventsOf(Ev::Key);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].a, TOVU_KEY_PRINT_SCREEN);
    EXPECT_EQ(keys[0].c, TOVU_PRESS);
    EXPECT_EQ(keys[1].a, TOVU_KEY_PRINT_SCREEN);
    EXPECT_EQ(keys[1].c, TOVU_RELEASE);
}

TEST_F(EventsTest, AltGrGivesRightAltWithoutFakeControl) {
    // Alt Gr: a left Ctrl and a right Alt event with one time stamp, set here, so that a clock
    // tick between the two cannot split them.
    const DWORD stamp = GetTickCount();
    auto keyEvent = [stamp](WORD scan, bool extended, bool up) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wScan = scan;
        input.ki.wVk = static_cast<WORD>(
            MapVirtualKeyW(extended ? (0xE000u | scan) : scan, MAPVK_VSC_TO_VK_EX));
        input.ki.dwFlags = (extended ? KEYEVENTF_EXTENDEDKEY : 0) | (up ? KEYEVENTF_KEYUP : 0);
        input.ki.time = stamp;
        return input;
    };
    auto rightAlt = [](int action) {
        return [action] {
            for (const Event& e : eventsOf(Ev::Key))
                if (e.a == TOVU_KEY_RIGHT_ALT && e.c == action) return true;
            return false;
        };
    };
    INPUT press[] = {keyEvent(0x1D, false, false), keyEvent(0x38, true, false)};
    ASSERT_EQ(SendInput(2, press, sizeof(INPUT)), 2u);
    ASSERT_TRUE(pumpUntil(rightAlt(TOVU_PRESS)));
    INPUT release[] = {keyEvent(0x1D, false, true), keyEvent(0x38, true, true)};
    ASSERT_EQ(SendInput(2, release, sizeof(INPUT)), 2u);
    ASSERT_TRUE(pumpUntil(rightAlt(TOVU_RELEASE)));

    const auto keys = eventsOf(Ev::Key);
    for (const Event& e : keys) EXPECT_NE(e.a, TOVU_KEY_LEFT_CONTROL);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].c, TOVU_PRESS);
    EXPECT_EQ(keys[1].c, TOVU_RELEASE);
}

TEST_F(EventsTest, ShiftReleasesAreFixedUp) {
    const LPARAM leftDown = (0x2Au << 16) | 1, rightDown = (0x36u << 16) | 1;
    const LPARAM rightUp = (0x36u << 16) | 0xC0000001u;

    // Both Shift keys down, then the single VK_SHIFT release Win32 sends: both are released,
    // with that message's scan code.
    SendMessageW(hwnd, WM_KEYDOWN, VK_SHIFT, leftDown);
    SendMessageW(hwnd, WM_KEYDOWN, VK_SHIFT, rightDown);
    ASSERT_EQ(tovuGetKey(window, TOVU_KEY_LEFT_SHIFT), TOVU_PRESS);
    ASSERT_EQ(tovuGetKey(window, TOVU_KEY_RIGHT_SHIFT), TOVU_PRESS);
    gEvents.clear();
    SendMessageW(hwnd, WM_KEYUP, VK_SHIFT, rightUp);
    auto keys = eventsOf(Ev::Key);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].a, TOVU_KEY_LEFT_SHIFT);
    EXPECT_EQ(keys[1].a, TOVU_KEY_RIGHT_SHIFT);
    for (const Event& e : keys) {
        EXPECT_EQ(e.b, 0x36);
        EXPECT_EQ(e.c, TOVU_RELEASE);
    }

    // A Shift press whose release never arrives is released by the next poll, scan code 0,
    // because the key is physically up.
    SendMessageW(hwnd, WM_KEYDOWN, VK_SHIFT, leftDown);
    ASSERT_EQ(tovuGetKey(window, TOVU_KEY_LEFT_SHIFT), TOVU_PRESS);
    gEvents.clear();
    tovuPollEvents();
    EXPECT_EQ(tovuGetKey(window, TOVU_KEY_LEFT_SHIFT), TOVU_RELEASE);
    keys = eventsOf(Ev::Key);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].a, TOVU_KEY_LEFT_SHIFT);
    EXPECT_EQ(keys[0].b, 0);
    EXPECT_EQ(keys[0].c, TOVU_RELEASE);

    // Real Shift keys pressed together and let go: nothing stays pressed. (Wine's SendInput
    // never sets the asynchronous state of VK_RSHIFT, so the right key may be released early.)
    sendKey(0x2A, false, false);
    sendKey(0x36, false, false);
    sendKey(0x2A, false, true);
    sendKey(0x36, false, true);
    pumpFor(100);
    EXPECT_EQ(tovuGetKey(window, TOVU_KEY_LEFT_SHIFT), TOVU_RELEASE);
    EXPECT_EQ(tovuGetKey(window, TOVU_KEY_RIGHT_SHIFT), TOVU_RELEASE);
}

TEST_F(EventsTest, HeldKeyRepeats) {
    for (int i = 0; i < 3; i++) SendMessageW(hwnd, WM_KEYDOWN, 'G', (LPARAM)((0x22u << 16) | 1));
    SendMessageW(hwnd, WM_KEYUP, 'G', (LPARAM)((0x22u << 16) | 0xC0000001u));
    const auto keys = eventsOf(Ev::Key);
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].c, TOVU_PRESS);
    EXPECT_EQ(keys[1].c, TOVU_REPEAT);
    EXPECT_EQ(keys[2].c, TOVU_REPEAT);
    EXPECT_EQ(keys[3].c, TOVU_RELEASE);
}

TEST_F(EventsTest, MouseButtonsInOrderWithCapture) {
    enterWindow();
    struct Step {
        DWORD flags;
        DWORD data;
        int button;
        int action;
    };
    const Step steps[] = {
        {MOUSEEVENTF_LEFTDOWN, 0, TOVU_MOUSE_BUTTON_LEFT, TOVU_PRESS},
        {MOUSEEVENTF_LEFTUP, 0, TOVU_MOUSE_BUTTON_LEFT, TOVU_RELEASE},
        {MOUSEEVENTF_RIGHTDOWN, 0, TOVU_MOUSE_BUTTON_RIGHT, TOVU_PRESS},
        {MOUSEEVENTF_RIGHTUP, 0, TOVU_MOUSE_BUTTON_RIGHT, TOVU_RELEASE},
        {MOUSEEVENTF_MIDDLEDOWN, 0, TOVU_MOUSE_BUTTON_MIDDLE, TOVU_PRESS},
        {MOUSEEVENTF_MIDDLEUP, 0, TOVU_MOUSE_BUTTON_MIDDLE, TOVU_RELEASE},
        {MOUSEEVENTF_XDOWN, XBUTTON1, TOVU_MOUSE_BUTTON_4, TOVU_PRESS},
        {MOUSEEVENTF_XUP, XBUTTON1, TOVU_MOUSE_BUTTON_4, TOVU_RELEASE},
        {MOUSEEVENTF_XDOWN, XBUTTON2, TOVU_MOUSE_BUTTON_5, TOVU_PRESS},
        {MOUSEEVENTF_XUP, XBUTTON2, TOVU_MOUSE_BUTTON_5, TOVU_RELEASE},
    };
    for (const Step& step : steps) {
        const size_t before = eventsOf(Ev::Button).size();
        sendMouse(step.flags, step.data);
        ASSERT_TRUE(pumpUntil([&] { return eventsOf(Ev::Button).size() > before; }));
        const Event e = eventsOf(Ev::Button).back();
        EXPECT_EQ(e.a, step.button);
        EXPECT_EQ(e.b, step.action);
        // Capture is held exactly while a button is down.
        EXPECT_EQ(GetCapture() == hwnd, step.action == TOVU_PRESS) << step.button;
    }
    EXPECT_EQ(eventsOf(Ev::Button).size(), 10u);

    // An X button other than the first two reports nothing but is still answered as handled.
    gEvents.clear();
    EXPECT_EQ(SendMessageW(hwnd, WM_XBUTTONDOWN, MAKEWPARAM(0, 3), 0), TRUE);
    EXPECT_TRUE(eventsOf(Ev::Button).empty());
    ReleaseCapture();
}

TEST_F(EventsTest, WheelOffsets) {
    enterWindow();
    struct Wheel {
        DWORD flags;
        int delta;
        double x, y;
    };
    const Wheel wheels[] = {
        {MOUSEEVENTF_WHEEL, 120, 0.0, 1.0},
        {MOUSEEVENTF_WHEEL, -240, 0.0, -2.0},
        {MOUSEEVENTF_WHEEL, 30, 0.0, 0.25},
        {MOUSEEVENTF_HWHEEL, 120, -1.0, 0.0},
    };
    for (const Wheel& w : wheels) {
        gEvents.clear();
        sendMouse(w.flags, static_cast<DWORD>(w.delta));
        ASSERT_TRUE(pumpUntil([] { return !eventsOf(Ev::Scroll).empty(); })) << w.delta;
        const Event e = eventsOf(Ev::Scroll)[0];
        EXPECT_DOUBLE_EQ(e.x, w.x);
        EXPECT_DOUBLE_EQ(e.y, w.y);
    }
}

// Coordinates travel as two signed 16-bit halves of LPARAM. MAKELPARAM leaves a 64-bit LPARAM's
// upper half zero, a LONG converted to LPARAM sign-extends it: both must give the same signed
// values (shifting the whole LPARAM works only while it is 32 bits wide).
TEST_F(EventsTest, PackedCoordinatesAreSignedInEitherExtension) {
    struct Point {
        int x, y;
    };
    const Point kPoints[] = {{12, 34}, {-5, -7}, {100, -1}, {-32768, 32767}};
    for (const Point& p : kPoints) {
        const DWORD packed = MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
        const LPARAM forms[] = {static_cast<LPARAM>(packed),
                                static_cast<LPARAM>(static_cast<LONG>(packed))};
        for (LPARAM lParam : forms) {
            SCOPED_TRACE(testing::Message() << p.x << "," << p.y << " as 0x" << std::hex
                                            << static_cast<unsigned long long>(lParam));
            gEvents.clear();
            SendMessageW(hwnd, WM_MOVE, 0, lParam);
            SendMessageW(hwnd, WM_MOUSEMOVE, 0, lParam);
            const std::vector<Event> moves = eventsOf(Ev::Pos);
            const std::vector<Event> motions = eventsOf(Ev::CursorPos);
            ASSERT_EQ(moves.size(), 1u);
            EXPECT_EQ(moves[0].a, p.x);
            EXPECT_EQ(moves[0].b, p.y);
            ASSERT_EQ(motions.size(), 1u);
            EXPECT_EQ(motions[0].x, p.x);
            EXPECT_EQ(motions[0].y, p.y);
        }
    }
}

TEST_F(EventsTest, CursorEntersWithPositionAndLeavesOnce) {
    // Start outside the window, then move in.
    RECT outer = {};
    GetWindowRect(hwnd, &outer);
    movePointer(outer.right + 40, outer.bottom + 40);
    pumpFor(100);
    gEvents.clear();

    POINT inside = {30, 40};
    ClientToScreen(hwnd, &inside);
    movePointer(inside.x, inside.y);
    ASSERT_TRUE(pumpUntil([] { return !eventsOf(Ev::Enter).empty(); }));
    const int pos = indexOf(Ev::CursorPos);
    const int enter = indexOf(Ev::Enter);
    ASSERT_GE(pos, 0);
    EXPECT_LT(pos, enter);
    EXPECT_DOUBLE_EQ(gEvents[pos].x, 30.0);
    EXPECT_DOUBLE_EQ(gEvents[pos].y, 40.0);
    EXPECT_EQ(gEvents[enter].a, 1);

    movePointer(outer.right + 40, outer.bottom + 40);
    ASSERT_TRUE(pumpUntil([] { return eventsOf(Ev::Enter).size() >= 2; }));
    pumpFor(100);
    const auto enters = eventsOf(Ev::Enter);
    ASSERT_EQ(enters.size(), 2u);
    EXPECT_EQ(enters[1].a, 0);
}

TEST_F(EventsTest, DisabledCursorReportsDeltasAndIsRecentred) {
    enterWindow();
    tovuSetInputMode(window, TOVU_CURSOR, TOVU_CURSOR_DISABLED);
    pumpFor(50);
    const POINT centre = clientCentre(hwnd);
    POINT now = {};
    GetCursorPos(&now);
    EXPECT_EQ(now.x, centre.x);
    EXPECT_EQ(now.y, centre.y);

    double startX = 0, startY = 0;
    tovuGetCursorPos(window, &startX, &startY);
    gEvents.clear();
    movePointer(centre.x + 7, centre.y - 5);
    ASSERT_TRUE(pumpUntil([] { return !eventsOf(Ev::CursorPos).empty(); }));
    const Event e = eventsOf(Ev::CursorPos)[0];
    EXPECT_DOUBLE_EQ(e.x, startX + 7);
    EXPECT_DOUBLE_EQ(e.y, startY - 5);
    // The poll put the pointer back in the middle.
    GetCursorPos(&now);
    EXPECT_EQ(now.x, centre.x);
    EXPECT_EQ(now.y, centre.y);
    tovuSetInputMode(window, TOVU_CURSOR, TOVU_CURSOR_NORMAL);
}

// In raw mode the disabled cursor moves by raw input (WM_INPUT), registered only while the mode
// and the disabled cursor are both on: a relative device motion moves it once, by the device's
// deltas, and an absolute pointer move (no device motion) does not move it at all.
TEST_F(EventsTest, RawMotionMovesTheDisabledCursorByRawInput) {
    ASSERT_TRUE(tovuRawMouseMotionSupported());
    const POINT centre = clientCentre(hwnd);
    movePointer(centre.x, centre.y);
    pumpFor(100);
    tovuSetInputMode(window, TOVU_RAW_MOUSE_MOTION, TOVU_TRUE);
    EXPECT_EQ(_tovu.win32.rawInputWindow, nullptr) << "registered before the cursor is disabled";
    tovuSetInputMode(window, TOVU_CURSOR, TOVU_CURSOR_DISABLED);
    EXPECT_EQ(_tovu.win32.rawInputWindow, hwnd);
    pumpFor(50);
    double startX = 0, startY = 0;
    tovuGetCursorPos(window, &startX, &startY);
    gEvents.clear();
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = 6;
    input.mi.dy = -3;
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    ASSERT_EQ(SendInput(1, &input, sizeof(INPUT)), 1u);
    ASSERT_TRUE(pumpUntil([] { return !eventsOf(Ev::CursorPos).empty(); }));
    pumpFor(100);
    const auto moves = eventsOf(Ev::CursorPos);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_DOUBLE_EQ(moves[0].x, startX + 6);
    EXPECT_DOUBLE_EQ(moves[0].y, startY - 3);

    tovuSetInputMode(window, TOVU_CURSOR, TOVU_CURSOR_NORMAL);
    EXPECT_EQ(_tovu.win32.rawInputWindow, nullptr);
}

TEST_F(EventsTest, DroppedFilesArriveAsUtf8) {
    const wchar_t* files[] = {L"C:\\data\\one.txt", L"C:\\d\u00E9j\u00E0\\two.bin",
                              L"C:\\\u65E5\u672C\\\U0001F600.png"};
    size_t units = 1;
    for (const wchar_t* f : files) units += wcslen(f) + 1;
    HGLOBAL memory =
        GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + units * sizeof(wchar_t));
    ASSERT_NE(memory, nullptr);
    auto* block = static_cast<DROPFILES*>(GlobalLock(memory));
    block->pFiles = sizeof(DROPFILES);
    block->pt = {12, 34};
    block->fNC = FALSE;
    block->fWide = TRUE;
    wchar_t* out = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(block) + sizeof(DROPFILES));
    for (const wchar_t* f : files) {
        wcscpy(out, f);
        out += wcslen(f) + 1;
    }
    GlobalUnlock(memory);

    PostMessageW(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
    ASSERT_TRUE(pumpUntil([] { return !eventsOf(Ev::Drop).empty(); }));
    const int pos = indexOf(Ev::CursorPos);
    const int drop = indexOf(Ev::Drop);
    ASSERT_GE(pos, 0);
    EXPECT_LT(pos, drop);
    EXPECT_DOUBLE_EQ(gEvents[pos].x, 12.0);
    EXPECT_DOUBLE_EQ(gEvents[pos].y, 34.0);
    const Event& e = gEvents[drop];
    ASSERT_EQ(e.a, 3);
    EXPECT_EQ(e.paths[0], "C:\\data\\one.txt");
    EXPECT_EQ(e.paths[1], "C:\\d\xC3\xA9j\xC3\xA0\\two.bin");
    EXPECT_EQ(e.paths[2], "C:\\\xE6\x97\xA5\xE6\x9C\xAC\\\xF0\x9F\x98\x80.png");
}

TEST_F(EventsTest, QuitMessageAsksEveryWindowToClose) {
    TovuWindow* second = create({0, 1, 1, 0, 1});
    ASSERT_NE(second, nullptr);
    PostQuitMessage(0);
    tovuPollEvents();
    EXPECT_EQ(tovuWindowShouldClose(window), 1);
    EXPECT_EQ(tovuWindowShouldClose(second), 1);
    EXPECT_EQ(eventsOf(Ev::Close).size(), 2u);
}

TEST_F(EventsTest, EmptyEventFromAnotherThreadWakesWait) {
    pumpFor(200);
    gEvents.clear();
    const DWORD mainThread = GetCurrentThreadId();
    std::atomic<bool> posted{false}, woke{false}, rescued{false};
    std::thread poster([&] {
        Sleep(150);
        posted = true;
        tovuPostEmptyEvent();
        // If the wait does not end, wake it another way so the test fails instead of hanging.
        for (int i = 0; i < 300 && !woke; i++) Sleep(10);
        if (!woke) {
            rescued = true;
            PostThreadMessageW(mainThread, WM_NULL, 0, 0);
        }
    });
    // Other messages may end a wait early; only the wait in progress at the post matters.
    while (!posted) tovuWaitEvents();
    woke = true;
    poster.join();
    EXPECT_FALSE(rescued.load());
    // The empty event itself reaches no callback.
    EXPECT_TRUE(eventsOf(Ev::Key).empty());
    EXPECT_TRUE(eventsOf(Ev::Char).empty());
    EXPECT_TRUE(eventsOf(Ev::CursorPos).empty());
    EXPECT_TRUE(eventsOf(Ev::Close).empty());
}

TEST_F(EventsTest, SystemCommandsAndDeviceChanges) {
    // The Alt key's window menu command is swallowed; the background is never erased; a device
    // change re-reads the monitors and is answered as handled.
    EXPECT_EQ(SendMessageW(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0), 0);
    EXPECT_EQ(SendMessageW(hwnd, WM_ERASEBKGND, 0, 0), TRUE);
    EXPECT_EQ(SendMessageW(hwnd, WM_DEVICECHANGE, 0x0007, 0), TRUE);
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

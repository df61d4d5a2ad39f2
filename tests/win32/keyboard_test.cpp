// Key identity on Windows: the scan-code table and the translation of key messages, including
// the left/right Control split and the Alt Gr filter that looks at the next queued message.
#include "zeroed_library.h"

#include <set>

namespace {

class KeyTable : public ZeroedLibrary {
protected:
    void SetUp() override {
        ZeroedLibrary::SetUp();
        _tovuBuildKeyTableWin32();
    }
};

// lParam of a key message carrying a scan-code word (scan code, extended flag in bit 8).
LPARAM keyLParam(int word) {
    return static_cast<LPARAM>(1 | (word << 16));
}

struct ScanCase {
    int word;
    int key;
};

// Range ends, each extended/plain pair that shares a scan code, and the keys that are easy
// to get wrong (Pause and Num Lock share 0x45; keypad digits and the navigation block share
// their codes too).
constexpr ScanCase kScanCases[] = {
    {0x001, TOVU_KEY_ESCAPE},
    {0x002, TOVU_KEY_1},
    {0x00A, TOVU_KEY_9},
    {0x00B, TOVU_KEY_0},
    {0x010, TOVU_KEY_Q},
    {0x019, TOVU_KEY_P},
    {0x01E, TOVU_KEY_A},
    {0x026, TOVU_KEY_L},
    {0x02C, TOVU_KEY_Z},
    {0x032, TOVU_KEY_M},
    {0x029, TOVU_KEY_GRAVE},
    {0x02B, TOVU_KEY_BACKSLASH},
    {0x03B, TOVU_KEY_F1},
    {0x044, TOVU_KEY_F10},
    {0x057, TOVU_KEY_F11},
    {0x058, TOVU_KEY_F12},
    {0x064, TOVU_KEY_F13},
    {0x06E, TOVU_KEY_F23},
    {0x076, TOVU_KEY_F24},
    {0x056, TOVU_KEY_NON_US_2},
    {0x01C, TOVU_KEY_ENTER},
    {0x11C, TOVU_KEY_KP_ENTER},
    {0x01D, TOVU_KEY_LEFT_CONTROL},
    {0x11D, TOVU_KEY_RIGHT_CONTROL},
    {0x038, TOVU_KEY_LEFT_ALT},
    {0x138, TOVU_KEY_RIGHT_ALT},
    {0x035, TOVU_KEY_SLASH},
    {0x135, TOVU_KEY_KP_DIVIDE},
    {0x037, TOVU_KEY_KP_MULTIPLY},
    {0x137, TOVU_KEY_PRINT_SCREEN},
    {0x045, TOVU_KEY_PAUSE},
    {0x145, TOVU_KEY_NUM_LOCK},
    {0x047, TOVU_KEY_KP_7},
    {0x147, TOVU_KEY_HOME},
    {0x048, TOVU_KEY_KP_8},
    {0x148, TOVU_KEY_UP},
    {0x04B, TOVU_KEY_KP_4},
    {0x14B, TOVU_KEY_LEFT},
    {0x053, TOVU_KEY_KP_DECIMAL},
    {0x153, TOVU_KEY_DELETE},
    {0x052, TOVU_KEY_KP_0},
    {0x152, TOVU_KEY_INSERT},
    {0x02A, TOVU_KEY_LEFT_SHIFT},
    {0x036, TOVU_KEY_RIGHT_SHIFT},
    {0x15B, TOVU_KEY_LEFT_SUPER},
    {0x15C, TOVU_KEY_RIGHT_SUPER},
    {0x15D, TOVU_KEY_MENU},
    // No row: these stay unknown.
    {0x000, TOVU_KEY_UNKNOWN},
    {0x054, TOVU_KEY_UNKNOWN},
    {0x059, TOVU_KEY_UNKNOWN},
    {0x100, TOVU_KEY_UNKNOWN},
    {0x101, TOVU_KEY_UNKNOWN},
    {0x146, TOVU_KEY_UNKNOWN},
    {0x1FF, TOVU_KEY_UNKNOWN},
};

TEST_F(KeyTable, ScanCodeWordsGiveTheirTokens) {
    for (const ScanCase& c : kScanCases) {
        EXPECT_EQ(_tovu.win32.keyCodes[c.word], c.key) << std::hex << "word 0x" << c.word;
        // The same word, reached through a key message of an ordinary virtual key.
        EXPECT_EQ(_tovuKeyFromMessageWin32('X', keyLParam(c.word)), c.key)
            << std::hex << "word 0x" << c.word;
    }
}

TEST_F(KeyTable, EveryTokenComesFromOneWordAndSomeNeverAppear) {
    int mapped = 0;
    std::set<int> tokens;
    for (int word = 0; word < 512; word++) {
        const int key = _tovu.win32.keyCodes[word];
        if (key == TOVU_KEY_UNKNOWN) continue;
        mapped++;
        EXPECT_TRUE(tokens.insert(key).second) << "token " << key << " mapped twice";
        EXPECT_TRUE((key >= TOVU_KEY_SPACE && key <= TOVU_KEY_LAST)) << key;
    }
    EXPECT_EQ(mapped, 117);
    for (int absent : {TOVU_KEY_KP_EQUAL, TOVU_KEY_F25, TOVU_KEY_NON_US_1})
        EXPECT_EQ(tokens.count(absent), 0u) << absent;
}

TEST_F(KeyTable, RebuildingClearsStaleEntries) {
    _tovu.win32.keyCodes[0x054] = TOVU_KEY_A;
    _tovu.win32.keyCodes[0x1FF] = 0;
    _tovuBuildKeyTableWin32();
    EXPECT_EQ(_tovu.win32.keyCodes[0x054], TOVU_KEY_UNKNOWN);
    EXPECT_EQ(_tovu.win32.keyCodes[0x1FF], TOVU_KEY_UNKNOWN);
}

TEST_F(KeyTable, IdentityFollowsTheScanCodeNotTheVirtualKey) {
    // On a French layout the key at scan code 0x10 sends VK 'A': it is still the Q position.
    EXPECT_EQ(_tovuKeyFromMessageWin32('A', keyLParam(0x010)), TOVU_KEY_Q);
    EXPECT_EQ(_tovuKeyFromMessageWin32('Q', keyLParam(0x01E)), TOVU_KEY_A);
    // Bits outside 16-24 (repeat count, context, previous state, transition) do not matter.
    const LPARAM noisy = keyLParam(0x148) | 0xFFFF | (LPARAM(7) << 29);
    EXPECT_EQ(_tovuKeyFromMessageWin32(VK_UP, noisy), TOVU_KEY_UP);
}

// Control is decided by its virtual key and, for the left key, by what follows in the queue.
class ControlKey : public KeyTable {
protected:
    void SetUp() override {
        KeyTable::SetUp();
        MSG msg;
        // Creates this thread's queue and empties it.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void TearDown() override {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        KeyTable::TearDown();
    }

    static void post(UINT message, WPARAM wParam, LPARAM lParam) {
        ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), message, wParam, lParam));
    }

    // Takes the first queued message as the one being handled and translates it, with the
    // rest of the queue left for the filter to look at.
    static int translateFirst() {
        MSG current;
        if (!PeekMessageW(&current, nullptr, 0, 0, PM_REMOVE)) return -100;
        return _tovuKeyFromMessageWin32(current.wParam, current.lParam);
    }

    // Posts a pair whose halves carry the same time stamp and removes the first half, which
    // makes it the message being handled (GetMessageTime reports its time) with the second
    // half next in the queue. Posting times have millisecond granularity, so a pair that
    // straddles a tick is dropped and posted again.
    static bool postSameTimePair(UINT first, WPARAM firstW, LPARAM firstL, UINT second,
                                 WPARAM secondW, LPARAM secondL) {
        for (int attempt = 0; attempt < 50; attempt++) {
            PostThreadMessageW(GetCurrentThreadId(), first, firstW, firstL);
            PostThreadMessageW(GetCurrentThreadId(), second, secondW, secondL);
            MSG a, b;
            if (!PeekMessageW(&a, nullptr, 0, 0, PM_REMOVE)) return false;
            if (!PeekMessageW(&b, nullptr, 0, 0, PM_NOREMOVE)) return false;
            if (a.time == b.time && static_cast<LONG>(a.time) == GetMessageTime()) return true;
            PeekMessageW(&b, nullptr, 0, 0, PM_REMOVE);
        }
        return false;
    }
};

TEST_F(ControlKey, ExtendedControlIsTheRightKey) {
    const LPARAM rightControl = keyLParam(0x11D);
    EXPECT_EQ(_tovuKeyFromMessageWin32(VK_CONTROL, rightControl), TOVU_KEY_RIGHT_CONTROL);
    // Even with a right Alt queued behind it: only the left key is the fake half of Alt Gr.
    post(WM_KEYDOWN, VK_MENU, keyLParam(0x138));
    EXPECT_EQ(_tovuKeyFromMessageWin32(VK_CONTROL, rightControl), TOVU_KEY_RIGHT_CONTROL);
}

TEST_F(ControlKey, LeftControlWithNothingQueued) {
    EXPECT_EQ(_tovuKeyFromMessageWin32(VK_CONTROL, keyLParam(0x01D)), TOVU_KEY_LEFT_CONTROL);
}

TEST_F(ControlKey, AltGrPairDropsTheControlHalf) {
    for (UINT message : {WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP, WM_SYSKEYUP}) {
        ASSERT_TRUE(postSameTimePair(message, VK_CONTROL, keyLParam(0x01D), message, VK_MENU,
                                     keyLParam(0x138)));
        EXPECT_EQ(_tovuKeyFromMessageWin32(VK_CONTROL, keyLParam(0x01D)), -2) << message;
        // The right Alt half itself is a real key.
        EXPECT_EQ(translateFirst(), TOVU_KEY_RIGHT_ALT);
    }
}

struct FollowerCase {
    const char* what;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

TEST_F(ControlKey, LeftControlStaysWhenTheFollowerIsNoAltGrHalf) {
    const FollowerCase cases[] = {
        {"left Alt (no extended flag)", WM_KEYDOWN, VK_MENU, keyLParam(0x038)},
        {"another extended key", WM_KEYDOWN, VK_RIGHT, keyLParam(0x14D)},
        {"a character message", WM_CHAR, VK_MENU, keyLParam(0x138)},
        {"a non-key message", WM_NULL, VK_MENU, keyLParam(0x138)},
    };
    for (const FollowerCase& c : cases) {
        ASSERT_TRUE(postSameTimePair(WM_KEYDOWN, VK_CONTROL, keyLParam(0x01D), c.message, c.wParam,
                                     c.lParam));
        EXPECT_EQ(_tovuKeyFromMessageWin32(VK_CONTROL, keyLParam(0x01D)), TOVU_KEY_LEFT_CONTROL)
            << c.what;
        translateFirst();
    }
}

TEST_F(ControlKey, RightAltWithALaterTimeStampIsAKeyOfItsOwn) {
    post(WM_KEYDOWN, VK_CONTROL, keyLParam(0x01D));
    // Let the tick count move on before the right Alt is posted.
    const DWORD posted = GetTickCount();
    const DWORD deadline = posted + 1000;
    while (GetTickCount() == posted && GetTickCount() < deadline) Sleep(1);
    post(WM_KEYDOWN, VK_MENU, keyLParam(0x138));

    // Removing the Control message makes it the current one; peeking (which would move
    // GetMessageTime on) comes only after the translation.
    MSG control;
    ASSERT_TRUE(PeekMessageW(&control, nullptr, 0, 0, PM_REMOVE));
    const int key = _tovuKeyFromMessageWin32(control.wParam, control.lParam);
    MSG alt;
    ASSERT_TRUE(PeekMessageW(&alt, nullptr, 0, 0, PM_NOREMOVE));
    ASSERT_NE(alt.time, control.time);
    EXPECT_EQ(key, TOVU_KEY_LEFT_CONTROL);
}

}  // namespace

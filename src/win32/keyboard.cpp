// Win32 key identity: physical scan codes to key tokens, independent of the keyboard layout.
#include "win32/win32_internal.h"

#include <algorithm>

namespace {

// A run of consecutive scan-code words mapped to consecutive key tokens.
struct ScanCodeRun {
    unsigned short word;  // scan code in bits 0-7, extended-key flag in bit 8
    short key;
    unsigned char count;
};

// Scan-code set 1 as Windows reports it in bits 16-24 of a key message's lParam.
constexpr ScanCodeRun kScanCodeRuns[] = {
    {0x001, TOVU_KEY_ESCAPE, 1},
    {0x002, TOVU_KEY_1, 9},
    {0x00B, TOVU_KEY_0, 1},
    {0x00C, TOVU_KEY_MINUS, 1},
    {0x00D, TOVU_KEY_EQUAL, 1},
    {0x00E, TOVU_KEY_BACKSPACE, 1},
    {0x00F, TOVU_KEY_TAB, 1},
    {0x010, TOVU_KEY_Q, 1},
    {0x011, TOVU_KEY_W, 1},
    {0x012, TOVU_KEY_E, 1},
    {0x013, TOVU_KEY_R, 1},
    {0x014, TOVU_KEY_T, 1},
    {0x015, TOVU_KEY_Y, 1},
    {0x016, TOVU_KEY_U, 1},
    {0x017, TOVU_KEY_I, 1},
    {0x018, TOVU_KEY_O, 1},
    {0x019, TOVU_KEY_P, 1},
    {0x01A, TOVU_KEY_LEFT_BRACKET, 1},
    {0x01B, TOVU_KEY_RIGHT_BRACKET, 1},
    {0x01C, TOVU_KEY_ENTER, 1},
    {0x01D, TOVU_KEY_LEFT_CONTROL, 1},
    {0x01E, TOVU_KEY_A, 1},
    {0x01F, TOVU_KEY_S, 1},
    {0x020, TOVU_KEY_D, 1},
    {0x021, TOVU_KEY_F, 1},
    {0x022, TOVU_KEY_G, 1},
    {0x023, TOVU_KEY_H, 1},
    {0x024, TOVU_KEY_J, 1},
    {0x025, TOVU_KEY_K, 1},
    {0x026, TOVU_KEY_L, 1},
    {0x027, TOVU_KEY_SEMICOLON, 1},
    {0x028, TOVU_KEY_APOSTROPHE, 1},
    {0x029, TOVU_KEY_GRAVE, 1},
    {0x02A, TOVU_KEY_LEFT_SHIFT, 1},
    {0x02B, TOVU_KEY_BACKSLASH, 1},
    {0x02C, TOVU_KEY_Z, 1},
    {0x02D, TOVU_KEY_X, 1},
    {0x02E, TOVU_KEY_C, 1},
    {0x02F, TOVU_KEY_V, 1},
    {0x030, TOVU_KEY_B, 1},
    {0x031, TOVU_KEY_N, 1},
    {0x032, TOVU_KEY_M, 1},
    {0x033, TOVU_KEY_COMMA, 1},
    {0x034, TOVU_KEY_PERIOD, 1},
    {0x035, TOVU_KEY_SLASH, 1},
    {0x036, TOVU_KEY_RIGHT_SHIFT, 1},
    {0x037, TOVU_KEY_KP_MULTIPLY, 1},
    {0x038, TOVU_KEY_LEFT_ALT, 1},
    {0x039, TOVU_KEY_SPACE, 1},
    {0x03A, TOVU_KEY_CAPS_LOCK, 1},
    {0x03B, TOVU_KEY_F1, 10},
    // Pause arrives without the extended flag; Num Lock is the same code with it (0x145).
    {0x045, TOVU_KEY_PAUSE, 1},
    {0x046, TOVU_KEY_SCROLL_LOCK, 1},
    {0x047, TOVU_KEY_KP_7, 1},
    {0x048, TOVU_KEY_KP_8, 1},
    {0x049, TOVU_KEY_KP_9, 1},
    {0x04A, TOVU_KEY_KP_SUBTRACT, 1},
    {0x04B, TOVU_KEY_KP_4, 1},
    {0x04C, TOVU_KEY_KP_5, 1},
    {0x04D, TOVU_KEY_KP_6, 1},
    {0x04E, TOVU_KEY_KP_ADD, 1},
    {0x04F, TOVU_KEY_KP_1, 1},
    {0x050, TOVU_KEY_KP_2, 1},
    {0x051, TOVU_KEY_KP_3, 1},
    {0x052, TOVU_KEY_KP_0, 1},
    {0x053, TOVU_KEY_KP_DECIMAL, 1},
    {0x056, TOVU_KEY_NON_US_2, 1},
    {0x057, TOVU_KEY_F11, 1},
    {0x058, TOVU_KEY_F12, 1},
    {0x064, TOVU_KEY_F13, 11},
    {0x076, TOVU_KEY_F24, 1},
    {0x11C, TOVU_KEY_KP_ENTER, 1},
    {0x11D, TOVU_KEY_RIGHT_CONTROL, 1},
    {0x135, TOVU_KEY_KP_DIVIDE, 1},
    {0x137, TOVU_KEY_PRINT_SCREEN, 1},
    {0x138, TOVU_KEY_RIGHT_ALT, 1},
    {0x145, TOVU_KEY_NUM_LOCK, 1},
    {0x147, TOVU_KEY_HOME, 1},
    {0x148, TOVU_KEY_UP, 1},
    {0x149, TOVU_KEY_PAGE_UP, 1},
    {0x14B, TOVU_KEY_LEFT, 1},
    {0x14D, TOVU_KEY_RIGHT, 1},
    {0x14F, TOVU_KEY_END, 1},
    {0x150, TOVU_KEY_DOWN, 1},
    {0x151, TOVU_KEY_PAGE_DOWN, 1},
    {0x152, TOVU_KEY_INSERT, 1},
    {0x153, TOVU_KEY_DELETE, 1},
    {0x15B, TOVU_KEY_LEFT_SUPER, 1},
    {0x15C, TOVU_KEY_RIGHT_SUPER, 1},
    {0x15D, TOVU_KEY_MENU, 1},
};

constexpr int kKeyCodeCount =
    static_cast<int>(sizeof(TovuLibraryWin32::keyCodes) / sizeof(TovuLibraryWin32::keyCodes[0]));

constexpr bool runsFitTheTable() {
    for (const ScanCodeRun& run : kScanCodeRuns) {
        if (run.word + run.count > kKeyCodeCount) return false;
    }
    return true;
}
static_assert(runsFitTheTable(), "every scan-code word must index the key table");

// Bits 16-24 of a key message's lParam: the hardware scan code and the extended-key flag.
int scanCodeWord(LPARAM lParam) {
    return static_cast<int>((lParam >> 16) & 0x1FF);
}

constexpr LPARAM kExtendedKeyBit = LPARAM(1) << 24;

bool isKeyMessage(UINT message) {
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_KEYUP ||
           message == WM_SYSKEYUP;
}

}  // namespace

void _tovuBuildKeyTableWin32(void) {
    short* keyCodes = _tovu.win32.keyCodes;
    std::fill_n(keyCodes, kKeyCodeCount, static_cast<short>(TOVU_KEY_UNKNOWN));
    for (const ScanCodeRun& run : kScanCodeRuns) {
        for (int i = 0; i < run.count; i++) {
            keyCodes[run.word + i] = static_cast<short>(run.key + i);
        }
    }
}

int _tovuKeyFromMessageWin32(WPARAM wParam, LPARAM lParam) {
    // Only Control is told apart by its virtual key: Alt Gr also produces a fake left Control.
    if (wParam != VK_CONTROL) return _tovu.win32.keyCodes[scanCodeWord(lParam)];
    if (lParam & kExtendedKeyBit) return TOVU_KEY_RIGHT_CONTROL;

    // Alt Gr arrives as left Control followed by right Alt stamped with the same time; the
    // Control half is then no key of its own.
    const LONG time = GetMessageTime();
    MSG next;
    if (PeekMessageW(&next, nullptr, 0, 0, PM_NOREMOVE) && isKeyMessage(next.message) &&
        next.wParam == VK_MENU && (next.lParam & kExtendedKeyBit) &&
        static_cast<LONG>(next.time) == time) {
        return -2;
    }
    return TOVU_KEY_LEFT_CONTROL;
}

int _tovuPlatformGetKeyScancode(int key) {
    for (int word = 0; word < kKeyCodeCount; word++)
        if (_tovu.win32.keyCodes[word] == key) return word;
    return -1;
}

const char* _tovuPlatformGetScancodeName(int scancode) {
    if (scancode < 0 || scancode >= kKeyCodeCount) {
        _tovuInputError(TOVU_INVALID_VALUE, "Win32: Invalid scancode %d", scancode);
        return nullptr;
    }
    // The keypad types its digits and operators whatever Num Lock says, which the layout's
    // translation would not tell.
    struct KeypadKey {
        int word;
        char character;
    };
    static constexpr KeypadKey kKeypad[] = {
        {0x52, '0'}, {0x4F, '1'},  {0x50, '2'}, {0x51, '3'}, {0x4B, '4'},
        {0x4C, '5'}, {0x4D, '6'},  {0x47, '7'}, {0x48, '8'}, {0x49, '9'},
        {0x53, '.'}, {0x135, '/'}, {0x37, '*'}, {0x4A, '-'}, {0x4E, '+'},
    };
    char* name = _tovu.win32.keyName;
    for (const KeypadKey& key : kKeypad) {
        if (key.word != scancode) continue;
        name[0] = key.character;
        name[1] = '\0';
        return name;
    }
    // The layout's unshifted character for the key. MAPVK_VK_TO_CHAR leaves the dead-key state
    // alone (ToUnicode would start a composition); it answers letters in upper case.
    const UINT scan = static_cast<UINT>(scancode & 0xFF) | ((scancode & 0x100) ? 0xE000u : 0u);
    const UINT virtualKey = MapVirtualKeyW(scan, MAPVK_VSC_TO_VK_EX);
    if (!virtualKey) return nullptr;
    WCHAR character = static_cast<WCHAR>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_CHAR) & 0xFFFF);
    if (character <= 0x20 || (character >= 0x7F && character <= 0x9F)) return nullptr;
    if (character >= 0xD800 && character <= 0xDFFF) return nullptr;
    if (IsCharUpperW(character)) {
        WCHAR lower[2] = {character, 0};
        CharLowerW(lower);
        character = lower[0];
    }
    _tovuEncodeNameUtf8(character, name);
    return name[0] ? name : nullptr;
}

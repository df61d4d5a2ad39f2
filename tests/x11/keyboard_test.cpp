// Keyboard translation: the key-code table on a real server under different layouts, with Xkb
// and through the keysym fallback, the modifier bits, and keysym-to-Unicode.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstring>
#include <map>
#include <string>

#include "support/servers.h"
#include "x11/x11_internal.h"

namespace {

// Checks how X11 key codes, state masks and keysyms become library values by calling the backend's
// internal functions directly. A fixture test sets a layout on one shared Xvfb server, zeroes the
// global _tovu, runs _tovuPlatformInit to fill _tovu.x11.keyCodes and compares entries with
// expected tokens. A second connection reads the server's key names, so these tests go from name
// to code to token. The table must be read or copied before the backend is stopped, because
// stopping zeroes _tovu. The tests of range limits, modifiers and Unicode need no server.
void ignoreError(int, const char*) {}

// The server's Xkb key names, read by another client: key code by name.
std::map<std::string, int> keyCodesByName(const std::string& displayName) {
    std::map<std::string, int> codes;
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) return codes;
    // Asking for no map components still gives a description with the server's key-code range,
    // which bounds the loop below; XkbGetNames then adds the key names to it.
    XkbDescPtr desc = XkbGetMap(display, 0, XkbUseCoreKbd);
    if (desc && XkbGetNames(display, XkbKeyNamesMask, desc) == Success && desc->names &&
        desc->names->keys) {
        for (int code = desc->min_key_code; code <= desc->max_key_code; code++) {
            // Names are four-byte fields without a terminator when full: AD01 uses all four bytes,
            // while ESC is padded with a zero byte. The length limit keeps the read inside the
            // field.
            const std::string name(desc->names->keys[code].name,
                                   strnlen(desc->names->keys[code].name, XkbKeyNameLength));
            // Unnamed codes are left out, and emplace keeps the first entry, so a name used twice
            // maps to its lowest code.
            if (!name.empty()) codes.emplace(name, code);
        }
    }
    if (desc) XkbFreeKeyboard(desc, 0, True);
    XCloseDisplay(display);
    return codes;
}

class Keyboard : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new XServer(XServer::xvfb());
        if (server_->ok()) server_->makeDefault();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(server_->ok());
        // The joystick service complains where /dev/input is absent; that is not this test's.
        tovuSetErrorCallback(ignoreError);
    }
    void TearDown() override {
        stopBackend();
        layout("us");
        tovuSetErrorCallback(nullptr);
    }

    static void layout(const char* name) {
        ASSERT_EQ(runOn(server_->display(), std::string("setxkbmap ") + name), 0);
    }
    void startBackend() {
        std::memset(&_tovu, 0, sizeof(_tovu));
        ASSERT_TRUE(_tovuPlatformInit());
        running_ = true;
    }
    void stopBackend() {
        if (!running_) return;
        _tovuPlatformTerminate();
        std::memset(&_tovu, 0, sizeof(_tovu));
        running_ = false;
    }
    int tokenOf(const char* name) {
        const auto codes = keyCodesByName(server_->display());
        const auto found = codes.find(name);
        EXPECT_NE(found, codes.end()) << name << " is not a key of this server";
        return found == codes.end() ? -2 : _tovuX11LookupKeyToken(found->second);
    }

    static XServer* server_;
    bool running_ = false;
};
XServer* Keyboard::server_ = nullptr;

struct NamedCase {
    const char* name;
    int key;
};

TEST_F(Keyboard, XkbNamesGivePhysicalKeysWhateverTheLayout) {
    // On the French layout these keys print a, z, q, w, m and a comma.
    const NamedCase cases[] = {
        {"AD01", TOVU_KEY_Q},        {"AD02", TOVU_KEY_W},         {"AC01", TOVU_KEY_A},
        {"AB01", TOVU_KEY_Z},        {"AC10", TOVU_KEY_SEMICOLON}, {"AB07", TOVU_KEY_M},
        {"TLDE", TOVU_KEY_GRAVE},    {"AE01", TOVU_KEY_1},         {"BKSL", TOVU_KEY_BACKSLASH},
        {"LSGT", TOVU_KEY_NON_US_1}, {"AB10", TOVU_KEY_SLASH},     {"AE12", TOVU_KEY_EQUAL},
    };
    for (const char* name : {"us", "fr", "de"}) {
        SCOPED_TRACE(name);
        layout(name);
        startBackend();
        // Without Xkb the tokens would follow the layout: AD01 under fr would give TOVU_KEY_A
        // instead of the expected TOVU_KEY_Q.
        ASSERT_TRUE(_tovu.x11.xkb.available);
        for (const NamedCase& c : cases) EXPECT_EQ(tokenOf(c.name), c.key) << c.name;
        stopBackend();
    }
}

TEST_F(Keyboard, WholeTableIsTheSameUnderEveryLayoutWithXkb) {
    layout("us");
    startBackend();
    short us[256];
    std::memcpy(us, _tovu.x11.keyCodes, sizeof(us));
    stopBackend();

    layout("fr");
    startBackend();
    const auto codes = keyCodesByName(server_->display());
    // Keys named by Xkb keep their token; only keysym-derived entries may follow the layout.
    for (const char* name : {"AD01", "AD10", "AC01", "AC11", "AB01", "AB09", "AE05", "AE11"}) {
        const int code = codes.at(name);
        EXPECT_EQ(_tovu.x11.keyCodes[code], us[code]) << name;
    }
    // X key codes start at 8, so the first eight entries can belong to no key.
    for (int code = 0; code < 8; code++) EXPECT_EQ(_tovu.x11.keyCodes[code], TOVU_KEY_UNKNOWN);
}

// The table is built from the key-code range and the key names alone; it must be the table
// that the whole keyboard description (every Xkb component, the server compiling a complete
// keymap) gives, under several layouts and with both key-code sets.
void expectSameTableAsFromWholeKeyboard(const std::string& displayName) {
    short cheap[256];
    std::memcpy(cheap, _tovu.x11.keyCodes, sizeof(cheap));
    XkbDescPtr whole = XkbGetKeyboard(_tovu.x11.display, XkbAllComponentsMask, XkbUseCoreKbd);
    ASSERT_NE(whole, nullptr);
    _tovuX11BuildKeyCodeTableFrom(whole);
    XkbFreeKeyboard(whole, 0, True);
    for (int code = 0; code < 256; code++)
        EXPECT_EQ(cheap[code], _tovu.x11.keyCodes[code]) << "key code " << code;
    // Not vacuous: the named keys did come from their names.
    const auto codes = keyCodesByName(displayName);
    ASSERT_TRUE(codes.count("AD01") && codes.count("LSGT"));
    EXPECT_EQ(cheap[codes.at("AD01")], TOVU_KEY_Q);
    EXPECT_EQ(cheap[codes.at("LSGT")], TOVU_KEY_NON_US_1);
}

TEST_F(Keyboard, KeyNamesAloneGiveTheTableOfTheWholeKeyboard) {
    // evdev key codes under three layouts, then the xfree86 key codes.
    const char* setups[] = {"us", "fr", "de", "-rules base -model pc105 -layout us",
                            "-rules base -model pc105 -layout de"};
    for (const char* setup : setups) {
        SCOPED_TRACE(setup);
        layout(setup);
        startBackend();
        ASSERT_TRUE(_tovu.x11.xkb.available);
        expectSameTableAsFromWholeKeyboard(server_->display());
        stopBackend();
    }
    // The two key-code sets really differ: the right Control key moved.
    layout("-rules base -model pc105 -layout us");
    const auto xfree86 = keyCodesByName(server_->display());
    // This also leaves the shared server on the evdev rules, since TearDown names a layout but no
    // rules.
    layout("-rules evdev -model pc105 -layout us");
    const auto evdev = keyCodesByName(server_->display());
    EXPECT_NE(xfree86.at("RCTL"), evdev.at("RCTL"));
}

TEST(KeyboardOnXorg, KeyNamesAloneGiveTheTableOfTheWholeKeyboard) {
    XServer xorg = XServer::xorgTwoMonitors();
    if (!xorg.ok()) GTEST_SKIP() << "Xorg with the dummy driver is not available";
    tovuSetErrorCallback(ignoreError);
    const char* savedDisplay = getenv("DISPLAY");
    const std::string previous = savedDisplay ? savedDisplay : "";
    xorg.makeDefault();
    // Xorg's own key codes, as it starts without evdev rules, and the evdev ones.
    for (const char* setup :
         {"-rules base -model pc105 -layout us", "-rules evdev -model pc105 -layout fr"}) {
        SCOPED_TRACE(setup);
        ASSERT_EQ(runOn(xorg.display(), std::string("setxkbmap ") + setup), 0);
        std::memset(&_tovu, 0, sizeof(_tovu));
        ASSERT_TRUE(_tovuPlatformInit());
        expectSameTableAsFromWholeKeyboard(xorg.display());
        _tovuPlatformTerminate();
        std::memset(&_tovu, 0, sizeof(_tovu));
    }
    if (previous.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", previous.c_str(), 1);
    tovuSetErrorCallback(nullptr);
}

TEST_F(Keyboard, KeypadDigitsGiveDigitTokensWithNumLockOnAndOff) {
    const NamedCase keypad[] = {
        {"KP0", TOVU_KEY_KP_0},         {"KP1", TOVU_KEY_KP_1},
        {"KP5", TOVU_KEY_KP_5},         {"KP7", TOVU_KEY_KP_7},
        {"KP9", TOVU_KEY_KP_9},         {"KPDL", TOVU_KEY_KP_DECIMAL},
        {"KPEN", TOVU_KEY_KP_ENTER},    {"KPAD", TOVU_KEY_KP_ADD},
        {"KPSU", TOVU_KEY_KP_SUBTRACT}, {"KPMU", TOVU_KEY_KP_MULTIPLY},
        {"KPDV", TOVU_KEY_KP_DIVIDE},
    };
    layout("us");
    for (const char* numLock : {"off", "on"}) {
        SCOPED_TRACE(std::string("Num Lock ") + numLock);
        // xdotool's Num_Lock toggles the lock; read it back rather than trusting the toggle.
        Display* peer = XOpenDisplay(server_->display().c_str());
        ASSERT_TRUE(peer);
        unsigned int state = 0;
        XkbGetIndicatorState(peer, XkbUseCoreKbd, &state);
        const unsigned int numLockBit = 0x02;  // the second indicator, "Num Lock"
        // Presses the key only when the lock is not yet as wanted: with the bit clear, the off
        // pass compares false with false and sends nothing, while the on pass compares false with
        // true and toggles.
        if (((state & numLockBit) != 0) != (std::string(numLock) == "on"))
            runOn(server_->display(), "xdotool key Num_Lock");
        XkbGetIndicatorState(peer, XkbUseCoreKbd, &state);
        XCloseDisplay(peer);
        EXPECT_EQ((state & numLockBit) != 0, std::string(numLock) == "on");

        startBackend();
        for (const NamedCase& c : keypad) EXPECT_EQ(tokenOf(c.name), c.key) << c.name;
        stopBackend();
    }
    // The last pass leaves Num Lock on, so one more toggle turns it off for the tests that share
    // this server.
    runOn(server_->display(), "xdotool key Num_Lock");
}

TEST_F(Keyboard, WithoutXkbTokensFollowTheLayoutsFirstKeysym) {
    const struct {
        const char* layout;
        NamedCase keys[6];
    } cases[] = {
        {"us",
         {{"AD01", TOVU_KEY_Q},
          {"AC01", TOVU_KEY_A},
          {"KP7", TOVU_KEY_KP_7},
          {"KP5", TOVU_KEY_UNKNOWN},
          {"KPEN", TOVU_KEY_KP_ENTER},
          {"RTRN", TOVU_KEY_ENTER}}},
        // KP_Begin, the first keysym of keypad 5, names no key.
        {"fr",
         {{"AD01", TOVU_KEY_A},
          {"AC01", TOVU_KEY_Q},
          {"KP7", TOVU_KEY_KP_7},
          {"KP5", TOVU_KEY_UNKNOWN},
          {"AB01", TOVU_KEY_W},
          {"LFSH", TOVU_KEY_LEFT_SHIFT}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        layout(c.layout);
        startBackend();
        _tovu.x11.xkb.available = false;
        _tovuX11BuildKeyCodeTable();
        for (const NamedCase& key : c.keys) EXPECT_EQ(tokenOf(key.name), key.key) << key.name;
        for (int code = 0; code < 8; code++)
            EXPECT_EQ(_tovuX11LookupKeyToken(code), TOVU_KEY_UNKNOWN);
        stopBackend();
    }
}

TEST_F(Keyboard, KeysOutsideBothTablesStayUnknown) {
    startBackend();
    Display* display = _tovu.x11.display;
    const auto codes = keyCodesByName(server_->display());
    int checked = 0;
    for (const auto& [name, code] : codes) {
        // A key without symbols and without one of the 48 printable-key names.
        if (XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0) != NoSymbol ||
            XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 1) != NoSymbol)
            continue;
        if (name.size() == 4 && (name.rfind("AE", 0) == 0 || name.rfind("AD", 0) == 0 ||
                                 name.rfind("AC", 0) == 0 || name.rfind("AB", 0) == 0))
            continue;
        EXPECT_EQ(_tovuX11LookupKeyToken(code), TOVU_KEY_UNKNOWN) << name;
        checked++;
    }
    EXPECT_GT(checked, 0) << "no symbol-less key on this server";
    // The Xkb pass and the fallback give the same token to keys both can place.
    EXPECT_EQ(tokenOf("ESC"), TOVU_KEY_ESCAPE);
    EXPECT_EQ(tokenOf("LALT"), TOVU_KEY_LEFT_ALT);
    EXPECT_EQ(tokenOf("RALT"), TOVU_KEY_RIGHT_ALT);
    EXPECT_EQ(tokenOf("FK12"), TOVU_KEY_F12);
}

TEST(KeyboardLookup, KeyCodesOutsideTheTableAreUnknown) {
    std::memset(&_tovu, 0, sizeof(_tovu));
    _tovu.x11.keyCodes[0] = 123;  // proves index 0 is really read
    _tovu.x11.keyCodes[255] = TOVU_KEY_MENU;
    const struct {
        int keycode;
        int key;
    } cases[] = {{-1, TOVU_KEY_UNKNOWN},
                 {256, TOVU_KEY_UNKNOWN},
                 {100000, TOVU_KEY_UNKNOWN},
                 {0, 123},
                 {255, TOVU_KEY_MENU}};
    for (const auto& c : cases) EXPECT_EQ(_tovuX11LookupKeyToken(c.keycode), c.key) << c.keycode;
    std::memset(&_tovu, 0, sizeof(_tovu));
}

// The lock keys' bits come too (the core drops them for windows that did not ask); Num Lock's
// modifier is the one the keyboard map binds it to, here Mod2.
TEST(KeyboardModifiers, ShiftControlAltSuperAndTheLocksAreReported) {
    _tovu.x11.numLockMask = Mod2Mask;
    constexpr int kAll = TOVU_MOD_SHIFT | TOVU_MOD_CONTROL | TOVU_MOD_ALT | TOVU_MOD_SUPER |
                         TOVU_MOD_CAPS_LOCK | TOVU_MOD_NUM_LOCK;
    const struct {
        unsigned int state;
        int mods;
    } cases[] = {
        {0, 0},
        {ShiftMask, TOVU_MOD_SHIFT},
        {ControlMask, TOVU_MOD_CONTROL},
        {Mod1Mask, TOVU_MOD_ALT},
        {Mod4Mask, TOVU_MOD_SUPER},
        {ShiftMask | ControlMask | Mod1Mask | Mod4Mask,
         TOVU_MOD_SHIFT | TOVU_MOD_CONTROL | TOVU_MOD_ALT | TOVU_MOD_SUPER},
        {LockMask, TOVU_MOD_CAPS_LOCK},
        {Mod2Mask, TOVU_MOD_NUM_LOCK},
        {Mod3Mask | Mod5Mask | Button1Mask | Button5Mask, 0},
        {0xffffffffu, kAll},
    };
    for (const auto& c : cases) EXPECT_EQ(_tovuX11ModifiersFromState(c.state), c.mods) << c.state;
    _tovu.x11.numLockMask = 0;
}

// Latin-1 keysyms equal their code points, while Unicode keysyms carry an offset: 0x01000416 minus
// 0x01000000 is 0x0416. Values such as 0x101A1 and 0xFF0001A1 end in the same 16 bits as the
// table's 0x01A1 but must give -1, so the lookup has to compare the whole keysym.
TEST(KeysymUnicode, ConvertsLatin1UnicodeKeysymsAndTheTable) {
    const struct {
        unsigned int keysym;
        long long codepoint;
    } cases[] = {
        {0x0041, 0x41},
        {0x0020, 0x20},
        {0x007E, 0x7E},
        {0x00E9, 0xE9},
        {0x00A0, 0xA0},
        {0x00FF, 0xFF},
        {0x007F, -1},
        {0x009F, -1},
        {0x001F, -1},
        {0x01000416, 0x0416},
        {0x010020AC, 0x20AC},
        {0x0110FFFF, 0x10FFFF},
        {0x20AC, 0x20AC},
        {0x13A4, 0x20AC},
        {0x13BE, 0x0178},
        {0x01A1, 0x0104},
        {0x01FF, 0x02D9},
        {XK_Cyrillic_zhe, 0x0436},
        {0x06AD, -1},  // left out to keep the set's 93 rows
        {XK_Greek_alpha, 0x03B1},
        {XK_hebrew_aleph, 0x05D0},
        {0x0EFF, 0x20A9},
        {0x0BFC, 0x22A3},
        {0x0AA9, 0x2014} /* emdash */,
        {XK_KP_Equal, 0x3D},
        {XK_KP_Space, 0x20},
        {XK_KP_0, 0x30},
        {XK_KP_9, 0x39},
        {XK_KP_Multiply, 0x2A},
        {XK_KP_Divide, 0x2F},
        {XK_Return, -1},
        {XK_KP_Enter, -1},
        {XK_BackSpace, -1},
        {0x0000, -1},
        {0x01A0, -1},
        {0x0AAC, -1},
        {0x1FFFF, -1},
        {0x101A1, -1},
        {0x02000041, -1},
        {0xFF0001A1, -1},
        {0xFFFFFFFF, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(_tovuKeySym2Unicode(c.keysym), c.codepoint) << std::hex << c.keysym;
}

}  // namespace

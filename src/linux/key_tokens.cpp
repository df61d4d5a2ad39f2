// Key tokens by Xkb key name and by keysym, the tables of both Linux backends: X11 reads the
// names and keysyms through Xlib's Xkb, Wayland through xkbcommon, with the same values.
#include "linux/linux_services.h"

// Only the keysym numbering (the X11 protocol's, which xkbcommon keeps): no window-system type.
#include <X11/keysym.h>

#include <iterator>
#include <string_view>

namespace {

// Turns a key's identity into a TOVU_KEY_* token through constant tables and linear searches, with
// no state shared between calls. There are two independent ways in: one takes an Xkb name and
// matches it against the table of physical positions, the other takes a key's first two keysyms
// and consults the keypad table before the general one. Both report a miss as TOVU_KEY_UNKNOWN, so
// a caller can try the name first and fall back to the keysyms when it gives nothing.
struct NamedKey {
    std::string_view name;
    short key;
};

// Xkb names of the physical keys that print characters; they name positions, not symbols.
// Searched in this order, first equal name wins.
constexpr NamedKey xkbKeyNames[] = {
    {"TLDE", TOVU_KEY_GRAVE},
    {"AE01", TOVU_KEY_1},
    {"AE02", TOVU_KEY_2},
    {"AE03", TOVU_KEY_3},
    {"AE04", TOVU_KEY_4},
    {"AE05", TOVU_KEY_5},
    {"AE06", TOVU_KEY_6},
    {"AE07", TOVU_KEY_7},
    {"AE08", TOVU_KEY_8},
    {"AE09", TOVU_KEY_9},
    {"AE10", TOVU_KEY_0},
    {"AE11", TOVU_KEY_MINUS},
    {"AE12", TOVU_KEY_EQUAL},
    {"AD01", TOVU_KEY_Q},
    {"AD02", TOVU_KEY_W},
    {"AD03", TOVU_KEY_E},
    {"AD04", TOVU_KEY_R},
    {"AD05", TOVU_KEY_T},
    {"AD06", TOVU_KEY_Y},
    {"AD07", TOVU_KEY_U},
    {"AD08", TOVU_KEY_I},
    {"AD09", TOVU_KEY_O},
    {"AD10", TOVU_KEY_P},
    {"AD11", TOVU_KEY_LEFT_BRACKET},
    {"AD12", TOVU_KEY_RIGHT_BRACKET},
    {"AC01", TOVU_KEY_A},
    {"AC02", TOVU_KEY_S},
    {"AC03", TOVU_KEY_D},
    {"AC04", TOVU_KEY_F},
    {"AC05", TOVU_KEY_G},
    {"AC06", TOVU_KEY_H},
    {"AC07", TOVU_KEY_J},
    {"AC08", TOVU_KEY_K},
    {"AC09", TOVU_KEY_L},
    {"AC10", TOVU_KEY_SEMICOLON},
    {"AC11", TOVU_KEY_APOSTROPHE},
    {"AB01", TOVU_KEY_Z},
    {"AB02", TOVU_KEY_X},
    {"AB03", TOVU_KEY_C},
    {"AB04", TOVU_KEY_V},
    {"AB05", TOVU_KEY_B},
    {"AB06", TOVU_KEY_N},
    {"AB07", TOVU_KEY_M},
    {"AB08", TOVU_KEY_COMMA},
    {"AB09", TOVU_KEY_PERIOD},
    {"AB10", TOVU_KEY_SLASH},
    {"BKSL", TOVU_KEY_BACKSLASH},
    {"LSGT", TOVU_KEY_NON_US_1},
};
// Pins the row count, so a row dropped or added by accident stops the build; a deliberate change
// must update the number too. It does not notice a duplicated or misspelt name.
static_assert(std::size(xkbKeyNames) == 48);

// Row type of both keysym tables, which is what lets one search serve them. The same token may
// appear in several rows, as XK_Meta_L and XK_Alt_L both give TOVU_KEY_LEFT_ALT.
struct KeysymKey {
    unsigned int keysym;
    // Tokens are stored as short and widened to int on return; a constant too large for short
    // would not compile inside the braces of a row.
    short key;
};

// Keypad keysyms found at the second level: they fix the keypad keys to their digit tokens
// whatever the Num Lock state.
constexpr KeysymKey keypadLevel2Keysyms[] = {
    {XK_KP_0, TOVU_KEY_KP_0},
    {XK_KP_1, TOVU_KEY_KP_1},
    {XK_KP_2, TOVU_KEY_KP_2},
    {XK_KP_3, TOVU_KEY_KP_3},
    {XK_KP_4, TOVU_KEY_KP_4},
    {XK_KP_5, TOVU_KEY_KP_5},
    {XK_KP_6, TOVU_KEY_KP_6},
    {XK_KP_7, TOVU_KEY_KP_7},
    {XK_KP_8, TOVU_KEY_KP_8},
    {XK_KP_9, TOVU_KEY_KP_9},
    {XK_KP_Separator, TOVU_KEY_KP_DECIMAL},
    {XK_KP_Decimal, TOVU_KEY_KP_DECIMAL},
    {XK_KP_Equal, TOVU_KEY_KP_EQUAL},
    {XK_KP_Enter, TOVU_KEY_KP_ENTER},
};

// The key's first keysym, for keys without a known Xkb name.
constexpr KeysymKey keysymKeys[] = {
    {XK_Escape, TOVU_KEY_ESCAPE},
    {XK_Tab, TOVU_KEY_TAB},
    {XK_Shift_L, TOVU_KEY_LEFT_SHIFT},
    {XK_Shift_R, TOVU_KEY_RIGHT_SHIFT},
    {XK_Control_L, TOVU_KEY_LEFT_CONTROL},
    {XK_Control_R, TOVU_KEY_RIGHT_CONTROL},
    {XK_Meta_L, TOVU_KEY_LEFT_ALT},
    {XK_Alt_L, TOVU_KEY_LEFT_ALT},
    {XK_Mode_switch, TOVU_KEY_RIGHT_ALT},
    {XK_ISO_Level3_Shift, TOVU_KEY_RIGHT_ALT},
    {XK_Meta_R, TOVU_KEY_RIGHT_ALT},
    {XK_Alt_R, TOVU_KEY_RIGHT_ALT},
    {XK_Super_L, TOVU_KEY_LEFT_SUPER},
    {XK_Super_R, TOVU_KEY_RIGHT_SUPER},
    {XK_Menu, TOVU_KEY_MENU},
    {XK_Num_Lock, TOVU_KEY_NUM_LOCK},
    {XK_Caps_Lock, TOVU_KEY_CAPS_LOCK},
    {XK_Print, TOVU_KEY_PRINT_SCREEN},
    {XK_Scroll_Lock, TOVU_KEY_SCROLL_LOCK},
    {XK_Pause, TOVU_KEY_PAUSE},
    {XK_Delete, TOVU_KEY_DELETE},
    {XK_BackSpace, TOVU_KEY_BACKSPACE},
    {XK_Return, TOVU_KEY_ENTER},
    {XK_Home, TOVU_KEY_HOME},
    {XK_End, TOVU_KEY_END},
    {XK_Page_Up, TOVU_KEY_PAGE_UP},
    {XK_Page_Down, TOVU_KEY_PAGE_DOWN},
    {XK_Insert, TOVU_KEY_INSERT},
    {XK_Left, TOVU_KEY_LEFT},
    {XK_Right, TOVU_KEY_RIGHT},
    {XK_Down, TOVU_KEY_DOWN},
    {XK_Up, TOVU_KEY_UP},
    {XK_F1, TOVU_KEY_F1},
    {XK_F2, TOVU_KEY_F2},
    {XK_F3, TOVU_KEY_F3},
    {XK_F4, TOVU_KEY_F4},
    {XK_F5, TOVU_KEY_F5},
    {XK_F6, TOVU_KEY_F6},
    {XK_F7, TOVU_KEY_F7},
    {XK_F8, TOVU_KEY_F8},
    {XK_F9, TOVU_KEY_F9},
    {XK_F10, TOVU_KEY_F10},
    {XK_F11, TOVU_KEY_F11},
    {XK_F12, TOVU_KEY_F12},
    {XK_F13, TOVU_KEY_F13},
    {XK_F14, TOVU_KEY_F14},
    {XK_F15, TOVU_KEY_F15},
    {XK_F16, TOVU_KEY_F16},
    {XK_F17, TOVU_KEY_F17},
    {XK_F18, TOVU_KEY_F18},
    {XK_F19, TOVU_KEY_F19},
    {XK_F20, TOVU_KEY_F20},
    {XK_F21, TOVU_KEY_F21},
    {XK_F22, TOVU_KEY_F22},
    {XK_F23, TOVU_KEY_F23},
    {XK_F24, TOVU_KEY_F24},
    {XK_F25, TOVU_KEY_F25},
    // The navigation keysyms are the keypad's first level; KP_Begin (keypad 5) is left out.
    {XK_KP_Divide, TOVU_KEY_KP_DIVIDE},
    {XK_KP_Multiply, TOVU_KEY_KP_MULTIPLY},
    {XK_KP_Subtract, TOVU_KEY_KP_SUBTRACT},
    {XK_KP_Add, TOVU_KEY_KP_ADD},
    {XK_KP_Insert, TOVU_KEY_KP_0},
    {XK_KP_End, TOVU_KEY_KP_1},
    {XK_KP_Down, TOVU_KEY_KP_2},
    {XK_KP_Page_Down, TOVU_KEY_KP_3},
    {XK_KP_Left, TOVU_KEY_KP_4},
    {XK_KP_Right, TOVU_KEY_KP_6},
    {XK_KP_Home, TOVU_KEY_KP_7},
    {XK_KP_Up, TOVU_KEY_KP_8},
    {XK_KP_Page_Up, TOVU_KEY_KP_9},
    {XK_KP_Delete, TOVU_KEY_KP_DECIMAL},
    {XK_KP_Equal, TOVU_KEY_KP_EQUAL},
    {XK_KP_Enter, TOVU_KEY_KP_ENTER},
    // Printable keys, for the layout's own symbols when no Xkb name is known.
    {XK_a, TOVU_KEY_A},
    {XK_b, TOVU_KEY_B},
    {XK_c, TOVU_KEY_C},
    {XK_d, TOVU_KEY_D},
    {XK_e, TOVU_KEY_E},
    {XK_f, TOVU_KEY_F},
    {XK_g, TOVU_KEY_G},
    {XK_h, TOVU_KEY_H},
    {XK_i, TOVU_KEY_I},
    {XK_j, TOVU_KEY_J},
    {XK_k, TOVU_KEY_K},
    {XK_l, TOVU_KEY_L},
    {XK_m, TOVU_KEY_M},
    {XK_n, TOVU_KEY_N},
    {XK_o, TOVU_KEY_O},
    {XK_p, TOVU_KEY_P},
    {XK_q, TOVU_KEY_Q},
    {XK_r, TOVU_KEY_R},
    {XK_s, TOVU_KEY_S},
    {XK_t, TOVU_KEY_T},
    {XK_u, TOVU_KEY_U},
    {XK_v, TOVU_KEY_V},
    {XK_w, TOVU_KEY_W},
    {XK_x, TOVU_KEY_X},
    {XK_y, TOVU_KEY_Y},
    {XK_z, TOVU_KEY_Z},
    {XK_1, TOVU_KEY_1},
    {XK_2, TOVU_KEY_2},
    {XK_3, TOVU_KEY_3},
    {XK_4, TOVU_KEY_4},
    {XK_5, TOVU_KEY_5},
    {XK_6, TOVU_KEY_6},
    {XK_7, TOVU_KEY_7},
    {XK_8, TOVU_KEY_8},
    {XK_9, TOVU_KEY_9},
    {XK_0, TOVU_KEY_0},
    {XK_space, TOVU_KEY_SPACE},
    {XK_minus, TOVU_KEY_MINUS},
    {XK_equal, TOVU_KEY_EQUAL},
    {XK_bracketleft, TOVU_KEY_LEFT_BRACKET},
    {XK_bracketright, TOVU_KEY_RIGHT_BRACKET},
    {XK_backslash, TOVU_KEY_BACKSLASH},
    {XK_semicolon, TOVU_KEY_SEMICOLON},
    {XK_apostrophe, TOVU_KEY_APOSTROPHE},
    {XK_grave, TOVU_KEY_GRAVE},
    {XK_comma, TOVU_KEY_COMMA},
    {XK_period, TOVU_KEY_PERIOD},
    {XK_slash, TOVU_KEY_SLASH},
    {XK_less, TOVU_KEY_NON_US_1},
};

// N is deduced from the array argument, so tables of different lengths need no separate count that
// could go stale. A plain pointer will not compile here.
template <std::size_t N>
int findKeysym(const KeysymKey (&table)[N], unsigned int keysym) {
    // Scans from the top, so rows may stand in any order and the earlier of two rows with the same
    // keysym wins.
    for (const KeysymKey& entry : table)
        if (entry.keysym == keysym) return entry.key;
    // The keypad lookup relies on this value to mean "no row", so no row should carry
    // TOVU_KEY_UNKNOWN as its token.
    return TOVU_KEY_UNKNOWN;
}

// The comparison covers length as well as characters and is case-sensitive: "AD01" gives
// TOVU_KEY_Q, while "AD1" or "ad01" gives TOVU_KEY_UNKNOWN.
int findXkbName(std::string_view name) {
    for (const NamedKey& entry : xkbKeyNames)
        if (entry.name == name) return entry.key;
    return TOVU_KEY_UNKNOWN;
}

}  // namespace

// The name must be non-null and null-terminated, because its length is measured when it becomes a
// string_view. The result follows position, not layout: on a French AZERTY layout the key named
// AD01 types "a" but still yields TOVU_KEY_Q.
int _tovuKeyTokenFromXkbName(const char* name) {
    return findXkbName(name);
}

// Keypad 7 with KP_Home at level one and KP_7 at level two gives TOVU_KEY_KP_7 from the first
// table. The Left arrow has no keypad digit at level two, so XK_Left at level one decides.
int _tovuKeyTokenFromKeysyms(unsigned int level1, unsigned int level2) {
    // The second level has to be asked first: keypad 5 commonly has KP_Begin at level one, which
    // the general table lacks, so only KP_5 at level two identifies it.
    const int keypad = findKeysym(keypadLevel2Keysyms, level2);
    if (keypad != TOVU_KEY_UNKNOWN) return keypad;
    // Letters are listed by their lower-case keysyms only, so XK_a at level one is found and XK_A
    // is not.
    return findKeysym(keysymKeys, level1);
}

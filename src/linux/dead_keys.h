// The character each dead keysym adds to the text, for naming a dead key (rather than the
// composition it starts). X11 and xkbcommon share the keysym values.
#pragma once

struct TovuDeadKey {
    unsigned int keysym;
    unsigned int codepoint;
};

inline constexpr TovuDeadKey _tovuDeadKeys[] = {
    {0xFE50, 0x60},  /* dead_grave */ {0xFE51, 0xB4},      /* dead_acute */
    {0xFE52, 0x5E},  /* dead_circumflex */ {0xFE53, 0x7E}, /* dead_tilde */
    {0xFE54, 0xAF},  /* dead_macron */ {0xFE55, 0x2D8},    /* dead_breve */
    {0xFE56, 0x2D9}, /* dead_abovedot */ {0xFE57, 0xA8},   /* dead_diaeresis */
    {0xFE58, 0x2DA}, /* dead_abovering */ {0xFE59, 0x2DD}, /* dead_doubleacute */
    {0xFE5A, 0x2C7}, /* dead_caron */ {0xFE5B, 0xB8},      /* dead_cedilla */
    {0xFE5C, 0x2DB},                                       /* dead_ogonek */
};

// The dead key's character, or -1 for a keysym that is no dead key.
inline long long _tovuDeadKeyCharacter(unsigned int keysym) {
    for (const TovuDeadKey& dead : _tovuDeadKeys)
        if (dead.keysym == keysym) return dead.codepoint;
    return -1;
}

// Keysym to Unicode: the character of a key typed without an input method to give one.
#include "linux/keysym_table.h"
#include "linux/linux_services.h"

#include <cstddef>
#include <iterator>

// The binary search below needs strictly ascending keysyms.
static constexpr bool keysymsAscending() {
    for (std::size_t i = 1; i < std::size(keysymUnicodeTable); i++)
        if (keysymUnicodeTable[i - 1].keysym >= keysymUnicodeTable[i].keysym) return false;
    return true;
}
static_assert(keysymsAscending(), "keysymUnicodeTable must ascend by keysym, each once");
static_assert(std::size(keysymUnicodeTable) == 776, "the published sets plus the keypad rows");

long long _tovuKeySym2Unicode(unsigned int keysym) {
    // Latin-1 keysyms are their own code points.
    if ((keysym >= 0x0020 && keysym <= 0x007e) || (keysym >= 0x00a0 && keysym <= 0x00ff))
        return keysym;

    // Keysyms 0x01000000 and up carry the code point directly.
    if ((keysym & 0xff000000) == 0x01000000) return keysym & 0x00ffffff;

    // Compared as 32-bit numbers: nothing above 0xffff matches a 16-bit row.
    std::ptrdiff_t low = 0;
    std::ptrdiff_t high = static_cast<std::ptrdiff_t>(std::size(keysymUnicodeTable)) - 1;
    while (high >= low) {
        const std::ptrdiff_t middle = (low + high) / 2;
        const unsigned int rowKeysym = keysymUnicodeTable[middle].keysym;
        if (rowKeysym < keysym)
            low = middle + 1;
        else if (rowKeysym > keysym)
            high = middle - 1;
        else
            return keysymUnicodeTable[middle].codepoint;
    }
    return -1;
}

// Keysyms come from the server's keyboard map, which any client may change: every 32-bit value
// must give the table's code point, the one a rule gives, or -1. Checked against a linear scan.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "linux/keysym_table.h"
#include "x11/x11_internal.h"

namespace {

long long reference(unsigned int keysym) {
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) return keysym;
    if ((keysym & 0xff000000) == 0x01000000) return keysym & 0x00ffffff;
    for (const auto& row : keysymUnicodeTable)
        if (row.keysym == keysym) return row.codepoint;
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (size_t i = 0; i + 4 <= size; i += 4) {
        uint32_t keysym;
        memcpy(&keysym, data + i, 4);
        if (_tovuKeySym2Unicode(keysym) != reference(keysym)) abort();
    }
    return 0;
}

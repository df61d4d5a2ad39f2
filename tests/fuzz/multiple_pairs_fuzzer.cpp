// The (target, property) pair list of a MULTIPLE request, as a requestor wrote it: whatever type,
// format and length it claims, the pairs handed out are within the list's bytes and bound.
// Input: the value's type and format, its claimed item count, then its bytes.
#include <X11/Xatom.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "x11/selection_data.h"

namespace {
constexpr Atom kAtomPair = 500;  // stands for ATOM_PAIR, interned by the server
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    PropertyValue value;
    value.type = data[0] % 2 ? kAtomPair : XA_ATOM;
    value.format = data[1];
    uint32_t count;
    memcpy(&count, data + 2, 4);
    value.count = count;
    value.size = size - 6;
    // Exactly the bytes given, so that a read past them is seen.
    unsigned char* bytes = static_cast<unsigned char*>(malloc(value.size ? value.size : 1));
    memcpy(bytes, data + 6, value.size);
    value.data = bytes;

    if (const auto pairs = _tovuX11MultiplePairList(value, kAtomPair)) {
        if (value.type != kAtomPair || value.format != 32) abort();
        if (pairs->size() < 2 || pairs->size() > kMaxMultiplePairs * 2 + 1) abort();
        // As the owner walks it: pair by pair, an odd item at the end left alone.
        volatile unsigned long sum = 0;
        for (size_t i = 0; i + 1 < pairs->size(); i += 2)
            sum = sum + static_cast<unsigned long>((*pairs)[i]) +
                  static_cast<unsigned long>((*pairs)[i + 1]);
    }
    free(bytes);
    return 0;
}

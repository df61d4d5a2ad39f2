// Property values another client wrote, through the typed reader's shape check: whatever type,
// format, item count and byte length a value claims, the items handed out lie inside its bytes.
// Input: the value's type, format and claimed count, then the type, format and counts asked
// for, then the bytes Xlib handed back.
#include <X11/Xatom.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "x11/x11_internal.h"

namespace {

Atom typeFrom(uint8_t byte) {
    switch (byte % 4) {
        case 0: return None;
        case 1: return XA_ATOM;
        case 2: return XA_CARDINAL;
        default: return AnyPropertyType;
    }
}

template <int Format>
void takeItems(const PropertyValue& value, Atom type, unsigned long minCount,
               unsigned long maxCount) {
    const auto items = propertyItems<Format>(value, type, minCount, maxCount);
    if (!items) return;
    if (value.format != Format || items->size() != value.count) abort();
    if (items->size() < minCount || items->size() > maxCount) abort();
    if (type != AnyPropertyType && value.type != type) abort();
    if (items->size() > value.size / _tovuX11PropertyItemSize(Format)) abort();
    // Every item is read, so that one past the bytes is seen.
    volatile unsigned long sum = 0;
    for (const auto item : *items) sum = sum + static_cast<unsigned long>(item);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 10) return 0;
    PropertyValue value;
    value.type = data[0] % 4 == 3 ? Atom(1000) : typeFrom(data[0]);
    value.format = data[1];
    uint32_t count;
    memcpy(&count, data + 2, 4);
    value.count = count;
    const Atom asked = typeFrom(data[6]);
    const unsigned long minCount = data[7] % 8, maxCount = data[8] == 255 ? ULONG_MAX : data[8];

    // Exactly the bytes given, so that a read past them is seen.
    value.size = size - 9;
    unsigned char* bytes = static_cast<unsigned char*>(malloc(value.size ? value.size : 1));
    memcpy(bytes, data + 9, value.size);
    value.data = value.size ? bytes : nullptr;

    takeItems<8>(value, asked, minCount, maxCount);
    takeItems<16>(value, asked, minCount, maxCount);
    takeItems<32>(value, asked, minCount, maxCount);
    free(bytes);
    return 0;
}

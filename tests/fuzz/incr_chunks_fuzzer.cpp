// The chunks of an incremental transfer (ICCCM INCR) as an owner sends them: any type, format
// and size, in any number. The value taken in must be exactly the chunks' bytes in order,
// zero-terminated, never more than the limit; a refused chunk leaves it as it was.
// Input: the limit and the type asked for, then chunks of (type, format, length, bytes).
#include <X11/Xatom.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "x11/selection_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const unsigned long limit = (data[0] | data[1] << 8) % 4096;
    const Atom asked = data[2] % 2 ? XA_STRING : AnyPropertyType;
    TovuIncomingX11 buffer{};
    std::string expected;

    size_t offset = 3;
    while (offset + 3 <= size) {
        PropertyValue chunk;
        const uint8_t kind = data[offset];
        chunk.type = kind % 4 == 0 ? None : kind % 4 == 1 ? XA_STRING : Atom(1000 + kind);
        chunk.format = data[offset + 1] % 3 == 0   ? 8
                       : data[offset + 1] % 3 == 1 ? 32
                                                   : data[offset + 1];
        const size_t length = std::min<size_t>(data[offset + 2], size - offset - 3);
        offset += 3;
        // Exactly the chunk's bytes, so that a read past them is seen.
        unsigned char* bytes = static_cast<unsigned char*>(malloc(length ? length : 1));
        memcpy(bytes, data + offset, length);
        offset += length;
        chunk.data = bytes;
        chunk.size = length;
        chunk.count = chunk.format == 32 ? length / sizeof(long) : length;

        const ChunkOutcome outcome = _tovuX11AddIncrementalChunk(buffer, chunk, asked, limit);
        const bool accepted = chunk.type != None && chunk.format == 8 &&
                              (asked == AnyPropertyType || chunk.type == asked) &&
                              expected.size() + length <= limit;
        if (outcome == ChunkOutcome::Refused) {
            if (accepted) abort();
        } else {
            if (!accepted && chunk.type != None) abort();
            if (chunk.type != None) expected.append(reinterpret_cast<const char*>(bytes), length);
            if ((outcome == ChunkOutcome::Complete) != (chunk.type != None && length == 0)) abort();
        }
        free(bytes);

        if (buffer.used != expected.size() || buffer.used > limit) abort();
        if (buffer.data && (buffer.capacity > limit + 1 || buffer.data[buffer.used] != '\0' ||
                            memcmp(buffer.data, expected.data(), expected.size()) != 0))
            abort();
        if (outcome != ChunkOutcome::More) break;
    }
    _tovuX11ReleaseIncoming(buffer);
    return 0;
}

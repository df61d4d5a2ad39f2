// Pure parsers of selection data that other clients wrote (selection_data.h).
#include "x11/selection_data.h"

#include <algorithm>
#include <climits>
#include <cstring>

std::optional<std::span<const long>> _tovuX11MultiplePairList(const PropertyValue& value,
                                                              Atom atomPair) {
    return propertyItems<32>(value, atomPair, 2, kMaxMultiplePairs * 2 + 1);
}

ChunkOutcome _tovuX11AddIncrementalChunk(TovuIncomingX11& buffer, const PropertyValue& chunk,
                                         Atom type, unsigned long limit) {
    // A notice that arrived after its chunk was taken finds the property gone.
    if (chunk.type == None) return ChunkOutcome::More;
    // Room for the terminating zero.
    limit = std::min(limit, ULONG_MAX - 1);
    const auto bytes = propertyItems<8>(chunk, type);
    if (!bytes) return ChunkOutcome::Refused;
    const unsigned long count = bytes->size();
    if (count > limit || buffer.used > limit - count) return ChunkOutcome::Refused;

    // Doubling keeps a transfer of many chunks linear; the capacity never passes the limit.
    const unsigned long needed = buffer.used + count + 1;
    if (needed > buffer.capacity) {
        const unsigned long doubled = std::min(buffer.capacity * 2, limit + 1);
        const unsigned long wanted = std::max(needed, doubled);
        char* grown = static_cast<char*>(_tovuCalloc(wanted, 1));
        if (!grown) return ChunkOutcome::Refused;
        if (buffer.data) std::memcpy(grown, buffer.data, buffer.used);
        _tovuFree(buffer.data);
        buffer.data = grown;
        buffer.capacity = wanted;
    }
    if (count) std::memcpy(buffer.data + buffer.used, bytes->data(), count);
    buffer.used += count;
    buffer.data[buffer.used] = '\0';
    return count == 0 ? ChunkOutcome::Complete : ChunkOutcome::More;
}

void _tovuX11ReleaseIncoming(TovuIncomingX11& buffer) {
    _tovuFree(buffer.data);
    buffer = TovuIncomingX11{};
}

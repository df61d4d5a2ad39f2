// Selection data that other clients wrote, taken apart without a display: the pair list of a
// MULTIPLE request, the chunks of an incremental transfer, the URI list of a drop. Each checks
// every length before it reads, and each bounds what it takes.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "linux/transfer_limits.h"
#include "linux/uri_list.h"
#include "x11/x11_internal.h"

// The most (target, property) pairs a MULTIPLE request may list; a longer list is refused.
inline constexpr unsigned long kMaxMultiplePairs = 1024;

// The items of a MULTIPLE request's pair list (ICCCM 2.6.2): at least one pair and at most
// kMaxMultiplePairs of 32-bit ATOM_PAIR items; an odd item at the end has no property beside it
// and is never answered. Nothing for a value of any other shape.
std::optional<std::span<const long>> _tovuX11MultiplePairList(const PropertyValue& value,
                                                              Atom atomPair);

// What one chunk did to an incremental transfer.
enum class ChunkOutcome {
    More,      // taken (or a late notice of a chunk already taken): the next one may come
    Complete,  // the zero-length chunk: the transfer is whole
    Refused,   // of another type or format, or past the limit: the transfer is given up
};

// Adds one chunk of an incremental transfer (ICCCM 2.7.2) to the buffer, which stays
// zero-terminated: format-8 items of the given type (AnyPropertyType: of any type), the whole
// at most limit bytes. The
// buffer keeps what it holds on Refused; release it with _tovuX11ReleaseIncoming.
ChunkOutcome _tovuX11AddIncrementalChunk(TovuIncomingX11& buffer, const PropertyValue& chunk,
                                         Atom type, unsigned long limit);
void _tovuX11ReleaseIncoming(TovuIncomingX11& buffer);

// The bounds on data moving between the library and another client (clipboard text, drops), the
// same for both Linux backends: a peer that hangs, dies or never stops must not hang the
// application.
#pragma once

// How long a peer may stay silent before the library stops waiting for it, in seconds.
inline constexpr double kConvertTimeout = 1.5;   // an owner's answer to a request for its text
inline constexpr double kChunkTimeout = 1.5;     // each further piece of a transfer
inline constexpr double kTransferTimeout = 5.0;  // a whole transfer taken in
// The largest whole value the library takes in, in bytes.
inline constexpr unsigned long kMaxTransferBytes = 64ul << 20;

// Serving the library's own text to a reader: one that takes nothing for kServeIdleTimeout, or
// has not taken it all within kServeTimeout, is given up.
inline constexpr double kServeIdleTimeout = 1.5;
inline constexpr double kServeTimeout = 10.0;

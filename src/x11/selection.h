// What the clipboard, the incremental transfers and drag and drop share (clipboard.cpp,
// selection_transfer.cpp, dnd.cpp).
#pragma once

#include "x11/selection_data.h"

// How long a peer may stay silent before the library stops waiting for it, in seconds. Every
// wait for another client is bounded: a peer that hangs or dies must not hang the application.
// (The bounds shared with the Wayland backend, a requestor taking an INCR transfer within
// kServeTimeout among them, are in linux/transfer_limits.h.)
inline constexpr double kHandOverIdleTimeout = 0.75;  // the clipboard manager between two steps
inline constexpr double kHandOverTimeout = 2.0;       // the whole hand-over at window destruction
// With every serving slot taken, a requestor that has not asked for its next chunk for this
// long gives its slot to a new one: idle requestors cannot shut everyone else out.
inline constexpr double kServeStallTimeout = 1.0;

// Each answered text pair of a MULTIPLE request writes the whole text; a request listing the
// same target thousands of times gets at most this many.
inline constexpr int kMultipleTextAnswers = 4;

// Takes the first queued event that the predicate accepts, waiting on the connection until
// the deadline (_tovuMonotonicSeconds) for one to arrive. Other events stay queued. False on
// time-out.
bool _tovuX11WaitForEvent(XEvent* event, Bool (*predicate)(Display*, XEvent*, XPointer),
                          XPointer arg, double deadline);

// ---- owner side ----
// The INCR atom, interned on first use.
Atom _tovuX11IncrAtom(void);
// Writes text into a requestor's property as the given type: at once when it fits into one
// request, else as an ICCCM incremental transfer that continues through the requestor's
// PropertyNotify events. False when the property could not be written. Runs under the caller's
// error trap.
bool _tovuX11StoreSelectionText(Window requestor, Atom property, Atom type, const char* text,
                                unsigned long size);
// Frees the held clipboard text and sets it to null; a transfer still sending it keeps it
// until it is done.
void _tovuX11ReleaseClipboardString(void);
// True for a PropertyNotify about the property of a transfer under way.
bool _tovuX11IsTransferTraffic(const XEvent* event);
// Gives up every transfer to a requestor that turned out to be gone. Traps its own errors.
void _tovuX11AbandonTransfers(Window requestor);

// ---- requestor side ----
// Receives an incremental transfer whose INCR property was just read (and not yet deleted)
// from the library's own window, within kTransferTimeout and kMaxTransferBytes. The chunks
// may be of any type: owners such as xclip label them with the type they hold, not the one
// asked for. Returns the whole value, zero-terminated, allocated with _tovuCalloc; null
// when the owner stopped sending before the end, sent something else or sent too much.
char* _tovuX11ReceiveIncremental(Window window, Atom property, unsigned long* size);

// What the clipboard, the incremental transfers and drag and drop share (clipboard.cpp,
// selection_transfer.cpp, dnd.cpp).
#pragma once

#include <string_view>

#include "x11/x11_internal.h"

// How long a peer may stay silent before the library stops waiting for it, in seconds. Every
// wait for another client is bounded: a peer that hangs or dies must not hang the application.
inline constexpr double kConvertTimeout = 1.5;        // an owner's answer to a conversion request
inline constexpr double kChunkTimeout = 1.5;          // each chunk of an incremental transfer
inline constexpr double kHandOverIdleTimeout = 0.75;  // the clipboard manager between two steps
inline constexpr double kHandOverTimeout = 2.0;       // the whole hand-over at window destruction
inline constexpr double kServeTimeout = 10.0;         // a requestor taking an INCR transfer

// A property value of whatever type the property has, with its format.
struct SelectionProperty {
    Atom type = None;  // None: the property does not exist (or the window is gone)
    int format = 0;
    unsigned long count = 0;  // items: bytes for format 8, longs for format 32
    XFreeOwner<unsigned char> data;
};

// Reads a whole property, deleting it afterwards when asked. The caller traps X errors when
// the window belongs to another client.
void readSelectionProperty(Window window, Atom property, bool remove, SelectionProperty& value);

// Seconds on the monotonic clock, for the deadlines of the waits.
double monotonicSeconds(void);

// Takes the first queued event that the predicate accepts, waiting on the connection until
// the deadline (monotonicSeconds) for one to arrive. Other events stay queued. False on time-out.
bool waitForEvent(XEvent* event, Bool (*predicate)(Display*, XEvent*, XPointer), XPointer arg,
                  double deadline);

// ---- owner side ----
// Writes the answer to one request into the requestor's property: the property that now holds
// it, or None to refuse.
Atom storeRequestedTarget(const XSelectionRequestEvent* request);
// The INCR atom, interned on first use.
Atom incrAtom(void);
// Writes text into a requestor's property as the given type: at once when it fits into one
// request, else as an ICCCM incremental transfer that continues through the requestor's
// PropertyNotify events. False when the property could not be written. Runs under the caller's
// error trap.
bool storeSelectionText(Window requestor, Atom property, Atom type, const char* text,
                        unsigned long size);
// Frees the held clipboard text and sets it to null; a transfer still sending it keeps it
// until it is done.
void releaseClipboardString(void);
// True for a PropertyNotify about the property of a transfer under way.
bool isTransferTraffic(const XEvent* event);
// Gives up every transfer to a requestor that turned out to be gone. Traps its own errors.
void abandonTransfers(Window requestor);

// ---- requestor side ----
// Receives an incremental transfer whose INCR property was just read (and not yet deleted)
// from the library's own window. Returns the whole value, zero-terminated, allocated with
// _tovuCalloc; null when the owner stopped sending before the end.
char* receiveIncremental(Window window, Atom property, unsigned long* size);

// ---- drag and drop ----
// Splits a text/uri-list into decoded paths (XDND); the array and every path are allocated
// with _tovuCalloc and released with freeUriList.
char** splitUriList(std::string_view text, int* count);
void freeUriList(char** paths, int count);

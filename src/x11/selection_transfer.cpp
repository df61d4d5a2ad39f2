// Selection data on the wire: whole-property reads of any type, bounded waits for another
// client, and ICCCM incremental transfers (INCR, ICCCM 2.7.2) in both directions.
#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <type_traits>

#include "x11/selection.h"

namespace {

using Transfer = std::remove_reference_t<decltype(_tovu.x11.transfers[0])>;

Display* display() {
    return _tovu.x11.display;
}

// The largest value one ChangeProperty request carries, in bytes: the server's request limit
// (with BIG-REQUESTS when the server has it) less room for the request's own header.
unsigned long maxPropertyBytes() {
    long units = XExtendedMaxRequestSize(display());
    if (units == 0) units = XMaxRequestSize(display());
    return static_cast<unsigned long>(units) * 4 - 64;
}

// Incremental chunks stay small, so a requestor never has to hold much at once.
unsigned long chunkBytes() {
    return std::min(maxPropertyBytes(), 256ul * 1024);
}

bool requestorInUse(Window requestor) {
    for (const Transfer& transfer : _tovu.x11.transfers)
        if (transfer.requestor == requestor) return true;
    return false;
}

// Frees the slot. A retired text passes to another slot still sending it, or is freed. The
// caller traps errors: the requestor's window may be gone.
void endTransfer(Transfer& transfer) {
    if (transfer.ownsText) {
        Transfer* heir = nullptr;
        for (Transfer& other : _tovu.x11.transfers) {
            if (&other != &transfer && other.requestor && other.text == transfer.text) {
                heir = &other;
                break;
            }
        }
        if (heir)
            heir->ownsText = true;
        else
            _tovuFree(const_cast<char*>(transfer.text));
    }
    const Window requestor = transfer.requestor;
    transfer = Transfer{};
    // A requestor may name the root window, whose property changes the library follows itself
    // (content scale).
    if (display() && !requestorInUse(requestor))
        XSelectInput(display(), requestor,
                     requestor == _tovu.x11.root ? PropertyChangeMask : NoEventMask);
}

// Requestors that stopped taking chunks (or died unseen) give their slot back.
void endExpiredTransfers() {
    const double now = _tovuMonotonicSeconds();
    for (Transfer& transfer : _tovu.x11.transfers)
        if (transfer.requestor && transfer.deadline < now) endTransfer(transfer);
}

// With every slot taken: the slot of the requestor that has been idle longest, once it has
// been idle for kServeStallTimeout, is freed for a new requestor. One that keeps asking for
// chunks is never idle that long; ones that never ask cannot hold every slot for kServeTimeout.
Transfer* reclaimStalledTransfer() {
    Transfer* stalled = nullptr;
    for (Transfer& transfer : _tovu.x11.transfers)
        if (transfer.requestor && (!stalled || transfer.deadline < stalled->deadline))
            stalled = &transfer;
    // The deadline is kServeTimeout after the last chunk the requestor asked for.
    if (!stalled ||
        stalled->deadline - kServeTimeout + kServeStallTimeout > _tovuMonotonicSeconds())
        return nullptr;
    endTransfer(*stalled);
    return stalled;
}

Transfer* findTransfer(Window requestor, Atom property) {
    for (Transfer& transfer : _tovu.x11.transfers)
        if (transfer.requestor && transfer.requestor == requestor && transfer.property == property)
            return &transfer;
    return nullptr;
}

// Sends the next chunk, or the zero-length value that ends the transfer when all was sent.
void sendNextChunk(Transfer& transfer) {
    const unsigned long length = std::min(chunkBytes(), transfer.size - transfer.offset);
    XChangeProperty(display(), transfer.requestor, transfer.property, transfer.type, 8,
                    PropModeReplace,
                    reinterpret_cast<const unsigned char*>(transfer.text) + transfer.offset,
                    static_cast<int>(length));
    transfer.offset += length;
    transfer.deadline = _tovuMonotonicSeconds() + kServeTimeout;
    if (length == 0) endTransfer(transfer);
}

struct PropertyTarget {
    Window window;
    Atom property;
};

Bool isNewValue(Display*, XEvent* event, XPointer arg) {
    const auto* target = reinterpret_cast<const PropertyTarget*>(arg);
    return event->type == PropertyNotify && event->xproperty.window == target->window &&
           event->xproperty.atom == target->property && event->xproperty.state == PropertyNewValue;
}

}  // namespace

bool _tovuX11WaitForEvent(XEvent* event, Bool (*predicate)(Display*, XEvent*, XPointer),
                          XPointer arg, double deadline) {
    for (;;) {
        // XCheckIfEvent flushes the requests and takes in what the server has sent.
        if (XCheckIfEvent(display(), event, predicate, arg)) return true;
        const double remaining = deadline - _tovuMonotonicSeconds();
        if (remaining <= 0.0) return false;
        const long micros = static_cast<long>(remaining * 1e6) + 1;
        timeval timeout{static_cast<time_t>(micros / 1000000),
                        static_cast<suseconds_t>(micros % 1000000)};
        _tovuX11SelectDisplayConnection(&timeout);
    }
}

Atom _tovuX11IncrAtom(void) {
    if (!_tovu.x11.INCR) _tovu.x11.INCR = XInternAtom(display(), "INCR", False);
    return _tovu.x11.INCR;
}

bool _tovuX11StoreSelectionText(Window requestor, Atom property, Atom type, const char* text,
                                unsigned long size) {
    if (size <= maxPropertyBytes()) {
        XChangeProperty(display(), requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text), static_cast<int>(size));
        return true;
    }

    // Listening to the requestor's properties would replace the library's own event mask on
    // its windows or on the root window; nobody there asks for an incremental transfer.
    if (requestor == _tovu.x11.root || _tovuX11FindWindowByHandle(requestor)) return false;

    endExpiredTransfers();
    Transfer* transfer = findTransfer(requestor, property);
    if (transfer) endTransfer(*transfer);  // asked again: the old transfer is void
    for (Transfer& slot : _tovu.x11.transfers) {
        if (!slot.requestor) {
            transfer = &slot;
            break;
        }
    }
    if (!transfer) transfer = reclaimStalledTransfer();
    if (!transfer) return false;

    // ICCCM 2.7.2: select the requestor's property changes before the INCR value goes out,
    // so that its first delete is seen. The value is a lower bound on the size.
    XSelectInput(display(), requestor, PropertyChangeMask);
    const long length = static_cast<long>(std::min<unsigned long>(size, LONG_MAX));
    XChangeProperty(display(), requestor, property, _tovuX11IncrAtom(), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&length), 1);
    *transfer = Transfer{};
    transfer->requestor = requestor;
    transfer->property = property;
    transfer->type = type;
    transfer->text = text;
    transfer->size = size;
    transfer->deadline = _tovuMonotonicSeconds() + kServeTimeout;
    return true;
}

void _tovuX11ReleaseClipboardString(void) {
    char* text = _tovu.x11.clipboardString;
    _tovu.x11.clipboardString = nullptr;
    _tovu.x11.clipboardLength = 0;
    if (!text) return;
    // A transfer still sending the text keeps it until the requestor has all of it.
    for (Transfer& transfer : _tovu.x11.transfers) {
        if (transfer.requestor && transfer.text == text) {
            transfer.ownsText = true;
            return;
        }
    }
    _tovuFree(text);
}

bool _tovuX11IsTransferTraffic(const XEvent* event) {
    return event->type == PropertyNotify &&
           findTransfer(event->xproperty.window, event->xproperty.atom) != nullptr;
}

bool _tovuX11ContinueSelectionTransfer(const XPropertyEvent* event) {
    Transfer* transfer = findTransfer(event->window, event->atom);
    if (!transfer) return false;
    // The notice of a value we wrote ourselves; the requestor's delete asks for more.
    if (event->state != PropertyDelete) return true;

    _tovuGrabXErrorHandler();
    sendNextChunk(*transfer);
    endExpiredTransfers();
    _tovuReleaseXErrorHandler();
    if (_tovu.x11.errorCode != Success) _tovuX11AbandonTransfers(event->window);
    return true;
}

void _tovuX11AbandonTransfers(Window requestor) {
    _tovuGrabXErrorHandler();
    for (Transfer& transfer : _tovu.x11.transfers)
        if (transfer.requestor && transfer.requestor == requestor) endTransfer(transfer);
    _tovuReleaseXErrorHandler();
}

void _tovuTerminateSelectionTransfers(void) {
    if (display()) _tovuX11ExpireDropTransfer(true);
    if (display()) _tovuGrabXErrorHandler();
    for (Transfer& transfer : _tovu.x11.transfers)
        if (transfer.requestor) endTransfer(transfer);
    if (display()) _tovuReleaseXErrorHandler();
}

char* _tovuX11ReceiveIncremental(Window window, Atom property, unsigned long* size) {
    *size = 0;
    PropertyTarget target{window, property};
    XPointer arg = reinterpret_cast<XPointer>(&target);
    XEvent event;
    // The notices of the INCR value itself are no chunks; deleting it starts the transfer.
    while (XCheckIfEvent(display(), &event, isNewValue, arg)) {
    }
    XDeleteProperty(display(), window, property);

    // Bounded as a whole as well as chunk by chunk: an owner sending a byte at a time, or
    // chunks without end, is given up.
    TovuIncomingX11 value{};
    const double end = _tovuMonotonicSeconds() + kTransferTimeout;
    for (;;) {
        const double now = _tovuMonotonicSeconds();
        if (now >= end ||
            !_tovuX11WaitForEvent(&event, isNewValue, arg, std::min(end, now + kChunkTimeout)))
            break;
        TovuPropertyReaderX11 chunk;
        chunk.read(window, property, true, kMaxTransferBytes - value.used);
        const ChunkOutcome outcome =
            _tovuX11AddIncrementalChunk(value, chunk.value(), AnyPropertyType, kMaxTransferBytes);
        if (outcome == ChunkOutcome::Refused) break;
        if (outcome == ChunkOutcome::Complete) {
            *size = value.used;
            return value.data;
        }
    }
    // The owner went silent, sent something else or too much: what came is incomplete.
    _tovuX11ReleaseIncoming(value);
    return nullptr;
}

// The clipboard through the seat's data device: the library's text offered as a data source (in
// the UTF-8 type and the older X11 names Xwayland's peers ask for), every request served from
// the event loop; another client's text read from the selection offer with a bounded wait. While
// the library holds the clipboard it answers from its own copy. Without a data device (no seat,
// or a compositor without wl_data_device_manager) the clipboard is the library's own.
#include <errno.h>
#include <poll.h>
#include <string.h>
#include <unistd.h>

#include "wayland/data_device.h"

namespace {

TovuDataWayland& data() {
    return _tovu.wl.data;
}

bool isOfferedType(const char* name) {
    for (const DataType& type : kTextTypes)
        if (strcmp(type.name, name) == 0) return true;
    return false;
}

void handleTarget(void*, wl_data_source*, const char*) {}

void handleSend(void*, wl_data_source* source, const char* type, int32_t fd) {
    // Only the source holding the clipboard serves, and only the types it offered.
    if (source != data().source || !isOfferedType(type)) {
        close(fd);
        return;
    }
    _tovuWaylandServeText(fd, data().text);
}

void handleCancelled(void*, wl_data_source* source) {
    // Another client took the clipboard (weston's clipboard manager does so once it has a
    // copy). Writes under way go on: their pipes are no longer tied to the source.
    if (source == data().source) data().source = nullptr;
    wl_data_source_destroy(source);
}

void handleDndDropPerformed(void*, wl_data_source*) {}
void handleDndFinished(void*, wl_data_source*) {}
void handleSourceAction(void*, wl_data_source*, uint32_t) {}

const wl_data_source_listener kSourceListener = {handleTarget,      handleSend,
                                                 handleCancelled,   handleDndDropPerformed,
                                                 handleDndFinished, handleSourceAction};

int pollMilliseconds(double seconds) {
    return seconds <= 0 ? 0 : static_cast<int>(seconds * 1000.0) + 1;
}

// Sends the receive request; the compositor passes the pipe on to the owner.
bool flushWithin(double deadline) {
    wl_display* display = _tovu.wl.display;
    while (wl_display_flush(display) == -1) {
        if (errno != EAGAIN) return false;
        pollfd fd = {wl_display_get_fd(display), POLLOUT, 0};
        const double left = deadline - _tovuMonotonicSeconds();
        if (left <= 0 || (poll(&fd, 1, pollMilliseconds(left)) < 0 && errno != EINTR)) return false;
    }
    return true;
}

// Reads the offer's text of the given type: the whole of it up to the owner's end, within the
// bounds of linux/transfer_limits.h. The library's own writes to other readers go on meanwhile
// (a peer may be reading from the library while the library reads from it).
char* receiveText(wl_data_offer* offer, const char* type) {
    TovuIncomingWayland incoming;
    int writeEnd;
    if (!_tovuWaylandOpenIncoming(&incoming, &writeEnd)) return nullptr;
    // The request carries a copy of the write end: ours is closed at once, so that the
    // owner's closing it is the end of the text.
    wl_data_offer_receive(offer, type, writeEnd);
    close(writeEnd);
    IncomingState state =
        flushWithin(incoming.deadline) ? IncomingState::More : IncomingState::Failed;
    while (state == IncomingState::More &&
           (state = _tovuWaylandReadIncoming(&incoming)) == IncomingState::More) {
        constexpr int kMaxFds = 1 + sizeof(data().outgoing) / sizeof(data().outgoing[0]);
        pollfd fds[kMaxFds] = {{incoming.fd, POLLIN, 0}};
        const int count = 1 + _tovuWaylandOutgoingPollFds(fds + 1, kMaxFds - 1);
        const double end =
            incoming.idleDeadline < incoming.deadline ? incoming.idleDeadline : incoming.deadline;
        poll(fds, static_cast<nfds_t>(count), pollMilliseconds(end - _tovuMonotonicSeconds()));
        _tovuWaylandContinueOutgoing();
    }
    char* text = nullptr;
    if (state == IncomingState::Complete) {
        // Up to the first zero byte, as text is handed on.
        const size_t length = incoming.data ? strnlen(incoming.data, incoming.used) : 0;
        text = static_cast<char*>(_tovuCalloc(length + 1, 1));
        if (text && length) memcpy(text, incoming.data, length);
    }
    _tovuWaylandCloseIncoming(&incoming);
    return text;
}

}  // namespace

void _tovuWaylandSelectionChanged(wl_data_offer* offer) {
    if (data().selection != offer) _tovuWaylandReleaseOffer(data().selection);
    data().selection = offer;
}

void _tovuWaylandTerminateClipboard(void) {
    TovuDataWayland& d = data();
    if (d.source) wl_data_source_destroy(d.source);
    d.source = nullptr;
    _tovuWaylandReleaseOffer(d.selection);
    d.selection = nullptr;
}

void _tovuWaylandSetClipboardString(TovuWindow*, const char* string) {
    TovuDataWayland& d = data();
    const size_t length = strlen(string);
    auto* text =
        static_cast<TovuOfferedTextWayland*>(_tovuCalloc(1, sizeof(TovuOfferedTextWayland)));
    char* bytes = static_cast<char*>(_tovuCalloc(length + 1, 1));
    if (!text || !bytes) {
        _tovuFree(text);
        _tovuFree(bytes);
        return;
    }
    memcpy(bytes, string, length);
    *text = TovuOfferedTextWayland{bytes, length, 1};
    _tovuWaylandReleaseText(d.text);
    d.text = text;

    if (!d.device) return;
    // The compositor takes a selection only with the serial of an input event the client had.
    if (!d.haveInputSerial) {
        _tovuInputError(TOVU_PLATFORM_ERROR,
                        "Wayland: Failed to become owner of the clipboard: no input event has "
                        "reached the library yet");
        return;
    }
    // A new source each time: a clipboard manager that copied the old text hears of the new.
    if (d.source) wl_data_source_destroy(d.source);
    d.source = wl_data_device_manager_create_data_source(d.manager);
    wl_data_source_add_listener(d.source, &kSourceListener, nullptr);
    for (const DataType& type : kTextTypes) wl_data_source_offer(d.source, type.name);
    wl_data_device_set_selection(d.device, d.source, d.inputSerial);
    wl_display_flush(_tovu.wl.display);
}

const char* _tovuWaylandGetClipboardString(TovuWindow*) {
    TovuDataWayland& d = data();
    if (d.source || !d.device) {
        if (!d.text) {
            _tovuInputError(TOVU_FORMAT_UNAVAILABLE,
                            "Wayland: Failed to convert clipboard to string");
            return nullptr;
        }
        return d.text->bytes;
    }

    _tovuFree(d.clipboardString);
    d.clipboardString = nullptr;
    // An offer of a connection that is gone reads nothing: its request would never be sent, and
    // libwayland would keep the copy of the pipe it took for it.
    const unsigned types = _tovuWaylandConnected() ? _tovuWaylandOfferTypes(d.selection) : 0;
    for (const DataType& type : kTextTypes) {
        if (!(types & type.bit)) continue;
        // An owner that failed for the best type will not do better for another.
        d.clipboardString = receiveText(d.selection, type.name);
        break;
    }
    if (!d.clipboardString)
        _tovuInputError(TOVU_FORMAT_UNAVAILABLE, "Wayland: Failed to convert clipboard to string");
    return d.clipboardString;
}

// The seat's data device: the offers the compositor introduces (with the types the library
// reads), and the pipes through which the clipboard and drops exchange data with other clients.
// Every pipe is non-blocking and continued from the event loop, within bounds in time and size:
// a peer that never reads, never writes or never stops costs at most a bounded wait and no fd.
#include "wayland/data_device.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

namespace {

TovuDataWayland& data() {
    return _tovu.wl.data;
}

unsigned typeBit(const char* name) {
    for (const DataType& type : kTextTypes)
        if (strcmp(type.name, name) == 0) return type.bit;
    return strcmp(name, kUriListType) == 0 ? static_cast<unsigned>(kTypeUriList) : 0u;
}

TovuOfferWayland* findOffer(wl_data_offer* offer) {
    if (!offer) return nullptr;
    for (TovuOfferWayland& slot : data().offers)
        if (slot.offer == offer) return &slot;
    return nullptr;
}

void handleOffer(void*, wl_data_offer* offer, const char* type) {
    if (TovuOfferWayland* slot = findOffer(offer)) slot->types |= typeBit(type);
}
void handleSourceActions(void*, wl_data_offer*, uint32_t) {}
void handleAction(void*, wl_data_offer*, uint32_t) {}
const wl_data_offer_listener kOfferListener = {handleOffer, handleSourceActions, handleAction};

void handleDataOffer(void*, wl_data_device*, wl_data_offer* offer) {
    // Offers in use are the clipboard's, a drag's and a drop's: a free slot is there unless
    // the compositor introduces offers it never uses. Such an offer is refused.
    for (TovuOfferWayland& slot : data().offers) {
        if (!slot.offer) {
            slot = TovuOfferWayland{offer, 0};
            wl_data_offer_add_listener(offer, &kOfferListener, nullptr);
            return;
        }
    }
    wl_data_offer_destroy(offer);
}

void handleEnter(void*, wl_data_device*, uint32_t serial, wl_surface* surface, wl_fixed_t x,
                 wl_fixed_t y, wl_data_offer* offer) {
    _tovuWaylandDragEnter(serial, surface, x, y, offer);
}
void handleLeave(void*, wl_data_device*) {
    _tovuWaylandDragLeave();
}
void handleMotion(void*, wl_data_device*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    _tovuWaylandDragMotion(x, y);
}
void handleDrop(void*, wl_data_device*) {
    _tovuWaylandDragDrop();
}
void handleSelection(void*, wl_data_device*, wl_data_offer* offer) {
    _tovuWaylandSelectionChanged(offer);
}
const wl_data_device_listener kDeviceListener = {handleDataOffer, handleEnter, handleLeave,
                                                 handleMotion,    handleDrop,  handleSelection};

// ---- writing to a client that reads the library's text ----

void closeOutgoing(TovuOutgoingWayland& outgoing) {
    if (!outgoing.open) return;
    close(outgoing.fd);
    _tovuWaylandReleaseText(outgoing.text);
    outgoing = TovuOutgoingWayland{};
}

// A reader that closed its end makes write fail with EPIPE and raise SIGPIPE, whose default
// action ends the process: the signal is held back for this thread while writing, and one the
// write raised is taken off again, so the application's own handling of SIGPIPE is untouched.
ssize_t writeWithoutSignal(int fd, const char* bytes, size_t size) {
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    sigset_t pending;
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    const ssize_t written = write(fd, bytes, size);
    const int error = errno;
    if (written < 0 && error == EPIPE && !alreadyPending) {
        const timespec noWait = {0, 0};
        while (sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return written;
}

// Writes what the pipe takes now, at most a few pieces so that a fast reader of a long text
// does not hold up the event loop; closes the pipe when all is written or the reader is gone.
void continueOutgoing(TovuOutgoingWayland& outgoing) {
    constexpr size_t kPiece = 64 * 1024;
    constexpr int kPiecesPerStep = 16;
    for (int piece = 0; piece < kPiecesPerStep; piece++) {
        const size_t left = outgoing.text->length - outgoing.written;
        if (left == 0) break;
        const ssize_t written = writeWithoutSignal(
            outgoing.fd, outgoing.text->bytes + outgoing.written, left < kPiece ? left : kPiece);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            closeOutgoing(outgoing);
            return;
        }
        outgoing.written += static_cast<size_t>(written);
        outgoing.idleDeadline = _tovuMonotonicSeconds() + kServeIdleTimeout;
    }
    const double now = _tovuMonotonicSeconds();
    if (outgoing.written == outgoing.text->length || now > outgoing.idleDeadline ||
        now > outgoing.deadline)
        closeOutgoing(outgoing);
}

}  // namespace

unsigned _tovuWaylandOfferTypes(wl_data_offer* offer) {
    const TovuOfferWayland* slot = findOffer(offer);
    return slot ? slot->types : 0;
}

void _tovuWaylandReleaseOffer(wl_data_offer* offer) {
    if (!offer) return;
    if (TovuOfferWayland* slot = findOffer(offer)) *slot = TovuOfferWayland{};
    wl_data_offer_destroy(offer);
}

bool _tovuWaylandBindDataGlobal(const TovuGlobalWayland& global) {
    TovuDataWayland& d = data();
    if (!_tovuWaylandIsGlobal(global, &wl_data_device_manager_interface)) return false;
    if (const uint32_t version =
            _tovuWaylandBind(global, &wl_data_device_manager_interface, 3, &d.manager)) {
        d.managerVersion = version;
        _tovuWaylandUpdateDataDevice();
    }
    return true;
}

void _tovuWaylandUpdateDataDevice(void) {
    TovuLibraryWayland& wl = _tovu.wl;
    if (!wl.input.seat || !wl.data.manager || wl.data.device) return;
    wl.data.device = wl_data_device_manager_get_data_device(wl.data.manager, wl.input.seat);
    wl_data_device_add_listener(wl.data.device, &kDeviceListener, nullptr);
}

void _tovuWaylandDestroyDataDevice(void) {
    TovuDataWayland& d = data();
    _tovuWaylandTerminateDrop();
    _tovuWaylandTerminateClipboard();
    for (TovuOutgoingWayland& outgoing : d.outgoing) closeOutgoing(outgoing);
    for (TovuOfferWayland& slot : d.offers) {
        if (slot.offer) wl_data_offer_destroy(slot.offer);
        slot = TovuOfferWayland{};
    }
    if (d.device) {
        _tovuWaylandRelease(d.device, WL_DATA_DEVICE_RELEASE_SINCE_VERSION, wl_data_device_release,
                            wl_data_device_destroy);
    }
    d.device = nullptr;
    d.haveInputSerial = false;
}

void _tovuWaylandTerminateData(void) {
    TovuDataWayland& d = data();
    _tovuWaylandDestroyDataDevice();
    _tovuWaylandReleaseText(d.text);
    if (d.manager) wl_data_device_manager_destroy(d.manager);
    _tovuFree(d.clipboardString);
    d = TovuDataWayland{};
}

void _tovuWaylandNoteInputSerial(uint32_t serial) {
    data().inputSerial = serial;
    data().haveInputSerial = true;
}

void _tovuWaylandDataForgetWindow(const TovuWindow* window) {
    if (data().dragWindow == window) data().dragWindow = nullptr;
    if (data().dropWindow == window) data().dropWindow = nullptr;
}

bool _tovuWaylandOpenIncoming(TovuIncomingWayland* incoming, int* writeEnd) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Wayland: Failed to create a pipe: %s",
                        strerror(errno));
        return false;
    }
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    const double now = _tovuMonotonicSeconds();
    *incoming = TovuIncomingWayland{};
    incoming->open = true;
    incoming->fd = fds[0];
    incoming->idleDeadline = now + kConvertTimeout;
    incoming->deadline = now + kTransferTimeout;
    *writeEnd = fds[1];
    return true;
}

IncomingState _tovuWaylandReadIncoming(TovuIncomingWayland* incoming) {
    for (;;) {
        // Room for a piece and the terminating zero, doubling so that a long text is linear.
        constexpr size_t kPiece = 64 * 1024;
        // (What is held never passes the size bound by more than a piece: past it, the
        // transfer fails below.)
        if (incoming->capacity - incoming->used < kPiece + 1) {
            size_t wanted = incoming->capacity * 2;
            if (wanted < incoming->used + kPiece + 1) wanted = incoming->used + kPiece + 1;
            char* grown = static_cast<char*>(_tovuCalloc(wanted, 1));
            if (!grown) return IncomingState::Failed;
            if (incoming->data) memcpy(grown, incoming->data, incoming->used);
            _tovuFree(incoming->data);
            incoming->data = grown;
            incoming->capacity = wanted;
        }
        const ssize_t got = read(incoming->fd, incoming->data + incoming->used, kPiece);
        if (got == 0) return IncomingState::Complete;
        if (got < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return IncomingState::Failed;
            const double now = _tovuMonotonicSeconds();
            if (now > incoming->idleDeadline || now > incoming->deadline)
                return IncomingState::Failed;
            return IncomingState::More;
        }
        incoming->used += static_cast<size_t>(got);
        incoming->data[incoming->used] = '\0';
        if (incoming->used > kMaxTransferBytes) return IncomingState::Failed;
        incoming->idleDeadline = _tovuMonotonicSeconds() + kChunkTimeout;
        if (_tovuMonotonicSeconds() > incoming->deadline) return IncomingState::Failed;
    }
}

void _tovuWaylandCloseIncoming(TovuIncomingWayland* incoming) {
    if (incoming->open) close(incoming->fd);
    _tovuFree(incoming->data);
    *incoming = TovuIncomingWayland{};
}

void _tovuWaylandServeText(int fd, TovuOfferedTextWayland* text) {
    TovuDataWayland& d = data();
    // With every slot taken, the reader that has gone longest without taking anything makes
    // room: idle readers cannot shut out a new one.
    TovuOutgoingWayland* slot = nullptr;
    for (TovuOutgoingWayland& outgoing : d.outgoing) {
        if (!outgoing.open) {
            slot = &outgoing;
            break;
        }
        if (!slot || outgoing.idleDeadline < slot->idleDeadline) slot = &outgoing;
    }
    closeOutgoing(*slot);
    if (!text || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        close(fd);
        return;
    }
    const double now = _tovuMonotonicSeconds();
    text->users++;
    *slot = TovuOutgoingWayland{true, fd, text, 0, now + kServeIdleTimeout, now + kServeTimeout};
    continueOutgoing(*slot);
}

void _tovuWaylandReleaseText(TovuOfferedTextWayland* text) {
    if (!text || --text->users > 0) return;
    _tovuFree(text->bytes);
    _tovuFree(text);
}

int _tovuWaylandOutgoingPollFds(pollfd* fds, int max) {
    int count = 0;
    for (const TovuOutgoingWayland& outgoing : data().outgoing)
        if (outgoing.open && count < max) fds[count++] = {outgoing.fd, POLLOUT, 0};
    return count;
}

void _tovuWaylandContinueOutgoing(void) {
    for (TovuOutgoingWayland& outgoing : data().outgoing)
        if (outgoing.open) continueOutgoing(outgoing);
}

int _tovuWaylandDataPollFds(pollfd* fds, int max) {
    int count = _tovuWaylandOutgoingPollFds(fds, max);
    if (data().drop.open && count < max) fds[count++] = {data().drop.fd, POLLIN, 0};
    return count;
}

double _tovuWaylandDataTimeLeft(void) {
    double first = -1.0;
    auto consider = [&](bool open, double idle, double whole) {
        if (!open) return;
        const double end = idle < whole ? idle : whole;
        if (first < 0 || end < first) first = end;
    };
    for (const TovuOutgoingWayland& outgoing : data().outgoing)
        consider(outgoing.open, outgoing.idleDeadline, outgoing.deadline);
    consider(data().drop.open, data().drop.idleDeadline, data().drop.deadline);
    if (first < 0) return -1.0;
    const double left = first - _tovuMonotonicSeconds();
    // A little past the bound, so that the step after the wait finds it passed.
    return (left > 0 ? left : 0) + 0.001;
}

void _tovuWaylandContinueTransfers(void) {
    _tovuWaylandContinueOutgoing();
    _tovuWaylandContinueDrop();
}

// The CLIPBOARD selection (ICCCM 2): serving the library's text to other clients as owner,
// reading another owner's text, and handing the text to the clipboard manager when the owning
// window goes. Every request made on behalf of another client runs under the X error trap:
// a requestor may destroy its window at any moment.
#include <algorithm>
#include <array>
#include <cstring>

#include "x11/selection.h"

namespace {

Display* display() {
    return _tovu.x11.display;
}

// The text formats, in order of preference for offering and for reading. The same bytes are
// served for all three.
std::array<Atom, 3> textFormats() {
    return {_tovu.x11.UTF8_STRING, _tovu.x11.COMPOUND_STRING, XA_STRING};
}

bool isTextFormat(Atom target) {
    const std::array<Atom, 3> formats = textFormats();
    return target != None && std::find(formats.begin(), formats.end(), target) != formats.end();
}

// Writes the held text; false when there is none (a request that was under way when the
// selection was lost) or it cannot be sent, and the request is then refused.
bool storeText(Window requestor, Atom property, Atom target) {
    const char* text = _tovu.x11.clipboardString;
    if (!text || property == None) return false;
    return _tovuX11StoreSelectionText(requestor, property, target, text, _tovu.x11.clipboardLength);
}

// ICCCM 2.6.2: the request's property holds (target, property) pairs; each text pair gets the
// text, every other pair has its property set to None in the list written back. The work is
// bounded whatever the list says: at most kMaxMultiplePairs pairs, kMultipleTextAnswers texts.
Atom storeMultiple(const XSelectionRequestEvent* request) {
    TovuPropertyReaderX11 reader;
    // A longer list than any answer would take is not even copied.
    reader.read(request->requestor, request->property, false, (kMaxMultiplePairs * 2 + 1) * 4);
    // Anything but a list of 32-bit atom pairs (missing, another type, bytes, too long) is no
    // request we can answer.
    const auto pairs = _tovuX11MultiplePairList(reader.value(), _tovu.x11.ATOM_PAIR);
    if (!pairs) return None;

    // The list goes back with refused pairs set to None: the reader's copy is ours to change.
    long* items = const_cast<long*>(pairs->data());
    int answered = 0;
    // An odd item at the end has no property beside it and stays as it is.
    for (size_t i = 0; i + 1 < pairs->size(); i += 2) {
        const Atom target = static_cast<Atom>(items[i]);
        const Atom property = static_cast<Atom>(items[i + 1]);
        if (answered < kMultipleTextAnswers && isTextFormat(target) &&
            storeText(request->requestor, property, target))
            answered++;
        else
            items[i + 1] = None;
    }
    XChangeProperty(display(), request->requestor, request->property, _tovu.x11.ATOM_PAIR, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(items),
                    static_cast<int>(pairs->size()));
    return request->property;
}

// Answers for the selection we hold, not for one already lost: a request that was under way
// when another client took over must not hand out text that is no longer ours.
bool ownsRequestedSelection(const XSelectionRequestEvent* request) {
    return request->selection == _tovu.x11.CLIPBOARD &&
           XGetSelectionOwner(display(), _tovu.x11.CLIPBOARD) == request->owner;
}

// The predicate of the read's wait: the answer to our own conversion request.
struct ConversionRequest {
    Window requestor;
    Atom selection;
    Atom target;
    Time time;
};

Bool isConversionAnswer(Display*, XEvent* event, XPointer arg) {
    const auto* request = reinterpret_cast<const ConversionRequest*>(arg);
    // Owners echo the request's time (ICCCM 2.2): an answer with another time belongs to an
    // earlier request, such as one that was given up on.
    return event->type == SelectionNotify && event->xselection.requestor == request->requestor &&
           event->xselection.selection == request->selection &&
           event->xselection.target == request->target &&
           (event->xselection.time == request->time || event->xselection.time == CurrentTime);
}

Bool isOwnPropertyNotice(Display*, XEvent* event, XPointer arg) {
    const auto* window = reinterpret_cast<const TovuWindow*>(arg);
    return event->type == PropertyNotify && !event->xproperty.send_event &&
           event->xproperty.window == window->x11.handle &&
           event->xproperty.atom == _tovu.x11.TOVU_SELECTION &&
           event->xproperty.state == PropertyNewValue;
}

// A server timestamp for a conversion request (ICCCM 2.4): the time of a zero-length value
// written to the library's own property. Written in replace mode, which no value there (of any
// type or format, whoever put it there) can make fail, unlike an append. Older notices of that
// property may still be queued; after the round trip the newest one is ours. CurrentTime if
// none is seen.
Time serverTime(TovuWindow* window) {
    XChangeProperty(display(), window->x11.handle, _tovu.x11.TOVU_SELECTION, _tovu.x11.UTF8_STRING,
                    8, PropModeReplace, nullptr, 0);
    XSync(display(), False);
    Time time = CurrentTime;
    XEvent notice;
    while (
        XCheckIfEvent(display(), &notice, isOwnPropertyNotice, reinterpret_cast<XPointer>(window)))
        time = std::max(time, notice.xproperty.time);
    XDeleteProperty(display(), window->x11.handle, _tovu.x11.TOVU_SELECTION);
    return time;
}

// The text of an answer: the property up to its first zero byte, received incrementally when
// the owner sent INCR. Null when the answer holds no text of the requested format; stalled is
// set when the owner stopped sending half-way.
char* receiveText(const XSelectionEvent& answer, bool* stalled) {
    // Only the property the library asked for is read and deleted: one that the owner named
    // instead may be one the library keeps on its window (WM_PROTOCOLS, XdndAware), or none.
    if (answer.property != _tovu.x11.TOVU_SELECTION) return nullptr;
    TovuPropertyReaderX11 value;
    value.read(answer.requestor, answer.property, false, kMaxTransferBytes);
    if (!value.present()) return nullptr;

    if (value.type() == _tovuX11IncrAtom()) {
        unsigned long size = 0;
        char* text = _tovuX11ReceiveIncremental(answer.requestor, answer.property, &size);
        if (!text) *stalled = true;
        if (text && size == 0) {
            _tovuFree(text);
            return nullptr;
        }
        return text;
    }

    XDeleteProperty(display(), answer.requestor, answer.property);
    const auto bytes = value.items<8>(answer.target, 1);
    if (!bytes) return nullptr;
    const char* start = reinterpret_cast<const char*>(bytes->data());
    const size_t length = strnlen(start, bytes->size());
    char* text = static_cast<char*>(_tovuCalloc(length + 1, 1));
    if (text) std::memcpy(text, start, length);
    return text;
}

// Writes the answer to one request into the requestor's property: the property that now holds
// it, or None to refuse.
Atom storeRequestedTarget(const XSelectionRequestEvent* request) {
    if (request->property == None) return None;

    const Atom target = request->target;
    if (target == _tovu.x11.TARGETS) {
        const long targets[] = {
            static_cast<long>(_tovu.x11.TARGETS), static_cast<long>(_tovu.x11.MULTIPLE),
            static_cast<long>(_tovu.x11.UTF8_STRING), static_cast<long>(_tovu.x11.COMPOUND_STRING),
            static_cast<long>(XA_STRING)};
        _tovuX11WriteProperty32(request->requestor, request->property, XA_ATOM, targets, 5);
        return request->property;
    }
    if (target == _tovu.x11.MULTIPLE) return storeMultiple(request);
    if (target == _tovu.x11.SAVE_TARGETS) {
        _tovuX11WriteProperty32(request->requestor, request->property, _tovu.x11.NULL_, nullptr, 0);
        return request->property;
    }
    if (isTextFormat(target) && storeText(request->requestor, request->property, target))
        return request->property;
    return None;
}

}  // namespace

void _tovuX11AnswerSelectionRequest(const XSelectionRequestEvent* request) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = request->display;
    reply.xselection.requestor = request->requestor;
    reply.xselection.selection = request->selection;
    reply.xselection.target = request->target;
    reply.xselection.time = request->time;

    // The requestor's window may be gone already, or never have existed.
    _tovuGrabXErrorHandler();
    reply.xselection.property =
        ownsRequestedSelection(request) ? storeRequestedTarget(request) : None;
    XSendEvent(display(), request->requestor, False, NoEventMask, &reply);
    _tovuReleaseXErrorHandler();
    if (_tovu.x11.errorCode != Success) _tovuX11AbandonTransfers(request->requestor);
}

void _tovuX11DropClipboardString(void) {
    // The selection moving from one of the library's windows to another also clears the old
    // owner; the text is still ours then.
    const Window owner = XGetSelectionOwner(display(), _tovu.x11.CLIPBOARD);
    if (owner != None && _tovuX11FindWindowByHandle(owner)) return;
    _tovuX11ReleaseClipboardString();
}

namespace {

Bool isSelectionTraffic(Display*, XEvent* event, XPointer arg) {
    // With a window: only what concerns its hand-over; other windows' events stay queued.
    const auto* window = reinterpret_cast<const TovuWindow*>(arg);
    switch (event->type) {
        case SelectionRequest:
        case SelectionClear: return !window || event->xany.window == window->x11.handle;
        case SelectionNotify: return !window || event->xselection.requestor == window->x11.handle;
        case PropertyNotify: return _tovuX11IsTransferTraffic(event);
        default: return False;
    }
}

}  // namespace

void _tovuX11HandOverClipboard(TovuWindow* window) {
    // Nothing to keep, or nobody to keep it.
    if (!_tovu.x11.clipboardString) return;
    if (XGetSelectionOwner(display(), _tovu.x11.CLIPBOARD_MANAGER) == None) return;

    // ICCCM 2.6.1.1 (SAVE_TARGETS): the manager fetches the targets and the text from us and
    // answers when it has them.
    XConvertSelection(display(), _tovu.x11.CLIPBOARD_MANAGER, _tovu.x11.SAVE_TARGETS, None,
                      window->x11.handle, CurrentTime);

    // Bounded, so that closing a window never hangs on a manager that does not answer.
    const double end = _tovuMonotonicSeconds() + kHandOverTimeout;
    double idle = _tovuMonotonicSeconds() + kHandOverIdleTimeout;
    XEvent event;
    // A manager that keeps asking does not stretch the bound: it holds for events already
    // queued too.
    while (_tovuMonotonicSeconds() < end &&
           _tovuX11WaitForEvent(&event, isSelectionTraffic, reinterpret_cast<XPointer>(window),
                                std::min(end, idle))) {
        idle = _tovuMonotonicSeconds() + kHandOverIdleTimeout;
        switch (event.type) {
            case SelectionRequest: _tovuX11AnswerSelectionRequest(&event.xselectionrequest); break;
            case SelectionClear: _tovuX11DropClipboardString(); break;
            case PropertyNotify: _tovuX11ContinueSelectionTransfer(&event.xproperty); break;
            case SelectionNotify:
                // Done, refused, or answered by the server: the hand-over is over.
                if (event.xselection.target == _tovu.x11.SAVE_TARGETS) return;
                break;
        }
    }
}

void _tovuX11SetClipboardString(TovuWindow* window, const char* string) {
    const size_t length = std::strlen(string);
    char* copy = static_cast<char*>(_tovuCalloc(length + 1, 1));
    if (copy) std::memcpy(copy, string, length);
    _tovuX11ReleaseClipboardString();
    _tovu.x11.clipboardString = copy;
    _tovu.x11.clipboardLength = copy ? length : 0;

    XSetSelectionOwner(display(), _tovu.x11.CLIPBOARD, window->x11.handle, CurrentTime);
    if (XGetSelectionOwner(display(), _tovu.x11.CLIPBOARD) != window->x11.handle) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "X11: Failed to become owner of clipboard selection");
    }
}

const char* _tovuX11GetClipboardString(TovuWindow* window) {
    const Window owner = XGetSelectionOwner(display(), _tovu.x11.CLIPBOARD);
    if (owner != None && _tovuX11FindWindowByHandle(owner)) {
        if (!_tovu.x11.clipboardString)
            _tovuInputError(TOVU_FORMAT_UNAVAILABLE, "X11: Failed to convert clipboard to string");
        return _tovu.x11.clipboardString;
    }

    _tovuX11ReleaseClipboardString();

    // One timestamp serves the requests for every format: each answer names its target.
    const Time time = serverTime(window);
    for (Atom format : textFormats()) {
        ConversionRequest request{window->x11.handle, _tovu.x11.CLIPBOARD, format, time};
        XConvertSelection(display(), _tovu.x11.CLIPBOARD, format, _tovu.x11.TOVU_SELECTION,
                          window->x11.handle, request.time);
        XEvent answer;
        // An owner that does not answer within the bound, or stops half-way, will not do
        // better for the other formats; a late answer is left for event processing, which
        // ignores it.
        if (!_tovuX11WaitForEvent(&answer, isConversionAnswer, reinterpret_cast<XPointer>(&request),
                                  _tovuMonotonicSeconds() + kConvertTimeout))
            break;
        if (answer.xselection.property == None) continue;
        bool stalled = false;
        _tovu.x11.clipboardString = receiveText(answer.xselection, &stalled);
        if (_tovu.x11.clipboardString) {
            _tovu.x11.clipboardLength = std::strlen(_tovu.x11.clipboardString);
            break;
        }
        if (stalled) break;
    }

    if (!_tovu.x11.clipboardString)
        _tovuInputError(TOVU_FORMAT_UNAVAILABLE, "X11: Failed to convert clipboard to string");
    return _tovu.x11.clipboardString;
}

// XDND version 5 as drop target: positions answered with XdndStatus (copy only), the drop
// converted from XdndSelection, its URI list decoded into paths for the drop callback, and
// XdndFinished to the source. Messages to the source run under the X error trap: the source
// named in a message may be gone or may never have existed. Data that comes incrementally is
// taken in through event processing, chunk by chunk, so a slow source never holds it up.
#include <algorithm>
#include <cstring>

#include "x11/selection.h"

namespace {

Display* display() {
    return _tovu.x11.display;
}

inline constexpr size_t kMaxDropTypes = 4096;

void sendToSource(Window source, Atom type, Window target, long b, long c = 0, long d = 0,
                  long e = 0) {
    if (source == None) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = source;
    event.xclient.format = 32;
    event.xclient.message_type = type;
    event.xclient.data.l[0] = static_cast<long>(target);
    event.xclient.data.l[1] = b;
    event.xclient.data.l[2] = c;
    event.xclient.data.l[3] = d;
    event.xclient.data.l[4] = e;
    _tovuGrabXErrorHandler();
    XSendEvent(display(), source, False, NoEventMask, &event);
    // Releasing the trap syncs, which also sends the message at once.
    _tovuReleaseXErrorHandler();
}

bool offersUriList(const XClientMessageEvent* event) {
    const Atom uriList = _tovu.x11.textUriList;
    if (uriList == None) return false;
    // XDND: up to three types in the message; bit 0 of item 1 says the full list is in the
    // source's XdndTypeList property.
    if (!(event->data.l[1] & 1)) {
        for (int i = 2; i <= 4; i++)
            if (static_cast<Atom>(event->data.l[i]) == uriList) return true;
        return false;
    }
    const Atom typeList = XInternAtom(display(), "XdndTypeList", False);
    TovuPropertyReaderX11 reader;
    _tovuGrabXErrorHandler();
    // More types than any source offers are not copied.
    reader.read(static_cast<Window>(event->data.l[0]), typeList, false, kMaxDropTypes * 4);
    _tovuReleaseXErrorHandler();
    const auto types = reader.items<32>(XA_ATOM);
    return types &&
           std::find(types->begin(), types->end(), static_cast<long>(uriList)) != types->end();
}

// The drop is asked for as text/uri-list when the source offers it (XDND's type for file
// lists, the only one many sources offer), otherwise as UTF8_STRING.
void handleEnter(const XClientMessageEvent* event) {
    if (!_tovu.x11.textUriList)
        _tovu.x11.textUriList = XInternAtom(display(), "text/uri-list", True);
    _tovu.x11.xdnd.format = offersUriList(event) ? _tovu.x11.textUriList : _tovu.x11.UTF8_STRING;
}

void handlePosition(TovuWindow* window, const XClientMessageEvent* event) {
    const Window handle = window->x11.handle;
    const Window source = static_cast<Window>(event->data.l[0]);
    const long packed = event->data.l[2];
    const int x = static_cast<int>((packed >> 16) & 0xFFFF);
    const int y = static_cast<int>(packed & 0xFFFF);

    // XDND gives root coordinates; the cursor callback takes the client area's. A disabled
    // cursor moves only by deltas, which a drag position is not: it is not reported then.
    if (window->cursorMode != TOVU_CURSOR_DISABLED) {
        int windowX = 0, windowY = 0;
        _tovuX11GetWindowPos(window, &windowX, &windowY);
        // The callback may destroy the window; the source then hears nothing from it.
        if (!_tovuInputCursorMotion(window, x - windowX, y - windowY)) return;
    }

    // Accepted, no rectangle to spare positions in, copy.
    sendToSource(source, _tovu.x11.XdndStatus, handle, 1, 0, 0,
                 static_cast<long>(_tovu.x11.XdndActionCopy));
}

void handleDrop(TovuWindow* window, const XClientMessageEvent* event) {
    // A new drop voids one whose data is still coming in.
    _tovuX11ExpireDropTransfer(true);
    _tovu.x11.xdnd.source = static_cast<Window>(event->data.l[0]);
    if (!_tovu.x11.XdndSelection) {
        sendToSource(_tovu.x11.xdnd.source, _tovu.x11.XdndFinished, window->x11.handle, 0,
                     static_cast<long>(_tovu.x11.XdndActionCopy));
        _tovu.x11.xdnd.source = None;
        return;
    }
    const Atom format = _tovu.x11.xdnd.format ? _tovu.x11.xdnd.format : _tovu.x11.UTF8_STRING;
    _tovu.x11.xdnd.dropTime = _tovuX11StampTime(static_cast<Time>(event->data.l[2]));
    // XDND: the drop message carries the time to convert at.
    XConvertSelection(display(), _tovu.x11.XdndSelection, format, _tovu.x11.XdndSelection,
                      window->x11.handle, static_cast<Time>(event->data.l[2]));
    XFlush(display());
}

// Hands the paths of a URI list to the drop callback; false when there are none to hand.
bool deliverDrop(TovuWindow* window, std::string_view text) {
    if (text.empty()) return false;
    int count = 0;
    char** paths = _tovuSplitUriList(text, &count);
    if (!paths) return false;
    {
        const TovuEventTimeScope eventTime(_tovu.x11.xdnd.dropTime);
        _tovuInputDrop(window, count, const_cast<const char**>(paths));
    }
    _tovuFreeUriList(paths, count);
    return true;
}

// XDND: the source waits for this, refused or not, before it cleans up.
void finishDrop(Window source, Window target, bool delivered) {
    sendToSource(source, _tovu.x11.XdndFinished, target, delivered ? 1 : 0,
                 static_cast<long>(_tovu.x11.XdndActionCopy));
}

// The data comes as an incremental transfer (ICCCM 2.7.2): deleting the INCR value asks for
// the first chunk; _tovuX11ContinueDropTransfer takes the rest as their notices arrive.
void startDropTransfer(Window handle, Window source) {
    auto& transfer = _tovu.x11.dropTransfer;
    transfer.window = handle;
    transfer.source = source;
    transfer.data = TovuIncomingX11{};
    const double now = _tovuMonotonicSeconds();
    transfer.deadline = now + kTransferTimeout;
    transfer.chunkDeadline = now + kChunkTimeout;
    XDeleteProperty(display(), handle, _tovu.x11.XdndSelection);
    XFlush(display());
}

// Ends the drop transfer under way: the record is cleared before the callback runs, which may
// destroy the window or start another drag.
void endDropTransfer(bool complete) {
    auto& transfer = _tovu.x11.dropTransfer;
    TovuIncomingX11 data = transfer.data;
    const Window handle = transfer.window, source = transfer.source;
    transfer = {};
    bool delivered = false;
    if (complete) {
        if (TovuWindow* window = _tovuX11FindWindowByHandle(handle))
            delivered = deliverDrop(window, std::string_view(data.data, data.used));
    }
    _tovuX11ReleaseIncoming(data);
    finishDrop(source, handle, delivered);
}

}  // namespace

bool _tovuX11ContinueDropTransfer(const XPropertyEvent* event) {
    auto& transfer = _tovu.x11.dropTransfer;
    if (transfer.window == None || event->window != transfer.window ||
        event->atom != _tovu.x11.XdndSelection)
        return false;
    // The notices of the library's own deletes.
    if (event->state != PropertyNewValue) return true;

    TovuPropertyReaderX11 chunk;
    chunk.read(transfer.window, _tovu.x11.XdndSelection, true,
               kMaxTransferBytes - transfer.data.used);
    // As for the clipboard, chunks of any type are taken.
    switch (_tovuX11AddIncrementalChunk(transfer.data, chunk.value(), AnyPropertyType,
                                        kMaxTransferBytes)) {
        case ChunkOutcome::More:
            transfer.chunkDeadline = _tovuMonotonicSeconds() + kChunkTimeout;
            break;
        case ChunkOutcome::Complete: endDropTransfer(true); break;
        case ChunkOutcome::Refused: endDropTransfer(false); break;
    }
    return true;
}

void _tovuX11ExpireDropTransfer(bool all) {
    const auto& transfer = _tovu.x11.dropTransfer;
    if (transfer.window == None) return;
    const double now = _tovuMonotonicSeconds();
    if (all || now > transfer.deadline || now > transfer.chunkDeadline) endDropTransfer(false);
}

void _tovuX11HandleXdndMessage(TovuWindow* window, const XClientMessageEvent* event) {
    const Atom type = event->message_type;
    if (type == None || event->format != 32) return;
    // XdndLeave ends nothing: nothing was started.
    if (type == _tovu.x11.XdndEnter)
        handleEnter(event);
    else if (type == _tovu.x11.XdndPosition)
        handlePosition(window, event);
    else if (type == _tovu.x11.XdndDrop)
        handleDrop(window, event);
}

void _tovuX11HandleXdndSelection(TovuWindow* window, const XSelectionEvent* event) {
    // A late answer to a clipboard read, or a notice that no drop asked for.
    if (event->selection == None || event->selection != _tovu.x11.XdndSelection) return;
    const Window source = _tovu.x11.xdnd.source;
    if (source == None) return;
    _tovu.x11.xdnd.source = None;

    const Window handle = window->x11.handle;
    bool delivered = false;
    // Only the property the drop asked for is read and deleted: one that the source named
    // instead may be one the library keeps on its window (WM_PROTOCOLS, XdndAware), or none.
    if (event->property == _tovu.x11.XdndSelection) {
        TovuPropertyReaderX11 value;
        value.read(handle, event->property, false, kMaxTransferBytes);
        if (value.type() != None && value.type() == _tovuX11IncrAtom()) {
            startDropTransfer(handle, source);
            return;
        }
        XDeleteProperty(display(), handle, event->property);
        if (const auto bytes = value.items<8>(event->target, 1))
            delivered = deliverDrop(
                window,
                std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    }
    finishDrop(source, handle, delivered);
}

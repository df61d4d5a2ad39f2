// Drops through the data device's drag and drop: a drag over one of the library's windows is
// accepted when it offers text/uri-list (as a copy), its position reaches the cursor-position
// callback, and the dropped list is taken in from the event loop, split as on X11 and handed
// to the drop callback. A delivered drop is finished, so that the source sees success; one
// that fails is only destroyed, which the source sees as cancelled.
#include <unistd.h>

#include "linux/uri_list.h"
#include "wayland/data_device.h"

namespace {

TovuDataWayland& data() {
    return _tovu.wl.data;
}

TovuWindow* windowOfSurface(wl_surface* surface) {
    if (!surface) return nullptr;
    for (TovuWindow* window = _tovu.windowListHead; window; window = window->next)
        if (window->wl.surface == surface) return window;
    return nullptr;
}

void reportPosition(wl_fixed_t x, wl_fixed_t y) {
    TovuWindow* window = data().dragWindow;
    if (!window) return;
    window->wl.cursorX = wl_fixed_to_double(x);
    window->wl.cursorY = wl_fixed_to_double(y);
    // A disabled cursor moves only by deltas, which a drag position is not (as on X11).
    if (window->cursorMode != TOVU_CURSOR_DISABLED)
        _tovuInputCursorMotion(window, window->wl.cursorX, window->wl.cursorY);
}

// Ends the drop whose data is coming in. The record is cleared before the callback runs, which
// may destroy the window or take part in another drag.
void endDrop(bool complete) {
    TovuDataWayland& d = data();
    TovuIncomingWayland incoming = d.drop;
    wl_data_offer* offer = d.dropOffer;
    TovuWindow* window = d.dropWindow;
    d.drop = TovuIncomingWayland{};
    d.dropOffer = nullptr;
    d.dropWindow = nullptr;

    bool delivered = false;
    if (complete && window && incoming.used > 0) {
        int count = 0;
        char** paths = _tovuSplitUriList(std::string_view(incoming.data, incoming.used), &count);
        if (paths) {
            const TovuEventTimeScope eventTime(_tovuPlatformGetTime());
            _tovuInputDrop(window, count, const_cast<const char**>(paths));
            _tovuFreeUriList(paths, count);
            delivered = true;
        }
    }
    _tovuWaylandCloseIncoming(&incoming);
    if (offer) {
        if (delivered && wl_data_offer_get_version(offer) >= WL_DATA_OFFER_FINISH_SINCE_VERSION)
            wl_data_offer_finish(offer);
        _tovuWaylandReleaseOffer(offer);
        wl_display_flush(_tovu.wl.display);
    }
}

}  // namespace

void _tovuWaylandDragEnter(uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y,
                           wl_data_offer* offer) {
    TovuDataWayland& d = data();
    if (d.dragOffer && d.dragOffer != offer) _tovuWaylandReleaseOffer(d.dragOffer);
    d.dragOffer = offer;
    d.dragWindow = windowOfSurface(surface);
    d.dragAccepted = false;
    // A drag without data (a client's drag within its own surfaces) has no offer.
    if (!offer) return;
    const bool uris = d.dragWindow && (_tovuWaylandOfferTypes(offer) & kTypeUriList);
    wl_data_offer_accept(offer, serial, uris ? kUriListType : nullptr);
    if (wl_data_offer_get_version(offer) >= WL_DATA_OFFER_SET_ACTIONS_SINCE_VERSION) {
        const uint32_t copy =
            uris ? WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY : WL_DATA_DEVICE_MANAGER_DND_ACTION_NONE;
        wl_data_offer_set_actions(offer, copy, copy);
    }
    d.dragAccepted = uris;
    // Sent now, not with the next request: a button let go before the compositor has the
    // answer drops nothing.
    wl_display_flush(_tovu.wl.display);
    reportPosition(x, y);
}

void _tovuWaylandDragLeave(void) {
    TovuDataWayland& d = data();
    // After a drop the offer belongs to the transfer.
    if (d.dragOffer) _tovuWaylandReleaseOffer(d.dragOffer);
    d.dragOffer = nullptr;
    d.dragWindow = nullptr;
    d.dragAccepted = false;
}

void _tovuWaylandDragMotion(wl_fixed_t x, wl_fixed_t y) {
    if (data().dragOffer) reportPosition(x, y);
}

void _tovuWaylandDragDrop(void) {
    TovuDataWayland& d = data();
    wl_data_offer* offer = d.dragOffer;
    TovuWindow* window = d.dragWindow;
    const bool accepted = d.dragAccepted;
    d.dragOffer = nullptr;
    d.dragWindow = nullptr;
    d.dragAccepted = false;
    if (!offer) return;
    // A new drop voids one whose data is still coming in.
    if (d.drop.open) endDrop(false);
    int writeEnd = -1;
    if (!accepted || !window || !_tovuWaylandOpenIncoming(&d.drop, &writeEnd)) {
        _tovuWaylandReleaseOffer(offer);
        return;
    }
    wl_data_offer_receive(offer, kUriListType, writeEnd);
    close(writeEnd);
    d.dropOffer = offer;
    d.dropWindow = window;
    // The list is taken in by the event loop as it comes (_tovuWaylandContinueDrop): a slow
    // source never holds up the application.
    wl_display_flush(_tovu.wl.display);
}

void _tovuWaylandContinueDrop(void) {
    if (!data().drop.open) return;
    switch (_tovuWaylandReadIncoming(&data().drop)) {
        case IncomingState::More: break;
        case IncomingState::Complete: endDrop(true); break;
        case IncomingState::Failed: endDrop(false); break;
    }
}

void _tovuWaylandTerminateDrop(void) {
    TovuDataWayland& d = data();
    _tovuWaylandCloseIncoming(&d.drop);
    _tovuWaylandReleaseOffer(d.dropOffer);
    _tovuWaylandReleaseOffer(d.dragOffer);
    d.dropOffer = d.dragOffer = nullptr;
    d.dropWindow = d.dragWindow = nullptr;
    d.dragAccepted = false;
}

// Cursor objects: custom images and standard shapes, set on windows.
#include "internal.h"

namespace {

constexpr int standardShapes[] = {TOVU_ARROW_CURSOR,       TOVU_IBEAM_CURSOR,
                                  TOVU_CROSSHAIR_CURSOR,   TOVU_HAND_CURSOR,
                                  TOVU_HRESIZE_CURSOR,     TOVU_VRESIZE_CURSOR,
                                  TOVU_RESIZE_NWSE_CURSOR, TOVU_RESIZE_NESW_CURSOR,
                                  TOVU_RESIZE_ALL_CURSOR,  TOVU_NOT_ALLOWED_CURSOR};

TovuCursor* linkNewCursor() {
    TovuCursor* cursor = _tovuAllocRecord<TovuCursor>();
    cursor->next = _tovu.cursorListHead;
    _tovu.cursorListHead = cursor;
    return cursor;
}

// A cursor the backend could not make goes through the ordinary destroy path.
TovuCursor* keepIfCreated(TovuCursor* cursor, int created) {
    if (created) return cursor;
    tovuDestroyCursor(cursor);
    return nullptr;
}

}  // namespace

extern "C" TOVUAPI TovuCursor* tovuCreateCursor(const TovuImage* image, int xhot, int yhot) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);

    // The backends read width * height pixels, and X11 answers a hotspot outside the image with
    // a fatal BadMatch, so both are checked before any native call.
    if (!image || !image->pixels) {
        _tovuInputError(TOVU_INVALID_VALUE, "Invalid image");
        return nullptr;
    }
    if (image->width <= 0 || image->height <= 0) {
        _tovuInputError(TOVU_INVALID_VALUE, "Invalid image dimensions");
        return nullptr;
    }
    if (xhot < 0 || xhot >= image->width || yhot < 0 || yhot >= image->height) {
        _tovuInputError(TOVU_INVALID_VALUE, "Invalid cursor hotspot");
        return nullptr;
    }

    TovuCursor* cursor = linkNewCursor();
    return keepIfCreated(cursor, _tovuPlatformCreateCursor(cursor, image, xhot, yhot));
}

extern "C" TOVUAPI TovuCursor* tovuCreateStandardCursor(int shape) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);

    bool known = false;
    for (int standard : standardShapes) known = known || standard == shape;
    if (!known) {
        _tovuInputError(TOVU_INVALID_ENUM, "Invalid standard cursor");
        return nullptr;
    }

    TovuCursor* cursor = linkNewCursor();
    return keepIfCreated(cursor, _tovuPlatformCreateStandardCursor(cursor, shape));
}

extern "C" TOVUAPI void tovuDestroyCursor(TovuCursor* cursor) {
    _TOVU_REQUIRE_INIT();
    if (!cursor) return;

    // Windows fall back to the default cursor before the native one goes away.
    for (TovuWindow* window = _tovu.windowListHead; window; window = window->next)
        if (window->cursor == cursor) tovuSetCursor(window, nullptr);

    _tovuPlatformDestroyCursor(cursor);

    TovuCursor** link = &_tovu.cursorListHead;
    while (*link && *link != cursor) link = &(*link)->next;
    if (*link) *link = cursor->next;
    _tovuFree(cursor);
}

extern "C" TOVUAPI void tovuSetCursor(TovuWindow* window, TovuCursor* cursor) {
    _TOVU_REQUIRE_INIT();
    _tovuPlatformSetCursor(window, cursor);
    window->cursor = cursor;
}

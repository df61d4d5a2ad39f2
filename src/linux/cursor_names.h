// The names a cursor theme gives each standard shape: the freedesktop cursor naming first, then
// the X cursor font's and other themes' older names, best first. Both Linux backends load
// standard cursors from the user's theme by these names.
#pragma once

#include <tovu/tovu.h>

struct TovuCursorShapeNames {
    int shape;
    const char* names[5];
};

inline constexpr TovuCursorShapeNames _tovuCursorShapeNames[] = {
    {TOVU_ARROW_CURSOR, {"default", "left_ptr", "arrow"}},
    {TOVU_IBEAM_CURSOR, {"text", "xterm", "ibeam"}},
    {TOVU_CROSSHAIR_CURSOR, {"crosshair", "cross", "tcross"}},
    {TOVU_HAND_CURSOR, {"pointer", "hand2", "hand1", "hand", "pointing_hand"}},
    {TOVU_HRESIZE_CURSOR,
     {"ew-resize", "sb_h_double_arrow", "h_double_arrow", "col-resize", "size_hor"}},
    {TOVU_VRESIZE_CURSOR,
     {"ns-resize", "sb_v_double_arrow", "v_double_arrow", "row-resize", "size_ver"}},
    {TOVU_RESIZE_NWSE_CURSOR, {"nwse-resize", "size_fdiag", "bd_double_arrow"}},
    {TOVU_RESIZE_NESW_CURSOR, {"nesw-resize", "size_bdiag", "fd_double_arrow"}},
    {TOVU_RESIZE_ALL_CURSOR, {"all-scroll", "move", "fleur", "size_all"}},
    {TOVU_NOT_ALLOWED_CURSOR, {"not-allowed", "crossed_circle", "forbidden", "no-drop"}},
};

// The shape's names, or null for a shape without any.
inline const TovuCursorShapeNames* _tovuFindCursorShapeNames(int shape) {
    for (const TovuCursorShapeNames& entry : _tovuCursorShapeNames)
        if (entry.shape == shape) return &entry;
    return nullptr;
}

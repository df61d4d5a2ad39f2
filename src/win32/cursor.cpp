// Native cursors (from RGBA images or the system's standard shapes), the three cursor modes and
// the cursor position in client coordinates.
#include "win32/win32_internal.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <memory>

namespace {

// Scope owner for a GDI bitmap; CreateIconIndirect copies the bitmaps it is given.
class Bitmap {
public:
    // Takes ownership of the handle, which may be null: the destructor then does nothing and the
    // bool test reports the failed creation. Copying is disabled because two owners would delete
    // the same bitmap twice.
    explicit Bitmap(HBITMAP bitmap) : bitmap_(bitmap) {}
    ~Bitmap() {
        if (bitmap_) DeleteObject(bitmap_);
    }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    HBITMAP get() const { return bitmap_; }
    explicit operator bool() const { return bitmap_ != nullptr; }

private:
    HBITMAP bitmap_;
};

// Scope owner for the DC of the whole screen. It comes from GetDC, so it has to be given back with
// ReleaseDC, not DeleteDC as in AdapterDC.
class ScreenDC {
public:
    ScreenDC() : dc_(GetDC(nullptr)) {}
    ~ScreenDC() {
        if (dc_) ReleaseDC(nullptr, dc_);
    }
    ScreenDC(const ScreenDC&) = delete;
    ScreenDC& operator=(const ScreenDC&) = delete;
    HDC get() const { return dc_; }

private:
    HDC dc_;
};

// System cursor identifiers as numbers: IDC_* are pointer casts and cannot be constexpr.
struct StandardShape {
    int shape;
    WORD resource;
};

// Searched from the start by _tovuCursorResourceWin32, so the order of entries is free, but a
// shape listed twice would use its first entry.
constexpr StandardShape kStandardShapes[] = {
    {TOVU_ARROW_CURSOR, 32512},        // IDC_ARROW
    {TOVU_IBEAM_CURSOR, 32513},        // IDC_IBEAM
    {TOVU_CROSSHAIR_CURSOR, 32515},    // IDC_CROSS
    {TOVU_HAND_CURSOR, 32649},         // IDC_HAND
    {TOVU_HRESIZE_CURSOR, 32644},      // IDC_SIZEWE
    {TOVU_VRESIZE_CURSOR, 32645},      // IDC_SIZENS
    {TOVU_RESIZE_NWSE_CURSOR, 32642},  // IDC_SIZENWSE
    {TOVU_RESIZE_NESW_CURSOR, 32643},  // IDC_SIZENESW
    {TOVU_RESIZE_ALL_CURSOR, 32646},   // IDC_SIZEALL
    {TOVU_NOT_ALLOWED_CURSOR, 32648},  // IDC_NO
};

// The cursor shape only changes under the pointer when the pointer is over this window.
bool pointerOverWindow(const TovuWindow* window) {
    // WindowFromPoint names the topmost window at the point, so a window covered there by another
    // one does not count as under the pointer.
    POINT pos;
    if (!GetCursorPos(&pos)) return false;
    return WindowFromPoint(pos) == window->win32.handle;
}

// Truncation toward zero, kept within int so far-off or not-a-number positions stay defined.
int truncateToInt(double value) {
    // NaN needs its own test: it compares false with both limits and would reach the cast, which
    // is undefined for it. Ordinary values lose their fraction, so -3.7 becomes -3.
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(value);
}

}  // namespace

// Returns null for a shape that is not in the table; the value is a resource number packed into a
// pointer, not a readable string.
LPCWSTR _tovuCursorResourceWin32(int shape) {
    for (const StandardShape& entry : kStandardShapes)
        if (entry.shape == shape) return MAKEINTRESOURCEW(entry.resource);
    return nullptr;
}

// Copies the RGBA pixels into a 32-bit DIB, pairs it with an all-zero mask and has
// CreateIconIndirect build the cursor from both. Returns 0 on any failure without reporting an
// error itself, unlike _tovuPlatformCreateStandardCursor.
int _tovuPlatformCreateCursor(TovuCursor* cursor, const TovuImage* image, int xhot, int yhot) {
    if (!image->pixels || image->width <= 0 || image->height <= 0) return 0;
    const size_t pixelCount =
        static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
    if (pixelCount > SIZE_MAX / 4) return 0;

    // The V5 header is used because it has a field for an alpha mask, which the plain
    // BITMAPINFOHEADER lacks.
    BITMAPV5HEADER header;
    std::memset(&header, 0, sizeof(header));
    header.bV5Size = sizeof(header);
    header.bV5Width = image->width;
    header.bV5Height = -image->height;  // top-down rows, as the image stores them
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;

    // Will point at the DIB's own pixel memory, which belongs to the bitmap and is valid only
    // while `color` lives.
    void* bits = nullptr;
    HBITMAP colorHandle = nullptr;
    {
        ScreenDC screen;
        colorHandle = CreateDIBSection(screen.get(), reinterpret_cast<BITMAPINFO*>(&header),
                                       DIB_RGB_COLORS, &bits, nullptr, 0);
    }
    Bitmap color(colorHandle);
    if (!color || !bits) return 0;

    // Monochrome rows are padded to 16 bits. A zero AND mask lets the alpha channel decide.
    const size_t maskStride = (static_cast<size_t>(image->width) + 15) / 16 * 2;
    // CreateBitmap copies these bits, so the buffer need only last until return. For the stride, a
    // width of 16 gives 31 / 16 * 2 = 2 bytes and a width of 17 gives 32 / 16 * 2 = 4.
    std::unique_ptr<void, decltype(&std::free)> maskBits(
        std::calloc(maskStride, static_cast<size_t>(image->height)), &std::free);
    if (!maskBits) return 0;
    Bitmap mask(CreateBitmap(image->width, image->height, 1, 1, maskBits.get()));
    if (!mask) return 0;

    uint32_t* target = static_cast<uint32_t*>(bits);
    const unsigned char* source = image->pixels;
    for (size_t i = 0; i < pixelCount; ++i, source += 4) {
        // Reorders R, G, B, A bytes into the layout of the header's masks: 10 20 30 FF (hex)
        // becomes 0xFF102030. Rows of 32-bit pixels have no padding, so one running index covers
        // the image.
        target[i] = static_cast<uint32_t>(source[3]) << 24 |
                    static_cast<uint32_t>(source[0]) << 16 | static_cast<uint32_t>(source[1]) << 8 |
                    static_cast<uint32_t>(source[2]);
    }

    ICONINFO info;
    std::memset(&info, 0, sizeof(info));
    // FALSE makes this a cursor; for an icon the system ignores the hotspot and uses the centre.
    info.fIcon = FALSE;
    info.xHotspot = static_cast<DWORD>(xhot);
    info.yHotspot = static_cast<DWORD>(yhot);
    info.hbmMask = mask.get();
    info.hbmColor = color.get();
    cursor->win32.handle = CreateIconIndirect(&info);
    return cursor->win32.handle != nullptr;
}

// An unknown shape and a failed load or copy all leave the handle null and end in the same error.
int _tovuPlatformCreateStandardCursor(TovuCursor* cursor, int shape) {
    const LPCWSTR resource = _tovuCursorResourceWin32(shape);
    // A private copy of the shared system cursor, destroyed like any other cursor.
    const HCURSOR shared = resource ? LoadCursorW(nullptr, resource) : nullptr;
    cursor->win32.handle = shared ? CopyIcon(shared) : nullptr;
    if (!cursor->win32.handle) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Win32: Failed to create standard cursor");
        return 0;
    }
    return 1;
}

// Clearing the handle makes a second call harmless.
void _tovuPlatformDestroyCursor(TovuCursor* cursor) {
    if (cursor->win32.handle) DestroyIcon(cursor->win32.handle);
    cursor->win32.handle = nullptr;
}

// Acts at once only while the pointer is tracked inside the focused window, as set by
// handleMouseMove and cleared on WM_MOUSELEAVE. Otherwise the shape is left to handleSetCursor,
// which reads window->cursor.
void _tovuPlatformSetCursor(TovuWindow* window, TovuCursor* cursor) {
    if (window != _tovu.focusedWindow || window->cursorMode != TOVU_CURSOR_NORMAL ||
        !window->win32.cursorTracked)
        return;
    SetCursor(cursor ? cursor->win32.handle : LoadCursorW(nullptr, IDC_ARROW));
}

// ClipCursor takes screen coordinates, so both corners are converted: an 800 by 600 client area at
// (100, 50) gives (100, 50, 900, 650). The clip does not follow the window, hence the repeated
// calls on WM_SIZE and WM_MOVE.
void _tovuClipCursorToClientWin32(TovuWindow* window) {
    RECT clip;
    GetClientRect(window->win32.handle, &clip);
    ClientToScreen(window->win32.handle, reinterpret_cast<POINT*>(&clip.left));
    ClientToScreen(window->win32.handle, reinterpret_cast<POINT*>(&clip.right));
    ClipCursor(&clip);
}

// Does not look at cursorMode: handleFocus also calls it on focus loss, while the mode is still
// hidden or disabled, to free the pointer. The clip is lifted even when the pointer is elsewhere.
void _tovuApplyNormalCursorWin32(TovuWindow* window) {
    ClipCursor(nullptr);
    if (!pointerOverWindow(window)) return;
    SetCursor(window->cursor ? window->cursor->win32.handle : LoadCursorW(nullptr, IDC_ARROW));
}

void _tovuApplyHiddenCursorWin32(TovuWindow* window) {
    ClipCursor(nullptr);
    if (pointerOverWindow(window)) SetCursor(nullptr);
}

void _tovuApplyDisabledCursorWin32(TovuWindow* window) {
    _tovuClipCursorToClientWin32(window);
    if (pointerOverWindow(window)) SetCursor(nullptr);
}

void _tovuPlatformApplyCursorMode(TovuWindow* window) {
    switch (window->cursorMode) {
        case TOVU_CURSOR_NORMAL: _tovuApplyNormalCursorWin32(window); break;
        case TOVU_CURSOR_HIDDEN: _tovuApplyHiddenCursorWin32(window); break;
        case TOVU_CURSOR_DISABLED: _tovuApplyDisabledCursorWin32(window); break;
        default: break;
    }
    // A mode is applied to the window that has, or is just gaining, the focus.
    _tovuUpdateRawInputWin32(window, true);
}

int _tovuPlatformRawMouseMotionSupported(void) {
    return true;
}

// The flag argument is ignored; the decision reads window->rawMouseMotion, which must hold the new
// value before this call.
void _tovuPlatformSetRawMouseMotion(TovuWindow* window, bool) {
    _tovuUpdateRawInputWin32(window, window == _tovu.focusedWindow);
}

// Brings the mouse registration in line with focus, cursor mode and rawMouseMotion. It can be
// called repeatedly, since it acts only on a difference.
void _tovuUpdateRawInputWin32(TovuWindow* window, bool focused) {
    const bool wanted =
        focused && window->cursorMode == TOVU_CURSOR_DISABLED && window->rawMouseMotion;
    HWND registered = static_cast<HWND>(_tovu.win32.rawInputWindow);
    // Also returns when this window wants no raw input and another one is registered, so losing
    // focus here cannot remove the other's registration.
    if (wanted == (registered == window->win32.handle)) return;
    // Generic desktop page, mouse usage.
    RAWINPUTDEVICE device = {0x01, 0x02, 0, nullptr};
    if (wanted) {
        device.hwndTarget = window->win32.handle;
        // The window is recorded only on success. After a failure handleMouseMove keeps reporting
        // motion from WM_MOUSEMOVE, and a later call tries again.
        if (RegisterRawInputDevices(&device, 1, sizeof(device)))
            _tovu.win32.rawInputWindow = window->win32.handle;
        else
            _tovuInputError(TOVU_PLATFORM_ERROR, "Win32: Failed to register raw input device");
    } else {
        // Removal requires a null target window, which the initialiser above has left in place.
        device.dwFlags = RIDEV_REMOVE;
        RegisterRawInputDevices(&device, 1, sizeof(device));
        _tovu.win32.rawInputWindow = nullptr;
    }
}

// Leaves both outputs untouched if the position cannot be read. A pointer outside the client area
// gives negative values or values beyond its size.
void _tovuPlatformGetCursorPos(TovuWindow* window, double* xpos, double* ypos) {
    POINT pos;
    if (!GetCursorPos(&pos)) return;
    ScreenToClient(window->win32.handle, &pos);
    if (xpos) *xpos = pos.x;
    if (ypos) *ypos = pos.y;
}

// The client position must be stored before ClientToScreen overwrites it with screen coordinates.
// In an 800 by 600 window _tovuPlatformPollEvents recentres to (400, 300); a move message at (410,
// 300) then reports a motion of 10, 0.
void _tovuPlatformSetCursorPos(TovuWindow* window, double xpos, double ypos) {
    POINT pos = {truncateToInt(xpos), truncateToInt(ypos)};
    // The next mouse move of a disabled cursor measures its motion from here.
    window->win32.lastCursorPosX = pos.x;
    window->win32.lastCursorPosY = pos.y;
    ClientToScreen(window->win32.handle, &pos);
    SetCursorPos(pos.x, pos.y);
}

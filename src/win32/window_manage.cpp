// Win32 window management: the size limits and aspect ratio through WM_GETMINMAXINFO and
// WM_SIZING, icons through WM_SETICON, FlashWindowEx, the foreground window, a layered window for
// the opacity, DWM blur-behind for transparent framebuffers, and the styles of the attributes.
#include "win32/win32_internal.h"

#include <dwmapi.h>

namespace {

// Keeps a Win32 window in step with the portable window record. Setters either push a value
// straight to the system (icons, opacity, focus, flashing, topmost) or have the system, or this
// code, read the record again, so the record must hold the new limits, ratio or attributes before
// they are called. Size limits and aspect ratio are kept for client areas, and the frame's
// thickness is added when they are turned into window rectangles. The style bits are derived in
// one place and stored in the record, while the opacity's layered bit is carried across each new
// derivation. A window with a monitor set skips limits, ratio and attribute changes.
typedef HRESULT(WINAPI* PFN_tovuDwmEnableBlurBehindWindow)(HWND, const DWM_BLURBEHIND*);

// An icon of the image, or null when the system refuses it.
HICON createIcon(const TovuImage& image) {
    BITMAPV5HEADER header = {};
    header.bV5Size = sizeof(header);
    header.bV5Width = image.width;
    header.bV5Height = -image.height;  // top row first
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00ff0000;
    header.bV5GreenMask = 0x0000ff00;
    header.bV5BlueMask = 0x000000ff;
    header.bV5AlphaMask = 0xff000000;

    // CreateDIBSection points target at the bitmap's own memory, so the loop below writes the
    // pixels straight into it. The screen's device context is needed only for that call and is
    // released before the check, so neither outcome leaks it.
    unsigned char* target = nullptr;
    HDC dc = GetDC(nullptr);
    HBITMAP color = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                     reinterpret_cast<void**>(&target), nullptr, 0);
    ReleaseDC(nullptr, dc);
    if (!color) return nullptr;
    HBITMAP mask = CreateBitmap(image.width, image.height, 1, 1, nullptr);
    if (!mask) {
        DeleteObject(color);
        return nullptr;
    }
    const unsigned char* source = image.pixels;
    const size_t pixels = static_cast<size_t>(image.width) * image.height;
    for (size_t i = 0; i < pixels; i++, source += 4, target += 4) {
        // Swaps red and blue: the source is RGBA, while the masks above put blue in the lowest
        // byte. Source bytes 10 20 30 ff become 30 20 10 ff, which read as the little-endian value
        // 0xff102030.
        target[0] = source[2];
        target[1] = source[1];
        target[2] = source[0];
        target[3] = source[3];
    }
    ICONINFO info = {};
    info.fIcon = TRUE;
    info.hbmMask = mask;
    info.hbmColor = color;
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not it
    // succeeded. The caller owns the returned icon and must destroy it.
    DeleteObject(color);
    DeleteObject(mask);
    return icon;
}

// The image whose size is closest to the wanted one (by area difference).
const TovuImage* closestImage(int count, const TovuImage* images, int width, int height) {
    const TovuImage* closest = nullptr;
    long long least = 0;
    for (int i = 0; i < count; i++) {
        long long difference = static_cast<long long>(images[i].width) * images[i].height -
                               static_cast<long long>(width) * height;
        if (difference < 0) difference = -difference;
        if (!closest || difference < least) {
            closest = &images[i];
            least = difference;
        }
    }
    return closest;
}

// Keeps the frame's client area where it is while the frame changes.
void applyStyles(TovuWindow* window) {
    const HWND handle = window->win32.handle;
    RECT client;
    GetClientRect(handle, &client);
    POINT origin = {0, 0};
    ClientToScreen(handle, &origin);
    _tovuStylesFromRecordWin32(window);
    // The derived style has no WS_VISIBLE, so the bit is taken from the live window; without it a
    // shown window would lose its visible state.
    SetWindowLongW(
        handle, GWL_STYLE,
        static_cast<LONG>(window->win32.style | (GetWindowLongW(handle, GWL_STYLE) & WS_VISIBLE)));
    RECT rect = {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    AdjustWindowRectEx(&rect, window->win32.style, FALSE, window->win32.exStyle);
    // SWP_FRAMECHANGED makes the system recompute the frame, which it otherwise caches after a
    // style change. The other flags keep activation and stacking order as they were.
    SetWindowPos(handle, nullptr, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top,
                 SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOOWNERZORDER);
}

}  // namespace

// Writes only the record; putting the styles on the window is up to the caller. A window on a
// monitor or without decoration becomes a bare popup, whatever its resizable flag says.
void _tovuStylesFromRecordWin32(TovuWindow* window) {
    DWORD style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // The layered bit comes from the opacity setter and not from an attribute, so it is carried
    // over instead of being derived afresh.
    DWORD exStyle = WS_EX_APPWINDOW | (window->win32.exStyle & WS_EX_LAYERED);
    if (window->monitor || !window->decorated) {
        style |= WS_POPUP;
    } else {
        style |= WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        if (window->resizable) {
            style |= WS_MAXIMIZEBOX | WS_THICKFRAME;
            exStyle |= WS_EX_WINDOWEDGE;
        }
    }
    window->win32.style = style;
    window->win32.exStyle = exStyle;
}

// The transparent flag enters as the request and leaves as the outcome. It is cleared first, so
// each early return below reports an opaque window, and only a successful DWM call sets it again.
void _tovuApplyTransparencyWin32(TovuWindow* window) {
    if (!window->transparent) return;
    window->transparent = false;
    if (!_tovuCompositionActiveWin32() || !_tovu.win32.dwmapi.instance) return;
    auto enable = reinterpret_cast<PFN_tovuDwmEnableBlurBehindWindow>(reinterpret_cast<void*>(
        GetProcAddress(_tovu.win32.dwmapi.instance, "DwmEnableBlurBehindWindow")));
    if (!enable) return;
    // An empty blur region: DWM blends the framebuffer's alpha without blurring anything.
    HRGN region = CreateRectRgn(0, 0, -1, -1);
    DWM_BLURBEHIND blur = {};
    blur.dwFlags = DWM_BB_ENABLE | DWM_BB_BLURREGION;
    blur.fEnable = TRUE;
    blur.hRgnBlur = region;
    window->transparent = SUCCEEDED(enable(window->win32.handle, &blur));
    if (region) DeleteObject(region);
}

// Destroys only icons made from the caller's images, as the class's icons are not stored in these
// fields. Setting both to null lets the function run again without destroying a handle twice.
void _tovuFreeIconsWin32(TovuWindow* window) {
    if (window->win32.bigIcon) DestroyIcon(window->win32.bigIcon);
    if (window->win32.smallIcon) DestroyIcon(window->win32.smallIcon);
    window->win32.bigIcon = window->win32.smallIcon = nullptr;
}

// Track sizes cover the whole window, so the frame is added to each client limit: a minimum width
// of 640 with 16 pixels of frame becomes 656. A limit left at TOVU_DONT_CARE keeps the value the
// system put in info.
void _tovuMinMaxInfoWin32(TovuWindow* window, MINMAXINFO* info) {
    if (window->monitor) return;
    int frameWidth = 0, frameHeight = 0;
    _tovuOuterSizeWin32(window, 0, 0, &frameWidth, &frameHeight);
    if (window->minwidth != TOVU_DONT_CARE) info->ptMinTrackSize.x = window->minwidth + frameWidth;
    if (window->minheight != TOVU_DONT_CARE)
        info->ptMinTrackSize.y = window->minheight + frameHeight;
    if (window->maxwidth != TOVU_DONT_CARE) info->ptMaxTrackSize.x = window->maxwidth + frameWidth;
    if (window->maxheight != TOVU_DONT_CARE)
        info->ptMaxTrackSize.y = window->maxheight + frameHeight;
}

// Corrects the proposed window rectangle in place. Both ratio terms must be nonzero, since each is
// a divisor in some case.
void _tovuSizingWin32(TovuWindow* window, WPARAM edge, RECT* area) {
    if (window->monitor || window->numer == TOVU_DONT_CARE || window->denom == TOVU_DONT_CARE)
        return;
    int frameWidth = 0, frameHeight = 0;
    _tovuOuterSizeWin32(window, 0, 0, &frameWidth, &frameHeight);
    // The ratio applies to the client area, so the frame is taken off first and added back below.
    // The 64-bit type keeps the products from overflowing, and the division drops fractions: at
    // 16:9 a width of 1000 gives 562.
    const long long numer = window->numer, denom = window->denom;
    const long long width = area->right - area->left - frameWidth;
    const long long height = area->bottom - area->top - frameHeight;
    switch (edge) {
        case WMSZ_LEFT:
        case WMSZ_BOTTOMLEFT:
        case WMSZ_RIGHT:
        case WMSZ_BOTTOMRIGHT:
            // Dragging a side or a bottom corner sets the width, and the height follows by moving
            // the bottom edge, so the top stays still.
            area->bottom = area->top + frameHeight + static_cast<LONG>(width * denom / numer);
            break;
        case WMSZ_TOPLEFT:
        case WMSZ_TOPRIGHT:
            // With a top corner the height follows the width too, but the top edge moves, so that
            // the bottom stays anchored.
            area->top = area->bottom - frameHeight - static_cast<LONG>(width * denom / numer);
            break;
        case WMSZ_TOP:
        case WMSZ_BOTTOM:
            // Dragging the top or bottom sets the height, so here the width follows, by moving the
            // right edge.
            area->right = area->left + frameWidth + static_cast<LONG>(height * numer / denom);
            break;
        default: break;
    }
}

// The four limits passed in are ignored; the record is the source, so it must be updated before
// this call.
void _tovuPlatformSetWindowSizeLimits(TovuWindow* window, int, int, int, int) {
    // The next WM_GETMINMAXINFO reads the record; moving the window by nothing makes the system
    // ask at once and fit the current size.
    RECT area;
    GetWindowRect(window->win32.handle, &area);
    MoveWindow(window->win32.handle, area.left, area.top, area.right - area.left,
               area.bottom - area.top, TRUE);
}

void _tovuPlatformSetWindowAspectRatio(TovuWindow* window, int numer, int denom) {
    if (numer == TOVU_DONT_CARE || denom == TOVU_DONT_CARE) return;
    // The current size is fitted as a drag of the bottom right corner would be.
    RECT area;
    GetWindowRect(window->win32.handle, &area);
    // Reads the ratio from the record and not from the parameters, which only decide whether to
    // fit at all.
    _tovuSizingWin32(window, WMSZ_BOTTOMRIGHT, &area);
    MoveWindow(window->win32.handle, area.left, area.top, area.right - area.left,
               area.bottom - area.top, TRUE);
}

void _tovuPlatformSetWindowIcon(TovuWindow* window, int count, const TovuImage* images) {
    HICON big = nullptr, small = nullptr;
    if (count > 0) {
        const TovuImage* bigImage =
            closestImage(count, images, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
        const TovuImage* smallImage = closestImage(count, images, GetSystemMetrics(SM_CXSMICON),
                                                   GetSystemMetrics(SM_CYSMICON));
        big = createIcon(*bigImage);
        small = createIcon(*smallImage);
        // Both icons must exist before anything is replaced. On failure the one that was made is
        // destroyed, and the window keeps its former icons.
        if (!big || !small) {
            if (big) DestroyIcon(big);
            if (small) DestroyIcon(small);
            _tovuInputError(TOVU_PLATFORM_ERROR, "Win32: Failed to create icon");
            return;
        }
    } else {
        // The class's icon again.
        big = reinterpret_cast<HICON>(GetClassLongPtrW(window->win32.handle, GCLP_HICON));
        small = reinterpret_cast<HICON>(GetClassLongPtrW(window->win32.handle, GCLP_HICONSM));
    }
    SendMessageW(window->win32.handle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageW(window->win32.handle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    // The old icons are freed only after WM_SETICON has replaced them, or the window would briefly
    // use destroyed handles. The new ones are stored afterwards, because this call clears the
    // fields.
    _tovuFreeIconsWin32(window);
    if (count > 0) {
        // Class icons are left out of the record, so a later free does not destroy handles that
        // belong to the window class.
        window->win32.bigIcon = big;
        window->win32.smallIcon = small;
    }
}

void _tovuPlatformRequestWindowAttention(TovuWindow* window) {
    FLASHWINFO flash = {};
    flash.cbSize = sizeof(flash);
    flash.hwnd = window->win32.handle;
    // Flashes the taskbar button until the window comes to the foreground. The zeroed timeout
    // selects the system's default rate.
    flash.dwFlags = FLASHW_TRAY | FLASHW_TIMERNOFG;
    FlashWindowEx(&flash);
}

void _tovuPlatformFocusWindow(TovuWindow* window) {
    BringWindowToTop(window->win32.handle);
    SetForegroundWindow(window->win32.handle);
    SetFocus(window->win32.handle);
}

// Opacity is expected in 0 to 1 and is not clamped here. At 1 or more the layered bit is removed,
// so the window is drawn without alpha.
bool _tovuPlatformSetWindowOpacity(TovuWindow* window, float opacity) {
    const HWND handle = window->win32.handle;
    DWORD exStyle = static_cast<DWORD>(GetWindowLongW(handle, GWL_EXSTYLE));
    if (opacity < 1.0f) {
        exStyle |= WS_EX_LAYERED;
        SetWindowLongW(handle, GWL_EXSTYLE, static_cast<LONG>(exStyle));
        // Adding 0.5 rounds to the nearest step: 0.5 gives 127.5 + 0.5, so 128.
        const BYTE alpha = static_cast<BYTE>(opacity * 255.0f + 0.5f);
        if (!SetLayeredWindowAttributes(handle, 0, alpha, LWA_ALPHA)) {
            _tovuInputError(TOVU_PLATFORM_ERROR, "Win32: Failed to set the window opacity");
            return false;
        }
    } else {
        exStyle &= ~static_cast<DWORD>(WS_EX_LAYERED);
        SetWindowLongW(handle, GWL_EXSTYLE, static_cast<LONG>(exStyle));
    }
    // Copies only the layered bit into the record, so that the next style derivation keeps it.
    window->win32.exStyle = (window->win32.exStyle & ~static_cast<unsigned long>(WS_EX_LAYERED)) |
                            (exStyle & WS_EX_LAYERED);
    return true;
}

void _tovuPlatformSetWindowAttrib(TovuWindow* window, int attrib, bool value) {
    // Floating is a matter of stacking order, so it needs no new styles. The zero position and
    // size are ignored because of the flags.
    if (attrib == TOVU_FLOATING) {
        if (window->monitor) return;
        SetWindowPos(window->win32.handle, value ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
        return;
    }
    if (window->monitor) return;
    // The value is not used for the other attributes: the styles are derived again from the
    // record, which must already hold it.
    applyStyles(window);
}

int _tovuPlatformWindowHovered(TovuWindow* window) {
    POINT point;
    // WindowFromPoint takes screen coordinates, so it must run before ScreenToClient rewrites the
    // point. It also rules out a window covered by another at the cursor.
    if (!GetCursorPos(&point) || WindowFromPoint(point) != window->win32.handle) return false;
    RECT area;
    GetClientRect(window->win32.handle, &area);
    ScreenToClient(window->win32.handle, &point);
    // The title bar and borders belong to the same window, so the client rectangle is tested as
    // well. PtInRect leaves out the right and bottom edges.
    return PtInRect(&area, point);
}

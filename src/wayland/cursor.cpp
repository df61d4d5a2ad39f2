// Cursor images on Wayland: standard shapes from the user's cursor theme (libwayland-cursor),
// image cursors from the application's pixels in shm buffers, and the one surface the pointer
// shows them on. A client sets the pointer's image itself whenever the pointer enters one of
// its surfaces; until then the compositor shows nothing of its own there.
#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <iterator>

#include "linux/cursor_names.h"
#include "wayland/wayland_internal.h"

namespace {

// The shapes of TovuLibraryWayland::decorationCursors, in order.
constexpr int kDecorationShapes[] = {TOVU_ARROW_CURSOR, TOVU_HRESIZE_CURSOR, TOVU_VRESIZE_CURSOR,
                                     TOVU_RESIZE_NWSE_CURSOR, TOVU_RESIZE_NESW_CURSOR};

// The size a user without XCURSOR_SIZE gets from every toolkit.
constexpr int kDefaultCursorSize = 24;

int themeSize(void) {
    const char* text = getenv("XCURSOR_SIZE");
    if (!text || !*text) return kDefaultCursorSize;
    char* end = nullptr;
    const long size = strtol(text, &end, 10);
    // Nonsense (and sizes no theme has, which would only fill memory) is ignored.
    if (*end != '\0' || size <= 0 || size > 1024) return kDefaultCursorSize;
    return static_cast<int>(size);
}

constexpr int kScaledThemes =
    static_cast<int>(sizeof(_tovu.wl.scaledCursorThemes) / sizeof(_tovu.wl.scaledCursorThemes[0]));

// Larger scales than the library keeps themes for get the largest it keeps.
int clampScale(int scale) {
    if (scale < 1 || _tovu.wl.compositorVersion < WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION)
        return 1;
    return scale > kScaledThemes + 1 ? kScaledThemes + 1 : scale;
}

wl_cursor_theme* themeAt(int scale) {
    scale = clampScale(scale);
    return scale == 1 ? _tovu.wl.cursorTheme : _tovu.wl.scaledCursorThemes[scale - 2];
}

wl_cursor* themedCursor(wl_cursor_theme* loaded, int shape) {
    const TovuCursorShapeNames* entry = _tovuFindCursorShapeNames(shape);
    if (!loaded || !entry) return nullptr;
    for (const char* name : entry->names) {
        if (!name) break;
        // Cursors without images are no use; a theme may have empty entries.
        wl_cursor* cursor = _tovuWlCursor.theme_get_cursor(loaded, name);
        if (cursor && cursor->image_count > 0) return cursor;
    }
    return nullptr;
}

// What a theme cursor shows: its first image (an animated one stays on its first frame).
bool describeThemed(wl_cursor* themed, TovuCursorWayland* out) {
    wl_cursor_image* image = themed->images[0];
    out->buffer = _tovuWlCursor.image_get_buffer(image);
    out->width = static_cast<int>(image->width);
    out->height = static_cast<int>(image->height);
    out->xhot = static_cast<int>(image->hotspot_x);
    out->yhot = static_cast<int>(image->hotspot_y);
    return out->buffer != nullptr;
}

// The theme's cursor of the shape at the scale, when its image is whole at that scale (a theme
// without images of that size may give smaller ones).
bool describeScaled(int shape, int scale, TovuCursorWayland* out) {
    wl_cursor* themed = themedCursor(themeAt(scale), shape);
    if (!themed || !describeThemed(themed, out)) return false;
    scale = clampScale(scale);
    return out->width % scale == 0 && out->height % scale == 0;
}

// The shm file of an image cursor, closed on every path out.
struct FileOwner {
    int fd = -1;
    ~FileOwner() {
        if (fd >= 0) close(fd);
    }
};

// The application's straight RGBA pixels as the premultiplied ARGB8888 wl_shm takes.
void convertPixels(const TovuImage* image, uint32_t* target) {
    const size_t count = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
    const unsigned char* source = image->pixels;
    for (size_t i = 0; i < count; i++, source += 4) {
        const uint32_t alpha = source[3];
        auto premultiply = [alpha](uint32_t channel) { return (channel * alpha + 127) / 255; };
        target[i] = alpha << 24 | premultiply(source[0]) << 16 | premultiply(source[1]) << 8 |
                    premultiply(source[2]);
    }
}

wl_buffer* createImageBuffer(const TovuImage* image) {
    if (!_tovu.wl.shm) {
        _tovuInputError(TOVU_PLATFORM_ERROR,
                        "Wayland: The compositor offers no wl_shm for cursor images");
        return nullptr;
    }
    const size_t stride = static_cast<size_t>(image->width) * 4;
    const size_t size = stride * static_cast<size_t>(image->height);
    // A pool's size and a buffer's stride are 32-bit signed on the wire.
    if (static_cast<size_t>(image->width) > INT32_MAX / 4 ||
        size / stride != static_cast<size_t>(image->height) || size > INT32_MAX) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Wayland: The cursor image is too large");
        return nullptr;
    }

    FileOwner file;
    file.fd = memfd_create("tovu-cursor", MFD_CLOEXEC);
    if (file.fd < 0 || ftruncate(file.fd, static_cast<off_t>(size)) != 0) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Wayland: Failed to create the cursor image: %s",
                        strerror(errno));
        return nullptr;
    }
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, file.fd, 0);
    if (pixels == MAP_FAILED) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Wayland: Failed to map the cursor image: %s",
                        strerror(errno));
        return nullptr;
    }
    convertPixels(image, static_cast<uint32_t*>(pixels));
    munmap(pixels, size);

    // The pool hands the file to the compositor (libwayland sends a duplicate of it); the
    // buffer keeps the memory alive there after the pool is gone.
    wl_shm_pool* pool = wl_shm_create_pool(_tovu.wl.shm, file.fd, static_cast<int32_t>(size));
    wl_buffer* buffer = wl_shm_pool_create_buffer(
        pool, 0, image->width, image->height, static_cast<int32_t>(stride), WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    return buffer;
}

// Points the pointer at the cursor surface showing `image`, committing the image only when it
// changed. The serial is the pointer's last enter, as set_cursor requires.
// Its pixels are `scale` to the surface's unit; the hotspot is in surface units.
void showImage(const TovuCursorWayland& image, int scale) {
    TovuLibraryWayland& wl = _tovu.wl;
    if (!wl.cursorSurface) return;
    if (wl.cursorSurfaceBuffer != image.buffer || wl.cursorSurfaceScale != scale) {
        if (wl.cursorSurfaceScale != scale) wl_surface_set_buffer_scale(wl.cursorSurface, scale);
        wl_surface_attach(wl.cursorSurface, image.buffer, 0, 0);
        wl_surface_damage(wl.cursorSurface, 0, 0, image.width / scale, image.height / scale);
        wl_surface_commit(wl.cursorSurface);
        wl.cursorSurfaceBuffer = image.buffer;
        wl.cursorSurfaceScale = scale;
    }
    wl_pointer_set_cursor(wl.pointer, wl.pointerEnterSerial, wl.cursorSurface, image.xhot / scale,
                          image.yhot / scale);
}

// A theme cursor at the window's scale, else at scale 1.
void showThemed(const TovuWindow* window, int shape, const TovuCursorWayland* unscaled) {
    const int scale = clampScale(_tovuWaylandCursorScale(window));
    TovuCursorWayland scaled{};
    if (scale > 1 && describeScaled(shape, scale, &scaled)) {
        showImage(scaled, scale);
        return;
    }
    if (unscaled) showImage(*unscaled, 1);
}

// The buffers of the shape's image in every scaled theme loaded, made now rather than when
// the pointer enters.
void prepareScaled(int shape) {
    TovuCursorWayland ignored{};
    for (int i = 0; i < kScaledThemes; i++)
        if (_tovu.wl.scaledCursorThemes[i]) describeScaled(shape, i + 2, &ignored);
}

}  // namespace

void _tovuWaylandShowCursor(TovuWindow* window, TovuCursor* cursor) {
    TovuLibraryWayland& wl = _tovu.wl;
    if (!wl.pointer || wl.pointerFocus != window) return;

    // A hidden cursor, and a disabled one while its window has the focus, show nothing.
    const bool held = window->cursorMode == TOVU_CURSOR_DISABLED && _tovu.focusedWindow == window;
    if (window->cursorMode == TOVU_CURSOR_HIDDEN || held) {
        wl_pointer_set_cursor(wl.pointer, wl.pointerEnterSerial, nullptr, 0, 0);
        return;
    }
    // The application gave an image cursor's pixels: they are shown one to a unit.
    if (cursor && !cursor->wl.themed) {
        showImage(cursor->wl, 1);
        return;
    }
    if (cursor) {
        showThemed(window, cursor->wl.shape, &cursor->wl);
        return;
    }
    // Without a cursor of its own a window shows the theme's arrow, as an X window shows its
    // parent's cursor.
    _tovuWaylandShowArrowCursor(window);
}

void _tovuWaylandShowArrowCursor(const TovuWindow* window) {
    _tovuWaylandShowDecorationCursor(window, TOVU_ARROW_CURSOR);
}

void _tovuWaylandShowDecorationCursor(const TovuWindow* window, int shape) {
    TovuLibraryWayland& wl = _tovu.wl;
    wl_cursor* themed = nullptr;
    for (size_t i = 0; i < std::size(kDecorationShapes); i++)
        if (kDecorationShapes[i] == shape) themed = wl.decorationCursors[i];
    // A theme without the resize arrows shows its arrow there.
    if (!themed) {
        shape = TOVU_ARROW_CURSOR;
        themed = wl.decorationCursors[0];
    }
    TovuCursorWayland image{};
    const bool have = themed && describeThemed(themed, &image);
    if (wl.pointer) showThemed(window, shape, have ? &image : nullptr);
}

void _tovuWaylandPrepareCursorScale(int scale) {
    TovuLibraryWayland& wl = _tovu.wl;
    scale = clampScale(scale);
    if (scale == 1 || !wl.shm || wl.scaledCursorThemes[scale - 2]) return;
    const char* name = getenv("XCURSOR_THEME");
    wl.scaledCursorThemes[scale - 2] =
        _tovuWlCursor.theme_load(name && *name ? name : nullptr, themeSize() * scale, wl.shm);
    if (!wl.scaledCursorThemes[scale - 2]) return;
    for (int shape : kDecorationShapes) prepareScaled(shape);
    for (TovuCursor* cursor = _tovu.cursorListHead; cursor; cursor = cursor->next)
        if (cursor->wl.themed) prepareScaled(cursor->wl.shape);
}

void _tovuWaylandInitCursors(void) {
    // Once for the library's life, and not while events are dispatched, which allocate nothing.
    TovuLibraryWayland& wl = _tovu.wl;
    wl.cursorSurface = wl_compositor_create_surface(wl.compositor);
    if (!wl.shm) return;
    const char* name = getenv("XCURSOR_THEME");
    // An unknown theme leaves the default one (or libwayland-cursor's own few cursors).
    wl.cursorTheme = _tovuWlCursor.theme_load(name && *name ? name : nullptr, themeSize(), wl.shm);
    wl.cursorSurfaceScale = 1;
    // libwayland-cursor makes a cursor's buffer when it is first asked for: the decorations'
    // cursors' now, so that showing one at a pointer's entry or motion makes nothing.
    for (size_t i = 0; i < std::size(kDecorationShapes); i++) {
        wl.decorationCursors[i] = themedCursor(wl.cursorTheme, kDecorationShapes[i]);
        TovuCursorWayland image{};
        if (wl.decorationCursors[i] && !describeThemed(wl.decorationCursors[i], &image))
            wl.decorationCursors[i] = nullptr;
    }
}

void _tovuWaylandTerminateCursors(void) {
    TovuLibraryWayland& wl = _tovu.wl;
    if (wl.cursorSurface) wl_surface_destroy(wl.cursorSurface);
    // The theme's buffers go with it.
    if (wl.cursorTheme) _tovuWlCursor.theme_destroy(wl.cursorTheme);
    for (wl_cursor_theme*& theme : wl.scaledCursorThemes) {
        if (theme) _tovuWlCursor.theme_destroy(theme);
        theme = nullptr;
    }
    wl.cursorSurface = nullptr;
    wl.cursorSurfaceBuffer = nullptr;
    wl.cursorTheme = nullptr;
    for (wl_cursor*& cursor : wl.decorationCursors) cursor = nullptr;
}

int _tovuWaylandCreateCursor(TovuCursor* cursor, const TovuImage* image, int xhot, int yhot) {
    cursor->wl.buffer = createImageBuffer(image);
    if (!cursor->wl.buffer) return false;
    cursor->wl.width = image->width;
    cursor->wl.height = image->height;
    cursor->wl.xhot = xhot;
    cursor->wl.yhot = yhot;
    return true;
}

int _tovuWaylandCreateStandardCursor(TovuCursor* cursor, int shape) {
    if (!_tovu.wl.cursorTheme) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Wayland: No cursor theme could be loaded");
        return false;
    }
    wl_cursor* themed = themedCursor(_tovu.wl.cursorTheme, shape);
    if (!themed) {
        _tovuInputError(TOVU_CURSOR_UNAVAILABLE, "Wayland: The cursor theme lacks the shape");
        return false;
    }
    if (!describeThemed(themed, &cursor->wl)) {
        cursor->wl = TovuCursorWayland{};
        _tovuInputError(TOVU_PLATFORM_ERROR, "Wayland: Failed to create standard cursor");
        return false;
    }
    cursor->wl.themed = themed;
    cursor->wl.shape = shape;
    prepareScaled(shape);
    return true;
}

void _tovuWaylandDestroyCursor(TovuCursor* cursor) {
    TovuLibraryWayland& wl = _tovu.wl;
    // Only image cursors own their buffer; the cursor surface lets go of it first.
    if (!cursor->wl.buffer || cursor->wl.themed) return;
    if (wl.cursorSurface && wl.cursorSurfaceBuffer == cursor->wl.buffer) {
        wl_surface_attach(wl.cursorSurface, nullptr, 0, 0);
        wl_surface_commit(wl.cursorSurface);
        wl.cursorSurfaceBuffer = nullptr;
    }
    wl_buffer_destroy(cursor->wl.buffer);
    cursor->wl.buffer = nullptr;
}

void _tovuWaylandSetCursor(TovuWindow* window, TovuCursor* cursor) {
    // In the hidden and disabled modes nothing changes on screen: the mode shows the cursor
    // once it is normal again.
    _tovuWaylandShowCursor(window, cursor);
    wl_display_flush(_tovu.wl.display);
}

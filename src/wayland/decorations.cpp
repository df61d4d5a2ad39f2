// Window decorations on Wayland. Where the compositor offers xdg-decoration the library asks it to
// draw them and follows its answer; otherwise (weston, for one) the library draws its own: a title
// bar with the title and a close button, and borders that resize, as four subsurfaces around the
// window's surface, which keeps its EGL buffer and its size. The window size stays the content
// size; the window geometry the compositor sees includes the decorations.
#include <linux/input-event-codes.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include "wayland/decoration_font.h"
#include "wayland/wayland_internal.h"

namespace {

constexpr int kBorder = 4;        // the resizing edge left, right, below and above the title bar
constexpr int kTitleHeight = 24;  // the title bar, between the top edge and the content
constexpr int kCorner = 16;       // how far along an edge from a corner a press resizes both ways
constexpr int kGlyphScale = 1;
constexpr int kCloseInset = 4, kCloseMarkInset = 8;  // the close button's box and its cross

enum Part { kTop, kLeft, kRight, kBottom };

struct Colours {
    uint32_t frame, text, closeBox, closeMark;
};
constexpr Colours kActive = {0xff2f343f, 0xffeceff4, 0xffc0392b, 0xffffffff};
constexpr Colours kInactive = {0xff8b9099, 0xffdde0e5, 0xffa3a7ae, 0xffeceff4};

struct Rect {
    int x, y, width, height;
    bool contains(int px, int py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
};

// A part's place relative to the top left corner of the content.
Rect partRect(const TovuWindow* window, int part) {
    const int w = window->wl.width, h = window->wl.height;
    switch (part) {
        case kTop:
            return {-kBorder, -(kTitleHeight + kBorder), w + 2 * kBorder, kTitleHeight + kBorder};
        case kLeft: return {-kBorder, 0, kBorder, h};
        case kRight: return {w, 0, kBorder, h};
        default: return {-kBorder, h, w + 2 * kBorder, kBorder};
    }
}

// The close button in frame coordinates (origin at the frame's top left corner): a square as
// high as the title bar at its right end, ending where the content does.
Rect closeRect(const TovuWindow* window) {
    return {kBorder + window->wl.width - kTitleHeight, kBorder, kTitleHeight, kTitleHeight};
}

bool drawsDecorations(const TovuWindow* window) {
    const TovuDecorationsWayland& d = window->wl.decorations;
    if (!window->decorated || d.failed || !_tovu.wl.subcompositor || !_tovu.wl.shm) return false;
    // A compositor with xdg-decoration draws them unless it answered that the client should.
    if (_tovu.wl.decorationManager && d.serverSide) return false;
    return !(window->monitor || d.fullscreen);
}

// ---- painting ----

struct Canvas {
    uint32_t* pixels;
    int width, height;
    Rect origin;  // the part's place, to paint in frame coordinates

    void fill(Rect r, uint32_t colour) {
        const int x0 = r.x - origin.x, y0 = r.y - origin.y;
        for (int y = y0 < 0 ? 0 : y0; y < y0 + r.height && y < height; y++)
            for (int x = x0 < 0 ? 0 : x0; x < x0 + r.width && x < width; x++)
                pixels[y * width + x] = colour;
    }
    void glyph(int x, int y, const uint8_t* rows, uint32_t colour) {
        for (int row = 0; row < kGlyphHeightPx(); row++)
            for (int column = 0; column < tovu_font::kGlyphWidth; column++)
                if (rows[row / kGlyphScale] & (0x10 >> column))
                    fill({x + column * kGlyphScale, y + row, kGlyphScale, 1}, colour);
    }
    static constexpr int kGlyphHeightPx() { return tovu_font::kGlyphHeight * kGlyphScale; }
};

// The next code point of UTF-8 text; a malformed sequence counts as one byte that no glyph has.
uint32_t nextCodepoint(const unsigned char*& text) {
    const unsigned char lead = *text++;
    if (lead < 0x80) return lead;
    const int extra = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : -1;
    if (extra < 0) return 0xfffd;
    uint32_t codepoint = lead & (0x3f >> extra);
    for (int i = 0; i < extra; i++) {
        if ((*text & 0xc0) != 0x80) return 0xfffd;
        codepoint = (codepoint << 6) | (*text++ & 0x3f);
    }
    return codepoint;
}

void paintTitleBar(Canvas& canvas, const TovuWindow* window, const Colours& colours) {
    const Rect close = closeRect(window);
    canvas.fill({close.x + kCloseInset, close.y + kCloseInset, close.width - 2 * kCloseInset,
                 close.height - 2 * kCloseInset},
                colours.closeBox);
    // The cross: two diagonals two pixels wide.
    const int markSize = close.width - 2 * kCloseMarkInset;
    for (int i = 0; i < markSize; i++) {
        const int x = close.x + kCloseMarkInset + i, y = close.y + kCloseMarkInset;
        canvas.fill({x, y + i, 2, 1}, colours.closeMark);
        canvas.fill({x, y + markSize - 1 - i, 2, 1}, colours.closeMark);
    }

    // The title, centred in the room left of the button, cut off where it does not fit.
    constexpr int advance = (tovu_font::kGlyphWidth + 1) * kGlyphScale;
    const int left = kBorder + 8, right = close.x - 4;
    const char* title = window->wl.title ? window->wl.title : "";
    int count = 0;
    for (const auto* p = reinterpret_cast<const unsigned char*>(title); *p; count++)
        nextCodepoint(p);
    const int room = right - left;
    const int fits = room > 0 ? room / advance : 0;
    if (count > fits) count = fits;
    const int textWidth = count * advance - kGlyphScale;
    int x = textWidth > 0 && textWidth < room ? left + (room - textWidth) / 2 : left;
    const int y = kBorder + (kTitleHeight - Canvas::kGlyphHeightPx()) / 2;
    const auto* p = reinterpret_cast<const unsigned char*>(title);
    for (int i = 0; i < count; i++, x += advance)
        canvas.glyph(x, y, tovu_font::glyphRows(nextCodepoint(p)), colours.text);
}

// ---- buffers ----

void handleBufferRelease(void* data, wl_buffer* buffer);
const wl_buffer_listener kBufferListener = {handleBufferRelease};

void destroyBuffers(TovuDecorationBuffersWayland& set) {
    for (int part = 0; part < TOVU_DECORATION_PARTS; part++) {
        if (set.buffers[part]) wl_buffer_destroy(set.buffers[part]);
        set.buffers[part] = nullptr;
        set.widths[part] = set.heights[part] = 0;
        set.busy[part] = false;
    }
}

void destroySet(TovuDecorationBuffersWayland& set) {
    destroyBuffers(set);
    if (set.pool) {
        wl_shm_pool_destroy(set.pool);
        munmap(set.pixels, set.size);
    }
    set = TovuDecorationBuffersWayland{};
}

bool setBusy(const TovuDecorationBuffersWayland& set) {
    for (bool busy : set.busy)
        if (busy) return true;
    return false;
}

// The bytes of the four parts around content of the given size.
size_t framePixelBytes(int width, int height) {
    const size_t across = static_cast<size_t>(width + 2 * kBorder);
    return 4 * (across * (kTitleHeight + 2 * kBorder) + 2 * kBorder * static_cast<size_t>(height));
}

// Room for `size` bytes of pixels. A new pool holds a frame as large as the largest output at
// least, so that resizing a window within it (configures, in event dispatch) makes no new one.
bool reservePool(TovuDecorationBuffersWayland& set, size_t size) {
    if (set.pool && set.size >= size) return true;
    destroySet(set);
    for (int i = 0; i < _tovu.wl.outputCount; i++) {
        const TovuOutputWayland& output = _tovu.wl.outputs[i];
        const size_t largest = framePixelBytes(output.modeWidth, output.modeHeight);
        if (largest > size) size = largest;
    }
    size += size / 4;
    const int fd = memfd_create("tovu-decorations", MFD_CLOEXEC);
    if (fd < 0) return false;
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        return false;
    }
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        close(fd);
        return false;
    }
    set.pixels = pixels;
    set.size = size;
    // The compositor gets its own copy of the file; the mapping keeps the memory here.
    set.pool = wl_shm_create_pool(_tovu.wl.shm, fd, static_cast<int32_t>(size));
    close(fd);
    return true;
}

// The buffers of the set at the parts' sizes, one after another in its pool.
bool prepareBuffers(TovuWindow* window, TovuDecorationBuffersWayland& set, const Rect* rects) {
    size_t size = 0;
    bool same = set.pool != nullptr;
    for (int part = 0; part < TOVU_DECORATION_PARTS; part++) {
        size += static_cast<size_t>(rects[part].width) * rects[part].height * 4;
        same = same && set.widths[part] == rects[part].width &&
               set.heights[part] == rects[part].height;
    }
    if (same) return true;
    destroyBuffers(set);
    if (!reservePool(set, size)) return false;
    size_t offset = 0;
    for (int part = 0; part < TOVU_DECORATION_PARTS; part++) {
        const Rect& r = rects[part];
        set.buffers[part] =
            wl_shm_pool_create_buffer(set.pool, static_cast<int32_t>(offset), r.width, r.height,
                                      r.width * 4, WL_SHM_FORMAT_ARGB8888);
        wl_buffer_add_listener(set.buffers[part], &kBufferListener, window);
        set.widths[part] = r.width;
        set.heights[part] = r.height;
        offset += static_cast<size_t>(r.width) * r.height * 4;
    }
    return true;
}

void handleBufferRelease(void* data, wl_buffer* buffer) {
    auto* window = static_cast<TovuWindow*>(data);
    TovuDecorationsWayland& d = window->wl.decorations;
    for (TovuDecorationBuffersWayland& set : d.sets)
        for (int part = 0; part < TOVU_DECORATION_PARTS; part++)
            if (set.buffers[part] == buffer) set.busy[part] = false;
    if (d.redrawPending) _tovuWaylandDrawDecorations(window);
}

bool createSurfaces(TovuWindow* window) {
    TovuDecorationsWayland& d = window->wl.decorations;
    for (int part = 0; part < TOVU_DECORATION_PARTS; part++) {
        d.surfaces[part] = wl_compositor_create_surface(_tovu.wl.compositor);
        if (!d.surfaces[part]) return false;
        d.subsurfaces[part] = wl_subcompositor_get_subsurface(_tovu.wl.subcompositor,
                                                              d.surfaces[part], window->wl.surface);
        if (!d.subsurfaces[part]) return false;
    }
    return true;
}

void setGeometry(TovuWindow* window, int left, int top, int right, int bottom) {
    xdg_surface_set_window_geometry(window->wl.xdgSurface, -left, -top,
                                    window->wl.width + left + right,
                                    window->wl.height + top + bottom);
}

void hideParts(TovuWindow* window) {
    TovuDecorationsWayland& d = window->wl.decorations;
    for (wl_surface* surface : d.surfaces) {
        if (!surface) continue;
        wl_surface_attach(surface, nullptr, 0, 0);
        wl_surface_commit(surface);
    }
    d.shown = false;
    if (window->wl.xdgSurface) {
        setGeometry(window, 0, 0, 0, 0);
        wl_surface_commit(window->wl.surface);
    }
}

void failDecorations(TovuWindow* window) {
    window->wl.decorations.failed = true;
    _tovuInputError(TOVU_PLATFORM_ERROR, "Wayland: Failed to create the window's decorations");
    hideParts(window);
}

// ---- xdg-decoration ----

void handleDecorationConfigure(void* data, zxdg_toplevel_decoration_v1*, uint32_t mode) {
    auto* window = static_cast<TovuWindow*>(data);
    // Takes effect with the xdg_surface configure that follows.
    window->wl.decorations.serverSide = mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE;
}
const zxdg_toplevel_decoration_v1_listener kDecorationListener = {handleDecorationConfigure};

// ---- pointer ----

enum class Region { None, Move, Resize, Close };

struct Hit {
    Region region;
    uint32_t edges;
};

Hit hitTest(const TovuWindow* window, double x, double y) {
    const int fx = static_cast<int>(x), fy = static_cast<int>(y);
    const int width = window->wl.width + 2 * kBorder;
    const int height = window->wl.height + kTitleHeight + 2 * kBorder;
    const TovuDecorationsWayland& d = window->wl.decorations;
    uint32_t edges = 0;
    if (window->resizable && !d.maximized) {
        if (fx < kBorder) edges |= XDG_TOPLEVEL_RESIZE_EDGE_LEFT;
        if (fx >= width - kBorder) edges |= XDG_TOPLEVEL_RESIZE_EDGE_RIGHT;
        if (fy < kBorder) edges |= XDG_TOPLEVEL_RESIZE_EDGE_TOP;
        if (fy >= height - kBorder) edges |= XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM;
        // Near a corner an edge resizes both ways.
        if (edges & (XDG_TOPLEVEL_RESIZE_EDGE_LEFT | XDG_TOPLEVEL_RESIZE_EDGE_RIGHT)) {
            if (fy < kCorner) edges |= XDG_TOPLEVEL_RESIZE_EDGE_TOP;
            if (fy >= height - kCorner) edges |= XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM;
        }
        if (edges & (XDG_TOPLEVEL_RESIZE_EDGE_TOP | XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM)) {
            if (fx < kCorner) edges |= XDG_TOPLEVEL_RESIZE_EDGE_LEFT;
            if (fx >= width - kCorner) edges |= XDG_TOPLEVEL_RESIZE_EDGE_RIGHT;
        }
    }
    if (edges) return {Region::Resize, edges};
    if (closeRect(window).contains(fx, fy)) return {Region::Close, 0};
    return {Region::Move, 0};
}

TovuWindow* windowOfDecoration(wl_surface* surface, int* part) {
    if (!surface) return nullptr;
    for (TovuWindow* window = _tovu.windowListHead; window; window = window->next)
        for (int i = 0; i < TOVU_DECORATION_PARTS; i++)
            if (window->wl.decorations.surfaces[i] == surface) {
                *part = i;
                return window;
            }
    return nullptr;
}

void setPointerPosition(double x, double y) {
    TovuWindow* window = _tovu.wl.decorationFocus;
    const Rect r = partRect(window, _tovu.wl.decorationPart);
    // Frame coordinates: the frame's top left corner is (-kBorder, -(kTitleHeight + kBorder)).
    _tovu.wl.decorationX = x + r.x + kBorder;
    _tovu.wl.decorationY = y + r.y + kTitleHeight + kBorder;
}

}  // namespace

void _tovuWaylandGetWindowFrameSize(TovuWindow* window, int* left, int* top, int* right,
                                    int* bottom) {
    const bool drawn = drawsDecorations(window);
    if (left) *left = drawn ? kBorder : 0;
    if (top) *top = drawn ? kTitleHeight + kBorder : 0;
    if (right) *right = drawn ? kBorder : 0;
    if (bottom) *bottom = drawn ? kBorder : 0;
}

void _tovuWaylandAttachDecorations(TovuWindow* window) {
    TovuDecorationsWayland& d = window->wl.decorations;
    if (!_tovu.wl.decorationManager) return;
    d.toplevelDecoration = zxdg_decoration_manager_v1_get_toplevel_decoration(
        _tovu.wl.decorationManager, window->wl.toplevel);
    zxdg_toplevel_decoration_v1_add_listener(d.toplevelDecoration, &kDecorationListener, window);
    // Until the compositor answers, it is taken at its word: what was asked for.
    d.serverSide = window->decorated;
    zxdg_toplevel_decoration_v1_set_mode(
        d.toplevelDecoration, window->decorated ? ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE
                                                : ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
}

void _tovuWaylandDetachDecorations(TovuWindow* window) {
    TovuDecorationsWayland& d = window->wl.decorations;
    // xdg-decoration asks for this before the toplevel goes.
    if (d.toplevelDecoration) zxdg_toplevel_decoration_v1_destroy(d.toplevelDecoration);
    d.toplevelDecoration = nullptr;
}

void _tovuWaylandDestroyDecorations(TovuWindow* window) {
    TovuDecorationsWayland& d = window->wl.decorations;
    _tovuWaylandDetachDecorations(window);
    if (_tovu.wl.decorationFocus == window) {
        _tovu.wl.decorationFocus = nullptr;
        _tovu.wl.closePressed = false;
    }
    for (int part = 0; part < TOVU_DECORATION_PARTS; part++) {
        if (d.subsurfaces[part]) wl_subsurface_destroy(d.subsurfaces[part]);
        if (d.surfaces[part]) wl_surface_destroy(d.surfaces[part]);
    }
    for (TovuDecorationBuffersWayland& set : d.sets) destroySet(set);
    d = TovuDecorationsWayland{};
}

void _tovuWaylandDecorationStates(TovuWindow* window, const wl_array* states) {
    TovuDecorationsWayland& d = window->wl.decorations;
    d.pendingFullscreen = d.pendingMaximized = false;
    const auto* state = static_cast<const uint32_t*>(states->data);
    for (size_t i = 0; i < states->size / sizeof(uint32_t); i++) {
        if (state[i] == XDG_TOPLEVEL_STATE_FULLSCREEN) d.pendingFullscreen = true;
        if (state[i] == XDG_TOPLEVEL_STATE_MAXIMIZED) d.pendingMaximized = true;
    }
}

bool _tovuWaylandConfigureDecorations(TovuWindow* window) {
    TovuDecorationsWayland& d = window->wl.decorations;
    const bool before = drawsDecorations(window);
    d.fullscreen = d.pendingFullscreen;
    d.maximized = d.pendingMaximized;
    return drawsDecorations(window) != before;
}

void _tovuWaylandDrawDecorations(TovuWindow* window) {
    TovuDecorationsWayland& d = window->wl.decorations;
    if (!window->wl.toplevel || !window->wl.configured) return;
    if (!drawsDecorations(window)) {
        if (d.shown) hideParts(window);
        return;
    }
    if (!d.surfaces[0] && !createSurfaces(window)) return failDecorations(window);

    TovuDecorationBuffersWayland* set = nullptr;
    for (TovuDecorationBuffersWayland& candidate : d.sets)
        if (!setBusy(candidate)) set = &candidate;
    // Drawn again when the compositor lets go of one.
    d.redrawPending = !set;
    if (!set) return;

    Rect rects[TOVU_DECORATION_PARTS];
    for (int part = 0; part < TOVU_DECORATION_PARTS; part++) rects[part] = partRect(window, part);
    if (!prepareBuffers(window, *set, rects)) return failDecorations(window);

    // Drawn as the window's focus is (the keyboard's, or the shell's activation without one).
    const Colours& colours = window->wl.activated ? kActive : kInactive;
    auto* pixels = static_cast<uint32_t*>(set->pixels);
    for (int part = 0; part < TOVU_DECORATION_PARTS; part++) {
        const Rect& r = rects[part];
        // Frame coordinates of the part's top left corner.
        Canvas canvas{pixels,
                      r.width,
                      r.height,
                      {r.x + kBorder, r.y + kTitleHeight + kBorder, r.width, r.height}};
        canvas.fill(canvas.origin, colours.frame);
        if (part == kTop) paintTitleBar(canvas, window, colours);
        pixels += r.width * r.height;

        wl_subsurface_set_position(d.subsurfaces[part], r.x, r.y);
        wl_surface_attach(d.surfaces[part], set->buffers[part], 0, 0);
        wl_surface_damage(d.surfaces[part], 0, 0, r.width, r.height);
        wl_surface_commit(d.surfaces[part]);
        set->busy[part] = true;
    }
    d.shown = true;
    // The subsurfaces' new state and the geometry apply with the window surface's commit; the
    // window's own buffer stays as it is until the application draws the next frame.
    setGeometry(window, kBorder, kTitleHeight + kBorder, kBorder, kBorder);
    wl_surface_commit(window->wl.surface);
    // Sent at once, as the title or focus change that asked for it is; libwayland also holds a
    // copy of a new pool's file until then.
    wl_display_flush(_tovu.wl.display);
}

namespace {

// The cursor a place of the frame shows: the resize arrow of its edges, else the arrow.
int cursorShapeAt(const TovuWindow* window) {
    const Hit hit = hitTest(window, _tovu.wl.decorationX, _tovu.wl.decorationY);
    if (hit.region != Region::Resize) return TOVU_ARROW_CURSOR;
    constexpr uint32_t left = XDG_TOPLEVEL_RESIZE_EDGE_LEFT, right = XDG_TOPLEVEL_RESIZE_EDGE_RIGHT;
    constexpr uint32_t top = XDG_TOPLEVEL_RESIZE_EDGE_TOP, bottom = XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM;
    const uint32_t edges = hit.edges;
    if (edges == (top | left) || edges == (bottom | right)) return TOVU_RESIZE_NWSE_CURSOR;
    if (edges == (top | right) || edges == (bottom | left)) return TOVU_RESIZE_NESW_CURSOR;
    if (edges & (left | right)) return TOVU_HRESIZE_CURSOR;
    return TOVU_VRESIZE_CURSOR;
}

void showCursorAtPointer(const TovuWindow* window) {
    const int shape = cursorShapeAt(window);
    if (shape == _tovu.wl.decorationShape) return;
    _tovu.wl.decorationShape = shape;
    _tovuWaylandShowDecorationCursor(window, shape);
}

}  // namespace

bool _tovuWaylandDecorationPointerEnter(wl_surface* surface, double x, double y) {
    int part = 0;
    TovuWindow* window = windowOfDecoration(surface, &part);
    _tovu.wl.decorationFocus = window;
    _tovu.wl.closePressed = false;
    if (!window) return false;
    _tovu.wl.decorationPart = part;
    setPointerPosition(x, y);
    // The pointer shows what the compositor's decorations would: the application's cursor
    // (hidden, say) is for its content.
    _tovu.wl.decorationShape = 0;
    showCursorAtPointer(window);
    return true;
}

void _tovuWaylandDecorationPointerLeave(void) {
    _tovu.wl.decorationFocus = nullptr;
    _tovu.wl.closePressed = false;
}

void _tovuWaylandDecorationPointerMotion(double x, double y) {
    TovuWindow* window = _tovu.wl.decorationFocus;
    if (!window) return;
    setPointerPosition(x, y);
    showCursorAtPointer(window);
}

void _tovuWaylandDecorationPointerButton(uint32_t serial, uint32_t button, uint32_t state) {
    TovuWindow* window = _tovu.wl.decorationFocus;
    if (!window || !window->wl.toplevel || !_tovu.wl.seat) return;
    const Hit hit = hitTest(window, _tovu.wl.decorationX, _tovu.wl.decorationY);
    if (state == WL_POINTER_BUTTON_STATE_RELEASED) {
        // A close needs the press and the release on the button, as with other buttons.
        const bool close =
            button == BTN_LEFT && _tovu.wl.closePressed && hit.region == Region::Close;
        _tovu.wl.closePressed = false;
        if (close) _tovuInputWindowCloseRequest(window);
        return;
    }
    if (button == BTN_RIGHT && hit.region == Region::Move) {
        // Window geometry coordinates are frame coordinates.
        xdg_toplevel_show_window_menu(window->wl.toplevel, _tovu.wl.seat, serial,
                                      static_cast<int32_t>(_tovu.wl.decorationX),
                                      static_cast<int32_t>(_tovu.wl.decorationY));
        return;
    }
    if (button != BTN_LEFT) return;
    switch (hit.region) {
        case Region::Move: xdg_toplevel_move(window->wl.toplevel, _tovu.wl.seat, serial); break;
        case Region::Resize:
            xdg_toplevel_resize(window->wl.toplevel, _tovu.wl.seat, serial, hit.edges);
            break;
        case Region::Close: _tovu.wl.closePressed = true; break;
        case Region::None: break;
    }
}

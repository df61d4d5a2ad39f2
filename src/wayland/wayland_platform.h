// The Wayland and EGL parts of the core records, combined with the X11 ones by
// dispatch/linux_platform.h. The protocol objects are named by their (incomplete) struct types
// and EGL's handles by the typedefs EGL uses, so the core compiles without any Wayland or EGL
// header.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_subcompositor;
struct wl_shm;
struct wl_seat;
struct wl_pointer;
struct wl_keyboard;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct xkb_compose_table;
struct xkb_compose_state;
struct wl_output;
struct wl_surface;
struct wl_subsurface;
struct wl_shm_pool;
struct wl_buffer;
struct wl_egl_window;
struct wl_callback;
struct xdg_wm_base;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct wp_viewporter;
struct zwp_relative_pointer_manager_v1;
struct zwp_pointer_constraints_v1;
struct zwp_relative_pointer_v1;
struct zwp_locked_pointer_v1;
struct wl_cursor;
struct wl_cursor_theme;
struct wp_viewport;
struct wp_fractional_scale_manager_v1;
struct wp_fractional_scale_v1;
struct wl_data_device_manager;
struct wl_data_device;
struct wl_data_offer;
struct wl_data_source;
struct TovuWindow;
struct zxdg_decoration_manager_v1;
struct zxdg_toplevel_decoration_v1;

typedef void* EGLDisplay;
typedef void* EGLConfig;
typedef void* EGLContext;
typedef void* EGLSurface;

// One output the compositor announced. Its monitor record is made from it only once the
// output's description is complete (wl_output.done).
struct TovuOutputWayland {
    wl_output* output;
    uint32_t name;  // the registry name, for global_remove
    zxdg_output_v1* xdgOutput;
    char label[128];  // xdg-output's name, else make and model
    int x, y;         // logical position (xdg-output), else the compositor's geometry
    int widthMM, heightMM;
    int modeWidth, modeHeight, refreshRate;
    int scale;
    bool done;     // wl_output's description is complete
    bool xdgDone;  // and xdg-output's, where it was asked for
    bool listed;   // complete once: a monitor of the list
};

// The clipboard text the library offers, shared with the transfers still writing it: setting a
// new text does not cut short a reader of the old one.
struct TovuOfferedTextWayland {
    char* bytes;
    size_t length;
    int users;
};

// A pipe another client reads the library's clipboard text from, written as it takes it.
struct TovuOutgoingWayland {
    bool open;
    int fd;
    TovuOfferedTextWayland* text;
    size_t written;
    double idleDeadline, deadline;  // monotonic seconds: no progress since, or at all past them
};

// Bytes taken in from a pipe another client writes, kept zero-terminated.
struct TovuIncomingWayland {
    bool open;
    int fd;
    char* data;
    size_t used, capacity;
    double idleDeadline, deadline;
};

// An offer the compositor introduced, with the types it carries that the library reads.
struct TovuOfferWayland {
    wl_data_offer* offer;
    unsigned types;
};

// Clipboard and drops through the seat's data device.
struct TovuDataWayland {
    wl_data_device_manager* manager;
    uint32_t managerVersion;
    wl_data_device* device;
    TovuOfferWayland offers[8];
    wl_data_offer* selection;  // the clipboard's current offer; null when it is empty
    wl_data_source* source;    // the library's, while it holds the clipboard
    TovuOfferedTextWayland* text;
    TovuOutgoingWayland outgoing[8];
    // The drag over one of the library's windows, and the drop whose data is coming in.
    wl_data_offer* dragOffer;
    TovuWindow* dragWindow;
    bool dragAccepted;
    wl_data_offer* dropOffer;
    TovuWindow* dropWindow;
    TovuIncomingWayland drop;
    // The newest input event's serial, which a selection must name.
    uint32_t inputSerial;
    bool haveInputSerial;
};

struct TovuLibraryWayland {
    wl_display* display;
    wl_registry* registry;
    wl_compositor* compositor;
    wl_subcompositor* subcompositor;
    wl_shm* shm;
    xdg_wm_base* wmBase;
    wl_seat* seat;
    zxdg_output_manager_v1* xdgOutputManager;
    wp_viewporter* viewporter;
    zwp_relative_pointer_manager_v1* relativePointerManager;
    zwp_pointer_constraints_v1* pointerConstraints;
    wp_fractional_scale_manager_v1* fractionalScaleManager;
    zxdg_decoration_manager_v1* decorationManager;
    uint32_t compositorVersion;
    uint32_t seatName;

    TovuOutputWayland outputs[16];
    int outputCount;
    // An output taken out of the list, kept alive until the monitor callback has reported it
    // gone: the application may still ask for its wl_output there.
    TovuOutputWayland leavingOutput;
    bool ready;  // initialisation finished: output changes from now on reach the core

    // Input from the seat: the windows under the pointer and with the keyboard focus, the
    // keymap and its state, and the key the library repeats while it is held.
    wl_pointer* pointer;
    wl_keyboard* keyboard;
    uint32_t pointerSerial;
    TovuWindow* pointerFocus;
    uint32_t pointerEnterSerial;  // wl_pointer.set_cursor names the enter it answers

    // Cursor images (cursor.cpp): the theme, loaded at start and kept, its arrow for windows
    // without a cursor of their own, and the one surface every image is shown on.
    wl_cursor_theme* cursorTheme;
    // The theme's cursors the library's decorations show: the arrow, then the resize arrows
    // (horizontal, vertical, and the two diagonals), prepared at start.
    wl_cursor* decorationCursors[5];
    wl_surface* cursorSurface;
    wl_buffer* cursorSurfaceBuffer;  // the buffer committed on it
    // The theme again for each larger integer scale a window has reached (index: scale - 2), at
    // that many times the size, loaded when the first window gets there.
    wl_cursor_theme* scaledCursorThemes[7];
    int cursorSurfaceScale;  // the buffer scale given to the cursor surface

    // The disabled cursor (pointer_lock.cpp): the window holding the pointer, its lock, and the
    // relative motion that moves its virtual position.
    TovuWindow* pointerHolder;
    zwp_locked_pointer_v1* lockedPointer;
    zwp_relative_pointer_v1* relativePointer;
    TovuWindow* keyboardFocus;
    xkb_context* xkbContext;
    xkb_keymap* keymap;
    xkb_state* xkbState;
    xkb_compose_table* composeTable;
    xkb_compose_state* composeState;
    bool composeRead;  // once a connection: the table holds its own reference on the context
    uint32_t shiftIndex, controlIndex, altIndex, superIndex, capsLockIndex, numLockIndex;
    int modifiers;
    int repeatRate, repeatDelay;  // keys a second, milliseconds
    int repeatTimer;              // timerfd, -1 when none
    bool repeatTimerOpen;
    uint32_t repeatKey;      // evdev code of the held key being repeated
    short keyTable[256];     // key token by key code, built from each keymap
    uint32_t keyboardGroup;  // the active layout, as the last modifiers event gave it
    char keyName[8];         // the last answer of the key-name query
    short heldAs[256];       // by key code: the token its press was reported with, 0 when up

    // The pointer over a decoration the library draws: the window, which part, where in the
    // window's frame, and whether the close button holds a press.
    TovuWindow* decorationFocus;
    int decorationPart;
    int decorationShape;  // the cursor shape shown over the decoration the pointer is on
    double decorationX, decorationY;
    bool closePressed;

    bool connectionLost;    // reported once
    char* clipboardString;  // the text last read from another client
    TovuDataWayland data;
};

struct TovuFbConfig;

// The configurations that render each client API into windows, translated once per connection
// at the first context: OpenGL, OpenGL ES 1, 2 and 3.
enum { TOVU_EGL_API_CLASSES = 4 };

struct TovuLibraryEGL {
    EGLDisplay display;
    TovuFbConfig* configs[TOVU_EGL_API_CLASSES];
    unsigned int configCounts[TOVU_EGL_API_CLASSES];
    bool configsRead;
    int versionMajor, versionMinor;
    bool KHR_create_context;
    bool EXT_create_context_robustness;
    bool KHR_context_flush_control;
    bool KHR_gl_colorspace;
};

// The decorations the library draws: a title bar and three borders, each a subsurface of the
// window's surface, drawn into shm buffers of two sets, so that one set is drawn while the
// compositor still reads the other.
enum { TOVU_DECORATION_PARTS = 4 };
struct TovuDecorationBuffersWayland {
    wl_shm_pool* pool;
    void* pixels;
    size_t size;
    wl_buffer* buffers[TOVU_DECORATION_PARTS];
    int widths[TOVU_DECORATION_PARTS], heights[TOVU_DECORATION_PARTS];
    bool busy[TOVU_DECORATION_PARTS];  // attached, not yet released by the compositor
};
struct TovuDecorationsWayland {
    zxdg_toplevel_decoration_v1* toplevelDecoration;
    bool serverSide;  // the compositor said it draws them
    wl_surface* surfaces[TOVU_DECORATION_PARTS];
    wl_subsurface* subsurfaces[TOVU_DECORATION_PARTS];
    TovuDecorationBuffersWayland sets[2];
    bool shown;  // the library's decorations are on screen
    bool pendingFullscreen, pendingMaximized, fullscreen, maximized;
    bool redrawPending;  // both sets were busy: drawn again once one is released
    bool failed;         // buffers could not be made: none are drawn
};

struct TovuWindowWayland {
    wl_surface* surface;
    wl_egl_window* eglWindow;
    xdg_surface* xdgSurface;
    xdg_toplevel* toplevel;
    char* title;
    int width, height;
    int pendingWidth, pendingHeight;
    bool pendingActivated;
    bool visible;
    bool configured;          // the first configure of the current toplevel arrived and was acked
    bool activated;           // focused: the keyboard is here (the shell activated it, without one)
    double cursorX, cursorY;  // the pointer's last position over the window
    // Iconifying: xdg-shell never says whether a toplevel is minimised. The window counts as
    // iconified once the compositor has handled the request (`iconifySync` answered) and until
    // the compositor draws it again (`restoreFrame` done) or it is hidden. From the request on
    // no buffer is swapped: no frame event comes while it is minimised.
    wl_callback* iconifySync;
    wl_callback* restoreFrame;
    bool minimizeRequested;
    bool iconified;
    bool restoreWhenShown;  // hidden while iconified
    bool bufferAttached;    // a swap attached a buffer to the current toplevel
    // While the window holds the pointer: the virtual position as the relative motion left it,
    // so that a position the application set in between is seen and becomes the lock's hint.
    double virtualX, virtualY;

    // Sizes are in the compositor's logical units; the framebuffer is in pixels.
    int fbWidth, fbHeight;
    int bufferScale;        // integer scale of the buffers (the largest of its outputs')
    int sentScale;          // the scale last given to the surface, with a buffer of that scale
    uint32_t scale120;      // the compositor's preferred fractional scale in 120ths, 0 before any
    wp_viewport* viewport;  // with a fractional scale: buffer pixels onto the logical size
    wp_fractional_scale_v1* fractionalScale;
    float contentScale;  // the content scale the application was last told of; 0: 1, the first
    wl_output* enteredOutputs[16];  // the outputs the surface is shown on
    int enteredCount;
    bool fullScreen;  // set_fullscreen is in force for the current toplevel
    // Maximising: the compositor's configure states say it. A window maximised while hidden
    // (or by the hint, or hidden while maximised) asks for it when its toplevel is made.
    bool pendingMaximized;
    bool maximized;
    bool maximizeWhenShown;
    int unmaximizedWidth, unmaximizedHeight;  // the size to give back when it ends
    TovuDecorationsWayland decorations;
};

struct TovuContextEGL {
    EGLConfig config;
    EGLContext context;
    EGLSurface surface;
    int swapInterval;
};

struct TovuMonitorWayland {
    wl_output* output;
};

// A standard cursor is a cursor of the theme (which owns its images); an image cursor has its
// own buffer.
struct TovuCursorWayland {
    wl_cursor* themed;
    int shape;  // a standard cursor's, to find it in the scaled themes
    wl_buffer* buffer;
    int width, height;
    int xhot, yhot;
};

#define TOVU_WAYLAND_LIBRARY_STATE \
    TovuLibraryWayland wl;         \
    TovuLibraryEGL egl;
#define TOVU_WAYLAND_WINDOW_STATE \
    TovuWindowWayland wl;         \
    TovuContextEGL egl;
#define TOVU_WAYLAND_MONITOR_STATE TovuMonitorWayland wl;
#define TOVU_WAYLAND_CURSOR_STATE TovuCursorWayland wl;

// The X11 and GLX parts of the core records, combined with the Wayland ones by
// dispatch/linux_platform.h (the build's TOVU_PLATFORM_HEADER). It names the X types it
// needs by the same typedefs Xlib, Xrandr and GLX use (repeating a typedef is allowed), so the
// core compiles without any window-system header.
#pragma once

#include <stdint.h>

typedef unsigned long XID;
typedef unsigned long Atom;
typedef XID Window;
typedef XID Colormap;
typedef XID Cursor;
typedef XID RROutput;
typedef XID RRCrtc;
typedef XID RRMode;
typedef XID GLXDrawable;
typedef int XContext;
typedef struct _XDisplay Display;
typedef struct _XIM* XIM;
typedef struct _XIC* XIC;
typedef struct __GLXcontextRec* GLXContext;
typedef struct __GLXFBConfigRec* GLXFBConfig;

struct TovuWindow;
struct TovuFbConfig;

// A value growing as the chunks of an incremental transfer come in; zero-terminated.
struct TovuIncomingX11 {
    char* data;
    unsigned long used, capacity;
};

// ---- X11 (connection, atoms, extensions) ---------------------------------------------------
struct TovuLibraryX11 {
    Display* display;
    int screen;
    Window root;
    Cursor invisibleCursor;
    XContext windowContext;
    XIM inputMethod;
    // The locale supports input methods and none has been opened yet. Xlib's own input method
    // reads the locale's compose table as it opens (half a megabyte and several milliseconds),
    // which only text input uses, so the first window to get the focus or a key press opens
    // it. An input method server
    // (named by the modifiers) must know a window's input context before its first key press,
    // so the first window opens that one.
    bool inputMethodPending;
    bool inputMethodServer;
    // The window _tovuX11FindWindowByHandle found last, forgotten when that window is destroyed.
    struct {
        Window handle;
        TovuWindow* window;
    } lastFound;
    bool ewmhSupported;
    int errorCode;
    char* clipboardString;
    unsigned long clipboardLength;  // measured once, when the text is set
    short keyCodes[256];
    unsigned int numLockMask;  // the modifier Num Lock sets, found with the key-code table
    int keyboardGroup;         // the keyboard's active group, followed through Xkb events
    char keyName[8];           // the last answer of the key-name query

    Atom WM_PROTOCOLS;
    Atom WM_STATE;
    Atom WM_DELETE_WINDOW;
    Atom NET_WM_NAME;
    Atom NET_WM_ICON_NAME;
    Atom NET_WM_PID;
    Atom NET_WM_PING;
    Atom NET_WM_STATE;
    Atom NET_WM_STATE_ABOVE;
    Atom NET_WM_STATE_FULLSCREEN;
    Atom NET_WM_STATE_MAXIMIZED_VERT;
    Atom NET_WM_STATE_MAXIMIZED_HORZ;
    Atom NET_WM_BYPASS_COMPOSITOR;
    Atom NET_WM_FULLSCREEN_MONITORS;
    Atom NET_ACTIVE_WINDOW;
    Atom NET_FRAME_EXTENTS;
    Atom NET_REQUEST_FRAME_EXTENTS;
    Atom MOTIF_WM_HINTS;
    Atom XdndAware;
    Atom XdndEnter;
    Atom XdndPosition;
    Atom XdndStatus;
    Atom XdndActionCopy;
    Atom XdndDrop;
    Atom XdndLeave;
    Atom XdndFinished;
    Atom XdndSelection;
    Atom TARGETS;
    Atom MULTIPLE;
    Atom CLIPBOARD;
    Atom CLIPBOARD_MANAGER;
    Atom SAVE_TARGETS;
    Atom NULL_;
    Atom UTF8_STRING;
    Atom COMPOUND_STRING;
    Atom ATOM_PAIR;
    Atom TOVU_SELECTION;

    struct {
        bool available;
        int eventBase, errorBase;
        int versionMajor, versionMinor;
        bool gammaBroken;
        bool monitorBroken;
        bool monitorsChanged;  // a notification arrived since the list was last enumerated
    } randr;
    struct {
        bool available;
        bool detectable;
        int majorOpcode, eventBase, errorBase;
        int versionMajor, versionMinor;
    } xkb;
    struct {
        int count;
        int timeout, interval, blanking, exposure;
    } saver;
    struct {
        Window source;
        Atom format;      // what the drop is converted to: text/uri-list when offered
        double dropTime;  // the drop message's stamp, for the drop callback
    } xdnd;
    bool remoteServer;  // reached over a network: its stamps are not on this machine's clocks
    struct {
        bool available;
        int versionMajor, versionMinor;
    } xinerama;
    struct {
        bool available;
        int majorOpcode, eventBase, errorBase;
        int versionMajor, versionMinor;
        bool rawMotionSelected;  // raw motion events are selected on the root window
    } xi;
    struct {
        bool available;
        int eventBase, errorBase;
    } vidmode;

    // ICCCM incremental (INCR) transfers of text too large for one request, served as
    // selection owner (selection_transfer.cpp): a chunk each time a requestor deletes its
    // property. requestor None marks a free slot.
    // A drop whose data comes incrementally: the chunks arrive through event processing, so
    // that a slow source never holds it up. window None: no such drop under way.
    struct {
        Window window;  // the library's window the data is written to
        Window source;  // told the outcome with XdndFinished
        TovuIncomingX11 data;
        double deadline;  // the whole transfer ends by then (monotonic seconds)
        double chunkDeadline;
    } dropTransfer;

    Atom INCR;         // interned on first use
    Atom textUriList;  // "text/uri-list", looked up when a drag enters
    struct {
        Window requestor;
        Atom property;
        Atom type;
        const char* text;  // the clipboard text, or a retired copy that this slot owns
        bool ownsText;
        unsigned long size, offset;
        double deadline;  // a requestor silent past this is given up
    } transfers[8];

    // Content scale: the desktop's, and whether RESOURCE_MANAGER changed since it was read.
    float contentScale;
    bool contentScaleChanged;
};

struct TovuWindowX11 {
    Colormap colormap;
    Window handle;
    XIC inputContext;
    // The input context waits for the window's first focus or key press (no input method yet).
    bool inputContextPending;
    bool overrideRedirect;
    int width, height;
    int xpos, ypos;  // the client area in root coordinates, as last reported
    bool iconified;  // as last reported: window managers rewrite WM_STATE without a change
    bool maximized;  // both EWMH maximised states in _NET_WM_STATE, as last reported
    bool mapAsked;   // the library mapped the window (shown or iconified), not unmapped it since
    Window parent;   // the root, or a window manager's frame after ReparentNotify
    double lastCursorX, lastCursorY;
    // The library's warps whose motion events have not come yet: those are not reported.
    bool warpPending;
    unsigned long warpFirstSerial, warpSerial;  // request serials of the first and last one
    int warpTargetX, warpTargetY;
    bool fullScreen;  // startFullScreen ran, so destruction has a mode and a saver to restore
    // Content scale: the desktop scale the window was last told of.
    float contentScale;
};

struct TovuMonitorX11 {
    RROutput output;
    RRCrtc crtc;
    RRMode oldMode;
    int xineramaIndex;
};

struct TovuCursorX11 {
    Cursor handle;
};

// ---- GLX ----------------------------------------------------------------------------------
typedef int (*PFN_tovuGLXSwapIntervalSGI)(int);
typedef void (*PFN_tovuGLXSwapIntervalEXT)(Display*, GLXDrawable, int);
typedef int (*PFN_tovuGLXSwapIntervalMESA)(unsigned int);
typedef GLXContext (*PFN_tovuGLXCreateContextAttribsARB)(Display*, GLXFBConfig, GLXContext, int,
                                                         const int*);

struct TovuLibraryGLX {
    int versionMajor, versionMinor;
    int eventBase, errorBase;
    PFN_tovuGLXSwapIntervalSGI glXSwapIntervalSGI;
    PFN_tovuGLXSwapIntervalEXT glXSwapIntervalEXT;
    PFN_tovuGLXSwapIntervalMESA glXSwapIntervalMESA;
    PFN_tovuGLXCreateContextAttribsARB glXCreateContextAttribsARB;
    bool SGI_swap_control;
    bool EXT_swap_control;
    bool MESA_swap_control;
    bool ARB_multisample;
    bool ARB_framebuffer_sRGB;
    bool ARB_create_context;
    bool ARB_create_context_profile;
    bool ARB_create_context_robustness;
    bool EXT_create_context_es2_profile;
    bool ARB_context_flush_control;

    // The extension list is read when the first context needs it: the first query of it makes
    // the driver load, the costliest step of start-up.
    bool extensionsProbed;
    // The usable GLXFBConfigs, translated once for the life of the connection; the handles
    // belong to the display. Null until the first window needs them.
    TovuFbConfig* fbconfigs;
    unsigned int fbconfigCount;
};

struct TovuContextGLX {
    GLXContext context;
    void* visual;  // the XVisualInfo of the chosen GLXFBConfig until the window exists; owned
};

#define TOVU_X11_LIBRARY_STATE \
    TovuLibraryX11 x11;        \
    TovuLibraryGLX glx;
#define TOVU_X11_WINDOW_STATE \
    TovuWindowX11 x11;        \
    TovuContextGLX glx;
#define TOVU_X11_MONITOR_STATE TovuMonitorX11 x11;
#define TOVU_X11_CURSOR_STATE TovuCursorX11 x11;

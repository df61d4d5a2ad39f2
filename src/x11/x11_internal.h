// What the files of the X11 backend (X11, GLX) offer one another.
// Backend files include this instead of the core header: it brings in the X headers first.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <sys/time.h>

#include "core/internal.h"
#include "core/platform_ops.h"
#include "linux/linux_services.h"
#include "x11/x11_property.h"

// ---- connection and X error trap (init.cpp) ----
// The backend's operations of the platform contract, under its own names.
int _tovuX11Init(void);
void _tovuX11Terminate(void);
#define _TOVU_X11_DECLARE_OP(result, name, parameters, arguments) result _tovuX11##name parameters;
TOVU_PLATFORM_OPS(_TOVU_X11_DECLARE_OP)
#undef _TOVU_X11_DECLARE_OP

void _tovuGrabXErrorHandler(void);
void _tovuReleaseXErrorHandler(void);
void _tovuInputXError(int code, const char* message);
// Whether Xlib's locale modifiers name an input method server rather than Xlib's own method.
bool _tovuX11NamesInputMethodServer(const char* modifiers);
// Opens the input method the first time a window needs one; later calls do nothing.
void _tovuOpenInputMethod(void);
// Gives a window whose input context was left for later its input context (opening the input
// method first); does nothing for any other window.
void _tovuCreatePendingInputContext(TovuWindow* window);

// ---- keyboard (keyboard.cpp) ----
void _tovuX11BuildKeyCodeTable(void);
// The table from a keyboard description holding the key-code range and the key names (or from
// none: every key then through its keysyms).
void _tovuX11BuildKeyCodeTableFrom(const struct _XkbDesc* desc);
int _tovuX11LookupKeyToken(int keycode);
int _tovuX11ModifiersFromState(unsigned int state);
void _tovuX11SelectKeyboardEvents(void);
bool _tovuX11HandleKeyboardEvent(XEvent* event);
void _tovuX11UpdateRawMotion(void);
double _tovuX11StampTime(Time stamp);

// ---- GLX (src/glx/context.cpp) ----
bool _tovuInitContextAPI(void);
void _tovuTerminateContextAPI(void);
bool _tovuCreateContext(TovuWindow* window, const TovuCtxConfig* ctxconfig,
                        const TovuFbConfig* fbconfig);
void _tovuDestroyContext(TovuWindow* window);

// ---- monitors and video modes (monitor.cpp) ----
bool _tovuSetVideoMode(TovuMonitor* monitor, const TovuVidMode* desired);
void _tovuRestoreVideoMode(TovuMonitor* monitor);
// Which Xinerama screen each monitor is, looked up again after the monitor list changed.
void _tovuX11RefreshXineramaIndices(void);

// ---- monitors that come and go (monitor_changes.cpp) ----
// Asks for RandR's notifications of output and CRTC changes on the root window.
void _tovuX11WatchMonitorChanges(void);
// For the event processor, before it looks the event's window up: true when the event was a
// RandR notification, which only marks the monitor list stale.
bool _tovuX11HandleRandREvent(XEvent* event);
// After a batch of events: refreshes the monitor list once if RandR reported a change.
void _tovuX11RefreshChangedMonitors(void);

// ---- content scale (content_scale.cpp) ----
// The scale of an Xft.dpi entry in resource-manager text (not terminated); 1 without a usable one.
float _tovuScaleFromResources(const char* text, size_t length);
// Watches the root window's properties and reads the desktop's scale.
void _tovuX11InitContentScale(void);
// For the event processor, before it looks the event's window up: true for a property change on
// the root window (a new desktop scale only marks it stale).
bool _tovuX11HandleDesktopScaleEvent(const XEvent* event);
// A new window takes the desktop's scale, and with scale-to-monitor a size multiplied by it.
void _tovuX11StartContentScale(TovuWindow* window, TovuWndConfig* wndconfig);
// After a batch of events: reads the scale again if it changed and tells the windows.
void _tovuX11RefreshChangedContentScale(void);

// ---- window helpers (window.cpp, x11_util.cpp) ----
int _tovuX11SelectDisplayConnection(struct timeval* timeout);
// Takes a full-screen window whose monitor was disconnected out of full screen (window.cpp).
void _tovuX11LeaveFullScreenOfLostMonitor(TovuWindow* window);
TovuWindow* _tovuX11FindWindowByHandle(Window handle);
// Ends the association of an X window with its TovuWindow (the window is being destroyed).
void _tovuX11ForgetWindowHandle(Window handle);
int _tovuX11ReadWmState(TovuWindow* window);
// Whether the window manager offers the EWMH maximised states.
bool _tovuX11MaximizeAvailable(void);
// Whether the window's _NET_WM_STATE holds both maximised states.
bool _tovuX11ReadMaximizedState(TovuWindow* window);
// Sends a format-32 client message about the window to the root window, where the window
// manager listens (EWMH: SubstructureNotify | SubstructureRedirect, no propagation).
void _tovuX11SendClientMessageToRoot(Window window, Atom type, long a, long b = 0, long c = 0,
                                     long d = 0, long e = 0);
// Replaces a format-32 property of the window with the given items.
void _tovuX11WriteProperty32(Window window, Atom property, Atom type, const long* items, int count);

// ---- cursors (cursor.cpp) ----
Cursor _tovuCreateCursor(const TovuImage* image, int xhot, int yhot);

// ---- selections and clipboard (clipboard.cpp), called from event processing ----
void _tovuX11AnswerSelectionRequest(const XSelectionRequestEvent* request);
void _tovuX11DropClipboardString(void);
void _tovuX11HandOverClipboard(TovuWindow* window);

// ---- incremental selection transfers (selection_transfer.cpp) ----
// For the event processor, before it looks the event's window up: a PropertyNotify on a
// requestor's window (not one of the library's) that asks for the next chunk of a transfer
// under way. True when the event belonged to a transfer and was handled.
bool _tovuX11ContinueSelectionTransfer(const XPropertyEvent* event);
// For _tovuX11Terminate: gives up transfers still under way and frees what they hold.
void _tovuTerminateSelectionTransfers(void);

// ---- drag and drop (dnd.cpp), called from event processing ----
void _tovuX11HandleXdndMessage(TovuWindow* window, const XClientMessageEvent* event);
void _tovuX11HandleXdndSelection(TovuWindow* window, const XSelectionEvent* event);
// A PropertyNotify on the library's window that belongs to a drop coming in incrementally.
// True when it did (and was handled).
bool _tovuX11ContinueDropTransfer(const XPropertyEvent* event);
// Gives up a drop transfer that ran past its bounds (or any, when asked for all).
void _tovuX11ExpireDropTransfer(bool all);

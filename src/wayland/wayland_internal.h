// What the files of the Wayland backend (Wayland, EGL) offer one another. Backend files include
// this instead of the core header: it brings in the Wayland and EGL headers first.
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <wayland-client.h>
#include <wayland-cursor.h>
#include <wayland-egl.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include "core/internal.h"
#include "fractional-scale-client-protocol.h"
#include "linux/linux_services.h"
#include "pointer-constraints-client-protocol.h"
#include "relative-pointer-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-client-protocol.h"
#include "xdg-output-client-protocol.h"
#include "xdg-shell-client-protocol.h"

// ---- libraries loaded at start (loader.cpp) ----
// Loads libwayland-client, libwayland-egl, libwayland-cursor, libxkbcommon and libEGL; false
// after reporting the first one missing.
bool _tovuLoadWaylandLibraries(void);
void _tovuUnloadWaylandLibraries(void);

// The EGL functions the backend calls, from the loaded libEGL.
struct TovuEGLFunctions {
    decltype(&eglGetProcAddress) GetProcAddress;
    decltype(&eglGetError) GetError;
    decltype(&eglQueryString) QueryString;
    decltype(&eglGetDisplay) GetDisplay;
    decltype(&eglInitialize) Initialize;
    decltype(&eglTerminate) Terminate;
    decltype(&eglBindAPI) BindAPI;
    decltype(&eglGetConfigs) GetConfigs;
    decltype(&eglGetConfigAttrib) GetConfigAttrib;
    decltype(&eglCreateContext) CreateContext;
    decltype(&eglDestroyContext) DestroyContext;
    decltype(&eglCreateWindowSurface) CreateWindowSurface;
    decltype(&eglDestroySurface) DestroySurface;
    decltype(&eglMakeCurrent) MakeCurrent;
    decltype(&eglSwapBuffers) SwapBuffers;
    decltype(&eglSwapInterval) SwapInterval;
    PFNEGLGETPLATFORMDISPLAYEXTPROC GetPlatformDisplayEXT;
};
extern TovuEGLFunctions _tovuEGL;

// The xkbcommon functions the keyboard uses, from the loaded libxkbcommon.
struct TovuXKBFunctions {
    decltype(&xkb_context_new) context_new;
    decltype(&xkb_context_unref) context_unref;
    decltype(&xkb_keymap_new_from_string) keymap_new_from_string;
    decltype(&xkb_keymap_unref) keymap_unref;
    decltype(&xkb_keymap_key_get_name) keymap_key_get_name;
    decltype(&xkb_keymap_key_get_syms_by_level) keymap_key_get_syms_by_level;
    decltype(&xkb_keymap_key_repeats) keymap_key_repeats;
    decltype(&xkb_keymap_mod_get_index) keymap_mod_get_index;
    decltype(&xkb_state_new) state_new;
    decltype(&xkb_state_unref) state_unref;
    decltype(&xkb_state_update_mask) state_update_mask;
    decltype(&xkb_state_key_get_one_sym) state_key_get_one_sym;
    decltype(&xkb_state_mod_index_is_active) state_mod_index_is_active;
    decltype(&xkb_compose_table_new_from_locale) compose_table_new_from_locale;
    decltype(&xkb_compose_table_unref) compose_table_unref;
    decltype(&xkb_compose_state_new) compose_state_new;
    decltype(&xkb_compose_state_unref) compose_state_unref;
    decltype(&xkb_compose_state_feed) compose_state_feed;
    decltype(&xkb_compose_state_reset) compose_state_reset;
    decltype(&xkb_compose_state_get_status) compose_state_get_status;
    decltype(&xkb_compose_state_get_one_sym) compose_state_get_one_sym;
};
extern TovuXKBFunctions _tovuXKB;

// The libwayland-cursor functions the cursors use, from the loaded library.
struct TovuCursorThemeFunctions {
    decltype(&wl_cursor_theme_load) theme_load;
    decltype(&wl_cursor_theme_destroy) theme_destroy;
    decltype(&wl_cursor_theme_get_cursor) theme_get_cursor;
    decltype(&wl_cursor_image_get_buffer) image_get_buffer;
};
extern TovuCursorThemeFunctions _tovuWlCursor;

// ---- connection (init.cpp) ----
// Reads and dispatches events until `done` is true or the seconds have passed; false when the
// time ran out or the connection failed.
bool _tovuWaylandWaitFor(const bool* done, double seconds);
// A round trip with a time limit: every request sent so far has been handled by the compositor.
bool _tovuWaylandRoundtrip(void);
// Reports a broken connection once.
void _tovuWaylandConnectionLost(void);
// Processes what the connection holds, waiting at most `timeout` seconds (negative: without
// limit) for something to arrive; the wake-up pipe ends the wait too.
void _tovuWaylandHandleEvents(double timeout);

// ---- outputs (monitor.cpp) ----
void _tovuWaylandAddOutput(uint32_t name, uint32_t version);
// True when the registry name was one of the outputs: it is then out of the list, its proxies
// kept until _tovuWaylandReleaseLeavingOutput.
bool _tovuWaylandRemoveOutput(uint32_t name);
void _tovuWaylandReleaseLeavingOutput(void);
void _tovuWaylandWatchXdgOutput(TovuOutputWayland* output);
void _tovuWaylandDestroyOutputs(void);

// ---- input (input.cpp, keyboard.cpp) ----
void _tovuWaylandSeatChanged(void);
void _tovuWaylandDestroyInput(void);
// A window going away is no longer the pointer's or the keyboard's.
void _tovuWaylandForgetWindow(const TovuWindow* window);
bool _tovuWaylandInitKeyboard(void);
// The compose table outlives seats and keymaps; it goes with the connection.
void _tovuWaylandTerminateCompose(void);
extern const wl_keyboard_listener _tovuWaylandKeyboardListener;
void _tovuWaylandTerminateKeyboard(void);
// Emits the repeats of the held key that are due (the repeat timer fired).
void _tovuWaylandRepeatKey(void);

// ---- cursors (cursor.cpp, pointer_lock.cpp) ----
// Shows on the pointer what the window asks for (its cursor, the theme's arrow, or nothing when
// hidden or held), when the pointer is over it. `cursor` stands for the window's cursor, which
// the core records only after the backend has set it.
void _tovuWaylandShowCursor(TovuWindow* window, TovuCursor* cursor);
// The theme's arrow on the pointer, over a surface the application draws no cursor for (the
// decorations the library draws), at the window's scale.
void _tovuWaylandShowArrowCursor(const TovuWindow* window);
void _tovuWaylandShowDecorationCursor(const TovuWindow* window, int shape);
// The cursor theme (XCURSOR_THEME, XCURSOR_SIZE) and the cursor surface; no failure is fatal.
void _tovuWaylandInitCursors(void);
// A window reached this cursor scale: the theme at that scale is loaded once, with the buffers
// of the arrow and of every standard cursor, so that showing them later makes nothing.
void _tovuWaylandPrepareCursorScale(int scale);
// The integer scale the window's cursor is drawn at (its buffer scale, a fractional one rounded
// up).
int _tovuWaylandCursorScale(const TovuWindow* window);
void _tovuWaylandTerminateCursors(void);
// The window's focus changed: a disabled cursor holds the pointer only while it has the focus.
void _tovuWaylandCursorFocusChanged(TovuWindow* window);
// Takes the lock and relative motion for the focused window with a disabled cursor.
void _tovuWaylandHoldPointer(TovuWindow* window);
// Gives the pointer back (lock and relative motion end); nothing when no window holds it.
void _tovuWaylandReleasePointer(void);
// True when the window's disabled cursor is fed by relative motion, not by the pointer's.
bool _tovuWaylandRelativeMotion(const TovuWindow* window);
// A position the application gave a disabled cursor becomes the lock's hint.
void _tovuWaylandUpdateLockHint(void);

// ---- clipboard and drops (data_device.cpp) ----
// Makes the seat's data device once both the seat and the data device manager are bound.
void _tovuWaylandUpdateDataDevice(void);
void _tovuWaylandDestroyDataDevice(void);
// Destroys the data device and the manager and lets go of the clipboard text.
void _tovuWaylandTerminateData(void);
// Keeps the serial of an input event for the next selection.
void _tovuWaylandNoteInputSerial(uint32_t serial);
void _tovuWaylandDataForgetWindow(const TovuWindow* window);
// The pipes of transfers under way, for the event loop to wake on: fills at most `max` entries
// and returns their number.
int _tovuWaylandDataPollFds(struct pollfd* fds, int max);
// Seconds until the first transfer under way runs out of time; negative when none is.
double _tovuWaylandDataTimeLeft(void);
// Continues every transfer under way as far as its pipe allows, and ends those past their time.
void _tovuWaylandContinueTransfers(void);

// ---- windows (window.cpp) ----
bool _tovuWaylandWindowAlive(const TovuWindow* window);
// The keyboard focus came to the window or left it: with a keyboard on the seat, that is the
// window's input focus (the shell's activation decides only without one).
void _tovuWaylandKeyboardFocus(TovuWindow* window, bool focused);
// Gives the window a new logical size: the framebuffer follows at the window's scale, and the
// framebuffer-size and window-size callbacks hear of what changed (in that order, as on X11).
// False when a callback destroyed the window.
bool _tovuWaylandUpdateSize(TovuWindow* window, int width, int height);
// After outputs went away: full-screen windows whose monitor went with them go back to their
// windowed size, and every window takes the scale of the outputs it is still on.
void _tovuWaylandOutputsChanged(void);

// ---- content scale (content_scale.cpp) ----
// After the scale of the window's buffers was decided: tells the application when the window's
// content scale is no longer the one it was last told of. False when a callback destroyed the
// window.
bool _tovuWaylandReportContentScale(TovuWindow* window);

// ---- scale (scale.cpp) ----
// Watches which outputs the surface is on and, where offered, the compositor's fractional scale.
void _tovuWaylandInitScale(TovuWindow* window);
void _tovuWaylandDestroyScale(TovuWindow* window);
// The framebuffer's size in pixels for a logical size at the window's current scale.
void _tovuWaylandFramebufferSize(const TovuWindow* window, int width, int height, int* fbWidth,
                                 int* fbHeight);
// A window about to be shown on a known output starts at that output's scale, rather than at 1
// until the compositor says where it is.
void _tovuWaylandStartOnOutput(TovuWindow* window, const wl_output* output);
// Takes the scale the window should have now; false when a callback destroyed the window.
bool _tovuWaylandRefreshScale(TovuWindow* window);
// Right before a frame is swapped: the surface learns the scale of the buffer that frame brings,
// never earlier, so no commit pairs a new scale with a buffer of the old size.
void _tovuWaylandPrepareFrame(TovuWindow* window);
// Every window takes its scale anew (an output's scale changed).
void _tovuWaylandRefreshScales(void);
// The output is going: no surface is on it any more.
void _tovuWaylandForgetOutput(const wl_output* output);
void _tovuWaylandUnhideWindow(TovuWindow* window);

// ---- decorations (decorations.cpp) ----
// What the library draws around the content: 0 everywhere when it draws nothing.
void _tovuWaylandGetWindowFrameSize(TovuWindow* window, int* left, int* top, int* right,
                                    int* bottom);
// The toplevel's xdg-decoration object, made when the toplevel is and destroyed before it.
void _tovuWaylandAttachDecorations(TovuWindow* window);
void _tovuWaylandDetachDecorations(TovuWindow* window);
void _tovuWaylandDestroyDecorations(TovuWindow* window);
// The states of a toplevel configure; they take effect with _tovuWaylandConfigureDecorations at
// the xdg_surface configure, which answers whether the frame size changed.
void _tovuWaylandDecorationStates(TovuWindow* window, const wl_array* states);
bool _tovuWaylandConfigureDecorations(TovuWindow* window);
// Draws the decorations at the window's size, title and focus, or hides them where none
// are to be drawn (full screen, server-side, undecorated).
void _tovuWaylandDrawDecorations(TovuWindow* window);
// The pointer over a decoration surface: enter answers whether the surface is one. The events
// go to the decorations only, never to the application's callbacks.
bool _tovuWaylandDecorationPointerEnter(wl_surface* surface, double x, double y);
void _tovuWaylandDecorationPointerLeave(void);
void _tovuWaylandDecorationPointerMotion(double x, double y);
void _tovuWaylandDecorationPointerButton(uint32_t serial, uint32_t button, uint32_t state);

// ---- EGL (egl_context.cpp) ----
bool _tovuEGLInit(void);
void _tovuEGLTerminate(void);
bool _tovuEGLCreateContext(TovuWindow* window, const TovuCtxConfig* ctxconfig,
                           const TovuFbConfig* fbconfig);
void _tovuEGLDestroyContext(TovuWindow* window);
// The configuration closest to the hints among the kept ones that render the context's API
// into windows (read at the first call); false after reporting.
bool _tovuEGLChooseConfig(const TovuCtxConfig* ctxconfig, const TovuFbConfig* desired,
                          EGLConfig* result);

// The check every Wayland and EGL native accessor makes after the core's.
#define _TOVU_REQUIRE_WAYLAND_OR_RETURN(x) \
    _TOVU_REQUIRE_BACKEND_OR_RETURN(TOVU_BACKEND_WAYLAND, "Wayland", x)

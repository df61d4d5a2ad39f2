// What the files of the Wayland backend offer one another. Backend files include this instead of
// the core header: it brings in the Wayland headers and the EGL module's first.
#pragma once

#include <string.h>
#include <wayland-client.h>
#include <wayland-cursor.h>
#include <wayland-egl.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include "core/internal.h"
#include "egl/egl_internal.h"
#include "fractional-scale-client-protocol.h"
#include "linux/linux_services.h"
#include "pointer-constraints-client-protocol.h"
#include "relative-pointer-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-client-protocol.h"
#include "xdg-activation-client-protocol.h"
#include "xdg-output-client-protocol.h"
#include "xdg-shell-client-protocol.h"

// ---- libraries loaded at start (loader.cpp) ----
// Loads libwayland-client, libwayland-egl, libwayland-cursor, libxkbcommon and libEGL; false
// after reporting the first one missing.
bool _tovuLoadWaylandLibraries(void);
void _tovuUnloadWaylandLibraries(void);

// The xkbcommon functions the keyboard uses, from the loaded libxkbcommon: X(name), for
// xkb_name, each named once.
#define TOVU_XKB_FUNCTIONS(X)        \
    X(context_new)                   \
    X(context_unref)                 \
    X(keymap_new_from_string)        \
    X(keymap_unref)                  \
    X(keymap_key_get_name)           \
    X(keymap_key_get_syms_by_level)  \
    X(keymap_key_repeats)            \
    X(keymap_mod_get_index)          \
    X(state_new)                     \
    X(state_unref)                   \
    X(state_update_mask)             \
    X(state_key_get_one_sym)         \
    X(state_mod_index_is_active)     \
    X(compose_table_new_from_locale) \
    X(compose_table_unref)           \
    X(compose_state_new)             \
    X(compose_state_unref)           \
    X(compose_state_feed)            \
    X(compose_state_reset)           \
    X(compose_state_get_status)      \
    X(compose_state_get_one_sym)
struct TovuXKBFunctions {
#define TOVU_XKB_FUNCTION_SLOT(name) decltype(&xkb_##name) name;
    TOVU_XKB_FUNCTIONS(TOVU_XKB_FUNCTION_SLOT)
#undef TOVU_XKB_FUNCTION_SLOT
};
extern TovuXKBFunctions _tovuXKB;

// The libwayland-cursor functions the cursors use, from the loaded library: X(name), for
// wl_cursor_name.
#define TOVU_WAYLAND_CURSOR_FUNCTIONS(X) \
    X(theme_load)                        \
    X(theme_destroy)                     \
    X(theme_get_cursor)                  \
    X(image_get_buffer)
struct TovuCursorThemeFunctions {
#define TOVU_WAYLAND_CURSOR_FUNCTION_SLOT(name) decltype(&wl_cursor_##name) name;
    TOVU_WAYLAND_CURSOR_FUNCTIONS(TOVU_WAYLAND_CURSOR_FUNCTION_SLOT)
#undef TOVU_WAYLAND_CURSOR_FUNCTION_SLOT
};
extern TovuCursorThemeFunctions _tovuWlCursor;

// The interfaces of every protocol object the generated code describes, for the loader to find
// a request's signature by its proxy's interface name (loader.cpp). X(name), for name_interface.
#define TOVU_WAYLAND_INTERFACES(X)     \
    X(wl_display)                      \
    X(wl_registry)                     \
    X(wl_callback)                     \
    X(wl_compositor)                   \
    X(wl_shm_pool)                     \
    X(wl_shm)                          \
    X(wl_buffer)                       \
    X(wl_data_offer)                   \
    X(wl_data_source)                  \
    X(wl_data_device)                  \
    X(wl_data_device_manager)          \
    X(wl_shell)                        \
    X(wl_shell_surface)                \
    X(wl_surface)                      \
    X(wl_seat)                         \
    X(wl_pointer)                      \
    X(wl_keyboard)                     \
    X(wl_touch)                        \
    X(wl_output)                       \
    X(wl_region)                       \
    X(wl_subcompositor)                \
    X(wl_subsurface)                   \
    X(xdg_wm_base)                     \
    X(xdg_positioner)                  \
    X(xdg_surface)                     \
    X(xdg_toplevel)                    \
    X(xdg_popup)                       \
    X(wp_viewporter)                   \
    X(wp_viewport)                     \
    X(zxdg_output_manager_v1)          \
    X(zxdg_output_v1)                  \
    X(zwp_relative_pointer_manager_v1) \
    X(zwp_relative_pointer_v1)         \
    X(zwp_pointer_constraints_v1)      \
    X(zwp_locked_pointer_v1)           \
    X(zwp_confined_pointer_v1)         \
    X(wp_fractional_scale_manager_v1)  \
    X(wp_fractional_scale_v1)          \
    X(zxdg_decoration_manager_v1)      \
    X(zxdg_toplevel_decoration_v1)     \
    X(xdg_activation_v1)               \
    X(xdg_activation_token_v1)
// The loader's description of the interface of that name; null for one it does not know, whose
// requests it cannot send.
const wl_interface* _tovuWaylandFindInterface(const char* name);

// The longest string one request may carry: libwayland refuses (E2BIG, and the connection is
// lost) a message over 4096 bytes, and a request of one string has a header of 8 bytes, the
// string's length in 4 and its terminating zero. Strings the application gives are cut to it.
inline constexpr size_t kTovuWaylandMaxString = 4096 - 8 - 4 - 1;

// Lets go of a proxy, the one way for objects that have a release request: that request where
// the object's version has it (the compositor frees its side too), else on this side alone.
template <typename T>
void _tovuWaylandRelease(T* proxy, uint32_t releaseSince, void (*release)(T*),
                         void (*destroy)(T*)) {
    if (!proxy) return;
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(proxy)) >= releaseSince)
        release(proxy);
    else
        destroy(proxy);
}

// A global the compositor announced. The registry offers it to each module in turn: the module
// that uses the interface binds it (once) and answers true; each module destroys its own globals
// when the backend ends.
struct TovuGlobalWayland {
    wl_registry* registry;
    uint32_t name;
    const char* interface;
    uint32_t version;
};
inline bool _tovuWaylandIsGlobal(const TovuGlobalWayland& global, const wl_interface* interface) {
    return strcmp(global.interface, interface->name) == 0;
}
// Binds the global at its version, at most `version`, into an empty slot (the first of its kind
// is the one used); answers the version bound, 0 when the slot was taken.
template <typename T>
uint32_t _tovuWaylandBind(const TovuGlobalWayland& global, const wl_interface* interface,
                          uint32_t version, T** slot) {
    if (*slot) return 0;
    if (global.version < version) version = global.version;
    *slot = static_cast<T*>(wl_registry_bind(global.registry, global.name, interface, version));
    return version;
}
// A global a module binds as it comes, with nothing more to do: its interface, the highest
// version used, and the slot it goes in.
template <typename T>
struct TovuGlobalSlotWayland {
    const wl_interface* interface;
    uint32_t version;
    T** slot;
};
template <typename T>
TovuGlobalSlotWayland(const wl_interface*, uint32_t, T**) -> TovuGlobalSlotWayland<T>;
// Binds the global into the slot of its interface; false when it is none of the slots'.
template <typename... T>
bool _tovuWaylandBindSlots(const TovuGlobalWayland& global, TovuGlobalSlotWayland<T>... slots) {
    return (... || (_tovuWaylandIsGlobal(global, slots.interface) &&
                    (_tovuWaylandBind(global, slots.interface, slots.version, slots.slot), true)));
}
bool _tovuWaylandBindMonitorGlobal(const TovuGlobalWayland& global);
bool _tovuWaylandBindInputGlobal(const TovuGlobalWayland& global);
bool _tovuWaylandBindDataGlobal(const TovuGlobalWayland& global);
bool _tovuWaylandBindLockGlobal(const TovuGlobalWayland& global);
bool _tovuWaylandBindScalingGlobal(const TovuGlobalWayland& global);
bool _tovuWaylandBindFrameGlobal(const TovuGlobalWayland& global);
bool _tovuWaylandBindActivationGlobal(const TovuGlobalWayland& global);
void _tovuWaylandTerminateActivation(void);
// A global gone: true when it was the seat, whose input then ends.
bool _tovuWaylandRemoveInputGlobal(uint32_t name);
// The modules' globals destroyed as the backend ends.
void _tovuWaylandTerminateInput(void);
void _tovuWaylandTerminateLock(void);
void _tovuWaylandTerminateScaling(void);
void _tovuWaylandTerminateFrame(void);

// ---- connection (init.cpp) ----
// Reads and dispatches events until `done` is true or the seconds have passed; false when the
// time ran out or the connection failed.
bool _tovuWaylandWaitFor(const bool* done, double seconds);
// A round trip with a time limit: every request sent so far has been handled by the compositor.
bool _tovuWaylandRoundtrip(void);
// Reports a broken connection once.
void _tovuWaylandConnectionLost(void);
// Sends what is buffered; false (after reporting the loss once) when the connection is gone.
bool _tovuWaylandConnected(void);
// Sends what is buffered, waiting a bounded time for room in the socket: for requests that
// carry long strings, which would otherwise fill libwayland's buffer faster than the compositor
// reads, and libwayland ends a connection whose buffer overflows.
void _tovuWaylandSend(void);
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
// The window whose content surface this is; null for any other surface (decorations, cursor,
// another client's) and for a window already destroyed.
TovuWindow* _tovuWaylandWindowOfSurface(const wl_surface* surface);
// Watches a window through a wait that dispatches events, where any callback may destroy it: the
// core clears `alive` when it goes, as it does for the callback of an intake call.
class TovuWaylandWindowWatch {
public:
    explicit TovuWaylandWindowWatch(TovuWindow* window)
        : guard_{window, _tovu.callbackGuards, true} {
        _tovu.callbackGuards = &guard_;
    }
    ~TovuWaylandWindowWatch() { _tovu.callbackGuards = guard_.outer; }
    TovuWaylandWindowWatch(const TovuWaylandWindowWatch&) = delete;
    TovuWaylandWindowWatch& operator=(const TovuWaylandWindowWatch&) = delete;
    bool alive() const { return guard_.alive; }

private:
    TovuCallbackGuard guard_;
};
// The keyboard focus came to the window or left it: with a keyboard on the seat, that is the
// window's input focus (the shell's activation decides only without one).
void _tovuWaylandKeyboardFocus(TovuWindow* window, bool focused);
// Gives the window a new logical size: the framebuffer follows at the window's scale, and the
// framebuffer-size and window-size callbacks hear of what changed (in that order, as on X11).
// A change the compositor made (`redraw`) is followed by a refresh callback once the events at
// hand are handled. False when a callback destroyed the window.
bool _tovuWaylandUpdateSize(TovuWindow* window, int width, int height, bool redraw);
// The refresh callbacks of the windows asked to draw again, each once.
void _tovuWaylandDeliverRedraws(void);
bool _tovuWaylandRedrawsDue(void);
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
// Right before a frame of the given buffer size is swapped: the surface learns the scale of the
// buffer that frame brings, never earlier, so no commit pairs a new scale with a buffer of the old
// size. False when the buffer is not of the window's current size.
bool _tovuWaylandPrepareFrame(TovuWindow* window, int width, int height);
// Every window takes its scale anew (an output's scale changed).
void _tovuWaylandRefreshScales(void);
// The output is going: no surface is on it any more.
void _tovuWaylandForgetOutput(const wl_output* output);
void _tovuWaylandUnhideWindow(TovuWindow* window);

// ---- window management (window_manage.cpp) ----
// Sends the toplevel's minimum and maximum size from the record: the fixed size of a window
// that is not resizable, else the size limits; none for a full-screen window.
void _tovuWaylandApplySizeLimits(TovuWindow* window);
// A window is transparent where its EGL config has alpha and it asked for it; every other
// window declares its whole surface opaque, so that its alpha is not blended.
void _tovuWaylandApplyTransparency(TovuWindow* window);
// Fits a size the compositor proposed into the window's size limits, then shrinks it to the
// aspect ratio, if it has one.
void _tovuWaylandKeepAspectRatio(TovuWindow* window, int* width, int* height);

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

// ---- contexts (context.cpp), through the EGL module ----
bool _tovuWaylandInitContexts(void);
bool _tovuWaylandCreateContext(TovuWindow* window, const TovuCtxConfig* ctxconfig,
                               const TovuFbConfig* fbconfig);
// Clears the window's buffer and swaps it, in the window's context, with the current context put
// back afterwards; false when the window has no context to present with.
bool _tovuWaylandPresentClearedFrame(TovuWindow* window);

// The check every Wayland and EGL native accessor makes after the core's.
#define _TOVU_REQUIRE_WAYLAND_OR_RETURN(x) \
    _TOVU_REQUIRE_BACKEND_OR_RETURN(TOVU_BACKEND_WAYLAND, "Wayland", x)

// The libraries of the Wayland backend, loaded when it starts, so that libtovu.so needs none of
// them and X11 works on machines without them. The generated protocol code and the backend call
// libwayland-client's functions by their own names: the hidden definitions below forward to the
// loaded library.
#include <dlfcn.h>
#include <stdarg.h>
#include <string.h>

#include "wayland/wayland_internal.h"

// Opens five shared libraries at run time, looks up the wanted functions by name and keeps their
// addresses in the three global tables here and in `loaded`. _tovuLoadWaylandLibraries fills these
// and has to succeed before a table entry or a forwarder is called; _tovuUnloadWaylandLibraries
// closes the libraries and empties the tables. The extern "C" functions at the end pass calls on
// through `loaded`, except that wl_proxy_marshal_flags first turns its variadic arguments into an
// array. _tovuWaylandLibrariesLoad stands apart: it tests whether the libraries open and touches
// none of the tables.
TovuEGLFunctions _tovuEGL;
TovuXKBFunctions _tovuXKB;
TovuCursorThemeFunctions _tovuWlCursor;

namespace {

// Taking the types by decltype from the declarations keeps a slot's signature equal to that of the
// forwarder calling through it. The operand is not evaluated, so naming wl_display_connect here
// does not take the forwarder's address.
struct ClientFunctions {
    decltype(&wl_display_connect) display_connect;
    decltype(&wl_display_disconnect) display_disconnect;
    decltype(&wl_display_get_fd) display_get_fd;
    decltype(&wl_display_dispatch_pending) display_dispatch_pending;
    decltype(&wl_display_get_error) display_get_error;
    decltype(&wl_display_flush) display_flush;
    decltype(&wl_display_prepare_read) display_prepare_read;
    decltype(&wl_display_cancel_read) display_cancel_read;
    decltype(&wl_display_read_events) display_read_events;
    decltype(&wl_proxy_marshal_array_flags) proxy_marshal_array_flags;
    decltype(&wl_proxy_destroy) proxy_destroy;
    decltype(&wl_proxy_add_listener) proxy_add_listener;
    decltype(&wl_proxy_set_user_data) proxy_set_user_data;
    decltype(&wl_proxy_get_user_data) proxy_get_user_data;
    decltype(&wl_proxy_get_version) proxy_get_version;
    decltype(&wl_proxy_get_class) proxy_get_class;
};

// Kept apart from ClientFunctions because these come from libwayland-egl and are looked up through
// that library's handle.
struct EGLWindowFunctions {
    decltype(&wl_egl_window_create) create;
    decltype(&wl_egl_window_destroy) destroy;
    decltype(&wl_egl_window_resize) resize;
};

// The handles own one dlopen reference each, which the unload gives back. A null handle means that
// library is not open.
struct Loaded {
    void* client;
    void* eglWindow;
    void* cursor;
    void* xkbcommon;
    void* egl;
    ClientFunctions wl;
    EGLWindowFunctions wle;
};
// Zero before the first load, as a static object is, and again after an unload. The forwarders
// call through it without testing a slot.
Loaded loaded;

// The interfaces of every object the backend creates, to find a request's signature by the
// proxy's interface name.
const wl_interface* const kInterfaces[] = {
    &wl_display_interface,
    &wl_registry_interface,
    &wl_callback_interface,
    &wl_compositor_interface,
    &wl_shm_pool_interface,
    &wl_shm_interface,
    &wl_buffer_interface,
    &wl_data_offer_interface,
    &wl_data_source_interface,
    &wl_data_device_interface,
    &wl_data_device_manager_interface,
    &wl_surface_interface,
    &wl_seat_interface,
    &wl_pointer_interface,
    &wl_keyboard_interface,
    &wl_touch_interface,
    &wl_output_interface,
    &wl_region_interface,
    &wl_subcompositor_interface,
    &wl_subsurface_interface,
    &xdg_wm_base_interface,
    &xdg_positioner_interface,
    &xdg_surface_interface,
    &xdg_toplevel_interface,
    &xdg_popup_interface,
    &wp_viewporter_interface,
    &wp_viewport_interface,
    &zxdg_output_manager_v1_interface,
    &zxdg_output_v1_interface,
    &zwp_relative_pointer_manager_v1_interface,
    &zwp_relative_pointer_v1_interface,
    &zwp_pointer_constraints_v1_interface,
    &zwp_locked_pointer_v1_interface,
    &zwp_confined_pointer_v1_interface,
    &wp_fractional_scale_manager_v1_interface,
    &wp_fractional_scale_v1_interface,
    &zxdg_decoration_manager_v1_interface,
    &zxdg_toplevel_decoration_v1_interface,
};

// Compares the text of the names, since the class of a proxy is known here as a string. A linear
// scan is enough for a table this short. An interface whose requests go through
// wl_proxy_marshal_flags must be in kInterfaces, or its requests are not sent.
const wl_interface* findInterface(const char* name) {
    if (!name) return nullptr;
    for (const wl_interface* interface : kInterfaces)
        if (strcmp(interface->name, name) == 0) return interface;
    // The name is not in the table; wl_proxy_marshal_flags then gives up before reading an
    // argument.
    return nullptr;
}

// T is deduced from the slot, so the cast follows the slot's declared type. The slot is written
// even when the lookup fails and then holds null. The lookup goes through the library's own
// handle, so for the client library it yields the real function and not the forwarder of the same
// name here.
template <typename T>
bool bind(void* library, const char* name, T* slot) {
    *slot = reinterpret_cast<T>(dlsym(library, name));
    return *slot != nullptr;
}

// RTLD_LOCAL keeps the library's symbols out of the global scope, where they could meet the same
// names defined elsewhere in the process; dlsym on the handle still finds them. Null when the
// library or one of its dependencies cannot be loaded.
void* open(const char* soname) {
    return dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
}

// The libraries the backend loads at start, in that order.
constexpr const char* kLibraries[] = {"libwayland-client.so.0", "libwayland-egl.so.1",
                                      "libwayland-cursor.so.0", "libxkbcommon.so.0", "libEGL.so.1"};

}  // namespace

// Whether every library the start loads can be loaded: each is opened and let go again, so a
// program that only asks keeps none of them (unless the backend itself holds them).
bool _tovuWaylandLibrariesLoad(void) {
    // Zeroed so that the closing loop can tell the entries never reached from the opened ones.
    void* handles[sizeof(kLibraries) / sizeof(kLibraries[0])] = {};
    bool all = true;
    // Stops at the first failure: if the third library does not open, entries 0 and 1 hold handles
    // and 2 to 4 stay null.
    for (size_t i = 0; i < sizeof(kLibraries) / sizeof(kLibraries[0]) && all; i++) {
        handles[i] = open(kLibraries[i]);
        all = handles[i] != nullptr;
    }
    // The decrement sits in the test because size_t cannot go below zero: with five entries i runs
    // through 4, 3, 2, 1, 0 and the loop ends. Closing backwards lets the client library go last.
    for (size_t i = sizeof(handles) / sizeof(handles[0]); i-- > 0;)
        if (handles[i]) dlclose(handles[i]);
    // True speaks of opening alone. No function is looked up here, so _tovuLoadWaylandLibraries
    // can still fail on a library that lacks one.
    return all;
}

// Works in two stages: open all five libraries, then fill the tables from them. A false return
// comes after an error is reported and leaves the handles and addresses obtained so far in place;
// _tovuUnloadWaylandLibraries copes with such a half-filled state.
bool _tovuLoadWaylandLibraries(void) {
    struct Library {
        const char* soname;
        void** handle;
    };
    // Names the same libraries in the same order as kLibraries. A change to one list needs the
    // same change in the other, or the probe answers for a different set than the start loads.
    const Library libraries[] = {
        {"libwayland-client.so.0", &loaded.client},
        {"libwayland-egl.so.1", &loaded.eglWindow},
        {"libwayland-cursor.so.0", &loaded.cursor},
        {"libxkbcommon.so.0", &loaded.xkbcommon},
        {"libEGL.so.1", &loaded.egl},
    };
    // The result goes into `loaded` before it is tested, so the libraries opened ahead of a
    // failing one stay reachable for the unload.
    for (const Library& library : libraries) {
        *library.handle = open(library.soname);
        if (!*library.handle) {
            _tovuInputError(TOVU_PLATFORM_ERROR, "Wayland: Failed to load %s", library.soname);
            return false;
        }
    }

    void* c = loaded.client;
    ClientFunctions& wl = loaded.wl;
    // The chain stops at the first name not found, leaving the later slots as they were. A
    // function added to ClientFunctions needs its line here too, or its forwarder calls through
    // null.
    const bool client = bind(c, "wl_display_connect", &wl.display_connect) &&
                        bind(c, "wl_display_disconnect", &wl.display_disconnect) &&
                        bind(c, "wl_display_get_fd", &wl.display_get_fd) &&
                        bind(c, "wl_display_dispatch_pending", &wl.display_dispatch_pending) &&
                        bind(c, "wl_display_get_error", &wl.display_get_error) &&
                        bind(c, "wl_display_flush", &wl.display_flush) &&
                        bind(c, "wl_display_prepare_read", &wl.display_prepare_read) &&
                        bind(c, "wl_display_cancel_read", &wl.display_cancel_read) &&
                        bind(c, "wl_display_read_events", &wl.display_read_events) &&
                        bind(c, "wl_proxy_marshal_array_flags", &wl.proxy_marshal_array_flags) &&
                        bind(c, "wl_proxy_destroy", &wl.proxy_destroy) &&
                        bind(c, "wl_proxy_add_listener", &wl.proxy_add_listener) &&
                        bind(c, "wl_proxy_set_user_data", &wl.proxy_set_user_data) &&
                        bind(c, "wl_proxy_get_user_data", &wl.proxy_get_user_data) &&
                        bind(c, "wl_proxy_get_version", &wl.proxy_get_version) &&
                        bind(c, "wl_proxy_get_class", &wl.proxy_get_class);
    if (!client) {
        _tovuInputError(TOVU_PLATFORM_ERROR,
                        "Wayland: libwayland-client.so.0 lacks a function the library needs");
        return false;
    }
    void* w = loaded.eglWindow;
    if (!(bind(w, "wl_egl_window_create", &loaded.wle.create) &&
          bind(w, "wl_egl_window_destroy", &loaded.wle.destroy) &&
          bind(w, "wl_egl_window_resize", &loaded.wle.resize))) {
        _tovuInputError(TOVU_PLATFORM_ERROR,
                        "Wayland: libwayland-egl.so.1 lacks a function the library needs");
        return false;
    }
    void* e = loaded.egl;
    TovuEGLFunctions& egl = _tovuEGL;
    // These are core entry points, so dlsym on the library is expected to find them.
    // GetProcAddress has to be among them because the extension lookup at the end of this function
    // calls it.
    const bool core =
        bind(e, "eglGetProcAddress", &egl.GetProcAddress) &&
        bind(e, "eglGetError", &egl.GetError) && bind(e, "eglQueryString", &egl.QueryString) &&
        bind(e, "eglGetDisplay", &egl.GetDisplay) && bind(e, "eglInitialize", &egl.Initialize) &&
        bind(e, "eglTerminate", &egl.Terminate) && bind(e, "eglBindAPI", &egl.BindAPI) &&
        bind(e, "eglGetConfigs", &egl.GetConfigs) &&
        bind(e, "eglGetConfigAttrib", &egl.GetConfigAttrib) &&
        bind(e, "eglCreateContext", &egl.CreateContext) &&
        bind(e, "eglDestroyContext", &egl.DestroyContext) &&
        bind(e, "eglCreateWindowSurface", &egl.CreateWindowSurface) &&
        bind(e, "eglDestroySurface", &egl.DestroySurface) &&
        bind(e, "eglMakeCurrent", &egl.MakeCurrent) &&
        bind(e, "eglSwapBuffers", &egl.SwapBuffers) &&
        bind(e, "eglSwapInterval", &egl.SwapInterval);
    if (!core) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Wayland: libEGL.so.1 lacks a function of EGL 1.4");
        return false;
    }
    void* k = loaded.xkbcommon;
    TovuXKBFunctions& xkb = _tovuXKB;
    // The compose functions are required like the keymap and state ones: a libxkbcommon without
    // them fails the start.
    const bool keyboard =
        bind(k, "xkb_context_new", &xkb.context_new) &&
        bind(k, "xkb_context_unref", &xkb.context_unref) &&
        bind(k, "xkb_keymap_new_from_string", &xkb.keymap_new_from_string) &&
        bind(k, "xkb_keymap_unref", &xkb.keymap_unref) &&
        bind(k, "xkb_keymap_key_get_name", &xkb.keymap_key_get_name) &&
        bind(k, "xkb_keymap_key_get_syms_by_level", &xkb.keymap_key_get_syms_by_level) &&
        bind(k, "xkb_keymap_key_repeats", &xkb.keymap_key_repeats) &&
        bind(k, "xkb_keymap_mod_get_index", &xkb.keymap_mod_get_index) &&
        bind(k, "xkb_state_new", &xkb.state_new) && bind(k, "xkb_state_unref", &xkb.state_unref) &&
        bind(k, "xkb_state_update_mask", &xkb.state_update_mask) &&
        bind(k, "xkb_state_key_get_one_sym", &xkb.state_key_get_one_sym) &&
        bind(k, "xkb_state_mod_index_is_active", &xkb.state_mod_index_is_active) &&
        bind(k, "xkb_compose_table_new_from_locale", &xkb.compose_table_new_from_locale) &&
        bind(k, "xkb_compose_table_unref", &xkb.compose_table_unref) &&
        bind(k, "xkb_compose_state_new", &xkb.compose_state_new) &&
        bind(k, "xkb_compose_state_unref", &xkb.compose_state_unref) &&
        bind(k, "xkb_compose_state_feed", &xkb.compose_state_feed) &&
        bind(k, "xkb_compose_state_reset", &xkb.compose_state_reset) &&
        bind(k, "xkb_compose_state_get_status", &xkb.compose_state_get_status) &&
        bind(k, "xkb_compose_state_get_one_sym", &xkb.compose_state_get_one_sym);
    if (!keyboard) {
        _tovuInputError(TOVU_PLATFORM_ERROR,
                        "Wayland: libxkbcommon.so.0 lacks a function the library needs");
        return false;
    }
    void* u = loaded.cursor;
    TovuCursorThemeFunctions& cursor = _tovuWlCursor;
    // Looked up last of the required functions; the order of the four blocks matters only for
    // which error is reported first.
    if (!(bind(u, "wl_cursor_theme_load", &cursor.theme_load) &&
          bind(u, "wl_cursor_theme_destroy", &cursor.theme_destroy) &&
          bind(u, "wl_cursor_theme_get_cursor", &cursor.theme_get_cursor) &&
          bind(u, "wl_cursor_image_get_buffer", &cursor.image_get_buffer))) {
        _tovuInputError(TOVU_PLATFORM_ERROR,
                        "Wayland: libwayland-cursor.so.0 lacks a function the library needs");
        return false;
    }
    // Optional: without it eglGetDisplay is given the wl_display.
    egl.GetPlatformDisplayEXT = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        egl.GetProcAddress("eglGetPlatformDisplayEXT"));
    // Reached with every required slot filled; GetPlatformDisplayEXT alone may be null.
    return true;
}

// Call it when nothing of the connection or of EGL is in use any more, because the addresses
// handed out go stale with the libraries. It also serves after a failed load, and a second call
// finds null handles and closes nothing.
void _tovuUnloadWaylandLibraries(void) {
    // libEGL last but one: its driver may still hold proxies of the client library.
    void* const handles[] = {loaded.egl, loaded.xkbcommon, loaded.cursor, loaded.eglWindow,
                             loaded.client};
    // Runs in the reverse of the loading order, from libEGL to the client library, which thus
    // outlives the ones that use it.
    for (void* handle : handles)
        if (handle) dlclose(handle);
    // Drops the closed handles together with the addresses, so neither can be used again by a
    // later unload or taken for a live library.
    loaded = Loaded{};
    _tovuEGL = TovuEGLFunctions{};
    _tovuXKB = TovuXKBFunctions{};
    _tovuWlCursor = TovuCursorThemeFunctions{};
}

// ---- the forwarders the generated code and the backend call ----
extern "C" {

// This and the forwarders below are valid between a successful load and the unload; outside that
// span the slot is null and the call crashes.
wl_display* wl_display_connect(const char* name) {
    return loaded.wl.display_connect(name);
}
void wl_display_disconnect(wl_display* display) {
    loaded.wl.display_disconnect(display);
}
int wl_display_get_fd(wl_display* display) {
    return loaded.wl.display_get_fd(display);
}
int wl_display_dispatch_pending(wl_display* display) {
    return loaded.wl.display_dispatch_pending(display);
}
int wl_display_get_error(wl_display* display) {
    return loaded.wl.display_get_error(display);
}
int wl_display_flush(wl_display* display) {
    return loaded.wl.display_flush(display);
}
// A return of 0 announces a read that has to be finished by wl_display_read_events or withdrawn by
// wl_display_cancel_read. On -1 events are still queued: dispatch them and try again.
int wl_display_prepare_read(wl_display* display) {
    return loaded.wl.display_prepare_read(display);
}
void wl_display_cancel_read(wl_display* display) {
    loaded.wl.display_cancel_read(display);
}
int wl_display_read_events(wl_display* display) {
    return loaded.wl.display_read_events(display);
}
// Both ways of sending a request meet here: direct calls and the variadic form below once it has
// built its array.
wl_proxy* wl_proxy_marshal_array_flags(wl_proxy* proxy, uint32_t opcode,
                                       const wl_interface* interface, uint32_t version,
                                       uint32_t flags, wl_argument* args) {
    return loaded.wl.proxy_marshal_array_flags(proxy, opcode, interface, version, flags, args);
}
void wl_proxy_destroy(wl_proxy* proxy) {
    loaded.wl.proxy_destroy(proxy);
}
// The library keeps the pointer to the listener table and does not copy it, so the table has to
// live as long as the proxy.
int wl_proxy_add_listener(wl_proxy* proxy, void (**implementation)(void), void* data) {
    return loaded.wl.proxy_add_listener(proxy, implementation, data);
}
void wl_proxy_set_user_data(wl_proxy* proxy, void* data) {
    loaded.wl.proxy_set_user_data(proxy, data);
}
void* wl_proxy_get_user_data(wl_proxy* proxy) {
    return loaded.wl.proxy_get_user_data(proxy);
}
uint32_t wl_proxy_get_version(wl_proxy* proxy) {
    return loaded.wl.proxy_get_version(proxy);
}
// The name returned is the key by which findInterface picks the request signatures.
const char* wl_proxy_get_class(wl_proxy* proxy) {
    return loaded.wl.proxy_get_class(proxy);
}

// The generated requests pass their arguments through this variadic entry point, which the
// loaded library offers too, but a variadic call cannot be forwarded: the arguments are read
// back into an array by the request's signature and handed to the array form.
wl_proxy* wl_proxy_marshal_flags(wl_proxy* proxy, uint32_t opcode, const wl_interface* interface,
                                 uint32_t version, uint32_t flags, ...) {
    // The proxy's own interface describes the request. The `interface` parameter is that of the
    // object the request creates, null when it creates none, and would give the wrong signature.
    const wl_interface* own = findInterface(wl_proxy_get_class(proxy));
    // Opcodes count from 0, so one equal to method_count is already past the end. wl_callback has
    // no requests, so any opcode on it ends here. Nothing is sent then, and null is returned.
    if (!own || opcode >= static_cast<uint32_t>(own->method_count)) return nullptr;
    const char* signature = own->methods[opcode].signature;

    constexpr int kMaxArguments = 20;  // libwayland's own limit for one message
    // Left uninitialised: the library reads as many entries as the signature has arguments, and
    // those are filled below.
    wl_argument args[kMaxArguments];
    int count = 0;
    va_list list;
    va_start(list, flags);
    // For wl_registry.bind the signature is "usun": args[0].u gets the global's name, args[1].s
    // the interface name, args[2].u the version and args[3].o the new object's place. With "2u?o"
    // the 2 and the ? are skipped and count ends at 2. Each va_arg type must match what the caller
    // passed, or the arguments after it are misread.
    for (const char* c = signature; *c && count < kMaxArguments; c++) {
        switch (*c) {
            case 'i': args[count++].i = va_arg(list, int32_t); break;
            case 'u': args[count++].u = va_arg(list, uint32_t); break;
            case 'f': args[count++].f = va_arg(list, wl_fixed_t); break;
            case 's': args[count++].s = va_arg(list, const char*); break;
            case 'o': args[count++].o = va_arg(list, wl_object*); break;
            // The generated code passes null for the new object; the library puts the proxy it
            // creates in this entry. It still has to be read here, or the following arguments
            // would shift by one.
            case 'n': args[count++].o = va_arg(list, wl_object*); break;
            case 'a': args[count++].a = va_arg(list, wl_array*); break;
            // A file descriptor, passed as a plain int.
            case 'h': args[count++].h = va_arg(list, int32_t); break;
            default: break;  // '?' (nullable) and the since-version digits carry no argument
        }
    }
    va_end(list);
    // The return value is the proxy the request created, or null for a request that creates none,
    // just as the generated code expects from the variadic form.
    return wl_proxy_marshal_array_flags(proxy, opcode, interface, version, flags, args);
}

// This and the next two go through the libwayland-egl table and have the same precondition as the
// client forwarders: a successful load.
wl_egl_window* wl_egl_window_create(wl_surface* surface, int width, int height) {
    return loaded.wle.create(surface, width, height);
}
void wl_egl_window_destroy(wl_egl_window* window) {
    loaded.wle.destroy(window);
}
void wl_egl_window_resize(wl_egl_window* window, int width, int height, int dx, int dy) {
    loaded.wle.resize(window, width, height, dx, dy);
}

}  // extern "C"

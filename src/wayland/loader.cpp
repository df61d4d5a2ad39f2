// The libraries of the Wayland backend, loaded when it starts, so that libtovu.so needs none of
// them and X11 works on machines without them. The generated protocol code and the backend call
// libwayland-client's functions by their own names: the hidden definitions below forward to the
// loaded library.
#include <dlfcn.h>
#include <stdarg.h>
#include <string.h>

#include "wayland/wayland_internal.h"

TovuXKBFunctions _tovuXKB;
TovuCursorThemeFunctions _tovuWlCursor;

// The libwayland-client functions the generated code and the backend call, each with its
// signature once: X(result, name, (parameters), (arguments)), for wl_name. The loaded library's
// are bound into a table, and a hidden definition of each forwards to it.
#define TOVU_WAYLAND_CLIENT_FUNCTIONS(X)                                                      \
    X(wl_display*, display_connect, (const char* name), (name))                               \
    X(void, display_disconnect, (wl_display * display), (display))                            \
    X(int, display_get_fd, (wl_display * display), (display))                                 \
    X(int, display_dispatch_pending, (wl_display * display), (display))                       \
    X(int, display_get_error, (wl_display * display), (display))                              \
    X(int, display_flush, (wl_display * display), (display))                                  \
    X(int, display_prepare_read, (wl_display * display), (display))                           \
    X(void, display_cancel_read, (wl_display * display), (display))                           \
    X(int, display_read_events, (wl_display * display), (display))                            \
    X(wl_proxy*, proxy_marshal_array_flags,                                                   \
      (wl_proxy * proxy, uint32_t opcode, const wl_interface* interface, uint32_t version,    \
       uint32_t flags, wl_argument* args),                                                    \
      (proxy, opcode, interface, version, flags, args))                                       \
    X(void, proxy_destroy, (wl_proxy * proxy), (proxy))                                       \
    X(int, proxy_add_listener, (wl_proxy * proxy, void (**implementation)(void), void* data), \
      (proxy, implementation, data))                                                          \
    X(void, proxy_set_user_data, (wl_proxy * proxy, void* data), (proxy, data))               \
    X(void*, proxy_get_user_data, (wl_proxy * proxy), (proxy))                                \
    X(uint32_t, proxy_get_version, (wl_proxy * proxy), (proxy))                               \
    X(const char*, proxy_get_class, (wl_proxy * proxy), (proxy))

// The same for libwayland-egl: X(result, name, (parameters), (arguments)), for wl_egl_window_name.
#define TOVU_WAYLAND_EGL_FUNCTIONS(X)                                                \
    X(wl_egl_window*, create, (wl_surface * surface, int width, int height),         \
      (surface, width, height))                                                      \
    X(void, destroy, (wl_egl_window * window), (window))                             \
    X(void, resize, (wl_egl_window * window, int width, int height, int dx, int dy), \
      (window, width, height, dx, dy))

namespace {

#define TOVU_LOADER_SLOT(result, name, parameters, arguments) result(*name) parameters;
struct ClientFunctions {
    TOVU_WAYLAND_CLIENT_FUNCTIONS(TOVU_LOADER_SLOT)
};
struct EGLWindowFunctions {
    TOVU_WAYLAND_EGL_FUNCTIONS(TOVU_LOADER_SLOT)
};
#undef TOVU_LOADER_SLOT

struct Loaded {
    void* client;
    void* eglWindow;
    void* cursor;
    void* xkbcommon;
    void* egl;
    ClientFunctions wl;
    EGLWindowFunctions wle;
};
Loaded loaded;

#define TOVU_INTERFACE_ENTRY(name) &name##_interface,
const wl_interface* const kInterfaces[] = {TOVU_WAYLAND_INTERFACES(TOVU_INTERFACE_ENTRY)};
#undef TOVU_INTERFACE_ENTRY

template <typename T>
bool bind(void* library, const char* name, T* slot) {
    *slot = reinterpret_cast<T>(dlsym(library, name));
    return *slot != nullptr;
}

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
    void* handles[sizeof(kLibraries) / sizeof(kLibraries[0])] = {};
    bool all = true;
    for (size_t i = 0; i < sizeof(kLibraries) / sizeof(kLibraries[0]) && all; i++) {
        handles[i] = open(kLibraries[i]);
        all = handles[i] != nullptr;
    }
    for (size_t i = sizeof(handles) / sizeof(handles[0]); i-- > 0;)
        if (handles[i]) dlclose(handles[i]);
    return all;
}

const wl_interface* _tovuWaylandFindInterface(const char* name) {
    if (!name) return nullptr;
    for (const wl_interface* interface : kInterfaces)
        if (strcmp(interface->name, name) == 0) return interface;
    return nullptr;
}

bool _tovuLoadWaylandLibraries(void) {
    struct Library {
        const char* soname;
        void** handle;
    };
    const Library libraries[] = {
        {"libwayland-client.so.0", &loaded.client},
        {"libwayland-egl.so.1", &loaded.eglWindow},
        {"libwayland-cursor.so.0", &loaded.cursor},
        {"libxkbcommon.so.0", &loaded.xkbcommon},
        {"libEGL.so.1", &loaded.egl},
    };
    for (const Library& library : libraries) {
        *library.handle = open(library.soname);
        if (!*library.handle) {
            _tovuInputError(TOVU_PLATFORM_ERROR, "Wayland: Failed to load %s", library.soname);
            return false;
        }
    }

    // Each library's functions all bound, or the first library lacking one reported.
    struct Binding {
        const char* soname;
        bool bound;
    };
#define TOVU_BIND_CLIENT(result, name, parameters, arguments) \
    &&bind(loaded.client, "wl_" #name, &loaded.wl.name)
#define TOVU_BIND_EGL_WINDOW(result, name, parameters, arguments) \
    &&bind(loaded.eglWindow, "wl_egl_window_" #name, &loaded.wle.name)
#define TOVU_BIND_EGL(name) &&bind(loaded.egl, "egl" #name, &_tovuEGL.name)
#define TOVU_BIND_XKB(name) &&bind(loaded.xkbcommon, "xkb_" #name, &_tovuXKB.name)
#define TOVU_BIND_CURSOR(name) &&bind(loaded.cursor, "wl_cursor_" #name, &_tovuWlCursor.name)
    const Binding bindings[] = {
        {"libwayland-client.so.0", true TOVU_WAYLAND_CLIENT_FUNCTIONS(TOVU_BIND_CLIENT)},
        {"libwayland-egl.so.1", true TOVU_WAYLAND_EGL_FUNCTIONS(TOVU_BIND_EGL_WINDOW)},
        {"libEGL.so.1", true TOVU_EGL_FUNCTIONS(TOVU_BIND_EGL)},
        {"libxkbcommon.so.0", true TOVU_XKB_FUNCTIONS(TOVU_BIND_XKB)},
        {"libwayland-cursor.so.0", true TOVU_WAYLAND_CURSOR_FUNCTIONS(TOVU_BIND_CURSOR)},
    };
#undef TOVU_BIND_CLIENT
#undef TOVU_BIND_EGL_WINDOW
#undef TOVU_BIND_EGL
#undef TOVU_BIND_XKB
#undef TOVU_BIND_CURSOR
    for (const Binding& binding : bindings) {
        if (binding.bound) continue;
        // EGL's are those of its version 1.4.
        if (strcmp(binding.soname, "libEGL.so.1") == 0)
            _tovuInputError(TOVU_PLATFORM_ERROR,
                            "Wayland: libEGL.so.1 lacks a function of EGL 1.4");
        else
            _tovuInputError(TOVU_PLATFORM_ERROR, "Wayland: %s lacks a function the library needs",
                            binding.soname);
        return false;
    }
    TovuEGLFunctions& egl = _tovuEGL;
    // Optional: without it eglGetDisplay is given the wl_display.
    egl.GetPlatformDisplayEXT = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        egl.GetProcAddress("eglGetPlatformDisplayEXT"));
    return true;
}

void _tovuUnloadWaylandLibraries(void) {
    // libEGL last but one: its driver may still hold proxies of the client library.
    void* const handles[] = {loaded.egl, loaded.xkbcommon, loaded.cursor, loaded.eglWindow,
                             loaded.client};
    for (void* handle : handles)
        if (handle) dlclose(handle);
    loaded = Loaded{};
    _tovuEGL = TovuEGLFunctions{};
    _tovuXKB = TovuXKBFunctions{};
    _tovuWlCursor = TovuCursorThemeFunctions{};
}

// ---- the forwarders the generated code and the backend call ----
extern "C" {

#define TOVU_CLIENT_FORWARDER(result, name, parameters, arguments) \
    result wl_##name parameters {                                  \
        return loaded.wl.name arguments;                           \
    }
TOVU_WAYLAND_CLIENT_FUNCTIONS(TOVU_CLIENT_FORWARDER)
#undef TOVU_CLIENT_FORWARDER

// The generated requests pass their arguments through this variadic entry point, which the
// loaded library offers too, but a variadic call cannot be forwarded: the arguments are read
// back into an array by the request's signature and handed to the array form.
wl_proxy* wl_proxy_marshal_flags(wl_proxy* proxy, uint32_t opcode, const wl_interface* interface,
                                 uint32_t version, uint32_t flags, ...) {
    const wl_interface* own = _tovuWaylandFindInterface(wl_proxy_get_class(proxy));
    if (!own || opcode >= static_cast<uint32_t>(own->method_count)) return nullptr;
    const char* signature = own->methods[opcode].signature;

    constexpr int kMaxArguments = 20;  // libwayland's own limit for one message
    wl_argument args[kMaxArguments];
    int count = 0;
    va_list list;
    va_start(list, flags);
    for (const char* c = signature; *c && count < kMaxArguments; c++) {
        switch (*c) {
            case 'i': args[count++].i = va_arg(list, int32_t); break;
            case 'u': args[count++].u = va_arg(list, uint32_t); break;
            case 'f': args[count++].f = va_arg(list, wl_fixed_t); break;
            case 's': args[count++].s = va_arg(list, const char*); break;
            case 'o': args[count++].o = va_arg(list, wl_object*); break;
            case 'n': args[count++].o = va_arg(list, wl_object*); break;
            case 'a': args[count++].a = va_arg(list, wl_array*); break;
            case 'h': args[count++].h = va_arg(list, int32_t); break;
            default: break;  // '?' (nullable) and the since-version digits carry no argument
        }
    }
    va_end(list);
    return wl_proxy_marshal_array_flags(proxy, opcode, interface, version, flags, args);
}

#define TOVU_EGL_WINDOW_FORWARDER(result, name, parameters, arguments) \
    result wl_egl_window_##name parameters {                           \
        return loaded.wle.name arguments;                              \
    }
TOVU_WAYLAND_EGL_FUNCTIONS(TOVU_EGL_WINDOW_FORWARDER)
#undef TOVU_EGL_WINDOW_FORWARDER

}  // extern "C"

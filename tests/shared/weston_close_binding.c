/* A weston module for the tests: F12 asks the surface with the keyboard focus to close
 * (xdg_toplevel.close), as a desktop's close binding or title-bar button does. weston itself
 * offers no way to send a client its close request. */
#include <libweston-desktop/libweston-desktop.h>
#include <libweston/libweston.h>
#include <linux/input-event-codes.h>

static void closeFocused(struct weston_keyboard* keyboard, const struct timespec* time,
                         uint32_t key, void* data) {
    (void)time;
    (void)key;
    (void)data;
    if (!keyboard->focus) return;
    struct weston_desktop_surface* surface = weston_surface_get_desktop_surface(keyboard->focus);
    if (surface) weston_desktop_surface_close(surface);
}

WL_EXPORT int wet_module_init(struct weston_compositor* compositor, int* argc, char* argv[]) {
    (void)argc;
    (void)argv;
    weston_compositor_add_key_binding(compositor, KEY_F12, 0, closeFocused, NULL);
    return 0;
}

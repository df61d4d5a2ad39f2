/* A weston module of the tests: offers wp_fractional_scale_manager_v1, which weston 10 lacks,
 * and tells every surface that asks a preferred scale of 1.5 (180 in 120ths). weston's own
 * wp_viewporter then maps the client's larger buffer onto its logical size. */
#include <libweston/libweston.h>
#include <wayland-server-core.h>

#include "fractional-scale-v1-server-protocol.h"

/* Each bind of the global makes a manager resource, and each get_fractional_scale on it makes a
   scale resource that is told its scale at once. The scale is one constant, so no state is kept
   and the surface is never looked at. At 180/120 a surface of 200x100 logical units calls for a
   buffer of 300x150 pixels. */
enum { kPreferredScale = 180 };

/* Serves as the destroy request of both the manager and the scale objects, since the two handlers
   have the same signature. */
static void destroyResource(struct wl_client* client, struct wl_resource* resource) {
    (void)client;
    wl_resource_destroy(resource);
}

static const struct wp_fractional_scale_v1_interface kScaleImplementation = {destroyResource};

static void getFractionalScale(struct wl_client* client, struct wl_resource* manager, uint32_t id,
                               struct wl_resource* surface) {
    (void)surface;
    struct wl_resource* scale = wl_resource_create(client, &wp_fractional_scale_v1_interface,
                                                   wl_resource_get_version(manager), id);
    if (!scale) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(scale, &kScaleImplementation, NULL, NULL);
    /* Sent once, right after creation, so the client learns the scale without a further request;
       no later event changes it. */
    wp_fractional_scale_v1_send_preferred_scale(scale, kPreferredScale);
}

/* Positional, in the protocol's request order: destroy first, then get_fractional_scale. */
static const struct wp_fractional_scale_manager_v1_interface kManagerImplementation = {
    destroyResource, getFractionalScale};

static void bindManager(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
    (void)data;
    struct wl_resource* manager =
        wl_resource_create(client, &wp_fractional_scale_manager_v1_interface, version, id);
    if (!manager) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(manager, &kManagerImplementation, NULL, NULL);
}

WL_EXPORT int wet_module_init(struct weston_compositor* compositor, int* argc, char* argv[]) {
    (void)argc, (void)argv;
    /* A global that could not be created is reported to weston as -1, a failed module start. */
    return wl_global_create(compositor->wl_display, &wp_fractional_scale_manager_v1_interface, 1,
                            NULL, bindManager)
               ? 0
               : -1;
}

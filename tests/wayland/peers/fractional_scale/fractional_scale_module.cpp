// A weston module of the tests: offers wp_fractional_scale_manager_v1, which weston 10 lacks,
// and tells every surface that asks a preferred scale of 1.5 (180 in 120ths). weston's own
// wp_viewporter then maps the client's larger buffer onto its logical size.
#include <libweston/libweston.h>
#include <wayland-server-core.h>

#include "fractional-scale-server-protocol.h"

namespace {

constexpr uint32_t kPreferredScale = 180;

void destroyResource(wl_client*, wl_resource* resource) {
    wl_resource_destroy(resource);
}

const struct wp_fractional_scale_v1_interface kScaleImplementation = {destroyResource};

void getFractionalScale(wl_client* client, wl_resource* manager, uint32_t id, wl_resource*) {
    wl_resource* scale = wl_resource_create(client, &wp_fractional_scale_v1_interface,
                                            wl_resource_get_version(manager), id);
    if (!scale) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(scale, &kScaleImplementation, nullptr, nullptr);
    wp_fractional_scale_v1_send_preferred_scale(scale, kPreferredScale);
}

const struct wp_fractional_scale_manager_v1_interface kManagerImplementation = {destroyResource,
                                                                                getFractionalScale};

void bindManager(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* manager =
        wl_resource_create(client, &wp_fractional_scale_manager_v1_interface, version, id);
    if (!manager) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(manager, &kManagerImplementation, nullptr, nullptr);
}

}  // namespace

extern "C" WL_EXPORT int wet_module_init(weston_compositor* compositor, int*, char**) {
    return wl_global_create(compositor->wl_display, &wp_fractional_scale_manager_v1_interface, 1,
                            nullptr, bindManager)
               ? 0
               : -1;
}

/* A weston module that offers xdg-decoration (zxdg_decoration_manager_v1), which weston 10 does
 * not, so that the tests see what a client does with a compositor that draws decorations. Every
 * set_mode and unset_mode is answered with a configure whose mode the file
 * $XDG_RUNTIME_DIR/tovu-decoration-mode names ("server_side" or "client_side"); without the file
 * the mode asked for is granted. Each request is also written to
 * $XDG_RUNTIME_DIR/tovu-decoration-requests, one line each ("set server_side", "unset"). */
#include <libweston/libweston.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-server.h>

#include "xdg-decoration-unstable-v1-server-protocol.h"

/* Binding the global gives a client a manager resource, get_toplevel_decoration on that makes a
   decoration resource, and a mode request on the decoration passes through record and then answer
   before the configure goes out. Nothing is remembered between requests: the mode file is opened
   afresh for each one, so a test can change the answer while the compositor runs. Both files are
   found through one path helper, which falls back to /tmp when XDG_RUNTIME_DIR is unset. */
static void runtime_path(char* path, size_t size, const char* name) {
    const char* dir = getenv("XDG_RUNTIME_DIR");
    snprintf(path, size, "%s/%s", dir ? dir : "/tmp", name);
}

/* Opens, appends and closes for each line, so the text has left the stdio buffer before the caller
   sends its configure. If the file cannot be opened the line is dropped and the client is still
   answered. */
static void record(const char* line) {
    char path[512];
    runtime_path(path, sizeof path, "tovu-decoration-requests");
    FILE* file = fopen(path, "a");
    if (!file) return;
    fprintf(file, "%s\n", line);
    fclose(file);
}

static uint32_t answer(uint32_t asked) {
    char path[512], mode[32] = {0};
    runtime_path(path, sizeof path, "tovu-decoration-mode");
    FILE* file = fopen(path, "r");
    if (!file) return asked;
    /* An empty or unreadable file leaves an empty string, which matches neither name below, so the
       mode asked for is granted. */
    if (!fgets(mode, sizeof mode, file)) mode[0] = 0;
    fclose(file);
    /* Both names are 11 characters long, and comparing only those lets "server_side\n", as echo
       writes it, match despite the newline that fgets keeps. */
    if (strncmp(mode, "server_side", 11) == 0) return ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE;
    if (strncmp(mode, "client_side", 11) == 0) return ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE;
    return asked;
}

static void decoration_destroy(struct wl_client* client, struct wl_resource* resource) {
    (void)client;
    /* libwayland does not free the resource on a destroy request by itself; the handler has to. */
    wl_resource_destroy(resource);
}

static void decoration_set_mode(struct wl_client* client, struct wl_resource* resource,
                                uint32_t mode) {
    (void)client;
    record(mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE ? "set server_side"
                                                                : "set client_side");
    zxdg_toplevel_decoration_v1_send_configure(resource, answer(mode));
}

static void decoration_unset_mode(struct wl_client* client, struct wl_resource* resource) {
    (void)client;
    record("unset");
    /* unset_mode carries no mode, so client side stands in as the one asked for; a file that says
       "server_side" still overrides it. */
    zxdg_toplevel_decoration_v1_send_configure(
        resource, answer(ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE));
}

/* The initialisers are positional and must keep the order of the requests in the protocol. */
static const struct zxdg_toplevel_decoration_v1_interface decoration_implementation = {
    decoration_destroy, decoration_set_mode, decoration_unset_mode};

static void manager_destroy(struct wl_client* client, struct wl_resource* resource) {
    (void)client;
    wl_resource_destroy(resource);
}

static void manager_get_toplevel_decoration(struct wl_client* client, struct wl_resource* resource,
                                            uint32_t id, struct wl_resource* toplevel) {
    (void)toplevel;
    /* The decoration takes the version the client bound the manager with. */
    struct wl_resource* decoration = wl_resource_create(
        client, &zxdg_toplevel_decoration_v1_interface, wl_resource_get_version(resource), id);
    if (!decoration) {
        wl_client_post_no_memory(client);
        return;
    }
    /* No user data and no destructor: the handlers need only the resource itself. */
    wl_resource_set_implementation(decoration, &decoration_implementation, NULL, NULL);
}

static const struct zxdg_decoration_manager_v1_interface manager_implementation = {
    manager_destroy, manager_get_toplevel_decoration};

static void bind_manager(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
    (void)data;
    struct wl_resource* resource =
        wl_resource_create(client, &zxdg_decoration_manager_v1_interface, version, id);
    if (!resource) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(resource, &manager_implementation, NULL, NULL);
}

WL_EXPORT int wet_module_init(struct weston_compositor* compositor, int* argc, char* argv[]) {
    (void)argc;
    (void)argv;
    /* Advertised at version 1, the highest a client can then bind; bind_manager runs once for each
       bind. */
    if (!wl_global_create(compositor->wl_display, &zxdg_decoration_manager_v1_interface, 1, NULL,
                          bind_manager))
        return -1;
    return 0;
}

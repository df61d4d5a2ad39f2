/* A weston module that offers xdg-activation (xdg_activation_v1), which weston 10 does not, so
 * that the tests see what a client asks of a compositor that has it. Every request is written to
 * $XDG_RUNTIME_DIR/tovu-activation-requests, one line each: "serial", "surface" and "commit" of a
 * token, then "activate <token> same" (or "other") for an activation of the surface the token
 * named. Each commit is answered with the token "token-<n>". */
#include <libweston/libweston.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-server.h>

#include "xdg-activation-v1-server-protocol.h"

/* Advertises the activation global and logs what clients do with it. A client's bind gets a
   manager resource from bindManager(), the manager hands out token resources through getToken(),
   and each handler except the creating and destroying ones appends a line with record(). The
   counter and the last surface are statics shared by all clients and tokens for as long as the
   module is loaded. */
static int tokenCount = 0;
/* Kept only to compare addresses, never dereferenced. The latest set_surface wins, whichever token
   it came from. */
static struct wl_resource* lastSurface = NULL;

/* Opens and closes the file for each line, so a line can be read by another process as soon as its
   request is handled. Lines accumulate, as nothing here truncates the file; if it cannot be opened
   the line is dropped. */
static void record(const char* line) {
    char path[512];
    const char* dir = getenv("XDG_RUNTIME_DIR");
    snprintf(path, sizeof path, "%s/tovu-activation-requests", dir ? dir : "/tmp");
    FILE* file = fopen(path, "a");
    if (!file) return;
    fprintf(file, "%s\n", line);
    fclose(file);
}

static void destroyResource(struct wl_client* client, struct wl_resource* resource) {
    (void)client;
    wl_resource_destroy(resource);
}

static void setSerial(struct wl_client* client, struct wl_resource* token, uint32_t serial,
                      struct wl_resource* seat) {
    (void)client, (void)token, (void)serial, (void)seat;
    record("serial");
}

/* Logged as "app_id", a further line the file may hold; the id itself is not written. */
static void setAppId(struct wl_client* client, struct wl_resource* token, const char* id) {
    (void)client, (void)token, (void)id;
    record("app_id");
}

static void setSurface(struct wl_client* client, struct wl_resource* token,
                       struct wl_resource* surface) {
    (void)client, (void)token;
    lastSurface = surface;
    record("surface");
}

static void commit(struct wl_client* client, struct wl_resource* token) {
    (void)client;
    char text[32];
    /* Incremented before use, so the first commit is answered with "token-1". */
    snprintf(text, sizeof text, "token-%d", ++tokenCount);
    /* Logged before the answer is sent, so a client that has its token can count on the line being
       there. */
    record("commit");
    xdg_activation_token_v1_send_done(token, text);
}

/* Positional: the entries must follow the order of the requests in the protocol, as must those of
   the manager below. */
static const struct xdg_activation_token_v1_interface kTokenImplementation = {
    setSerial, setAppId, setSurface, commit, destroyResource};

static void getToken(struct wl_client* client, struct wl_resource* manager, uint32_t id) {
    struct wl_resource* token = wl_resource_create(client, &xdg_activation_token_v1_interface,
                                                   wl_resource_get_version(manager), id);
    if (!token) {
        wl_client_post_no_memory(client);
        return;
    }
    /* No user data and no destructor, since a token's state lives in the statics. */
    wl_resource_set_implementation(token, &kTokenImplementation, NULL, NULL);
}

static void activate(struct wl_client* client, struct wl_resource* manager, const char* token,
                     struct wl_resource* surface) {
    (void)client, (void)manager;
    char line[96];
    /* The token is logged as the client sent it, giving for example "activate token-1 same". The
       comparison uses the surface alone and does not look the token up. */
    snprintf(line, sizeof line, "activate %s %s", token, surface == lastSurface ? "same" : "other");
    record(line);
}

static const struct xdg_activation_v1_interface kManagerImplementation = {destroyResource, getToken,
                                                                          activate};

static void bindManager(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
    (void)data;
    struct wl_resource* manager =
        wl_resource_create(client, &xdg_activation_v1_interface, version, id);
    if (!manager) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(manager, &kManagerImplementation, NULL, NULL);
}

/* The entry point weston looks up by name when it loads a module; 0 means success and a negative
   value failure. The global is offered at version 1, which caps what clients can bind. */
WL_EXPORT int wet_module_init(struct weston_compositor* compositor, int* argc, char* argv[]) {
    (void)argc, (void)argv;
    return wl_global_create(compositor->wl_display, &xdg_activation_v1_interface, 1, NULL,
                            bindManager)
               ? 0
               : -1;
}

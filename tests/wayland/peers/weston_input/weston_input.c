/* A weston module that gives the headless backend a seat with a keyboard and a pointer, driven by
 * the tests through a Unix socket (its path in TOVU_WESTON_INPUT_SOCKET). One command per line,
 * each answered "ok" or "error <why>" once weston has handled it and sent clients what it sent at
 * once (what weston does later, on idle, such as configure events, comes later):
 *
 *   key CODE 1|0                 an evdev key pressed or released
 *   keymap LAYOUT [VARIANT [OPTIONS]]
 *                                a new keymap (evdev rules, pc105), sent at once; a variant
 *                                of "-" is none (OPTIONS such as grp:caps_toggle)
 *   repeat RATE DELAY            repeat information for every bound keyboard
 *   motion X Y                   the pointer to a point of the global space
 *   over X Y TITLE               the pointer to a point of the window with that title, in its
 *                                surface's coordinates (the shell places windows at random)
 *   relative DX DY [UDX UDY]     relative motion (what a locked pointer still reports), with
 *                                the device's unaccelerated motion (the same when not given)
 *   button CODE 1|0              an evdev button pressed or released
 *   axis vertical|horizontal VALUE [DISCRETE]
 *                                scroll, continuous or in wheel steps
 *   frame                        ends a group of pointer events
 *   focus pointer|none           keyboard focus to the surface under the pointer, or none
 *   output add|remove NAME       a headless output appears or goes away
 *   sync                         nothing: answered once everything before it was handled
 *
 * libweston-10's headers do not declare the seat and notification calls a backend makes; their
 * prototypes are declared here as the library exports them. */
#include <errno.h>
#include <libweston-desktop/libweston-desktop.h>
#include <libweston/libweston.h>
#include <libweston/windowed-output-api.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>
#include <wayland-server.h>
#include <xkbcommon/xkbcommon.h>

void weston_seat_init(struct weston_seat* seat, struct weston_compositor* ec, const char* name);
void weston_seat_release(struct weston_seat* seat);
int weston_seat_init_pointer(struct weston_seat* seat);
int weston_seat_init_keyboard(struct weston_seat* seat, struct xkb_keymap* keymap);
void weston_seat_update_keymap(struct weston_seat* seat, struct xkb_keymap* keymap);
void notify_key(struct weston_seat* seat, const struct timespec* time, uint32_t key,
                enum wl_keyboard_key_state state, enum weston_key_state_update update_state);
void notify_motion(struct weston_seat* seat, const struct timespec* time,
                   struct weston_pointer_motion_event* event);
void notify_motion_absolute(struct weston_seat* seat, const struct timespec* time, double x,
                            double y);
void notify_button(struct weston_seat* seat, const struct timespec* time, int32_t button,
                   enum wl_pointer_button_state state);
void notify_axis(struct weston_seat* seat, const struct timespec* time,
                 struct weston_pointer_axis_event* event);
void notify_axis_source(struct weston_seat* seat, uint32_t source);
void notify_pointer_frame(struct weston_seat* seat);
void weston_head_set_connection_status(struct weston_head* head, bool connected);

struct input {
    struct weston_compositor* compositor;
    struct weston_seat seat;
    int listen_fd;
    int client_fd;
    struct wl_event_source* listen_source;
    struct wl_event_source* client_source;
    struct wl_event_source* removal_timer;
    struct weston_head* leaving; /* an output on its way out */
    bool announced;              /* its global removed, the head not yet disconnected */
    int waited;                  /* timer rounds spent waiting for the shell */
    char line[1024];
    size_t used;
    char path[108];
    struct wl_listener destroy;
};

static struct timespec now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

static void send_repeat_info(struct wl_list* resources, int rate, int delay) {
    struct wl_resource* resource;
    wl_resource_for_each(resource, resources) {
        if (wl_resource_get_version(resource) >= WL_KEYBOARD_REPEAT_INFO_SINCE_VERSION)
            wl_keyboard_send_repeat_info(resource, rate, delay);
    }
}

static const char* set_keymap(struct input* in, const char* layout, const char* variant,
                              const char* options) {
    struct weston_keyboard* keyboard = weston_seat_get_keyboard(&in->seat);
    struct xkb_rule_names names = {.rules = "evdev",
                                   .model = "pc105",
                                   .layout = layout,
                                   .variant = strcmp(variant, "-") == 0 ? "" : variant,
                                   .options = options};
    struct xkb_keymap* keymap =
        xkb_keymap_new_from_names(in->compositor->xkb_context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) return "no such keymap";
    /* weston holds a new keymap back while keys are down; a compositor that switches layouts
     * on a key press sends it at once, which is what the tests need to see. The held keys are
     * hidden from weston for the moment of the switch and kept afterwards. */
    size_t held = keyboard->keys.size;
    keyboard->keys.size = 0;
    weston_seat_update_keymap(&in->seat, keymap);
    keyboard->keys.size = held;
    xkb_keymap_unref(keymap);
    return NULL;
}

/* weston's desktop-shell client crashes when an output goes before it has put its background on
 * it; a real monitor is not unplugged within milliseconds of appearing either. */
static bool shell_has_drawn(struct input* in, struct weston_output* output) {
    struct weston_view* view;
    wl_list_for_each(view, &in->compositor->view_list, link) {
        if (view->output == output && view->surface->width >= output->width &&
            view->surface->height >= output->height)
            return true;
    }
    return false;
}

/* Steps an output's removal: once the shell has drawn on it, its global is announced gone (it
 * stays bindable, so a client's bind on the way does not fail), and a second later the head is
 * disconnected, upon which weston's output configurator destroys the output. */
static int step_removal(void* data) {
    struct input* in = data;
    struct weston_head* head = in->leaving;
    if (!head) return 0;
    if (in->announced) {
        weston_head_set_connection_status(head, false);
        in->leaving = NULL;
        in->announced = false;
        return 0;
    }
    struct weston_output* output = weston_head_get_output(head);
    if (output && !shell_has_drawn(in, output) && ++in->waited < 500) {
        wl_event_source_timer_update(in->removal_timer, 20);
        return 0;
    }
    if (head->global) wl_global_remove(head->global);
    in->announced = true;
    wl_event_source_timer_update(in->removal_timer, 1000);
    return 0;
}

static const char* set_output(struct input* in, const char* how, const char* name) {
    if (strcmp(how, "add") == 0) {
        const struct weston_windowed_output_api* api =
            weston_windowed_output_get_api(in->compositor);
        if (!api) return "the backend cannot add outputs";
        struct weston_head* head = NULL;
        while ((head = weston_compositor_iterate_heads(in->compositor, head)))
            if (strcmp(weston_head_get_name(head), name) == 0) {
                /* Until weston has taken the disconnection in and destroyed the output, a new
                 * connection would go unnoticed and no global would come back. */
                if (head == in->leaving || weston_head_get_output(head))
                    return "still being removed";
                /* Added before and removed since: connect it again. */
                weston_head_set_connection_status(head, true);
                return NULL;
            }
        return api->create_head(in->compositor, name) == 0 ? NULL : "the head was not created";
    }
    if (strcmp(how, "remove") == 0) {
        struct weston_head* head = NULL;
        while ((head = weston_compositor_iterate_heads(in->compositor, head)))
            if (strcmp(weston_head_get_name(head), name) == 0) {
                if (in->leaving) return "another output is being removed";
                if (!weston_head_get_output(head)) return "not on line";
                in->leaving = head;
                in->waited = 0;
                step_removal(in);
                return NULL;
            }
        return "no such output";
    }
    return "output add|remove NAME";
}

static const char* point_over(struct input* in, double x, double y, const char* title) {
    struct weston_view* view;
    wl_list_for_each(view, &in->compositor->view_list, link) {
        struct weston_surface* surface = view->surface;
        if (!weston_surface_is_desktop_surface(surface)) continue;
        const char* its =
            weston_desktop_surface_get_title(weston_surface_get_desktop_surface(surface));
        if (!its || strcmp(its, title) != 0) continue;
        float gx, gy;
        weston_view_to_global_float(view, (float)x, (float)y, &gx, &gy);
        struct timespec t = now();
        notify_motion_absolute(&in->seat, &t, gx, gy);
        return NULL;
    }
    return "no window with that title on screen";
}

/* Handles one command line; NULL when done, else why not. */
static const char* run(struct input* in, char* line) {
    if (strncmp(line, "over ", 5) == 0) {
        double x, y;
        int title = 0;
        if (sscanf(line + 5, "%lf %lf %n", &x, &y, &title) != 2 || !line[5 + title])
            return "over X Y TITLE";
        return point_over(in, x, y, line + 5 + title);
    }
    char* words[6] = {0};
    int count = 0;
    for (char* save = NULL; count < 6; count++) {
        words[count] = strtok_r(count == 0 ? line : NULL, " \t", &save);
        if (!words[count]) break;
    }
    if (count == 0) return "empty command";
    const char* verb = words[0];
    struct timespec t = now();
    struct weston_seat* seat = &in->seat;

    if (strcmp(verb, "key") == 0 && count == 3) {
        notify_key(seat, &t, (uint32_t)atoi(words[1]),
                   atoi(words[2]) ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED,
                   STATE_UPDATE_AUTOMATIC);
        return NULL;
    }
    if (strcmp(verb, "keymap") == 0 && count >= 2 && count <= 4)
        return set_keymap(in, words[1], count >= 3 ? words[2] : "", count == 4 ? words[3] : NULL);
    if (strcmp(verb, "repeat") == 0 && count == 3) {
        in->compositor->kb_repeat_rate = atoi(words[1]);
        in->compositor->kb_repeat_delay = atoi(words[2]);
        struct weston_keyboard* keyboard = weston_seat_get_keyboard(seat);
        send_repeat_info(&keyboard->resource_list, in->compositor->kb_repeat_rate,
                         in->compositor->kb_repeat_delay);
        send_repeat_info(&keyboard->focus_resource_list, in->compositor->kb_repeat_rate,
                         in->compositor->kb_repeat_delay);
        return NULL;
    }
    if (strcmp(verb, "motion") == 0 && count == 3) {
        notify_motion_absolute(seat, &t, atof(words[1]), atof(words[2]));
        return NULL;
    }
    if (strcmp(verb, "relative") == 0 && (count == 3 || count == 5)) {
        struct weston_pointer_motion_event event = {
            .mask = WESTON_POINTER_MOTION_REL | WESTON_POINTER_MOTION_REL_UNACCEL,
            .time = t,
            .dx = atof(words[1]),
            .dy = atof(words[2]),
            .dx_unaccel = atof(words[count == 5 ? 3 : 1]),
            .dy_unaccel = atof(words[count == 5 ? 4 : 2]),
        };
        notify_motion(seat, &t, &event);
        return NULL;
    }
    if (strcmp(verb, "button") == 0 && count == 3) {
        notify_button(
            seat, &t, atoi(words[1]),
            atoi(words[2]) ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
        return NULL;
    }
    if (strcmp(verb, "axis") == 0 && (count == 3 || count == 4)) {
        struct weston_pointer_axis_event event = {
            .axis = strcmp(words[1], "horizontal") == 0 ? WL_POINTER_AXIS_HORIZONTAL_SCROLL
                                                        : WL_POINTER_AXIS_VERTICAL_SCROLL,
            .value = atof(words[2]),
            .has_discrete = count == 4,
            .discrete = count == 4 ? atoi(words[3]) : 0,
        };
        notify_axis_source(
            seat, count == 4 ? WL_POINTER_AXIS_SOURCE_WHEEL : WL_POINTER_AXIS_SOURCE_FINGER);
        notify_axis(seat, &t, &event);
        return NULL;
    }
    if (strcmp(verb, "frame") == 0 && count == 1) {
        notify_pointer_frame(seat);
        return NULL;
    }
    if (strcmp(verb, "focus") == 0 && count == 2) {
        struct weston_surface* surface = NULL;
        if (strcmp(words[1], "pointer") == 0) {
            struct weston_pointer* pointer = weston_seat_get_pointer(seat);
            if (!pointer->focus) return "no surface under the pointer";
            surface = pointer->focus->surface;
        }
        weston_seat_set_keyboard_focus(seat, surface);
        return NULL;
    }
    if (strcmp(verb, "output") == 0 && count == 3) return set_output(in, words[1], words[2]);
    if (strcmp(verb, "sync") == 0 && count == 1) return NULL;
    return "unknown command";
}

static void reply(struct input* in, const char* error) {
    /* What the command made weston send is in the clients' sockets before the answer goes. */
    wl_display_flush_clients(in->compositor->wl_display);
    char text[256];
    const int length = error ? snprintf(text, sizeof text, "error %s\n", error)
                             : snprintf(text, sizeof text, "ok\n");
    /* Short answers to a peer that waits for them: a blocking write does not stall weston. */
    if (write(in->client_fd, text, (size_t)length) != length)
        weston_log("tovu input: short reply\n");
}

static void drop_client(struct input* in) {
    if (in->client_source) wl_event_source_remove(in->client_source);
    if (in->client_fd >= 0) close(in->client_fd);
    in->client_source = NULL;
    in->client_fd = -1;
    in->used = 0;
}

static int on_client(int fd, uint32_t mask, void* data) {
    struct input* in = data;
    const ssize_t got = read(fd, in->line + in->used, sizeof in->line - 1 - in->used);
    if (got <= 0) {
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
        drop_client(in);
        return 0;
    }
    (void)mask;
    in->used += (size_t)got;
    char* start = in->line;
    char* end;
    while ((end = memchr(start, '\n', in->used - (size_t)(start - in->line)))) {
        *end = '\0';
        reply(in, run(in, start));
        start = end + 1;
    }
    in->used -= (size_t)(start - in->line);
    memmove(in->line, start, in->used);
    if (in->used == sizeof in->line - 1) {
        reply(in, "line too long");
        in->used = 0;
    }
    return 0;
}

static int on_connect(int fd, uint32_t mask, void* data) {
    struct input* in = data;
    (void)mask;
    const int client = accept4(fd, NULL, NULL, SOCK_CLOEXEC);
    if (client < 0) return 0;
    drop_client(in); /* one driver at a time: the latest */
    in->client_fd = client;
    in->client_source = wl_event_loop_add_fd(wl_display_get_event_loop(in->compositor->wl_display),
                                             client, WL_EVENT_READABLE, on_client, in);
    return 0;
}

static void on_destroy(struct wl_listener* listener, void* data) {
    struct input* in = wl_container_of(listener, in, destroy);
    (void)data;
    drop_client(in);
    wl_event_source_remove(in->removal_timer);
    wl_event_source_remove(in->listen_source);
    close(in->listen_fd);
    unlink(in->path);
    wl_list_remove(&in->destroy.link);
    weston_seat_release(&in->seat);
    free(in);
}

WL_EXPORT int wet_module_init(struct weston_compositor* compositor, int* argc, char* argv[]) {
    (void)argc;
    (void)argv;
    const char* path = getenv("TOVU_WESTON_INPUT_SOCKET");
    struct sockaddr_un address = {.sun_family = AF_UNIX};
    if (!path || strlen(path) >= sizeof address.sun_path) {
        weston_log("tovu input: TOVU_WESTON_INPUT_SOCKET names no usable socket path\n");
        return -1;
    }
    struct input* in = calloc(1, sizeof *in);
    if (!in) return -1;
    in->compositor = compositor;
    in->client_fd = -1;
    strcpy(in->path, path);
    strcpy(address.sun_path, path);

    in->listen_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (in->listen_fd < 0 || bind(in->listen_fd, (struct sockaddr*)&address, sizeof address) != 0 ||
        listen(in->listen_fd, 1) != 0) {
        weston_log("tovu input: cannot listen on %s: %s\n", path, strerror(errno));
        if (in->listen_fd >= 0) close(in->listen_fd);
        free(in);
        return -1;
    }

    weston_seat_init(&in->seat, compositor, "tovu-seat");
    weston_seat_init_pointer(&in->seat);
    if (weston_seat_init_keyboard(&in->seat, NULL) < 0) {
        weston_log("tovu input: no keyboard (keymap)\n");
        weston_seat_release(&in->seat);
        close(in->listen_fd);
        unlink(path);
        free(in);
        return -1;
    }
    struct wl_event_loop* loop = wl_display_get_event_loop(compositor->wl_display);
    in->listen_source =
        wl_event_loop_add_fd(loop, in->listen_fd, WL_EVENT_READABLE, on_connect, in);
    in->removal_timer = wl_event_loop_add_timer(loop, step_removal, in);
    in->destroy.notify = on_destroy;
    wl_signal_add(&compositor->destroy_signal, &in->destroy);
    return 0;
}

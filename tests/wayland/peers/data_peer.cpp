// A Wayland client for the clipboard and drop tests, in one of these roles (argv[1]):
//   drag URIS         a full-screen window; a button press on it starts a drag offering
//                     text/uri-list, whose data is URIS (with "\r\n" for each "|")
//   drag-silent       the same, but the drop's pipe is kept open and never written
//   owner MODE        a small window; on keyboard focus it takes the clipboard with a source
//                     offering only UTF8_STRING, then unmaps. weston's clipboard manager asks
//                     for a copy as the selection is set: that first request is closed at once
//                     (the manager keeps nothing). MODE says how the next ones are answered:
//                     silent (never written), stall (half of 64 KiB, then nothing), die (half,
//                     then SIGKILL), endless (written until the reader closes)
//   reader MODE       a small window; the first clipboard offer with UTF8_STRING (one of the
//                     test's library, not of weston's clipboard manager) it sees is read
//                     by MODE: read (asks for each of the five text types at once and reports
//                     each text at its end), hold (asks for UTF8_STRING and never reads; it
//                     reports the bytes waiting when the writer hangs up), close (asks for
//                     UTF8_STRING and closes the pipe at once)
// What happens is written to standard output, a line each, for the test to follow.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <string>
#include <vector>

#include "xdg-shell-client-protocol.h"

namespace {

// State of the one client in this process. The listeners are registered with null user data, so
// the callbacks reach everything through the global instance below. The pointers start null, and
// several double as "not done yet" marks.
struct Peer {
    std::string role, mode, uris;
    wl_display* display = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wl_data_device_manager* manager = nullptr;
    wl_data_device* device = nullptr;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_surface* surface = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wl_data_source* source = nullptr;
    // Size used when the compositor leaves the choice to the client; a configure with a real size
    // replaces it.
    int width = 200, height = 150;
    bool selectionSet = false;
    // Counts the send requests an owner has received, so that the first can be told from the later
    // ones.
    int sends = 0;
    bool offerRead = false;
    // In the owner and drag-silent roles these are write ends, whose closing would give the reader
    // an end of file. In the reader role they are read ends watched for a hangup.
    std::vector<int> held;  // pipes kept open on purpose
    struct Reading {
        std::string type;
        // Set to -1 once the text has been reported, or from the start if no pipe could be made;
        // watchPipes skips such entries.
        int fd;
        std::string text;
    };
    std::vector<Reading> readings;
};
Peer peer;

// Flushes after each line: standard output into a pipe is buffered in blocks, so the test would
// otherwise wait for a line that has not left yet, and the "dying" line would be lost with the
// SIGKILL.
void say(const std::string& line) {
    printf("%s\n", line.c_str());
    fflush(stdout);
}

// A buffer of one grey colour, so the surface is mapped.
wl_buffer* makeBuffer(int width, int height) {
    // XRGB8888 takes four bytes a pixel: 200x150 gives a stride of 800 and a size of 120000 bytes.
    const int stride = width * 4, size = stride * height;
    const int fd = memfd_create("data-peer", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) return nullptr;
    void* pixels =
        mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // The same value in every byte makes red, green and blue equal, hence grey, without working
    // out single pixels.
    memset(pixels, 0x80, static_cast<size_t>(size));
    munmap(pixels, static_cast<size_t>(size));
    wl_shm_pool* pool = wl_shm_create_pool(peer.shm, fd, size);
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive on the compositor's side, so the pool can go at
    // once. The descriptor can too, because libwayland duplicates it when the request is queued.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

// ---- as a source (drag or clipboard owner) ----

void writeAll(int fd, const char* bytes, size_t size) {
    // A pipe may take less than it is offered, so the rest is written in further rounds. An
    // interrupted write is retried; another error, such as a reader that has closed, ends the
    // function quietly with the remainder dropped.
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
}

// Called when a reader asks for the data; this process then owns fd. Closing it marks the end of
// the data for the reader, so each branch's choice between closing and holding is the behaviour
// under test.
void handleSend(void*, wl_data_source*, const char* type, int32_t fd) {
    say(std::string("send ") + type);
    // The counter moves in the owner role alone, as the role is tested first. Request one sees 0
    // and gets an empty answer; request two sees 1 and goes on to the mode.
    if (peer.role == "owner" && peer.sends++ == 0) {
        close(fd);
        return;
    }
    // For "drag" the second argument holds the URIs, which main also copied into mode, so the mode
    // must not be used to pick a branch here.
    const std::string& how = peer.role == "drag" ? std::string("data") : peer.mode;
    const std::string half(32 * 1024, 'h');
    if (how == "data") {
        writeAll(fd, peer.uris.data(), peer.uris.size());
        close(fd);
    } else if (how == "silent" || peer.role == "drag-silent") {
        // Without this the descriptor would be closed, and the reader would see an empty but
        // complete answer instead of waiting.
        peer.held.push_back(fd);
    } else if (how == "stall") {
        // 32 KiB fits into an empty Linux pipe of the default size, so this returns even if the
        // reader is slow; the reader then has 32768 bytes and no end of file.
        writeAll(fd, half.data(), half.size());
        peer.held.push_back(fd);
    } else if (how == "die") {
        writeAll(fd, half.data(), half.size());
        say("dying");
        // SIGKILL cannot be caught, so no cleanup runs; the kernel closes the pipe and the display
        // connection, and the reader meets an end of file after half the data.
        kill(getpid(), SIGKILL);
    } else if (how == "endless") {
        const std::string block(64 * 1024, 'e');
        // Stays here without handling Wayland events until a write fails. With SIGPIPE ignored in
        // main, a closed read end makes write return -1 instead of ending the process.
        while (write(fd, block.data(), block.size()) > 0) {
        }
        say("reader closed");
        close(fd);
    }
}
// The type is null when the surface under the drag accepts none of the offered types.
void handleTarget(void*, wl_data_source*, const char* type) {
    say(std::string("target ") + (type ? type : "none"));
}
void handleCancelled(void*, wl_data_source*) {
    say("cancelled");
}
void handleDropPerformed(void*, wl_data_source*) {
    say("dropped");
}
void handleFinished(void*, wl_data_source*) {
    say("finished");
}
// The number is the protocol's action bit: 1 for copy, 0 when no action was agreed.
void handleAction(void*, wl_data_source*, uint32_t action) {
    say("action " + std::to_string(action));
}
const wl_data_source_listener kSourceListener = {
    handleTarget, handleSend, handleCancelled, handleDropPerformed, handleFinished, handleAction};

// The protocol wants the role objects destroyed from the inside out: toplevel, then xdg_surface,
// then wl_surface. The connection and the data source stay, so the process can go on answering
// send requests without a window.
void unmap() {
    xdg_toplevel_destroy(peer.toplevel);
    xdg_surface_destroy(peer.xdgSurface);
    wl_surface_destroy(peer.surface);
    peer.toplevel = nullptr;
    peer.xdgSurface = nullptr;
    peer.surface = nullptr;
}

// ---- as a reader ----

int receive(wl_data_offer* offer, const char* type) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    wl_data_offer_receive(offer, type, fds[1]);
    // The local write end must go, or this process would itself keep the pipe open and the read
    // end would see neither end of file nor hangup.
    close(fds[1]);
    return fds[0];
}

void readOffer(wl_data_offer* offer) {
    // One offer is read per process; later selections are ignored.
    if (peer.offerRead) return;
    peer.offerRead = true;
    if (peer.mode == "read") {
        for (const char* type :
             {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "TEXT", "STRING"})
            peer.readings.push_back({type, receive(offer, type), {}});
        // Sends all five requests together before reporting, so the writer has several transfers
        // open at once. watchPipes collects the answers.
        wl_display_flush(peer.display);
        say("requested");
        return;
    }
    int fds[1] = {receive(offer, "UTF8_STRING")};
    wl_display_flush(peer.display);
    if (peer.mode == "close") {
        close(fds[0]);
        say("closed");
        return;
    }
    // The descriptor stays open and unread, so the writer can fill the pipe until it is full and
    // then has to wait or give up.
    peer.held.push_back(fds[0]);
    say("holding");
}

// Offers seen to carry UTF8_STRING. The type events arrive before the selection event that names
// the offer, so handleSelection can look it up here.
std::vector<wl_data_offer*> utf8StringOffers;
void handleOfferType(void*, wl_data_offer* offer, const char* type) {
    if (strcmp(type, "UTF8_STRING") == 0) utf8StringOffers.push_back(offer);
}
void handleOfferSourceActions(void*, wl_data_offer*, uint32_t) {}
void handleOfferAction(void*, wl_data_offer*, uint32_t) {}
const wl_data_offer_listener kOfferListener = {handleOfferType, handleOfferSourceActions,
                                               handleOfferAction};

void handleDataOffer(void*, wl_data_device*, wl_data_offer* offer) {
    // The offer's types are sent right after this event, so the listener has to be attached here
    // or they would be missed.
    wl_data_offer_add_listener(offer, &kOfferListener, nullptr);
}
void handleDeviceEnter(void*, wl_data_device*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t,
                       wl_data_offer*) {}
void handleDeviceLeave(void*, wl_data_device*) {}
void handleDeviceMotion(void*, wl_data_device*, uint32_t, wl_fixed_t, wl_fixed_t) {}
void handleDeviceDrop(void*, wl_data_device*) {}
void handleSelection(void*, wl_data_device*, wl_data_offer* offer) {
    // The offer is null when the clipboard is empty. The other roles receive selections too, and
    // ignore them.
    if (!offer || peer.role != "reader") return;
    for (wl_data_offer* known : utf8StringOffers)
        if (known == offer) readOffer(offer);
}
const wl_data_device_listener kDeviceListener = {handleDataOffer,   handleDeviceEnter,
                                                 handleDeviceLeave, handleDeviceMotion,
                                                 handleDeviceDrop,  handleSelection};

// ---- input ----

void handleKeymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) {
    // Each keymap event hands over a descriptor; it is unused here but must be closed to avoid
    // piling them up.
    close(fd);
}
void handleKeyboardEnter(void*, wl_keyboard*, uint32_t serial, wl_surface*, wl_array*) {
    say("focused");
    // Taking the clipboard needs the serial of an input event, which is why it waits for the
    // focus. The flag keeps a later focus from setting it again.
    if (peer.role != "owner" || peer.selectionSet) return;
    peer.source = wl_data_device_manager_create_data_source(peer.manager);
    wl_data_source_add_listener(peer.source, &kSourceListener, nullptr);
    wl_data_source_offer(peer.source, "UTF8_STRING");
    // Must come before the unmapping below, while this client still has the keyboard focus that
    // the compositor checks.
    wl_data_device_set_selection(peer.device, peer.source, serial);
    peer.selectionSet = true;
    // Unmapped, so that the keyboard goes back to the test's window.
    unmap();
    say("selection set");
}
void handleKeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void handleKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void handleModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void handleRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener kKeyboardListener = {handleKeymap,        handleKeyboardEnter,
                                                handleKeyboardLeave, handleKey,
                                                handleModifiers,     handleRepeatInfo};

void handlePointerEnter(void*, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
    // Surface coordinates, with the fraction dropped: 10.5 is held as 2688 in 1/256 steps and
    // printed as 10.
    say("pointer " + std::to_string(wl_fixed_to_int(x)) + " " + std::to_string(wl_fixed_to_int(y)));
}
void handlePointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) {}
void handlePointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {}
void handleButton(void*, wl_pointer*, uint32_t serial, uint32_t, uint32_t, uint32_t state) {
    // The prefix test matches both "drag" and "drag-silent". The source stays set after the drag,
    // so one process starts a single drag, however many presses follow.
    if (state != WL_POINTER_BUTTON_STATE_PRESSED || peer.role.rfind("drag", 0) != 0 || peer.source)
        return;
    peer.source = wl_data_device_manager_create_data_source(peer.manager);
    wl_data_source_add_listener(peer.source, &kSourceListener, nullptr);
    wl_data_source_offer(peer.source, "text/uri-list");
    // Actions need version 3 of the data device manager, which is why handleGlobal asks for that
    // version.
    wl_data_source_set_actions(peer.source, WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY);
    // The serial ties the drag to the button press that is still held; a compositor may ignore a
    // request without a matching one. The null argument means no drag icon.
    wl_data_device_start_drag(peer.device, peer.source, peer.surface, nullptr, serial);
    say("drag started");
}
void handleAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void handleFrame(void*, wl_pointer*) {}
void handleAxisSource(void*, wl_pointer*, uint32_t) {}
void handleAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void handleAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void handleAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}
const wl_pointer_listener kPointerListener = {
    handlePointerEnter, handlePointerLeave, handlePointerMotion, handleButton,
    handleAxis,         handleFrame,        handleAxisSource,    handleAxisStop,
    handleAxisDiscrete, handleAxisValue120};

// May arrive again when devices change; the null checks keep one pointer and one keyboard instead
// of a new pair each time.
void handleCapabilities(void*, wl_seat* seat, uint32_t capabilities) {
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !peer.pointer) {
        peer.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(peer.pointer, &kPointerListener, nullptr);
    }
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !peer.keyboard) {
        peer.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(peer.keyboard, &kKeyboardListener, nullptr);
    }
}
void handleSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {handleCapabilities, handleSeatName};

// ---- the window ----

void handlePing(void*, xdg_wm_base* wmBase, uint32_t serial) {
    // A client that leaves pings unanswered may be treated as hung by the compositor.
    xdg_wm_base_pong(wmBase, serial);
}
const xdg_wm_base_listener kWmBaseListener = {handlePing};

void handleToplevelConfigure(void*, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    // Zero means that the client may choose, so 200x150 stays. A full-screen window gets the
    // output's size here, before the xdg_surface configure that draws with it.
    if (width > 0 && height > 0) {
        peer.width = width;
        peer.height = height;
    }
}
void handleToplevelClose(void*, xdg_toplevel*) {}
void handleConfigureBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void handleWmCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevelListener = {handleToplevelConfigure, handleToplevelClose,
                                                 handleConfigureBounds, handleWmCapabilities};

// Ends a configure sequence. The acknowledgement has to precede the commit, and a first buffer may
// be attached only after the first configure. Each further configure draws anew and prints
// "mapped" again.
void handleSurfaceConfigure(void*, xdg_surface* surface, uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    if (!peer.surface) return;
    wl_surface_attach(peer.surface, makeBuffer(peer.width, peer.height), 0, 0);
    wl_surface_damage(peer.surface, 0, 0, peer.width, peer.height);
    wl_surface_commit(peer.surface);
    say("mapped " + std::to_string(peer.width) + "x" + std::to_string(peer.height));
}
const xdg_surface_listener kSurfaceListener = {handleSurfaceConfigure};

void handleGlobal(void*, wl_registry* registry, uint32_t name, const char* interface,
                  uint32_t version) {
    // Binding above the advertised version is a protocol error, so the lower of the two is taken:
    // wanted 4 and offered 3 binds 3, offered 6 binds 4.
    auto bind = [&](const wl_interface* type, uint32_t wanted) {
        return wl_registry_bind(registry, name, type, version < wanted ? version : wanted);
    };
    const std::string is = interface;
    if (is == "wl_compositor")
        peer.compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    else if (is == "wl_shm")
        peer.shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    else if (is == "wl_seat" && !peer.seat)
        peer.seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
    else if (is == "xdg_wm_base")
        peer.wmBase = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
    else if (is == "wl_data_device_manager")
        peer.manager =
            static_cast<wl_data_device_manager*>(bind(&wl_data_device_manager_interface, 3));
}
void handleGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {handleGlobal, handleGlobalRemove};

// The texts being read, and the held read ends: how much waits in each when its writer hung up.
void watchPipes() {
    // An owner's held pipes are write ends that have to stay open, so they are left alone.
    if (peer.role != "reader") return;
    for (Peer::Reading& reading : peer.readings) {
        if (reading.fd < 0) continue;
        pollfd p = {reading.fd, POLLIN, 0};
        // A zero timeout keeps this from blocking the event loop: it takes what is there and
        // leaves the rest for the next round.
        while (poll(&p, 1, 0) > 0) {
            char buffer[4096];
            const ssize_t n = read(reading.fd, buffer, sizeof(buffer));
            // An end of file, or an error, completes the text. An answer without data is still
            // reported, with nothing after the type.
            if (n <= 0) {
                say("got " + reading.type + " " + reading.text);
                close(reading.fd);
                reading.fd = -1;
                break;
            }
            reading.text.append(buffer, static_cast<size_t>(n));
        }
    }
    for (int& fd : peer.held) {
        if (fd < 0) continue;
        pollfd p = {fd, POLLIN, 0};
        // Data alone does not count: the writer must have closed its end. If it put in 100 bytes
        // first, the line reads "hangup 100", since nothing was read before.
        if (poll(&p, 1, 0) > 0 && (p.revents & POLLHUP)) {
            int waiting = 0;
            ioctl(fd, FIONREAD, &waiting);
            say("hangup " + std::to_string(waiting));
            close(fd);
            // Marks the pipe as reported, so the next round neither polls a closed descriptor nor
            // repeats the line.
            fd = -1;
        }
    }
}

}  // namespace

// Exits with 2 when no role is given, and with 1 when the display, a needed global or later the
// connection fails.
int main(int argc, char** argv) {
    if (argc < 2) return 2;
    // Writing to a pipe whose reader has gone would otherwise kill the process; the writing loops
    // rely on getting an error instead.
    signal(SIGPIPE, SIG_IGN);
    peer.role = argv[1];
    if (argc > 2) peer.mode = argv[2];
    if (peer.role == "drag") {
        // "a|b" becomes "a\r\nb"; no line end is added after the last URI.
        for (const char* c = argv[2]; *c; c++) {
            if (*c == '|')
                peer.uris += "\r\n";
            else
                peer.uris += *c;
        }
    }
    peer.display = wl_display_connect(nullptr);
    if (!peer.display) return 1;
    wl_registry* registry = wl_display_get_registry(peer.display);
    wl_registry_add_listener(registry, &kRegistryListener, nullptr);
    // Waits until the compositor has announced its globals, so that the check below sees the
    // finished set.
    wl_display_roundtrip(peer.display);
    if (!peer.compositor || !peer.shm || !peer.seat || !peer.wmBase || !peer.manager) return 1;
    xdg_wm_base_add_listener(peer.wmBase, &kWmBaseListener, nullptr);
    wl_seat_add_listener(peer.seat, &kSeatListener, nullptr);
    // Made before the event loop starts, because the focus and button handlers use the device
    // without checking it.
    peer.device = wl_data_device_manager_get_data_device(peer.manager, peer.seat);
    wl_data_device_add_listener(peer.device, &kDeviceListener, nullptr);

    peer.surface = wl_compositor_create_surface(peer.compositor);
    peer.xdgSurface = xdg_wm_base_get_xdg_surface(peer.wmBase, peer.surface);
    xdg_surface_add_listener(peer.xdgSurface, &kSurfaceListener, nullptr);
    peer.toplevel = xdg_surface_get_toplevel(peer.xdgSurface);
    xdg_toplevel_add_listener(peer.toplevel, &kToplevelListener, nullptr);
    xdg_toplevel_set_title(peer.toplevel, "data peer");
    // Set before the first commit, so that the first configure already brings the full-screen
    // size.
    if (peer.role.rfind("drag", 0) == 0) xdg_toplevel_set_fullscreen(peer.toplevel, nullptr);
    // A commit without a buffer: it asks for the first configure, which then draws and maps the
    // window.
    wl_surface_commit(peer.surface);

    // Runs until the test stops it.
    for (;;) {
        // Queued requests must leave before the wait, or the poll could sit waiting for answers to
        // something not yet sent.
        wl_display_flush(peer.display);
        pollfd p = {wl_display_get_fd(peer.display), POLLIN, 0};
        // The pipes are not part of this poll, so the 50 ms limit is what gets them looked at
        // while the display is quiet. A failed dispatch means the connection is lost.
        if (poll(&p, 1, 50) > 0 && wl_display_dispatch(peer.display) < 0) return 1;
        wl_display_dispatch_pending(peer.display);
        watchPipes();
    }
}

/*
 * Simulates joystick device nodes inside a umockdev testbed. Plugging a node stores its device
 * model under its "/dev/input/..." path, creates the file and routes its ioctls and reads to one
 * handler object shared by the whole bed. The handler finds the model again by the client's path
 * and answers from it, taking reads from the queue that queue() fills. Test calls and handler
 * callbacks both touch the device map, so each holds the bed's mutex while doing so. Outside the
 * preload environment the constructor leaves the testbed null, and plugging needs a real one.
 */
#include "linux/joystick_mock.h"

#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <umockdev.h>
#include <unistd.h>

#include <algorithm>

// ---- the GObject handler: a UMockdevIoctlBase subclass that asks the bed's device models ----

G_BEGIN_DECLS
#define MOCK_TYPE_JOYSTICK_HANDLER (mock_joystick_handler_get_type())
G_DECLARE_FINAL_TYPE(MockJoystickHandler, mock_joystick_handler, MOCK, JOYSTICK_HANDLER,
                     UMockdevIoctlBase)
G_END_DECLS

struct _MockJoystickHandler {
    UMockdevIoctlBase parent;
    // Not owned. Null from instance init until the JoystickBed constructor sets it, which happens
    // before any node is attached.
    JoystickBed* bed;
};

G_DEFINE_TYPE(MockJoystickHandler, mock_joystick_handler, UMOCKDEV_TYPE_IOCTL_BASE)

namespace {

// Call with the bed's mutex held, and keep it while using the result, which points into the map.
// Null means the path was never plugged or queued to.
JoystickBed::State* stateOf(UMockdevIoctlBase* base, UMockdevIoctlClient* client) {
    JoystickBed* bed = MOCK_JOYSTICK_HANDLER(base)->bed;
    auto it = bed->devices.find(umockdev_ioctl_client_get_devnode(client));
    return it == bed->devices.end() ? nullptr : &it->second;
}

// Writes the answer through the ioctl's pointer argument and completes the call.
void answer(UMockdevIoctlClient* client, const void* value, size_t size, long result) {
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    // The ioctl argument is itself a pointer, so offset 0 is resolved to the caller's buffer of
    // the given size. If that fails, the call ends with EFAULT and nothing is copied.
    UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, size, nullptr);
    if (!data) {
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    memcpy(data->data, value, size);
    umockdev_ioctl_client_complete(client, result, 0);
}

// Each path completes the client once and returns TRUE, which tells umockdev the request is dealt
// with. A request whose failure flag is set matches no branch and ends in EINVAL, like an unknown
// one.
gboolean handleIoctl(UMockdevIoctlBase* base, UMockdevIoctlClient* client) {
    JoystickBed* bed = MOCK_JOYSTICK_HANDLER(base)->bed;
    std::lock_guard<std::mutex> lock(bed->mutex);
    JoystickBed::State* state = stateOf(base, client);
    if (!state || state->unplugged) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return TRUE;
    }
    const MockDevice& device = state->device;
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    if (request == JSIOCGVERSION && !device.versionFails) {
        answer(client, &device.version, sizeof(device.version), 0);
    } else if (request == JSIOCGAXES) {
        answer(client, &device.axes, 1, 0);
    } else if (request == JSIOCGBUTTONS) {
        answer(client, &device.buttons, 1, 0);
    } else if (request == JSIOCGNAME(256) && !device.nameFails) {
        // As the kernel does: copy the name with its terminator, cut at the buffer's size.
        char buffer[256];
        // Bytes past the name stay 'n', so a reader that ignores the returned length sees no stray
        // zeros. "Pad" returns 4 with its terminator; a 300-character name, or nameFillsBuffer,
        // returns 256 with no terminator at all.
        memset(buffer, 'n', sizeof(buffer));
        size_t length = sizeof(buffer);
        if (!device.nameFillsBuffer) {
            length = std::min(device.name.size() + 1, sizeof(buffer));
            memcpy(buffer, device.name.c_str(), length);
        }
        answer(client, buffer, sizeof(buffer), static_cast<long>(length));
    } else {
        umockdev_ioctl_client_complete(client, -1, EINVAL);
    }
    return TRUE;
}

// An unplugged node gives ENODEV even if events are still queued.
gboolean handleRead(UMockdevIoctlBase* base, UMockdevIoctlClient* client) {
    JoystickBed* bed = MOCK_JOYSTICK_HANDLER(base)->bed;
    std::lock_guard<std::mutex> lock(bed->mutex);
    JoystickBed::State* state = stateOf(base, client);
    if (!state || state->unplugged) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return TRUE;
    }
    // The kernel hands out whole events only, as many as fit.
    UMockdevIoctlData* buffer = umockdev_ioctl_client_get_arg(client);
    // Rounds down to whole events: with 8-byte events, a 20-byte buffer has room for 2 and the
    // read returns 16. An empty queue, or a buffer below 8 bytes, gives EAGAIN.
    const size_t room = static_cast<size_t>(buffer->data_len) / sizeof(js_event);
    size_t count = 0;
    while (count < room && !state->events.empty()) {
        memcpy(buffer->data + count * sizeof(js_event), &state->events.front(), sizeof(js_event));
        state->events.pop_front();
        count++;
    }
    if (count == 0) {
        umockdev_ioctl_client_complete(client, -1, EAGAIN);
    } else {
        umockdev_ioctl_client_complete(client, static_cast<long>(count * sizeof(js_event)), 0);
    }
    return TRUE;
}

}  // namespace

static void mock_joystick_handler_class_init(MockJoystickHandlerClass* klass) {
    UMockdevIoctlBaseClass* base = UMOCKDEV_IOCTL_BASE_CLASS(klass);
    base->handle_ioctl = handleIoctl;
    base->handle_read = handleRead;
}

static void mock_joystick_handler_init(MockJoystickHandler* self) {
    self->bed = nullptr;
}

// ---- the bed ----

JoystickBed::JoystickBed(bool withInputDirectory) {
    testbed_ = umockdev_testbed_new();
    // Known only once a testbed exists: whether the preload library redirects this process.
    if (!umockdev_in_mock_environment()) {
        g_object_unref(testbed_);
        testbed_ = nullptr;
        return;
    }
    gchar* root = umockdev_testbed_get_root_dir(testbed_);
    root_ = root;
    g_free(root);
    mkdir((root_ + "/dev").c_str(), 0755);
    if (withInputDirectory) mkdir((root_ + "/dev/input").c_str(), 0755);
    handler_ = MOCK_JOYSTICK_HANDLER(g_object_new(MOCK_TYPE_JOYSTICK_HANDLER, nullptr));
    handler_->bed = this;
}

// Nodes are detached before the handler is released, since its bed pointer is about to become
// invalid. A null testbed means the constructor stopped early and nothing was attached.
JoystickBed::~JoystickBed() {
    if (!testbed_) return;
    for (const std::string& path : attached_) {
        umockdev_testbed_detach_ioctl(testbed_, path.c_str(), nullptr);
    }
    g_object_unref(handler_);
    g_object_unref(testbed_);
}

std::string JoystickBed::file(const std::string& node) const {
    return root_ + "/dev/input/" + node;
}

void JoystickBed::plug(const std::string& node, const MockDevice& device, mode_t mode) {
    const std::string path = "/dev/input/" + node;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Replugging reuses the entry and drops old events. As lookup is by path, a descriptor
        // left open from before the unplug is answered by the new device.
        State& state = devices[path];
        state.device = device;
        state.events.clear();
        state.unplugged = false;
    }
    const std::string name = file(node);
    // Created with an interim mode after the model is stored, so whoever opens the node finds a
    // device behind it. The final chmod, unlike this mode, is not reduced by the umask.
    close(open(name.c_str(), O_CREAT | O_WRONLY, 0600));
    // Unplugging does not detach, so a replugged path is still attached; insert reports true only
    // the first time, which keeps it to one attach and one detach per path.
    if (attached_.insert(path).second) {
        umockdev_testbed_attach_ioctl(testbed_, path.c_str(), UMOCKDEV_IOCTL_BASE(handler_),
                                      nullptr);
    }
    // Last, so that the node becomes usable with this one change (IN_ATTRIB).
    chmod(name.c_str(), mode);
}

void JoystickBed::queue(const std::string& node, uint8_t type, uint8_t number, int16_t value) {
    std::lock_guard<std::mutex> lock(mutex);
    State& state = devices["/dev/input/" + node];
    js_event event{};
    // The time is the number of events still waiting, not a clock: three queued in a row get 0, 1,
    // 2, and counting restarts at 0 once they are read.
    event.time = static_cast<uint32_t>(state.events.size());
    event.value = value;
    event.type = type;
    event.number = number;
    state.events.push_back(event);
}

void JoystickBed::unplug(const std::string& node) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Marked before the file goes, so once the node has vanished, descriptors still open on it
        // already get ENODEV.
        devices["/dev/input/" + node].unplugged = true;
    }
    unlink(file(node).c_str());
}

// Returns -1 when the descriptor list cannot be read, which differs from 0, no descriptor open.
int JoystickBed::openDescriptors(const std::string& node) const {
    // The preload library opens the testbed's file for the node, so the descriptor shows it
    // (marked deleted once the node is unplugged).
    const std::string target = file(node);
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return -1;
    while (const dirent* entry = readdir(dir)) {
        char link[PATH_MAX];
        const std::string name = std::string("/proc/self/fd/") + entry->d_name;
        // readlink adds no terminator, so the string is built from the length. Entries that are
        // not links, such as "." and "..", fail and become an empty string that matches nothing.
        const ssize_t length = readlink(name.c_str(), link, sizeof(link) - 1);
        const std::string opened(link, length > 0 ? static_cast<size_t>(length) : 0);
        if (opened == target || opened == target + " (deleted)") count++;
    }
    closedir(dir);
    return count;
}

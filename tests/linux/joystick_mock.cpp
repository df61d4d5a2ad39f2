/*
 * Stands in for kernel joystick and event devices by answering ioctl, read and write calls from
 * in-memory models. The test thread changes the models through the bed's methods, while umockdev
 * calls the handler functions, which look up the model by device path and complete the call with a
 * result or an errno. Both sides take the bed's mutex around the two model maps. Plugging sets the
 * model first, then creates the file, attaches the handler and sets the mode, so a node that has
 * become usable already has something to answer with.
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
#include <cstdio>
#include <cstdlib>

// ---- the GObject handler: a UMockdevIoctlBase subclass that asks the bed's device models ----

G_BEGIN_DECLS
#define MOCK_TYPE_JOYSTICK_HANDLER (mock_joystick_handler_get_type())
G_DECLARE_FINAL_TYPE(MockJoystickHandler, mock_joystick_handler, MOCK, JOYSTICK_HANDLER,
                     UMockdevIoctlBase)
G_END_DECLS

struct _MockJoystickHandler {
    // GObject casts between the subclass and its base by pointer, so the parent has to stay the
    // first member.
    UMockdevIoctlBase parent;
    // Borrowed, not counted: the bed sets it after creating the handler and detaches its nodes
    // before it goes away.
    JoystickBed* bed;
};

G_DEFINE_TYPE(MockJoystickHandler, mock_joystick_handler, UMOCKDEV_TYPE_IOCTL_BASE)

namespace {

// The caller must hold the bed's mutex. The pointer stays good while it does: map entries don't
// move when others are added, and unplugging only sets a flag instead of erasing the entry.
JoystickBed::State* stateOf(UMockdevIoctlBase* base, UMockdevIoctlClient* client) {
    JoystickBed* bed = MOCK_JOYSTICK_HANDLER(base)->bed;
    auto it = bed->devices.find(umockdev_ioctl_client_get_devnode(client));
    return it == bed->devices.end() ? nullptr : &it->second;
}

// Writes the answer through the ioctl's pointer argument and completes the call.
void answer(UMockdevIoctlClient* client, const void* value, size_t size, long result) {
    // Completes the call on both paths, so a caller must not complete it again after this. The
    // result is passed separately from the size because some requests return a length and others
    // 0.
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, size, nullptr);
    if (!data) {
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    memcpy(data->data, value, size);
    umockdev_ioctl_client_complete(client, result, 0);
}

MockEventNode* eventNodeOf(UMockdevIoctlBase* base, UMockdevIoctlClient* client) {
    JoystickBed* bed = MOCK_JOYSTICK_HANDLER(base)->bed;
    auto it = bed->eventNodes.find(umockdev_ioctl_client_get_devnode(client));
    return it == bed->eventNodes.end() ? nullptr : &it->second;
}

// The force-feedback requests of an event node.
void handleEventIoctl(MockEventNode* node, UMockdevIoctlClient* client) {
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    // The buffer length is part of the request number, so this matches only callers asking for
    // exactly FF_MAX / 8 + 1 = 16 bytes.
    if (request == EVIOCGBIT(EV_FF, FF_MAX / 8 + 1)) {
        uint8_t bits[FF_MAX / 8 + 1] = {};
        // One bit per effect code, lowest bit first: FF_RUMBLE is 0x50 = 80, so it lands in byte
        // 10, bit 0, and FF_PERIODIC (81) in bit 1 of the same byte.
        if (node->rumble) bits[FF_RUMBLE / 8] |= 1u << (FF_RUMBLE % 8);
        bits[FF_PERIODIC / 8] |= 1u << (FF_PERIODIC % 8);
        answer(client, bits, sizeof(bits), sizeof(bits));
    } else if (request == EVIOCSFF) {
        UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
        UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, sizeof(ff_effect), nullptr);
        if (!data) {
            umockdev_ioctl_client_complete(client, -1, EFAULT);
            return;
        }
        // Checked before anything is recorded, so a refused upload leaves neither an entry in
        // uploads nor a used id.
        if (node->uploadFails) {
            umockdev_ioctl_client_complete(client, -1, EINVAL);
            return;
        }
        ff_effect effect;
        memcpy(&effect, data->data, sizeof(effect));
        node->uploads.push_back(effect);  // as the library sent it
        // An id of -1 asks for a new effect and gets 0, 1, 2 and so on; any other id is kept, as
        // an update of that effect. The recorded copy still shows -1, while the caller reads the
        // assigned id from the struct written back.
        if (effect.id == -1) effect.id = static_cast<int16_t>(node->nextId++);
        answer(client, &effect, sizeof(effect), 0);
    } else if (request == EVIOCRMFF) {
        UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
        long id = 0;  // the request's argument is the id itself, not a pointer
        memcpy(&id, arg->data, sizeof(id));
        node->removed.push_back(static_cast<int>(id));
        umockdev_ioctl_client_complete(client, 0, 0);
    } else {
        umockdev_ioctl_client_complete(client, -1, EINVAL);
    }
}

gboolean handleIoctl(UMockdevIoctlBase* base, UMockdevIoctlClient* client) {
    JoystickBed* bed = MOCK_JOYSTICK_HANDLER(base)->bed;
    // Held until the call is completed, since the test thread may plug, queue or unplug meanwhile.
    std::lock_guard<std::mutex> lock(bed->mutex);
    if (MockEventNode* node = eventNodeOf(base, client)) {
        handleEventIoctl(node, client);
        return TRUE;
    }
    JoystickBed::State* state = stateOf(base, client);
    if (!state || state->unplugged) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return TRUE;
    }
    const MockDevice& device = state->device;
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    // A request the model is set to refuse fails its condition here, matches no later branch and
    // ends in the final EINVAL. The same goes for empty maps and nameFails.
    if (request == JSIOCGVERSION && !device.versionFails) {
        answer(client, &device.version, sizeof(device.version), 0);
    } else if (request == JSIOCGAXES) {
        answer(client, &device.axes, 1, 0);
    } else if (request == JSIOCGBUTTONS) {
        answer(client, &device.buttons, 1, 0);
    } else if (request == JSIOCGAXMAP && !device.axisMap.empty()) {
        // The array has the size the request is defined with, and codes the model doesn't list
        // stay 0: a map of two axes is followed by 62 zeros.
        uint8_t map[ABS_CNT] = {};
        std::copy(device.axisMap.begin(), device.axisMap.end(), map);
        answer(client, map, sizeof(map), 0);
    } else if (request == JSIOCGBTNMAP && !device.buttonMap.empty()) {
        uint16_t map[KEY_MAX - BTN_MISC + 1] = {};
        std::copy(device.buttonMap.begin(), device.buttonMap.end(), map);
        answer(client, map, sizeof(map), 0);
    } else if (request == JSIOCGNAME(256) && !device.nameFails) {
        // As the kernel does: copy the name with its terminator, cut at the buffer's size.
        char buffer[256];
        // The filler makes bytes behind the terminator visible to a caller that reads too far.
        // "Tovu Test Pad" returns 14, its 13 characters and the terminator; with nameFillsBuffer
        // all 256 bytes are 'n' and the result is 256.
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

gboolean handleRead(UMockdevIoctlBase* base, UMockdevIoctlClient* client) {
    JoystickBed* bed = MOCK_JOYSTICK_HANDLER(base)->bed;
    std::lock_guard<std::mutex> lock(bed->mutex);
    JoystickBed::State* state = stateOf(base, client);
    // Tested before the queue, so events still waiting when the device is unplugged are not
    // delivered.
    if (!state || state->unplugged) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return TRUE;
    }
    // The kernel hands out whole events only, as many as fit.
    UMockdevIoctlData* buffer = umockdev_ioctl_client_get_arg(client);
    // A js_event is 8 bytes, so a 20-byte buffer has room for 2 events and the last 4 bytes stay
    // untouched.
    const size_t room = static_cast<size_t>(buffer->data_len) / sizeof(js_event);
    size_t count = 0;
    while (count < room && !state->events.empty()) {
        memcpy(buffer->data + count * sizeof(js_event), &state->events.front(), sizeof(js_event));
        state->events.pop_front();
        count++;
    }
    if (count == 0) {
        // An empty queue looks like a non-blocking read with nothing pending, which lets a caller
        // drain until EAGAIN.
        umockdev_ioctl_client_complete(client, -1, EAGAIN);
    } else {
        umockdev_ioctl_client_complete(client, static_cast<long>(count * sizeof(js_event)), 0);
    }
    return TRUE;
}

// Writes reach only event nodes: each whole input_event is recorded.
gboolean handleWrite(UMockdevIoctlBase* base, UMockdevIoctlClient* client) {
    JoystickBed* bed = MOCK_JOYSTICK_HANDLER(base)->bed;
    std::lock_guard<std::mutex> lock(bed->mutex);
    MockEventNode* node = eventNodeOf(base, client);
    if (!node) {
        umockdev_ioctl_client_complete(client, -1, EBADF);
        return TRUE;
    }
    UMockdevIoctlData* buffer = umockdev_ioctl_client_get_arg(client);
    const size_t count = static_cast<size_t>(buffer->data_len) / sizeof(input_event);
    for (size_t i = 0; i < count; i++) {
        input_event event;
        memcpy(&event, buffer->data + i * sizeof(input_event), sizeof(event));
        node->writes.push_back(event);
    }
    // Counts whole events only: with 24-byte events, a 60-byte write records 2 and returns 48.
    umockdev_ioctl_client_complete(client, static_cast<long>(count * sizeof(input_event)), 0);
    return TRUE;
}

}  // namespace

static void mock_joystick_handler_class_init(MockJoystickHandlerClass* klass) {
    UMockdevIoctlBaseClass* base = UMOCKDEV_IOCTL_BASE_CLASS(klass);
    base->handle_ioctl = handleIoctl;
    base->handle_read = handleRead;
    base->handle_write = handleWrite;
}

static void mock_joystick_handler_init(MockJoystickHandler* self) {
    self->bed = nullptr;
}

// ---- the bed ----

JoystickBed::JoystickBed(bool withInputDirectory) {
    testbed_ = umockdev_testbed_new();
    // Known only once a testbed exists: whether the preload library redirects this process.
    if (!umockdev_in_mock_environment()) {
        // A null testbed makes ok() false and the destructor a no-op. Tests have to check ok()
        // before using the bed, because root_ stays empty too.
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

JoystickBed::~JoystickBed() {
    if (!testbed_) return;
    // Detach while the handler, the maps and the mutex still exist, as the handler reaches all of
    // them through its bed pointer.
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
        // Reuses the entry of an earlier plug and resets all of it. Events queued before plugging
        // are dropped here, so queue() belongs after plug().
        State& state = devices[path];
        state.device = device;
        state.events.clear();
        state.unplugged = false;
    }
    writeSysfs(node, device);
    const std::string name = file(node);
    close(open(name.c_str(), O_CREAT | O_WRONLY, 0600));
    // Paths stay attached after an unplug, so a replugged node must not be attached a second time;
    // insert() reports true only for a new path.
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
    // The time is just the number of events still waiting: 0, 1, 2 for three queued in a row, and
    // 0 again once they are drained.
    event.time = static_cast<uint32_t>(state.events.size());
    event.value = value;
    event.type = type;
    event.number = number;
    state.events.push_back(event);
}

void JoystickBed::unplug(const std::string& node) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set before the file goes, so whoever notices the missing node already gets ENODEV from
        // descriptors that are still open.
        devices["/dev/input/" + node].unplugged = true;
    }
    unlink(file(node).c_str());
}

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
        // readlink adds no terminator, hence the explicit length below. It fails for "." and "..",
        // which become an empty string and match nothing.
        const ssize_t length = readlink(name.c_str(), link, sizeof(link) - 1);
        const std::string opened(link, length > 0 ? static_cast<size_t>(length) : 0);
        if (opened == target || opened == target + " (deleted)") count++;
    }
    closedir(dir);
    return count;
}

void JoystickBed::writeSysfs(const std::string& node, const MockDevice& device) {
    // Removed first, so a replugged device has only what it declares.
    const std::string top = root_ + "/sys/class/input/" + node;
    const std::string command = "rm -rf '" + top + "'";
    if (system(command.c_str()) != 0) return;
    const std::string deviceDir = top + "/device";
    // Parents come before children, since mkdir creates one level at a time; levels that already
    // exist just make it fail harmlessly.
    for (const std::string& dir : {root_ + "/sys", root_ + "/sys/class", root_ + "/sys/class/input",
                                   top, deviceDir, deviceDir + "/id"}) {
        mkdir(dir.c_str(), 0755);
    }
    if (device.hasIds) {
        const std::pair<const char*, uint16_t> ids[] = {{"bustype", device.bustype},
                                                        {"vendor", device.vendor},
                                                        {"product", device.product},
                                                        {"version", device.idVersion}};
        for (const auto& [id, value] : ids) {
            FILE* file = fopen((deviceDir + "/id/" + id).c_str(), "w");
            if (!file) continue;
            // Four hex digits with leading zeros, as sysfs prints ids: 0x46d becomes "046d".
            fprintf(file, "%04x\n", value);
            fclose(file);
        }
    }
    // Only the directory's name links the joystick to its event node; the node itself has to be
    // created with plugEventNode().
    if (!device.eventNode.empty()) mkdir((deviceDir + "/" + device.eventNode).c_str(), 0755);
}

void JoystickBed::plugEventNode(const std::string& node, const MockEventNode& model, mode_t mode) {
    const std::string path = "/dev/input/" + node;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Replaces the whole model, so recorded uploads, writes and removals and the next id start
        // over from what the caller passed.
        eventNodes[path] = model;
    }
    const std::string name = file(node);
    close(open(name.c_str(), O_CREAT | O_WRONLY, 0600));
    if (attached_.insert(path).second) {
        umockdev_testbed_attach_ioctl(testbed_, path.c_str(), UMOCKDEV_IOCTL_BASE(handler_),
                                      nullptr);
    }
    chmod(name.c_str(), mode);
}

MockEventNode JoystickBed::eventNode(const std::string& node) {
    std::lock_guard<std::mutex> lock(mutex);
    // Copied while the lock is held, so the test can inspect it as the handler goes on recording.
    // A path not plugged before gets a default model.
    return eventNodes["/dev/input/" + node];
}

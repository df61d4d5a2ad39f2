// Mocked kernel joystick devices for the joystick tests. The test program runs under
// umockdev-wrapper, so the library's own opendir, inotify, open, ioctl and read calls on
// /dev/input reach the testbed's directory and the handler below instead of the kernel.
#pragma once

#include <linux/input.h>
#include <linux/joystick.h>
#include <stdint.h>
#include <sys/types.h>

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

typedef struct _UMockdevTestbed UMockdevTestbed;
typedef struct _MockJoystickHandler MockJoystickHandler;

// What a mocked device answers to the four JSIOCG* requests.
struct MockDevice {
    uint32_t version = 0x020100;  // driver 2.1.0, what current kernels report
    bool versionFails = false;
    std::string name = "Tovu Test Pad";
    bool nameFails = false;
    bool nameFillsBuffer = false;  // the name is as long as the caller's buffer: no terminator
    uint8_t axes = 2;
    uint8_t buttons = 4;
    // The driver's code of each axis and button (JSIOCGAXMAP, JSIOCGBTNMAP); empty: the
    // request fails, as from a driver without maps.
    std::vector<uint8_t> axisMap;
    std::vector<uint16_t> buttonMap;
    // sysfs ids under /sys/class/input/<node>/device/id/ (written when hasIds).
    bool hasIds = false;
    uint16_t bustype = 0, vendor = 0, product = 0, idVersion = 0;
    // The event node beside the joystick node in sysfs ("event7"), empty for none.
    std::string eventNode;
};

// What a mocked event node answers and what was asked of it.
struct MockEventNode {
    bool rumble = true;        // FF_RUMBLE among the force-feedback bits
    bool uploadFails = false;  // EVIOCSFF fails with EINVAL
    std::vector<ff_effect> uploads;
    std::vector<input_event> writes;
    std::vector<int> removed;  // EVIOCRMFF ids
    int nextId = 0;
};

class JoystickBed {
public:
    // withInputDirectory false leaves the testbed without dev/input.
    explicit JoystickBed(bool withInputDirectory = true);
    ~JoystickBed();
    JoystickBed(const JoystickBed&) = delete;
    JoystickBed& operator=(const JoystickBed&) = delete;

    bool ok() const { return testbed_ != nullptr; }

    // Creates dev/input/<node> with the given mode and makes it answer as the device.
    // Plugging a node that was unplugged plugs a fresh device in.
    void plug(const std::string& node, const MockDevice& device = {}, mode_t mode = 0644);
    // Queues an event the device hands out on its next reads.
    void queue(const std::string& node, uint8_t type, uint8_t number, int16_t value);
    // Reads fail with ENODEV from now on, as after a real unplug, and the node disappears.
    void unplug(const std::string& node);
    // The node's file inside the testbed.
    std::string file(const std::string& node) const;
    // How many descriptors of this process have the node open right now.
    int openDescriptors(const std::string& node) const;
    // Creates dev/input/<node> answering the force-feedback requests (mode 0600 by default).
    void plugEventNode(const std::string& node, const MockEventNode& model = {},
                       mode_t mode = 0600);
    // A copy of what the event node saw so far.
    MockEventNode eventNode(const std::string& node);

    // Called on umockdev's worker thread.
    struct State {
        MockDevice device;
        std::deque<js_event> events;
        bool unplugged = false;
    };
    std::mutex mutex;
    std::map<std::string, State> devices;             // by device path ("/dev/input/js0")
    std::map<std::string, MockEventNode> eventNodes;  // by device path ("/dev/input/event7")

private:
    void writeSysfs(const std::string& node, const MockDevice& device);
    UMockdevTestbed* testbed_ = nullptr;
    MockJoystickHandler* handler_ = nullptr;
    std::string root_;
    std::set<std::string> attached_;
};

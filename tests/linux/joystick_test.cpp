// The kernel joystick backend against mocked devices (see joystick_mock.h): device discovery,
// hot-plugging through inotify, event draining, unplugging and the faults a driver can show.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "linux/joystick_mock.h"
#include "support/error_log.h"
#include "support/servers.h"
#include "x11/x11_internal.h"

namespace {

// Root opens any file whatever its mode; this takes the override away from the calling thread
// (the one the library's open runs on) for the fixture's lifetime.
class FilePermissionsApply {
public:
    FilePermissionsApply() {
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct reduced[2];
        memcpy(reduced, saved_, sizeof(reduced));
        const unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        reduced[0].effective &= ~mask;
        active_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~FilePermissionsApply() {
        if (active_) syscall(SYS_capset, &header_, saved_);
    }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool active_ = false;
};

std::string pathOf(int joy) {
    const TovuLinuxJoystick& js = _tovu.joysticks[joy];
    return js.present ? js.path : "";
}

// The device paths held in the slots, by slot.
std::vector<std::string> slotPaths() {
    std::vector<std::string> paths;
    for (int joy = 0; joy <= TOVU_JOYSTICK_LAST; joy++) paths.push_back(pathOf(joy));
    return paths;
}

std::set<std::string> presentPaths() {
    std::set<std::string> paths;
    for (const std::string& path : slotPaths()) {
        if (!path.empty()) paths.insert(path);
    }
    return paths;
}

class Joysticks : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bed_.ok()) GTEST_SKIP() << "not running under umockdev-wrapper";
        std::memset(static_cast<void*>(&_tovu), 0, sizeof(_tovu));
        watchErrors();
    }
    void TearDown() override {
        _tovuTerminateJoysticks();
        std::memset(static_cast<void*>(&_tovu), 0, sizeof(_tovu));
        tovuSetErrorCallback(nullptr);
    }

    // Starts the backend; every test's devices are in place before or plugged after this.
    void start() {
        ASSERT_TRUE(_tovuInitJoysticks());
        ASSERT_TRUE(reportedErrors().empty()) << reportedErrors().front().description;
    }

    std::vector<float> axes(int joy) {
        int count = -1;
        const float* values = _tovuPlatformGetJoystickAxes(joy, &count);
        return values ? std::vector<float>(values, values + count) : std::vector<float>();
    }
    std::vector<int> buttons(int joy) {
        int count = -1;
        const unsigned char* values = _tovuPlatformGetJoystickButtons(joy, &count);
        return values ? std::vector<int>(values, values + count) : std::vector<int>();
    }

    JoystickBed bed_;
};

// ---- discovery at start-up ----

TEST_F(Joysticks, OpensOnlyNodesNamedJsAndANumber) {
    for (const char* node : {"js0", "js12", "js", "jsa", "js1a", "event3", "mouse0", "xjs4"}) {
        bed_.plug(node);
    }
    start();

    EXPECT_EQ(presentPaths(), (std::set<std::string>{"/dev/input/js0", "/dev/input/js12"}));
    // Taken in readdir's order, into the lowest slots.
    EXPECT_TRUE(_tovuPlatformJoystickPresent(0));
    EXPECT_TRUE(_tovuPlatformJoystickPresent(1));
    EXPECT_FALSE(_tovuPlatformJoystickPresent(2));
}

TEST_F(Joysticks, IgnoresDriversOlderThanOnePointZero) {
    MockDevice old;
    old.version = 0x000800;
    MockDevice justBelow;
    justBelow.version = 0xffff;
    MockDevice first;
    first.version = 0x010000;
    MockDevice silent;
    silent.versionFails = true;
    bed_.plug("js0", old);
    bed_.plug("js1", justBelow);
    bed_.plug("js2", first);
    bed_.plug("js3", silent);
    bed_.plug("js4");
    start();

    EXPECT_EQ(presentPaths(), (std::set<std::string>{"/dev/input/js2", "/dev/input/js4"}));
    // The rejected devices were closed again.
    EXPECT_EQ(bed_.openDescriptors("js0"), 0);
    EXPECT_EQ(bed_.openDescriptors("js3"), 0);
    EXPECT_EQ(bed_.openDescriptors("js2"), 1);
}

TEST_F(Joysticks, ReportsNameAndCounts) {
    struct Case {
        const char* node;
        MockDevice device;
        std::string expected;
    };
    MockDevice named;
    named.name = "Logitech Dual Action";
    named.axes = 6;
    named.buttons = 12;
    MockDevice nameless;
    nameless.nameFails = true;
    nameless.axes = 0;
    nameless.buttons = 0;
    MockDevice longest;  // 255 bytes and the terminator fill the buffer exactly
    longest.name = std::string(255, 'L');
    MockDevice tooLong;  // the driver cuts it at the buffer's size and leaves no terminator
    tooLong.nameFillsBuffer = true;
    const Case cases[] = {
        {"js0", named, "Logitech Dual Action"},
        {"js1", nameless, "Unknown"},
        {"js2", longest, std::string(255, 'L')},
        {"js3", tooLong, std::string(255, 'n')},
    };
    for (const Case& c : cases) bed_.plug(c.node, c.device);
    start();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        int joy = 0;
        while (joy <= TOVU_JOYSTICK_LAST && pathOf(joy) != std::string("/dev/input/") + c.node) {
            joy++;
        }
        ASSERT_LE(joy, TOVU_JOYSTICK_LAST);
        ASSERT_NE(_tovuPlatformGetJoystickName(joy), nullptr);
        EXPECT_EQ(std::string(_tovuPlatformGetJoystickName(joy)), c.expected);
        int count = -1;
        EXPECT_NE(_tovuPlatformGetJoystickAxes(joy, &count), nullptr);
        EXPECT_EQ(count, c.device.axes);
        EXPECT_NE(_tovuPlatformGetJoystickButtons(joy, &count), nullptr);
        EXPECT_EQ(count, c.device.buttons);
    }
}

TEST_F(Joysticks, EmptySlotsAnswerNothing) {
    bed_.plug("js0");
    start();

    int count = -1;
    EXPECT_EQ(_tovuPlatformJoystickPresent(5), 0);
    EXPECT_EQ(_tovuPlatformGetJoystickAxes(5, &count), nullptr);
    EXPECT_EQ(count, 0);
    count = -1;
    EXPECT_EQ(_tovuPlatformGetJoystickButtons(5, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(_tovuPlatformGetJoystickName(5), nullptr);
}

// ---- events ----

TEST_F(Joysticks, InitialStateEventsSetAxesAndButtons) {
    MockDevice pad;
    pad.axes = 3;
    pad.buttons = 3;
    bed_.plug("js0", pad);
    // What the kernel sends right after opening: the state of every control, flagged.
    bed_.queue("js0", JS_EVENT_AXIS | JS_EVENT_INIT, 0, 32767);
    bed_.queue("js0", JS_EVENT_AXIS | JS_EVENT_INIT, 2, -32767);
    bed_.queue("js0", JS_EVENT_BUTTON | JS_EVENT_INIT, 1, 1);
    start();

    EXPECT_EQ(axes(0), (std::vector<float>{1.0f, 0.0f, -1.0f}));
    EXPECT_EQ(buttons(0), (std::vector<int>{0, 1, 0}));

    // Later changes land on top of the initial state.
    bed_.queue("js0", JS_EVENT_AXIS, 1, 16384);
    bed_.queue("js0", JS_EVENT_BUTTON, 1, 0);
    bed_.queue("js0", JS_EVENT_BUTTON, 2, 1);
    EXPECT_EQ(axes(0), (std::vector<float>{1.0f, 16384.0f / 32767.0f, -1.0f}));
    EXPECT_EQ(buttons(0), (std::vector<int>{0, 0, 1}));
}

TEST_F(Joysticks, ScalesAxisValues) {
    const struct {
        int16_t value;
        float expected;
    } cases[] = {
        {32767, 1.0f}, {-32767, -1.0f},      {-32768, -32768.0f / 32767.0f},
        {0, 0.0f},     {1, 1.0f / 32767.0f}, {-16384, -16384.0f / 32767.0f},
    };
    MockDevice pad;
    pad.axes = 1;
    bed_.plug("js0", pad);
    start();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        bed_.queue("js0", JS_EVENT_AXIS, 0, c.value);
        const std::vector<float> values = axes(0);
        ASSERT_EQ(values.size(), 1u);
        EXPECT_EQ(values[0], c.expected);
    }
    bed_.queue("js0", JS_EVENT_AXIS, 0, -32768);
    EXPECT_LT(axes(0)[0], -1.0f);
}

TEST_F(Joysticks, ButtonValuesBecomeOneOrZero) {
    const struct {
        int16_t value;
        int expected;
    } cases[] = {{1, 1}, {0, 0}, {5, 1}, {0, 0}, {-1, 1}, {32767, 1}, {0, 0}};
    MockDevice pad;
    pad.buttons = 1;
    bed_.plug("js0", pad);
    start();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        bed_.queue("js0", JS_EVENT_BUTTON, 0, c.value);
        EXPECT_EQ(buttons(0), std::vector<int>{c.expected});
    }
}

TEST_F(Joysticks, EventsBeyondTheCountsAreIgnored) {
    // A device that reports two of each but sends numbers 2, 3 and 255: those events are dropped,
    // the in-range ones still apply, and the other device's arrays stay as they were.
    MockDevice pad;
    pad.axes = 2;
    pad.buttons = 2;
    bed_.plug("js0", pad);
    MockDevice other;
    other.axes = 4;
    other.buttons = 4;
    bed_.plug("js1", other);
    start();
    const int joy = pathOf(0) == "/dev/input/js0" ? 0 : 1;

    for (uint8_t number : {2, 3, 255}) {
        bed_.queue("js0", JS_EVENT_AXIS, number, 32767);
        bed_.queue("js0", JS_EVENT_BUTTON, number, 1);
    }
    bed_.queue("js0", 0x04, 0, 32767);  // a type the interface doesn't have
    bed_.queue("js0", JS_EVENT_AXIS, 1, -32767);
    bed_.queue("js0", JS_EVENT_BUTTON, 0, 1);

    EXPECT_EQ(axes(joy), (std::vector<float>{0.0f, -1.0f}));
    EXPECT_EQ(buttons(joy), (std::vector<int>{1, 0}));
    EXPECT_EQ(axes(1 - joy), (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(buttons(1 - joy), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(Joysticks, DeviceReportingMoreControlsThanItUsesKeepsTheRestAtRest) {
    MockDevice pad;
    pad.axes = 8;
    pad.buttons = 16;
    bed_.plug("js0", pad);
    bed_.queue("js0", JS_EVENT_AXIS | JS_EVENT_INIT, 0, -32767);
    bed_.queue("js0", JS_EVENT_BUTTON | JS_EVENT_INIT, 0, 1);
    start();

    std::vector<float> expectedAxes(8, 0.0f);
    expectedAxes[0] = -1.0f;
    std::vector<int> expectedButtons(16, 0);
    expectedButtons[0] = 1;
    EXPECT_EQ(axes(0), expectedAxes);
    EXPECT_EQ(buttons(0), expectedButtons);
}

// ---- hot-plugging ----

TEST_F(Joysticks, EveryQueryTakesInNewDevicesAndDrains) {
    // Each of the four operations must poll before answering; checked on the record right
    // after the one call, so no other operation can have done the work.
    const struct {
        const char* operation;
        void (*call)(int joy);
    } operations[] = {
        {"present", [](int joy) { _tovuPlatformJoystickPresent(joy); }},
        {"axes",
         [](int joy) {
             int n;
             _tovuPlatformGetJoystickAxes(joy, &n);
         }},
        {"buttons",
         [](int joy) {
             int n;
             _tovuPlatformGetJoystickButtons(joy, &n);
         }},
        {"name", [](int joy) { _tovuPlatformGetJoystickName(joy); }},
    };
    start();

    int joy = 0;
    for (const auto& op : operations) {
        SCOPED_TRACE(op.operation);
        const std::string node = "js" + std::to_string(joy);
        bed_.plug(node);
        bed_.queue(node, JS_EVENT_AXIS | JS_EVENT_INIT, 1, 32767);
        op.call(joy);
        ASSERT_TRUE(_tovu.joysticks[joy].present);
        EXPECT_EQ(pathOf(joy), "/dev/input/" + node);
        EXPECT_EQ(_tovu.joysticks[joy].axes[1], 1.0f);

        bed_.queue(node, JS_EVENT_BUTTON, 3, 1);
        op.call(joy);
        EXPECT_EQ(_tovu.joysticks[joy].buttons[3], 1);
        joy++;
    }
}

TEST_F(Joysticks, NodeCreatedAfterStartAppearsAtNextQuery) {
    start();
    EXPECT_FALSE(_tovuPlatformJoystickPresent(0));

    MockDevice pad;
    pad.name = "Hot Pad";
    bed_.plug("js7", pad);
    ASSERT_TRUE(_tovuPlatformJoystickPresent(0));
    EXPECT_STREQ(_tovuPlatformGetJoystickName(0), "Hot Pad");
    EXPECT_EQ(pathOf(0), "/dev/input/js7");

    // Later events about the same node (here a permission change) don't open it twice.
    chmod(bed_.file("js7").c_str(), 0640);
    EXPECT_FALSE(_tovuPlatformJoystickPresent(1));
    EXPECT_EQ(bed_.openDescriptors("js7"), 1);
}

TEST_F(Joysticks, NodeWithoutReadPermissionAppearsWhenItGetsPermission) {
    FilePermissionsApply permissions;
    start();

    bed_.plug("js3", MockDevice{}, 0200);
    EXPECT_FALSE(_tovuPlatformJoystickPresent(0));

    // What udev does a moment after creating the node.
    ASSERT_EQ(chmod(bed_.file("js3").c_str(), 0644), 0);
    ASSERT_TRUE(_tovuPlatformJoystickPresent(0));
    EXPECT_EQ(pathOf(0), "/dev/input/js3");
}

TEST_F(Joysticks, UnpluggingEmptiesTheSlotAndTheNextDeviceTakesTheLowestFree) {
    bed_.plug("js0");
    start();
    bed_.plug("js1");
    bed_.plug("js2");
    ASSERT_EQ(slotPaths()[0], "/dev/input/js0");
    ASSERT_TRUE(_tovuPlatformJoystickPresent(2));
    ASSERT_EQ(slotPaths()[1], "/dev/input/js1");

    ASSERT_EQ(bed_.openDescriptors("js0"), 1);
    bed_.unplug("js0");
    bed_.unplug("js1");
    EXPECT_FALSE(_tovuPlatformJoystickPresent(0));
    EXPECT_FALSE(_tovuPlatformJoystickPresent(1));
    int count = -1;
    EXPECT_EQ(_tovuPlatformGetJoystickAxes(0, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(_tovuPlatformGetJoystickName(0), nullptr);
    EXPECT_EQ(bed_.openDescriptors("js0"), 0);
    EXPECT_TRUE(_tovuPlatformJoystickPresent(2));

    // The same joystick comes back under a new node; it takes slot 0, not the slot it had.
    bed_.plug("js1");
    EXPECT_TRUE(_tovuPlatformJoystickPresent(0));
    EXPECT_EQ(slotPaths()[0], "/dev/input/js1");
    EXPECT_FALSE(_tovuPlatformJoystickPresent(1));
    EXPECT_EQ(slotPaths()[2], "/dev/input/js2");
}

TEST_F(Joysticks, HoldsSixteenAndIgnoresMore) {
    for (int i = 0; i < 17; i++) bed_.plug("js" + std::to_string(i));
    start();

    const std::set<std::string> held = presentPaths();
    EXPECT_EQ(held.size(), 16u);

    // A device plugged in while all slots are taken is ignored, and not opened at all.
    bed_.plug("js20");
    for (int joy = 0; joy <= TOVU_JOYSTICK_LAST; joy++)
        EXPECT_TRUE(_tovuPlatformJoystickPresent(joy));
    EXPECT_EQ(presentPaths(), held);
    EXPECT_EQ(bed_.openDescriptors("js20"), 0);
}

TEST_F(Joysticks, SkipsNodesWhosePathDoesNotFitInsteadOfOpeningACutPath) {
    // "/dev/input/js1234567" needs 21 bytes; cut to the 20-byte buffer it would name js123456,
    // a different device. "/dev/input/js654321" just fits.
    {
        FilePermissionsApply permissions;
        bed_.plug("js123456", MockDevice{}, 0200);
        bed_.plug("js1234567");
        bed_.plug("js654321");
        start();
    }
    EXPECT_EQ(presentPaths(), (std::set<std::string>{"/dev/input/js654321"}));

    // js123456 is openable now (as root), but nothing about it has changed, so nothing may open
    // it; a hot-plugged node whose path is too long cuts to its name too.
    bed_.plug("js1234568");
    EXPECT_FALSE(_tovuPlatformJoystickPresent(1));
    EXPECT_EQ(presentPaths(), (std::set<std::string>{"/dev/input/js654321"}));
    EXPECT_EQ(bed_.openDescriptors("js123456"), 0);
    EXPECT_EQ(bed_.openDescriptors("js1234568"), 0);
}

// ---- start-up failures and termination ----

TEST_F(Joysticks, TerminationClosesEveryDevice) {
    bed_.plug("js0");
    bed_.plug("js1");
    start();
    ASSERT_EQ(presentPaths().size(), 2u);
    ASSERT_EQ(bed_.openDescriptors("js0"), 1);
    const int inotify = _tovu.joystickWatch.inotify;

    _tovuTerminateJoysticks();
    for (const TovuLinuxJoystick& js : _tovu.joysticks) EXPECT_FALSE(js.present);
    EXPECT_EQ(fcntl(inotify, F_GETFD), -1);
    for (const char* node : {"js0", "js1"}) EXPECT_EQ(bed_.openDescriptors(node), 0) << node;
}

TEST_F(Joysticks, TerminationAfterNoStartTouchesNothing) {
    // A start-up that failed before the joysticks leaves the record zero: descriptor 0 is not
    // the inotify instance and must stay open.
    _tovuTerminateJoysticks();
    _tovuTerminateJoysticks();
    EXPECT_NE(fcntl(0, F_GETFD), -1);
}

TEST_F(Joysticks, FailsWhenNoInotifyInstanceCanBeMade) {
    // Leave no descriptor free: inotify_init1 is the first call that needs one.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowest = dup(0);
    ASSERT_GE(lowest, 0);
    close(lowest);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowest);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    const bool started = _tovuInitJoysticks();
    setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_FALSE(started);
    ASSERT_EQ(reportedErrors().size(), 1u);
    EXPECT_EQ(reportedErrors()[0].code, TOVU_PLATFORM_ERROR);
    EXPECT_EQ(reportedErrors()[0].description,
              std::string("Linux: Failed to initialize inotify: ") + strerror(EMFILE));
    EXPECT_EQ(_tovu.joystickWatch.inotify, -1);
}

// The inotify records as read(2) hands them over: only names terminated inside their record
// and inside the buffer are handed on, whatever lengths the records claim.
std::vector<std::string> namesIn(const std::vector<char>& records) {
    static std::vector<std::string>* seen;
    std::vector<std::string> names;
    seen = &names;
    // Exactly the records' size, so a read past them is seen by the address checks.
    char* buffer = static_cast<char*>(malloc(records.size()));
    std::memcpy(buffer, records.data(), records.size());
    _tovuForEachInotifyName(buffer, records.size(),
                            [](const char* name) { seen->push_back(name); });
    free(buffer);
    return names;
}

void appendRecord(std::vector<char>& records, const std::string& name, uint32_t length) {
    inotify_event header{};
    header.wd = 1;
    header.mask = IN_CREATE;
    header.len = length;
    const char* bytes = reinterpret_cast<const char*>(&header);
    records.insert(records.end(), bytes, bytes + sizeof(header));
    std::vector<char> padded(length, '\0');
    std::memcpy(padded.data(), name.data(), std::min<size_t>(name.size(), length));
    records.insert(records.end(), padded.begin(), padded.end());
}

TEST(InotifyRecords, HandOnOnlyNamesTerminatedInsideTheirRecord) {
    std::vector<char> records;
    appendRecord(records, "js0", 16);
    appendRecord(records, "js12", 4);  // fills its record: no terminator
    appendRecord(records, "js1", 16);
    EXPECT_EQ(namesIn(records), (std::vector<std::string>{"js0", "js1"}));

    // A record claiming more than was read ends the walk.
    std::vector<char> cut;
    appendRecord(cut, "js2", 16);
    appendRecord(cut, "js3", 16);
    cut.resize(cut.size() - 8);
    EXPECT_EQ(namesIn(cut), (std::vector<std::string>{"js2"}));

    // A length the kernel never gives (not a multiple of the record's alignment) leaves the
    // next record unaligned in the buffer; it is still read, and read safely.
    std::vector<char> odd;
    appendRecord(odd, "js4", 5);
    appendRecord(odd, "js5", 16);
    EXPECT_EQ(namesIn(odd), (std::vector<std::string>{"js4", "js5"}));
}

class JoysticksWithoutInputDirectory : public ::testing::Test {
protected:
    JoystickBed bed_{false};
};

TEST_F(JoysticksWithoutInputDirectory, StartsWithoutJoysticksAfterReportingBothFailures) {
    if (!bed_.ok()) GTEST_SKIP() << "not running under umockdev-wrapper";
    // umockdev falls back to the real directory when the testbed has none.
    if (access("/dev/input", F_OK) == 0) GTEST_SKIP() << "this machine has a real /dev/input";
    std::memset(static_cast<void*>(&_tovu), 0, sizeof(_tovu));
    watchErrors();

    EXPECT_TRUE(_tovuInitJoysticks());
    const std::string reason = strerror(ENOENT);
    ASSERT_EQ(reportedErrors().size(), 2u);
    EXPECT_EQ(reportedErrors()[0].code, TOVU_PLATFORM_ERROR);
    EXPECT_EQ(reportedErrors()[0].description,
              "Linux: Failed to watch for joystick connections in /dev/input: " + reason);
    EXPECT_EQ(reportedErrors()[1].code, TOVU_PLATFORM_ERROR);
    EXPECT_EQ(reportedErrors()[1].description,
              "Linux: Failed to open joystick device directory /dev/input: " + reason);
    EXPECT_EQ(_tovu.joystickWatch.watch, -1);

    // Queries work and find nothing, also once the directory appears (nothing watches it).
    EXPECT_FALSE(_tovuPlatformJoystickPresent(0));
    int count = -1;
    EXPECT_EQ(_tovuPlatformGetJoystickAxes(0, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(_tovuPlatformGetJoystickName(0), nullptr);
    EXPECT_EQ(reportedErrors().size(), 2u);

    _tovuTerminateJoysticks();
    std::memset(static_cast<void*>(&_tovu), 0, sizeof(_tovu));
    tovuSetErrorCallback(nullptr);
}

// ---- through the public API, with the whole Linux backend on Xvfb ----

class JoysticksThroughTheLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        // The server starts before the testbed exists, so it runs unredirected.
        server_ = XServer::xvfb();
        ASSERT_TRUE(server_.ok());
        server_.makeDefault();
        watchErrors();
    }
    void TearDown() override {
        tovuTerminate();
        tovuSetErrorCallback(nullptr);
    }

    XServer server_;
};

TEST_F(JoysticksThroughTheLibrary, FollowsDevicesAcrossPlugsAndInitialisations) {
    JoystickBed bed;
    if (!bed.ok()) GTEST_SKIP() << "not running under umockdev-wrapper";
    MockDevice pad;
    pad.name = "Xvfb Pad";
    pad.axes = 2;
    pad.buttons = 2;
    bed.plug("js0", pad);
    bed.queue("js0", JS_EVENT_AXIS | JS_EVENT_INIT, 1, -32767);
    bed.queue("js0", JS_EVENT_BUTTON | JS_EVENT_INIT, 0, 1);

    ASSERT_TRUE(tovuInit());
    EXPECT_TRUE(reportedErrors().empty()) << reportedErrors().front().description;
    ASSERT_TRUE(tovuJoystickPresent(0));
    EXPECT_STREQ(tovuGetJoystickName(0), "Xvfb Pad");
    int count = 0;
    const float* axes = tovuGetJoystickAxes(0, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(axes[0], 0.0f);
    EXPECT_EQ(axes[1], -1.0f);
    const unsigned char* buttons = tovuGetJoystickButtons(0, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(buttons[0], TOVU_PRESS);
    EXPECT_EQ(buttons[1], TOVU_RELEASE);

    bed.plug("js1");
    EXPECT_TRUE(tovuJoystickPresent(1));
    bed.unplug("js0");
    EXPECT_FALSE(tovuJoystickPresent(0));
    EXPECT_EQ(tovuGetJoystickName(0), nullptr);

    tovuTerminate();
    EXPECT_EQ(bed.openDescriptors("js1"), 0);

    // A second initialisation finds what is plugged in now, from slot 0 on.
    ASSERT_TRUE(tovuInit());
    EXPECT_TRUE(tovuJoystickPresent(0));
    EXPECT_FALSE(tovuJoystickPresent(1));
    EXPECT_EQ(bed.openDescriptors("js1"), 1);
    EXPECT_TRUE(reportedErrors().empty()) << reportedErrors().front().description;
}

TEST_F(JoysticksThroughTheLibrary, RunsWithoutAnInputDirectory) {
    JoystickBed bed(false);
    if (!bed.ok()) GTEST_SKIP() << "not running under umockdev-wrapper";
    if (access("/dev/input", F_OK) == 0) GTEST_SKIP() << "this machine has a real /dev/input";

    ASSERT_TRUE(tovuInit());
    // The two failures are reported even though initialisation goes on.
    ASSERT_EQ(reportedErrors().size(), 2u);
    EXPECT_EQ(
        reportedErrors()[0].description.rfind("Linux: Failed to watch for joystick connections", 0),
        0u);
    EXPECT_EQ(
        reportedErrors()[1].description.rfind("Linux: Failed to open joystick device directory", 0),
        0u);
    for (int joy = 0; joy <= TOVU_JOYSTICK_LAST; joy++) EXPECT_FALSE(tovuJoystickPresent(joy));
    EXPECT_EQ(reportedErrors().size(), 2u);
    EXPECT_GT(tovuGetTime(), 0.0);
}

}  // namespace

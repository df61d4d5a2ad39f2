// Gamepads through the public API on Linux, against mocked joystick devices (joystick_mock.h)
// of three real layouts: a pad whose driver uses the kernel's gamepad codes (xpad's Xbox 360
// pad), a flight stick with the classic joystick codes and a hat, and a pad whose directional
// pad comes as two plain axes. Identities from sysfs, hats, the standard layout with and
// without mapping lines, connection events waking a wait, rumble through the event node.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "core/internal.h"
#include "linux/joystick_mock.h"
#include "support/error_log.h"
#include "support/servers.h"

namespace {

// The two hat axes come last, at numbers 6 and 7, so the six axes before them keep their numbers
// whether or not the library turns the hat axes into a hat. Tests queue events by position in
// these maps: button 7 is BTN_START, axis 5 is ABS_RZ.
MockDevice xboxPad() {
    MockDevice pad;
    pad.name = "Microsoft X-Box 360 pad";
    pad.axes = 8;
    pad.buttons = 11;
    pad.axisMap = {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y};
    pad.buttonMap = {BTN_A,      BTN_B,     BTN_X,    BTN_Y,      BTN_TL,    BTN_TR,
                     BTN_SELECT, BTN_START, BTN_MODE, BTN_THUMBL, BTN_THUMBR};
    pad.hasIds = true;
    pad.bustype = 0x0003, pad.vendor = 0x045e, pad.product = 0x028e, pad.idVersion = 0x0114;
    return pad;
}

// Axes 4 and 5 form the hat, which leaves four plain ones: a0 and a1 for the stick, a2 for the
// twist, a3 for the throttle. Its buttons carry joystick codes rather than gamepad ones, so
// without a mapping line it is no gamepad.
MockDevice flightStick() {
    MockDevice stick;
    stick.name = "Logitech Logitech Extreme 3D";
    stick.axes = 6;
    stick.buttons = 12;
    stick.axisMap = {ABS_X, ABS_Y, ABS_RZ, ABS_THROTTLE, ABS_HAT0X, ABS_HAT0Y};
    stick.buttonMap = {BTN_TRIGGER, BTN_THUMB, BTN_THUMB2, BTN_TOP,   BTN_TOP2,  BTN_PINKIE,
                       BTN_BASE,    BTN_BASE2, BTN_BASE3,  BTN_BASE4, BTN_BASE5, BTN_BASE6};
    stick.hasIds = true;
    stick.bustype = 0x0003, stick.vendor = 0x046d, stick.product = 0xc215, stick.idVersion = 0x0111;
    return stick;
}

// Two axes and no hat: the directional pad moves ABS_X and ABS_Y themselves. The repeated and
// trailing spaces in the name are part of the device's data.
MockDevice retroPad() {
    MockDevice pad;
    pad.name = "DragonRise Inc.   Generic   USB  Joystick  ";
    pad.axes = 2;
    pad.buttons = 10;
    pad.axisMap = {ABS_X, ABS_Y};
    pad.buttonMap = {BTN_TRIGGER, BTN_THUMB, BTN_THUMB2, BTN_TOP,   BTN_TOP2,
                     BTN_PINKIE,  BTN_BASE,  BTN_BASE2,  BTN_BASE3, BTN_BASE4};
    pad.hasIds = true;
    pad.bustype = 0x0003, pad.vendor = 0x0079, pad.product = 0x0011, pad.idVersion = 0x0110;
    return pad;
}

// Derived from the ids in the mocks: bus, vendor, product and version, each as two bytes with the
// low one first, followed by two zero bytes. Vendor 0x045e becomes "5e04" and "0000", version
// 0x0114 becomes "1401" and "0000". A change to an id above must be repeated here and in the
// mapping lines.
const char* kXboxGuid = "030000005e0400008e02000014010000";
const char* kStickGuid = "030000006d04000015c2000011010000";
const char* kRetroGuid = "03000000790000001100000010010000";

// In these lines "b" is a button, "a" an axis and "h0." a bit of hat 0: 1 up, 2 right, 4 down, 8
// left. "a2~" inverts the whole axis, "-a3" takes just its negative half and stretches it over the
// range of the trigger.
const char* kStickLine =
    "030000006d04000015c2000011010000,Extreme 3D as a pad,a:b0,b:b1,x:b2,y:b3,leftx:a0,lefty:a1,"
    "rightx:a2~,righttrigger:-a3,dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,platform:Linux,";
// One axis feeds two opposite buttons here: the negative half of a0 is left, its positive half
// right. No stick or trigger is named, which DirectionalPadAsAxesThroughHalfAxes relies on when it
// checks the values at rest.
const char* kRetroLine =
    "03000000790000001100000010010000,Retro pad,a:b2,b:b1,x:b3,y:b0,back:b8,start:b9,"
    "leftshoulder:b4,rightshoulder:b5,dpleft:-a0,dpright:+a0,dpup:-a1,dpdown:+a1,platform:Linux,";

std::vector<int> joystickEvents;  // slot * 10 + 1 connected, + 2 disconnected
// Slot 1 connecting is recorded as 11, slot 0 disconnecting as 2. Any event other than
// TOVU_CONNECTED counts as a disconnection.
void recordJoystick(int jid, int event) {
    joystickEvents.push_back(jid * 10 + (event == TOVU_CONNECTED ? 1 : 2));
}

// The display servers are shared by the suite, while the mocked devices belong to one test. A test
// may plug devices before start(), to have them found at initialisation, or after it, to have them
// arrive as hot-plugs.
class Gamepads : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The servers start before any testbed exists, so they run unredirected.
        server_ = new XServer(XServer::xvfb());
        server_->makeDefault();
        compositor_ = new WaylandCompositor(WaylandCompositor::westonHeadless());
    }
    static void TearDownTestSuite() {
        delete compositor_;
        compositor_ = nullptr;
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(server_->ok());
        // Without the wrapper there are no mocked devices to open, so the test is skipped rather
        // than failed. TearDown still runs after a skip.
        if (!bed_.ok()) GTEST_SKIP() << "not running under umockdev-wrapper";
        watchErrors();
        joystickEvents.clear();
    }
    // Runs also after tests that have terminated the library themselves or never started it. The
    // environment belongs to the process, so the hat variable is removed here lest the next test
    // start with it.
    void TearDown() override {
        tovuTerminate();
        unsetenv("TOVU_JOYSTICK_HAT_AXES");
        tovuSetErrorCallback(nullptr);
    }
    // Also used for a second start within a test, after tovuTerminate(), to see what a fresh
    // initialisation keeps or forgets.
    void start() {
        ASSERT_TRUE(tovuInit());
        ASSERT_TRUE(reportedErrors().empty()) << describeErrors();
    }

    // Copies the values out, so that a result stays comparable after later calls. An absent
    // joystick gives an empty vector, and its count is not used.
    static std::vector<float> axes(int jid) {
        int count = -1;
        const float* values = tovuGetJoystickAxes(jid, &count);
        return values ? std::vector<float>(values, values + count) : std::vector<float>{};
    }
    // Widened to int so that the values compare with the TOVU_HAT_ constants and a failure prints
    // numbers rather than characters.
    static std::vector<int> hats(int jid) {
        int count = -1;
        const unsigned char* values = tovuGetJoystickHats(jid, &count);
        return values ? std::vector<int>(values, values + count) : std::vector<int>{};
    }
    // Expects the slot to be a gamepad. A test that wants the refusal calls tovuGetGamepadState
    // itself, as ClassicJoystickCodesThroughALine does.
    static TovuGamepadState state(int jid) {
        TovuGamepadState s;
        EXPECT_EQ(tovuGetGamepadState(jid, &s), TOVU_TRUE);
        return s;
    }

    // Waits that only a joystick can end, with a device plugged or pulled by `change` a moment
    // after the wait began; a guard posts an empty event after a while so that a missed
    // wake-up fails the test instead of hanging it. Answers how long the waits took.
    double waitForJoystickEvents(size_t count, void (*change)(JoystickBed*)) {
        // Written by the test's thread and read by the guard's, hence atomic. The guard looks at
        // it every 50 ms, up to 100 times, so it steps in after about 5 s. Callers demand less
        // than 3 s, which tells a wake-up by the device from one by the guard.
        std::atomic<bool> done{false};
        std::thread guard([&] {
            for (int i = 0; i < 100 && !done; i++) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (!done) tovuPostEmptyEvent();
        });
        // The change must come from another thread because this one is blocked in tovuWaitEvents.
        // The 200 ms let the wait begin first. `change` is a plain function pointer, so the
        // lambdas passed in cannot capture and get the bed as their argument.
        std::thread changer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            change(&bed_);
        });
        const auto begin = std::chrono::steady_clock::now();
        // A wait may also return for something else, such as an event of the window, so the loop
        // goes by the number of recorded events and not by the first return. The bound of 20 keeps
        // a stream of unrelated wake-ups from looping forever.
        for (int i = 0; i < 20 && joystickEvents.size() < count; i++) tovuWaitEvents();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        // Set before the joins: otherwise guard.join() would last until the guard had used up its
        // 5 s and posted its event.
        done = true;
        changer.join();
        guard.join();
        return seconds;
    }

    static XServer* server_;
    static WaylandCompositor* compositor_;
    // Built before SetUp and destroyed after TearDown, so the library terminates while its devices
    // still exist.
    JoystickBed bed_;
};
XServer* Gamepads::server_ = nullptr;
WaylandCompositor* Gamepads::compositor_ = nullptr;

// ---- identities, counts and the driver's layout ----

TEST_F(Gamepads, ThreeLayoutsAsTheLibraryReportsThem) {
    // The id fields stay filled in from retroPad(); hasIds alone decides that they are absent,
    // which makes the GUID fall back on the name.
    MockDevice noIds = retroPad();
    noIds.hasIds = false;
    noIds.name = "Pad";
    // Plugged after the start, so that they take the slots in the order of plugging (a start
    // takes them in the directory's order).
    start();
    bed_.plug("js0", xboxPad());
    bed_.plug("js1", flightStick());
    bed_.plug("js2", retroPad());
    bed_.plug("js3", noIds);

    struct Case {
        int jid;
        const char* guid;
        int axes, buttons, hats;
        int gamepad;
        const char* gamepadName;
    };
    // The pad has 8 axes in the driver and reports 6 with one hat; the stick has 6 and reports 4
    // with one hat. The button counts are unchanged. Of the four, just the first is a gamepad
    // without a line, by its button and axis codes.
    const Case cases[] = {
        {0, kXboxGuid, 6, 11, 1, TOVU_TRUE, "Microsoft X-Box 360 pad"},
        {1, kStickGuid, 4, 12, 1, TOVU_FALSE, nullptr},
        {2, kRetroGuid, 2, 10, 0, TOVU_FALSE, nullptr},
        // Without sysfs ids: bus 0 and the start of the name ("Pad").
        {3, "00000000506164000000000000000000", 2, 10, 0, TOVU_FALSE, nullptr},
    };
    for (const Case& c : cases) {
        // No event call has run since the plugging, so the query itself has to pick up the new
        // devices.
        ASSERT_TRUE(tovuJoystickPresent(c.jid)) << c.jid;
        EXPECT_STREQ(tovuGetJoystickGUID(c.jid), c.guid) << c.jid;
        EXPECT_EQ(axes(c.jid).size(), size_t(c.axes)) << c.jid;
        int count = -1;
        tovuGetJoystickButtons(c.jid, &count);
        EXPECT_EQ(count, c.buttons) << c.jid;
        // Checks number and position together: a device without a hat must give an empty list, one
        // with a hat a single centred entry.
        EXPECT_EQ(hats(c.jid), std::vector<int>(c.hats, TOVU_HAT_CENTERED)) << c.jid;
        EXPECT_EQ(tovuJoystickIsGamepad(c.jid), c.gamepad) << c.jid;
        const char* name = tovuGetGamepadName(c.jid);
        // A null name cannot be made into a std::string, so both sides replace it with a text that
        // a failure can print.
        EXPECT_EQ(name ? std::string(name) : "(none)",
                  c.gamepadName ? std::string(c.gamepadName) : "(none)")
            << c.jid;
    }

    // With the lines, the other two are gamepads by their names in the lines.
    ASSERT_TRUE(tovuUpdateGamepadMappings((std::string(kStickLine) + "\n" + kRetroLine).c_str()));
    EXPECT_STREQ(tovuGetGamepadName(1), "Extreme 3D as a pad");
    EXPECT_STREQ(tovuGetGamepadName(2), "Retro pad");
    // Same axes and buttons as slot 2, yet still no gamepad: lines are matched by GUID, not by
    // layout.
    EXPECT_EQ(tovuJoystickIsGamepad(3), TOVU_FALSE);
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

TEST_F(Gamepads, HatAxesBecomeHatsAndCanStayAxes) {
    bed_.plug("js0", xboxPad());
    start();
    struct Step {
        uint8_t axis;
        int16_t value;
        int hat;
    };
    // The steps build on each other, as an axis keeps its value until its next event. Axis 6 is
    // horizontal and axis 7 vertical, negative being left or up: after left, 32767 on axis 7 gives
    // left and down, then 0 on axis 6 leaves down. The value -1 already counts as up, so the sign
    // decides, without a threshold.
    const Step steps[] = {
        {6, -32767, TOVU_HAT_LEFT},      {7, 32767, TOVU_HAT_LEFT_DOWN}, {6, 0, TOVU_HAT_DOWN},
        {6, 32767, TOVU_HAT_RIGHT_DOWN}, {7, -1, TOVU_HAT_RIGHT_UP},     {7, 0, TOVU_HAT_RIGHT},
        {6, 0, TOVU_HAT_CENTERED},
    };
    for (const Step& step : steps) {
        bed_.queue("js0", JS_EVENT_AXIS, step.axis, step.value);
        // No tovuPollEvents comes between: reading the hats takes in the queued event.
        EXPECT_EQ(hats(0), std::vector<int>{step.hat}) << int(step.axis) << " " << step.value;
        // The axis array never sees them.
        EXPECT_EQ(axes(0), std::vector<float>(6, 0.f));
    }
    tovuTerminate();

    // Set while the library is down, so that the whole second run has it.
    setenv("TOVU_JOYSTICK_HAT_AXES", "1", 1);
    start();
    bed_.queue("js0", JS_EVENT_AXIS, 7, -32767);
    // With the variable set the hat is still reported, and its axes appear as well: 8 values
    // instead of 6, with the vertical one at its driver number 7.
    EXPECT_EQ(hats(0), std::vector<int>{TOVU_HAT_UP});
    const std::vector<float> kept = axes(0);
    ASSERT_EQ(kept.size(), 8u);
    EXPECT_EQ(kept[7], -1.f);
}

TEST_F(Gamepads, DriverLayoutOfTheKernelsGamepadCodes) {
    bed_.plug("js0", xboxPad());
    start();
    // A, Y, start and the right stick's button; both sticks, one trigger, the hat.
    for (uint8_t button : {0, 3, 7, 10}) bed_.queue("js0", JS_EVENT_BUTTON, button, 1);
    bed_.queue("js0", JS_EVENT_AXIS, 0, -32767);  // ABS_X
    bed_.queue("js0", JS_EVENT_AXIS, 1, 16384);   // ABS_Y, down
    bed_.queue("js0", JS_EVENT_AXIS, 2, 32767);   // ABS_Z, left trigger pressed
    bed_.queue("js0", JS_EVENT_AXIS, 3, 8192);    // ABS_RX
    bed_.queue("js0", JS_EVENT_AXIS, 5, -32767);  // ABS_RZ, right trigger released
    bed_.queue("js0", JS_EVENT_AXIS, 6, 32767);   // hat right
    bed_.queue("js0", JS_EVENT_AXIS, 7, -32767);  // hat up
    const TovuGamepadState s = state(0);
    // The loop below goes through the whole button range, so a button that is pressed without
    // being listed fails too. The hat held right and up has to give two directional buttons at
    // once.
    const std::vector<int> pressed = {TOVU_GAMEPAD_BUTTON_A,       TOVU_GAMEPAD_BUTTON_Y,
                                      TOVU_GAMEPAD_BUTTON_START,   TOVU_GAMEPAD_BUTTON_RIGHT_THUMB,
                                      TOVU_GAMEPAD_BUTTON_DPAD_UP, TOVU_GAMEPAD_BUTTON_DPAD_RIGHT};
    for (int b = 0; b <= TOVU_GAMEPAD_BUTTON_LAST; b++) {
        const bool expected = std::find(pressed.begin(), pressed.end(), b) != pressed.end();
        EXPECT_EQ(s.buttons[b], expected ? TOVU_PRESS : TOVU_RELEASE) << b;
    }
    EXPECT_FLOAT_EQ(s.axes[TOVU_GAMEPAD_AXIS_LEFT_X], -1.f);
    // 16384 / 32767 is 0.50002, not 0.5, hence the tolerance; the full deflections come out exact.
    EXPECT_NEAR(s.axes[TOVU_GAMEPAD_AXIS_LEFT_Y], 0.5f, 1e-4);
    EXPECT_NEAR(s.axes[TOVU_GAMEPAD_AXIS_RIGHT_X], 0.25f, 1e-4);
    EXPECT_FLOAT_EQ(s.axes[TOVU_GAMEPAD_AXIS_RIGHT_Y], 0.f);
    // A trigger runs from -1 released to 1 pressed, so the raw extremes carry over unchanged and 0
    // would mean half pressed.
    EXPECT_FLOAT_EQ(s.axes[TOVU_GAMEPAD_AXIS_LEFT_TRIGGER], 1.f);
    EXPECT_FLOAT_EQ(s.axes[TOVU_GAMEPAD_AXIS_RIGHT_TRIGGER], -1.f);
}

// A line replaces the driver's layout as a whole rather than being merged into it: what it leaves
// out is no longer driven.
TEST_F(Gamepads, AMappingLineOverridesTheDriversLayout) {
    bed_.plug("js0", xboxPad());
    start();
    // A on the driver's B, the left stick's Y inverted, the left trigger from the top half of
    // ABS_RY.
    ASSERT_TRUE(tovuUpdateGamepadMappings(
        "# mine\n030000005e0400008e02000014010000,My pad,a:b1,lefty:a1~,lefttrigger:+a4,"
        "platform:Linux\n"));
    EXPECT_STREQ(tovuGetGamepadName(0), "My pad");
    bed_.queue("js0", JS_EVENT_BUTTON, 0, 1);
    bed_.queue("js0", JS_EVENT_AXIS, 1, 16384);
    bed_.queue("js0", JS_EVENT_AXIS, 4, 16384);
    TovuGamepadState s = state(0);
    // The driver's button 0 is down, but the line reads A from button 1.
    EXPECT_EQ(s.buttons[TOVU_GAMEPAD_BUTTON_A], TOVU_RELEASE);
    EXPECT_NEAR(s.axes[TOVU_GAMEPAD_AXIS_LEFT_Y], -0.5f, 1e-4);
    // Half of the top half: 16384 is about 0.5, and stretching 0..1 to -1..1 gives 2 * 0.5 - 1 =
    // 0.
    EXPECT_NEAR(s.axes[TOVU_GAMEPAD_AXIS_LEFT_TRIGGER], 0.f, 1e-4);
    // The line names no d-pad: the hat no longer drives one.
    bed_.queue("js0", JS_EVENT_BUTTON, 1, 1);
    bed_.queue("js0", JS_EVENT_AXIS, 7, -32767);
    s = state(0);
    EXPECT_EQ(s.buttons[TOVU_GAMEPAD_BUTTON_A], TOVU_PRESS);
    EXPECT_EQ(s.buttons[TOVU_GAMEPAD_BUTTON_DPAD_UP], TOVU_RELEASE);
    // A line for another platform does not override.
    tovuTerminate();
    // The restart also shows that "My pad" does not outlive termination: the name expected below
    // comes from the device again.
    start();
    // The update answers true even though the line is for another platform; being passed over is
    // no error.
    ASSERT_TRUE(tovuUpdateGamepadMappings(
        "030000005e0400008e02000014010000,Windows pad,a:b5,platform:Windows"));
    EXPECT_STREQ(tovuGetGamepadName(0), "Microsoft X-Box 360 pad");
}

TEST_F(Gamepads, ClassicJoystickCodesThroughALine) {
    bed_.plug("js0", flightStick());
    start();
    TovuGamepadState s;
    // Before the line is loaded the stick is present but has no gamepad state.
    EXPECT_EQ(tovuGetGamepadState(0, &s), TOVU_FALSE);
    ASSERT_TRUE(tovuUpdateGamepadMappings(kStickLine));
    bed_.queue("js0", JS_EVENT_BUTTON, 0, 1);     // trigger: A
    bed_.queue("js0", JS_EVENT_AXIS, 2, 8192);    // twist (ABS_RZ), inverted: right X
    bed_.queue("js0", JS_EVENT_AXIS, 3, -16384);  // throttle's lower half: right trigger
    bed_.queue("js0", JS_EVENT_AXIS, 4, -32767);  // hat left
    s = state(0);
    EXPECT_EQ(s.buttons[TOVU_GAMEPAD_BUTTON_A], TOVU_PRESS);
    EXPECT_EQ(s.buttons[TOVU_GAMEPAD_BUTTON_B], TOVU_RELEASE);
    EXPECT_NEAR(s.axes[TOVU_GAMEPAD_AXIS_RIGHT_X], -0.25f, 1e-4);
    // The lower half turned into a trigger is -2v - 1: the throttle at -0.5 gives 0, and at -1 it
    // gives 1.
    EXPECT_NEAR(s.axes[TOVU_GAMEPAD_AXIS_RIGHT_TRIGGER], 0.f, 1e-4);
    EXPECT_EQ(s.buttons[TOVU_GAMEPAD_BUTTON_DPAD_LEFT], TOVU_PRESS);
    EXPECT_EQ(s.buttons[TOVU_GAMEPAD_BUTTON_DPAD_UP], TOVU_RELEASE);
    bed_.queue("js0", JS_EVENT_AXIS, 3, -32767);
    EXPECT_FLOAT_EQ(state(0).axes[TOVU_GAMEPAD_AXIS_RIGHT_TRIGGER], 1.f);
    bed_.queue("js0", JS_EVENT_AXIS, 3, 32767);
    // At the far end of the other half the same formula would give -3, so the result has to be
    // held at the released value of -1.
    EXPECT_FLOAT_EQ(state(0).axes[TOVU_GAMEPAD_AXIS_RIGHT_TRIGGER], -1.f);
}

TEST_F(Gamepads, DirectionalPadAsAxesThroughHalfAxes) {
    bed_.plug("js0", retroPad());
    start();
    ASSERT_TRUE(tovuUpdateGamepadMappings(kRetroLine));
    struct Step {
        int16_t x, y;
        std::vector<int> pressed;  // of up, right, down, left
    };
    // Both axes are set in every step, so no step depends on the one before. 16000 is 0.488 of the
    // range; stretched over the half axis that is 2 * 0.488 - 1 = -0.02, below the middle, so
    // nothing is pressed. The same holds for -16000 on the other axis.
    const Step steps[] = {
        {0, 0, {0, 0, 0, 0}},
        {-32767, 0, {0, 0, 0, 1}},
        {-32767, -32767, {1, 0, 0, 1}},
        {32767, 32767, {0, 1, 1, 0}},
        {0, 32767, {0, 0, 1, 0}},
        // Just short of the middle of a half: not pressed.
        {16000, -16000, {0, 0, 0, 0}},
    };
    for (const Step& step : steps) {
        bed_.queue("js0", JS_EVENT_AXIS, 0, step.x);
        bed_.queue("js0", JS_EVENT_AXIS, 1, step.y);
        const TovuGamepadState s = state(0);
        // In the order of Step::pressed. The comparison takes TOVU_PRESS as 1 and TOVU_RELEASE as
        // 0.
        const std::vector<int> dpad = {
            s.buttons[TOVU_GAMEPAD_BUTTON_DPAD_UP], s.buttons[TOVU_GAMEPAD_BUTTON_DPAD_RIGHT],
            s.buttons[TOVU_GAMEPAD_BUTTON_DPAD_DOWN], s.buttons[TOVU_GAMEPAD_BUTTON_DPAD_LEFT]};
        EXPECT_EQ(dpad, step.pressed) << step.x << "," << step.y;
    }
    bed_.queue("js0", JS_EVENT_BUTTON, 2, 1);
    bed_.queue("js0", JS_EVENT_BUTTON, 9, 1);
    // Button 2 is A and button 9 start by the line, while Y is button 0, which was not touched.
    const TovuGamepadState s = state(0);
    EXPECT_EQ(s.buttons[TOVU_GAMEPAD_BUTTON_A], TOVU_PRESS);
    EXPECT_EQ(s.buttons[TOVU_GAMEPAD_BUTTON_START], TOVU_PRESS);
    EXPECT_EQ(s.buttons[TOVU_GAMEPAD_BUTTON_Y], TOVU_RELEASE);
    // The line maps no stick or trigger: they rest.
    EXPECT_EQ(std::vector<float>(s.axes, s.axes + 6),
              (std::vector<float>{0.f, 0.f, 0.f, 0.f, -1.f, -1.f}));
}

// ---- connection events ----

TEST_F(Gamepads, HotPlugsAreReportedAndWakeAWait) {
    bed_.plug("js0", retroPad());
    start();
    tovuWindowHint(TOVU_VISIBLE, TOVU_FALSE);
    TovuWindow* window = tovuCreateWindow(64, 64, "pads", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    tovuSetJoystickCallback(recordJoystick);
    // Takes in what creating the window left pending, so that the waits below start without it.
    tovuPollEvents();
    EXPECT_TRUE(joystickEvents.empty()) << "a device present at initialisation is not reported";

    double seconds =
        waitForJoystickEvents(1, [](JoystickBed* bed) { bed->plug("js1", xboxPad()); });
    // Slot 1, as js0 holds slot 0, and connected: 1 * 10 + 1.
    EXPECT_EQ(joystickEvents, std::vector<int>{11});
    EXPECT_LT(seconds, 3.0);
    EXPECT_STREQ(tovuGetJoystickGUID(1), kXboxGuid);

    joystickEvents.clear();
    seconds = waitForJoystickEvents(1, [](JoystickBed* bed) { bed->unplug("js0"); });
    EXPECT_EQ(joystickEvents, std::vector<int>{2});
    EXPECT_LT(seconds, 3.0);
    EXPECT_FALSE(tovuJoystickPresent(0));

    // Found by a query first, told by the next event call all the same.
    joystickEvents.clear();
    bed_.plug("js2", flightStick());
    EXPECT_TRUE(tovuJoystickPresent(0));
    EXPECT_TRUE(joystickEvents.empty());
    tovuPollEvents();
    // The device is js2 but takes slot 0, freed by js0: slots do not follow the node's number. The
    // query above had already filled the slot, yet the callback waits for an event call.
    EXPECT_EQ(joystickEvents, std::vector<int>{1});
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

TEST_F(Gamepads, HotPlugsWakeAWaitOnWayland) {
    ASSERT_TRUE(compositor_->ok());
    compositor_->makeDefault();
    setenv("TOVU_PLATFORM", "wayland", 1);
    // Removes the variable on leaving the test, also when an assertion returns early, so that
    // later tests do not start on Wayland.
    struct Restore {
        ~Restore() { unsetenv("TOVU_PLATFORM"); }
    } restore;
    start();
    ASSERT_EQ(_tovu.backend, TOVU_BACKEND_WAYLAND);
    tovuWindowHint(TOVU_VISIBLE, TOVU_FALSE);
    TovuWindow* window = tovuCreateWindow(64, 64, "pads", nullptr, nullptr);
    ASSERT_NE(window, nullptr) << describeErrors();
    tovuSetJoystickCallback(recordJoystick);
    tovuPollEvents();

    double seconds =
        waitForJoystickEvents(1, [](JoystickBed* bed) { bed->plug("js4", flightStick()); });
    // js4 gets slot 0, the first free one, so the record is 1 and not 41.
    EXPECT_EQ(joystickEvents, std::vector<int>{1});
    EXPECT_LT(seconds, 3.0);
    joystickEvents.clear();
    seconds = waitForJoystickEvents(1, [](JoystickBed* bed) { bed->unplug("js4"); });
    EXPECT_EQ(joystickEvents, std::vector<int>{2});
    EXPECT_LT(seconds, 3.0);
    tovuDestroyWindow(window);
    // Terminated before the check, so that errors reported while closing down count as well.
    tovuTerminate();
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

// ---- rumble ----

TEST_F(Gamepads, RumbleUploadsPlaysUpdatesAndStops) {
    // The five calls make three uploads and three writes: start, change while playing, stop, stop
    // again, start.
    MockDevice pad = xboxPad();
    pad.eventNode = "event3";
    bed_.plugEventNode("event3");
    bed_.plug("js0", pad);
    start();

    ASSERT_TRUE(tovuSetJoystickRumble(0, 0.5f, 1.f)) << describeErrors();
    ASSERT_TRUE(tovuSetJoystickRumble(0, 1.f, 0.25f));
    ASSERT_TRUE(tovuSetJoystickRumble(0, 0.f, 0.f));
    ASSERT_TRUE(tovuSetJoystickRumble(0, 0.f, 0.f));  // already stopped: nothing written
    ASSERT_TRUE(tovuSetJoystickRumble(0, 0.f, 0.75f));
    MockEventNode seen = bed_.eventNode("event3");
    struct Upload {
        int id;
        int strong, weak;
    };
    // Magnitudes are the strengths times 65535, rounded: 0.5 gives 32768, 0.25 gives 16384, 0.75
    // gives 49151. The id -1 asks for a new effect; later uploads name id 0 and so change that
    // effect instead of using up another. Stopping uploads nothing.
    const Upload expected[] = {{-1, 32768, 65535}, {0, 65535, 16384}, {0, 0, 49151}};
    ASSERT_EQ(seen.uploads.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); i++) {
        const ff_effect& effect = seen.uploads[i];
        EXPECT_EQ(effect.type, FF_RUMBLE) << i;
        EXPECT_EQ(effect.id, expected[i].id) << i;
        EXPECT_EQ(effect.u.rumble.strong_magnitude, expected[i].strong) << i;
        EXPECT_EQ(effect.u.rumble.weak_magnitude, expected[i].weak) << i;
        // No duration is set, so the effect goes on until it is stopped.
        EXPECT_EQ(effect.replay.length, 0) << i;
    }
    // Played once, stopped once, played again: the effect the node gave id 0.
    std::vector<std::string> writes;
    for (const input_event& event : seen.writes) {
        writes.push_back(std::to_string(event.type) + ":" + std::to_string(event.code) + ":" +
                         std::to_string(event.value));
    }
    const std::string ff = std::to_string(EV_FF);
    // Type, code and value, with the effect's id as the code. The second call leaves no write,
    // since a playing effect is changed by its upload alone.
    EXPECT_EQ(writes, (std::vector<std::string>{ff + ":0:1", ff + ":0:0", ff + ":0:1"}));

    // Unplugged: stopped and removed once the library notices.
    bed_.unplug("js0");
    // This query is what makes the library notice the removal, so it has to come before the node
    // is read again.
    EXPECT_FALSE(tovuJoystickPresent(0));
    seen = bed_.eventNode("event3");
    // The three writes from above and the stop. `seen` is a copy, hence the new read after each
    // change.
    ASSERT_EQ(seen.writes.size(), 4u);
    EXPECT_EQ(seen.writes.back().value, 0);
    EXPECT_EQ(seen.removed, std::vector<int>{0});
    EXPECT_EQ(bed_.openDescriptors("event3"), 0);
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();

    // Termination stops a playing one too.
    bed_.plug("js0", pad);
    ASSERT_TRUE(tovuJoystickPresent(0));
    ASSERT_TRUE(tovuSetJoystickRumble(0, 1.f, 1.f));
    tovuTerminate();
    seen = bed_.eventNode("event3");
    EXPECT_EQ(seen.writes.back().value, 0);
    // The node's record runs on across both connections: one removal after unplugging, one at
    // termination.
    EXPECT_EQ(seen.removed.size(), 2u);
    EXPECT_EQ(bed_.openDescriptors("event3"), 0);
}

// Three ways to fail: no event node at all, a node without rumble, and a node that has rumble but
// rejects the upload. The first two are reported as an unavailable feature, the last as a platform
// error.
TEST_F(Gamepads, RumbleTheDeviceCannotGive) {
    MockDevice noNode = xboxPad();
    MockDevice noRumble = xboxPad();
    noRumble.eventNode = "event4";
    MockEventNode withoutRumble;
    withoutRumble.rumble = false;
    MockDevice refuses = xboxPad();
    refuses.eventNode = "event5";
    MockEventNode refusing;
    refusing.uploadFails = true;
    bed_.plugEventNode("event4", withoutRumble);
    bed_.plugEventNode("event5", refusing);
    start();
    bed_.plug("js0", noNode);
    bed_.plug("js1", noRumble);
    bed_.plug("js2", refuses);
    // Lets the library take in the three devices, in slots 0 to 2 by the order of plugging, before
    // rumble is asked for.
    ASSERT_TRUE(tovuJoystickPresent(2));

    struct Case {
        int jid;
        int code;
        const char* description;
    };
    const Case cases[] = {
        {0, TOVU_FEATURE_UNAVAILABLE, "Linux: The joystick has no event node"},
        {1, TOVU_FEATURE_UNAVAILABLE, "Linux: The joystick has no rumble"},
        {2, TOVU_PLATFORM_ERROR, "Linux: The joystick refused the rumble effect: "},
    };
    for (const Case& c : cases) {
        // Asked twice because the second failure must be reported like the first, not passed over
        // in silence.
        for (int attempt = 0; attempt < 2; attempt++) {
            EXPECT_EQ(tovuSetJoystickRumble(c.jid, 1.f, 0.f), TOVU_FALSE) << c.jid;
            ASSERT_EQ(reportedErrors().size(), 1u) << c.jid << ": " << describeErrors();
            EXPECT_EQ(reportedErrors()[0].code, c.code) << c.jid;
            // Compares just the beginning, as the refusal goes on with a reason after the colon.
            EXPECT_EQ(reportedErrors()[0].description.rfind(c.description, 0), 0u)
                << reportedErrors()[0].description;
            // Needed for the count of exactly one error in the next attempt.
            reportedErrors().clear();
        }
    }
    // An empty slot answers false without an error.
    EXPECT_EQ(tovuSetJoystickRumble(5, 1.f, 1.f), TOVU_FALSE);
    EXPECT_TRUE(reportedErrors().empty());
}

}  // namespace

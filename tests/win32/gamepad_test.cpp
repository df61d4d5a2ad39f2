// Gamepads on Windows through the public API, with fakes of xinput1_4.dll and winmm.dll beside
// this program (fakes/), which the library's run-time loading finds first: XInput controllers
// as joysticks in XInput's layout, a device present in both listed once, winmm's POV as a hat,
// identities, connections found by the event functions, rumble.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "fakes/fake_devices.h"
#include "support/error_log.h"
#include "win32/win32_internal.h"

namespace {

// Scripts device records inside the two fake DLLs and checks what the library reports about them.
// The fixture loads both DLLs first and keeps pointers to their records, so a test plugs, moves or
// unplugs a device by writing to memory. Devices written before tovuInit are present from the
// start without an event; later changes come out through the event functions, whose callback adds
// a number to this shared list. State queries are expected to see the records as they stand at
// that moment, and the records also keep call counts and the last vibration for the tests to
// compare.
std::vector<int> joystickEvents;  // slot * 10 + 1 connected, + 2 disconnected
void recordJoystick(int jid, int event) {
    joystickEvents.push_back(jid * 10 + (event == TOVU_CONNECTED ? 1 : 2));
}

class WindowsGamepads : public ::testing::Test {
protected:
    void SetUp() override {
        // The same modules the library loads by these names; scripted before it starts.
        xinputModule_ = LoadLibraryW(L"xinput1_4.dll");
        winmmModule_ = LoadLibraryW(L"winmm.dll");
        ASSERT_NE(xinputModule_, nullptr);
        ASSERT_NE(winmmModule_, nullptr);
        // The fakeDevices export tells the fakes from the system's DLLs: a null pointer means that
        // the wrong module was loaded. The step through void* keeps GCC from warning about a cast
        // between unlike function types.
        auto xinputDevices = reinterpret_cast<FakeXInputDevicesFun>(
            reinterpret_cast<void*>(GetProcAddress(xinputModule_, "fakeDevices")));
        auto winmmDevices = reinterpret_cast<FakeWinmmDevicesFun>(
            reinterpret_cast<void*>(GetProcAddress(winmmModule_, "fakeDevices")));
        ASSERT_NE(xinputDevices, nullptr) << "the system's xinput1_4.dll was loaded";
        ASSERT_NE(winmmDevices, nullptr) << "the system's winmm.dll was loaded";
        // The records live inside the modules, so these pointers hold only while the modules stay
        // loaded. The assignments that follow drop devices and call counts left by an earlier test
        // if a module was not unloaded in between.
        xinput_ = xinputDevices();
        winmm_ = winmmDevices();
        *xinput_ = FakeXInput{};
        *winmm_ = FakeWinmm{};
        joystickEvents.clear();
        reportedErrors().clear();
        tovuSetErrorCallback(recordError);
    }
    // Termination comes before FreeLibrary because it can still call into the fakes, for instance
    // to stop a running motor. GoogleTest also runs TearDown after a failed SetUp, so either
    // module may be null here.
    void TearDown() override {
        tovuTerminate();
        tovuSetErrorCallback(nullptr);
        if (xinputModule_) FreeLibrary(xinputModule_);
        if (winmmModule_) FreeLibrary(winmmModule_);
    }

    // An Xbox 360 pad: XInput user `user`, and winmm's view of the same device as number `id`.
    void plugXboxPad(int user, int id) {
        // Assigning a fresh record also resets the counters and vibration kept in it. The winmm
        // record gets the same vendor and product, which makes the two entries one device; a
        // negative id leaves winmm without it.
        FakeXInputUser& pad = xinput_->users[user];
        pad = FakeXInputUser{};
        pad.connected = true;
        pad.subtype = XINPUT_DEVSUBTYPE_GAMEPAD;
        pad.vendor = 0x045e;
        pad.product = 0x028e;
        if (id >= 0) plugWinmm(id, 0x045e, 0x028e, L"Controller (XBOX 360 For Windows)", 0);
    }
    void plugWinmm(int id, WORD vendor, WORD product, const wchar_t* name, UINT caps) {
        FakeWinmmDevice& device = winmm_->devices[id];
        device = FakeWinmmDevice{};
        device.attached = true;
        device.caps.wMid = vendor;
        device.caps.wPid = product;
        // At most one character less than the array is copied, so the last element keeps the zero
        // from the reset and a long name is cut but still terminated.
        wcsncpy(device.caps.szPname, name, std::size(device.caps.szPname) - 1);
        device.caps.wXmax = device.caps.wYmax = 65535;
        device.caps.wNumButtons = 6;
        device.caps.wCaps = caps;
        // Both axes run up to 65535, so 32767 is the middle. An untouched fake device therefore
        // rests centred, with its hat released.
        device.position.dwXpos = device.position.dwYpos = 32767;
        device.position.dwPOV = JOY_POVCENTERED;
    }
    // Event calls until the winmm scan interval has passed at least once.
    static void pollPastScan() {
        tovuPollEvents();
        // The pause is what makes the second call fall beyond the scan interval, even if the first
        // call has just scanned. An interval raised above 300 ms would break the tests that rely
        // on this.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        tovuPollEvents();
    }
    static std::vector<int> presentSlots() {
        std::vector<int> slots;
        for (int jid = 0; jid <= TOVU_JOYSTICK_LAST; jid++) {
            if (tovuJoystickPresent(jid)) slots.push_back(jid);
        }
        return slots;
    }

    HMODULE xinputModule_ = nullptr;
    HMODULE winmmModule_ = nullptr;
    FakeXInput* xinput_ = nullptr;
    FakeWinmm* winmm_ = nullptr;
};

// Winmm numbers 0 and 1 are both attached, but number 0 is the XInput pad again, so two slots are
// expected instead of three. In the winmm identity the vendor and product appear low byte first:
// 0x046d gives 6d04 and 0xc215 gives 15c2.
TEST_F(WindowsGamepads, ADevicePresentInBothIsListedOnceAsXInput) {
    plugXboxPad(0, 0);
    plugWinmm(1, 0x046d, 0xc215, L"Logitech Extreme 3D", JOYCAPS_HASPOV | JOYCAPS_POV4DIR);
    ASSERT_TRUE(tovuInit());
    EXPECT_EQ(_tovu.xinput.instance, xinputModule_);
    EXPECT_EQ(_tovu.win32.winmm.instance, winmmModule_);
    EXPECT_NE(_tovu.xinput.GetCapabilitiesEx, nullptr) << "ordinal 108 not found";

    EXPECT_EQ(presentSlots(), (std::vector<int>{0, 1}));
    EXPECT_STREQ(tovuGetJoystickGUID(0), "78696e70757401000000000000000000");
    EXPECT_STREQ(tovuGetJoystickName(0), "XInput Gamepad");
    EXPECT_STREQ(tovuGetJoystickGUID(1), "030000006d04000015c2000000000000");
    EXPECT_STREQ(tovuGetJoystickName(1), "Logitech Extreme 3D");
    EXPECT_EQ(tovuJoystickIsGamepad(0), TOVU_TRUE);
    EXPECT_STREQ(tovuGetGamepadName(0), "XInput Gamepad");
    EXPECT_EQ(tovuJoystickIsGamepad(1), TOVU_FALSE);

    int count = -1;
    tovuGetJoystickAxes(0, &count);
    // Two sticks with two axes each, and the two triggers.
    EXPECT_EQ(count, 6);
    tovuGetJoystickButtons(0, &count);
    // XInput defines fourteen button flags, the four of the directional pad included.
    EXPECT_EQ(count, 14);
    tovuGetJoystickButtons(1, &count);
    EXPECT_EQ(count, 10);  // six and the hat's four
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

TEST_F(WindowsGamepads, XInputStateInTheStandardLayout) {
    plugXboxPad(0, -1);
    ASSERT_TRUE(tovuInit());
    // The input is written after tovuInit and no event function runs before the query, so the
    // query itself has to fetch the new state.
    XINPUT_GAMEPAD& pad = xinput_->users[0].state.Gamepad;
    pad.wButtons = XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_Y | XINPUT_GAMEPAD_START |
                   XINPUT_GAMEPAD_RIGHT_SHOULDER | XINPUT_GAMEPAD_DPAD_LEFT |
                   XINPUT_GAMEPAD_DPAD_DOWN;
    pad.sThumbLX = 32767;
    pad.sThumbLY = 32767;  // up: -1 in the standard layout
    // The stick range is not symmetric: dividing -32768 by 32767 would give about -1.00003, which
    // EXPECT_FLOAT_EQ refuses. Both ends have to land on exactly -1 and 1, with the sign turned
    // for the Y axes.
    pad.sThumbRX = -32768;
    pad.sThumbRY = -32768;
    pad.bLeftTrigger = 255;
    pad.bRightTrigger = 0;
    TovuGamepadState state;
    ASSERT_EQ(tovuGetGamepadState(0, &state), TOVU_TRUE);
    const std::vector<int> pressed = {
        TOVU_GAMEPAD_BUTTON_A,         TOVU_GAMEPAD_BUTTON_Y,
        TOVU_GAMEPAD_BUTTON_START,     TOVU_GAMEPAD_BUTTON_RIGHT_BUMPER,
        TOVU_GAMEPAD_BUTTON_DPAD_LEFT, TOVU_GAMEPAD_BUTTON_DPAD_DOWN};
    // Every button is compared, not just the six held ones, so a flag that lands on a wrong button
    // fails twice.
    for (int b = 0; b <= TOVU_GAMEPAD_BUTTON_LAST; b++) {
        const bool expected = std::find(pressed.begin(), pressed.end(), b) != pressed.end();
        EXPECT_EQ(state.buttons[b], expected ? TOVU_PRESS : TOVU_RELEASE) << b;
    }
    EXPECT_FLOAT_EQ(state.axes[TOVU_GAMEPAD_AXIS_LEFT_X], 1.f);
    EXPECT_FLOAT_EQ(state.axes[TOVU_GAMEPAD_AXIS_LEFT_Y], -1.f);
    EXPECT_FLOAT_EQ(state.axes[TOVU_GAMEPAD_AXIS_RIGHT_X], -1.f);
    EXPECT_FLOAT_EQ(state.axes[TOVU_GAMEPAD_AXIS_RIGHT_Y], 1.f);
    EXPECT_FLOAT_EQ(state.axes[TOVU_GAMEPAD_AXIS_LEFT_TRIGGER], 1.f);
    // Triggers span the whole axis range as well: 0 is -1, not 0, and 255 is 1.
    EXPECT_FLOAT_EQ(state.axes[TOVU_GAMEPAD_AXIS_RIGHT_TRIGGER], -1.f);
    int count = -1;
    const unsigned char* hats = tovuGetJoystickHats(0, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(hats[0], TOVU_HAT_LEFT_DOWN);

    // A line for the XInput identity overrides the fixed layout.
    ASSERT_TRUE(tovuUpdateGamepadMappings(
        "78696e70757401000000000000000000,Swapped,a:b1,b:b0,platform:Windows\n"
        "78696e70757401000000000000000000,Not here,a:b3,platform:Linux\n"));
    // Both lines carry the same identity. If the platform field were ignored, the later Linux line
    // could win and the name would be "Not here".
    EXPECT_STREQ(tovuGetGamepadName(0), "Swapped");
    ASSERT_EQ(tovuGetGamepadState(0, &state), TOVU_TRUE);
    // The swapped line binds a to raw button 1 and b to raw button 0. Only raw button 0, the
    // physical A, is held of the two, so it now shows up as B.
    EXPECT_EQ(state.buttons[TOVU_GAMEPAD_BUTTON_A], TOVU_RELEASE);
    EXPECT_EQ(state.buttons[TOVU_GAMEPAD_BUTTON_B], TOVU_PRESS);
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

TEST_F(WindowsGamepads, WinmmHatsAndAMappingLine) {
    plugWinmm(0, 0x0079, 0x0006, L"Generic USB Joystick", JOYCAPS_HASPOV | JOYCAPS_POV4DIR);
    ASSERT_TRUE(tovuInit());
    // A POV angle is in hundredths of a degree, clockwise from up: 22500 is 225 degrees, between
    // down (180) and left (270).
    const std::pair<DWORD, int> directions[] = {{JOY_POVCENTERED, TOVU_HAT_CENTERED},
                                                {0, TOVU_HAT_UP},
                                                {4500, TOVU_HAT_RIGHT_UP},
                                                {9000, TOVU_HAT_RIGHT},
                                                {22500, TOVU_HAT_LEFT_DOWN},
                                                {27000, TOVU_HAT_LEFT}};
    for (const auto& [pov, hat] : directions) {
        winmm_->devices[0].position.dwPOV = pov;
        int count = -1;
        const unsigned char* hats = tovuGetJoystickHats(0, &count);
        ASSERT_EQ(count, 1) << pov;
        EXPECT_EQ(hats[0], hat) << pov;
    }
    ASSERT_STREQ(tovuGetJoystickGUID(0), "03000000790000000600000000000000");
    ASSERT_TRUE(tovuUpdateGamepadMappings(
        "03000000790000000600000000000000,Generic pad,a:b2,leftx:a0,dpup:h0.1,dpleft:h0.8,"
        "platform:Windows,"));
    // Bit 2 is raw button b2, which the line binds to a. X at 0 is the low end of the axis, so -1,
    // and 31500 is 315 degrees, up and left together, which has to press both d-pad bindings of
    // the same hat.
    winmm_->devices[0].position.dwButtons = 0b100;
    winmm_->devices[0].position.dwXpos = 0;
    winmm_->devices[0].position.dwPOV = 31500;
    TovuGamepadState state;
    ASSERT_EQ(tovuGetGamepadState(0, &state), TOVU_TRUE);
    EXPECT_STREQ(tovuGetGamepadName(0), "Generic pad");
    EXPECT_EQ(state.buttons[TOVU_GAMEPAD_BUTTON_A], TOVU_PRESS);
    EXPECT_FLOAT_EQ(state.axes[TOVU_GAMEPAD_AXIS_LEFT_X], -1.f);
    EXPECT_EQ(state.buttons[TOVU_GAMEPAD_BUTTON_DPAD_UP], TOVU_PRESS);
    EXPECT_EQ(state.buttons[TOVU_GAMEPAD_BUTTON_DPAD_LEFT], TOVU_PRESS);
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

TEST_F(WindowsGamepads, ConnectionsFoundByTheEventFunctions) {
    plugXboxPad(0, 0);
    ASSERT_TRUE(tovuInit());
    tovuSetJoystickCallback(recordJoystick);
    pollPastScan();
    EXPECT_TRUE(joystickEvents.empty()) << "devices present at initialisation are not reported";

    // A second XInput controller (a wheel, not in winmm) takes the next slot.
    xinput_->users[2] = FakeXInputUser{};
    xinput_->users[2].connected = true;
    // User 2 gets slot 1, so an XInput slot is not the user index. The expected event 11 is slot 1
    // connected.
    xinput_->users[2].subtype = XINPUT_DEVSUBTYPE_WHEEL;
    pollPastScan();
    EXPECT_EQ(joystickEvents, std::vector<int>{11});
    EXPECT_STREQ(tovuGetJoystickGUID(1), "78696e70757402000000000000000000");
    EXPECT_STREQ(tovuGetJoystickName(1), "XInput Wheel");

    // The first pad unplugged from both; a winmm joystick plugged at number 5.
    joystickEvents.clear();
    xinput_->users[0].connected = false;
    winmm_->devices[0].attached = false;
    plugWinmm(5, 0x046d, 0xc215, L"Logitech Extreme 3D", 0);
    pollPastScan();
    // 2 is slot 0 disconnected (0 * 10 + 2) and 51 is slot 5 connected. The winmm joystick appears
    // in the slot of its own number although slot 0 has just become free.
    EXPECT_EQ(joystickEvents, (std::vector<int>{2, 51}));
    EXPECT_EQ(presentSlots(), (std::vector<int>{1, 5}));

    // Numbers and users without a device are not asked at every event call; a connected
    // controller is, so its loss is told at once.
    const int before = winmm_->getPosCalls;
    const int stateCallsBefore = xinput_->users[0].getStateCalls;
    for (int i = 0; i < 20; i++) tovuPollEvents();
    // The twenty calls follow a scan closely, so at most two more rounds over sixteen numbers are
    // allowed. Asking the empty user 0 at each call would give 20 state calls, far over the limit
    // of 2 below.
    EXPECT_LE(winmm_->getPosCalls - before, 16 * 2);
    EXPECT_LE(xinput_->users[0].getStateCalls - stateCallsBefore, 2);
    const int wheelCalls = xinput_->users[2].getStateCalls;
    tovuPollEvents();
    EXPECT_GE(xinput_->users[2].getStateCalls, wheelCalls + 1);

    joystickEvents.clear();
    winmm_->devices[5].attached = false;
    xinput_->users[2].connected = false;
    pollPastScan();
    // Slot 1 (the wheel) and slot 5 (the winmm joystick) are lost, in that order.
    EXPECT_EQ(joystickEvents, (std::vector<int>{12, 52}));
    EXPECT_TRUE(presentSlots().empty());
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

TEST_F(WindowsGamepads, AWaitEndsWhenAControllerComes) {
    ASSERT_TRUE(tovuInit());
    tovuWindowHint(TOVU_VISIBLE, TOVU_FALSE);
    TovuWindow* window = tovuCreateWindow(64, 64, "pads", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    tovuPollEvents();
    tovuSetJoystickCallback(recordJoystick);
    // A guard posts an empty event after a while, so a wait never ended fails instead of hangs.
    std::atomic<bool> done{false};
    std::thread guard([&] {
        for (int i = 0; i < 100 && !done; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!done) tovuPostEmptyEvent();
    });
    // Plugging only writes to memory and posts no message, so the wait has to notice the
    // controller by itself. The 300 ms delay lets the main thread enter its wait first.
    std::thread plug([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        xinput_->users[3].subtype = XINPUT_DEVSUBTYPE_GAMEPAD;
        xinput_->users[3].connected = true;
    });
    const auto begin = std::chrono::steady_clock::now();
    // Other messages can end a wait too, so it is repeated until the callback has recorded
    // something.
    for (int i = 0; i < 50 && joystickEvents.empty(); i++) tovuWaitEvents();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // Set before the joins, so that the guard leaves its loop at the next 50 ms step instead of
    // running its full five seconds.
    done = true;
    plug.join();
    guard.join();
    EXPECT_EQ(joystickEvents, std::vector<int>{1});
    // The upper limit lies below the guard's five seconds, so a wait ended only by the guard does
    // not pass. The lower one is a little under the 300 ms delay because the clock starts after
    // the plug thread.
    EXPECT_LT(seconds, 3.0);
    EXPECT_GE(seconds, 0.25);
}

TEST_F(WindowsGamepads, RumbleThroughXInputOnly) {
    plugXboxPad(0, 0);
    plugWinmm(1, 0x046d, 0xc215, L"Logitech Extreme 3D", 0);
    ASSERT_TRUE(tovuInit());
    ASSERT_TRUE(tovuSetJoystickRumble(0, 0.5f, 1.f));
    // 0.5 * 65535 is 32767.5, so the speed has to be rounded: truncation would give 32767.
    EXPECT_EQ(xinput_->users[0].lastVibration.wLeftMotorSpeed, 32768);
    EXPECT_EQ(xinput_->users[0].lastVibration.wRightMotorSpeed, 65535);
    ASSERT_TRUE(tovuSetJoystickRumble(0, 0.f, 0.f));
    EXPECT_EQ(xinput_->users[0].lastVibration.wLeftMotorSpeed, 0);
    EXPECT_EQ(xinput_->users[0].lastVibration.wRightMotorSpeed, 0);

    EXPECT_EQ(tovuSetJoystickRumble(1, 1.f, 1.f), TOVU_FALSE);
    EXPECT_TRUE(reportedOnly(TOVU_FEATURE_UNAVAILABLE, "Win32: winmm joysticks have no rumble"));
    // Slot 2 holds no device. That returns false as well, but without an error, unlike the winmm
    // joystick above.
    EXPECT_EQ(tovuSetJoystickRumble(2, 1.f, 1.f), TOVU_FALSE);
    EXPECT_TRUE(reportedNothing());

    // Termination stops the motors of a controller left running.
    ASSERT_TRUE(tovuSetJoystickRumble(0, 1.f, 0.f));
    // The count is taken after the motor was started, so the one extra call expected below can
    // only come from the termination.
    const int calls = xinput_->users[0].setStateCalls;
    tovuTerminate();
    EXPECT_EQ(xinput_->users[0].setStateCalls, calls + 1);
    EXPECT_EQ(xinput_->users[0].lastVibration.wLeftMotorSpeed, 0);
}

}  // namespace

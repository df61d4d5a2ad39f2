// The gamepad example against mocked kernel joystick devices (it inherits umockdev's preload
// library and testbed from this program): a pad whose driver uses the kernel's gamepad codes,
// one known only through a mapping file, connections through the callback, rumble.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "examples/example_process.h"
#include "linux/joystick_mock.h"
#include "support/servers.h"

// Last: Xlib's macros (None, Bool) would clash with GoogleTest's names.
#include "examples/close_request.h"

// Runs the gamepad example as a child process against mocked joystick devices and checks the text
// it prints. Each step plugs or unplugs a pad or queues a kernel event, then waits for the line
// that answers it, so later steps build on the state left by earlier ones. One pad is present
// before the example starts; the other arrives while it runs. At the end a close request must
// bring exit status 0, and the output may hold no error but the one the test provoked.
TEST(GamepadExample, PrintsTheStandardStateOfMockedPads) {
    JoystickBed bed;
    if (!bed.ok()) GTEST_SKIP() << "not running under umockdev-wrapper";
    XServer server = XServer::xvfb();
    ASSERT_TRUE(server.ok());

    // The directional-pad-as-axes pad, known only through its line.
    const char* tmp = getenv("TMPDIR");
    const std::string mappings = std::string(tmp ? tmp : "/tmp") + "/gamepad_example_mappings.txt";
    FILE* file = fopen(mappings.c_str(), "w");
    ASSERT_NE(file, nullptr);
    // The GUID spells the ids given to the second pad below, each in little-endian order and
    // padded with zeros: 0300 is bus 3, 7900 vendor 0x0079, 1100 product 0x0011, 1001 version
    // 0x0110.
    fputs(
        "# one line\n03000000790000001100000010010000,Retro pad,a:b2,b:b1,dpleft:-a0,"
        "dpright:+a0,dpup:-a1,dpdown:+a1,platform:Linux,\n",
        file);
    // Closing flushes the text, which the example must find complete when it starts.
    fclose(file);

    MockDevice xbox;
    xbox.name = "Microsoft X-Box 360 pad";
    xbox.axes = 8;
    xbox.buttons = 11;
    // The position in this list is the axis number queued below: 2 is ABS_Z, 7 is ABS_HAT0Y.
    xbox.axisMap = {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y};
    xbox.buttonMap = {BTN_A,      BTN_B,     BTN_X,    BTN_Y,      BTN_TL,    BTN_TR,
                      BTN_SELECT, BTN_START, BTN_MODE, BTN_THUMBL, BTN_THUMBR};
    xbox.hasIds = true;
    xbox.bustype = 3, xbox.vendor = 0x045e, xbox.product = 0x028e, xbox.idVersion = 0x0114;
    xbox.eventNode = "event9";
    // Same name as xbox.eventNode; the rumble uploads are read back from this node.
    bed.plugEventNode("event9");
    bed.plug("js0", xbox);

    ExampleProcess example("gamepad", {"--mappings", mappings, "--rumble"}, server.display());
    ASSERT_TRUE(example.waitFor("gamepad 1: \"Microsoft X-Box 360 pad\"\n")) << example.output();
    EXPECT_NE(example.output().find("mappings from " + mappings + ": all lines read\n"),
              std::string::npos)
        << example.output();

    bed.queue("js0", JS_EVENT_BUTTON, 0, 1);
    EXPECT_TRUE(example.waitFor("gamepad 1 A pressed\n")) << example.output();
    bed.queue("js0", JS_EVENT_AXIS, 2, 32767);
    EXPECT_TRUE(example.waitFor("gamepad 1 left trigger: 1.000\n")) << example.output();
    bed.queue("js0", JS_EVENT_AXIS, 1, -32767);
    EXPECT_TRUE(example.waitFor("gamepad 1 left y: -1.000\n")) << example.output();
    // A hat axis at its negative end counts as a direction button, so a press is printed and not
    // an axis value.
    bed.queue("js0", JS_EVENT_AXIS, 7, -32767);
    EXPECT_TRUE(example.waitFor("gamepad 1 dpad up pressed\n")) << example.output();
    // A held: the strong motor runs.
    const MockEventNode node = bed.eventNode("event9");
    // Must stop the test on failure, because back() on an empty list is undefined.
    ASSERT_FALSE(node.uploads.empty()) << example.output();
    EXPECT_EQ(node.uploads.back().u.rumble.strong_magnitude, 65535);
    EXPECT_EQ(node.uploads.back().u.rumble.weak_magnitude, 0);

    MockDevice retro;
    retro.name = "DragonRise Generic USB Joystick";
    retro.axes = 2;
    retro.buttons = 10;
    retro.axisMap = {ABS_X, ABS_Y};
    retro.buttonMap = {BTN_TRIGGER, BTN_THUMB, BTN_THUMB2, BTN_TOP,   BTN_TOP2,
                       BTN_PINKIE,  BTN_BASE,  BTN_BASE2,  BTN_BASE3, BTN_BASE4};
    retro.hasIds = true;
    retro.bustype = 3, retro.vendor = 0x0079, retro.product = 0x0011, retro.idVersion = 0x0110;
    bed.plug("js1", retro);
    EXPECT_TRUE(example.waitFor("joystick 2 connected: 03000000790000001100000010010000\n"))
        << example.output();
    EXPECT_TRUE(example.waitFor("gamepad 2: \"Retro pad\"\n")) << example.output();
    bed.queue("js1", JS_EVENT_AXIS, 0, 32767);
    EXPECT_TRUE(example.waitFor("gamepad 2 dpad right pressed\n")) << example.output();
    // Its A asks for rumble too, which a device without an event node cannot give.
    bed.queue("js1", JS_EVENT_BUTTON, 2, 1);
    EXPECT_TRUE(example.waitFor("gamepad 2 A pressed\n")) << example.output();
    // Kept in a variable because the same text is cut out of the output at the end.
    const std::string refused = "tovu error 0x0001000b: Linux: The joystick has no event node\n";
    EXPECT_TRUE(example.waitFor(refused)) << example.output();

    bed.unplug("js0");
    EXPECT_TRUE(example.waitFor("joystick 1 disconnected\n")) << example.output();
    ASSERT_TRUE(requestClose(server.display(), "tovu gamepad"));
    EXPECT_EQ(example.wait(), 0) << example.output();
    EXPECT_EQ(example.output().find("no joystick connected"), std::string::npos);
    std::string output = example.output();
    // Removes one occurrence only, so a second refusal or a different error still fails the check
    // that follows.
    output.erase(output.find(refused), refused.size());
    EXPECT_EQ(output.find("tovu error"), std::string::npos) << output;
    remove(mappings.c_str());
}

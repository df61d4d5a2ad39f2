// The joysticks example against mocked kernel joystick devices: this program runs under
// umockdev-wrapper, and the example it starts inherits the preload library and the testbed, so
// its reads of /dev/input reach the devices plugged in here.
#include <gtest/gtest.h>

#include <cstring>

#include "examples/example_process.h"
#include "linux/joystick_mock.h"
#include "support/servers.h"

// Last: Xlib's macros (None, Bool) would clash with GoogleTest's names.
#include "examples/close_request.h"

TEST(JoysticksExample, ReportsPlugsStateChangesAndUnplugs) {
    JoystickBed bed;
    if (!bed.ok()) GTEST_SKIP() << "not running under umockdev-wrapper";
    XServer server = XServer::xvfb();
    ASSERT_TRUE(server.ok());

    bed.plug("js0");
    ExampleProcess example("joysticks", {}, server.display());
    ASSERT_TRUE(example.waitFor("joystick 1 connected: \"Tovu Test Pad\", 2 axes, 4 buttons\n"))
        << example.output();

    bed.queue("js0", JS_EVENT_BUTTON, 2, 1);
    EXPECT_TRUE(example.waitFor("joystick 1 button 2 pressed\n")) << example.output();
    bed.queue("js0", JS_EVENT_AXIS, 1, -32767);
    EXPECT_TRUE(example.waitFor("joystick 1 axis 1: -1.000\n")) << example.output();
    bed.queue("js0", JS_EVENT_BUTTON, 2, 0);
    EXPECT_TRUE(example.waitFor("joystick 1 button 2 released\n")) << example.output();

    // Plugged in while the example runs: found without a restart.
    MockDevice wheel;
    wheel.name = "Tovu Test Wheel";
    wheel.axes = 6;
    wheel.buttons = 12;
    bed.plug("js1", wheel);
    EXPECT_TRUE(example.waitFor("joystick 2 connected: \"Tovu Test Wheel\", 6 axes, 12 buttons\n"))
        << example.output();
    bed.unplug("js0");
    EXPECT_TRUE(example.waitFor("joystick 1 disconnected\n")) << example.output();

    ASSERT_TRUE(requestClose(server.display(), "tovu joysticks"));
    EXPECT_EQ(example.wait(), 0) << example.output();
    EXPECT_EQ(example.output().find("no joystick connected"), std::string::npos);
    EXPECT_EQ(example.output().find("joystick 2 disconnected"), std::string::npos);
}

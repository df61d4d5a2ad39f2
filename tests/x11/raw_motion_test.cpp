// Raw mouse motion from a real pointing device: Xorg's mouse driver reads MouseSystems packets
// from a pseudo-terminal this test writes into, with the server's acceleration set high. XTEST
// motion is never accelerated, so only such a device tells the device's motion from the
// desktop's: with the mode off the disabled cursor moves by the accelerated motion, with it on
// by exactly what the device reported.
#include <gtest/gtest.h>
#include <tovu/tovu.h>
#include <tovu/tovu_native.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/servers.h"

namespace {

double movedX = 0, movedY = 0;
void onCursorPos(TovuWindow*, double x, double y) {
    movedX = x;
    movedY = y;
}

class RawMotion : public ::testing::Test {
protected:
    void SetUp() override {
        int slave = -1;
        char name[256] = {};
        ASSERT_EQ(openpty(&master_, &slave, name, nullptr, nullptr), 0);
        termios raw{};
        tcgetattr(slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
        // The server opens the terminal by its name; this end is closed once it has.
        slave_ = slave;
        server_ = XServer::xorgWithMouse(name);
        if (!server_.ok()) GTEST_SKIP() << "Xorg with the dummy and mouse drivers is not here";
        server_.makeDefault();
        wm_ = startWindowManager(server_.display(), "openbox");
        ASSERT_EQ(runOn(server_.display(), "xset m 8 1"), 0);
        ASSERT_TRUE(tovuInit());
        window_ = tovuCreateWindow(400, 300, "raw", nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        tovuSetCursorPosCallback(window_, onCursorPos);
        runOn(server_.display(),
              "xdotool search --sync --name '^raw$' windowactivate --sync >/dev/null 2>&1");
        ASSERT_TRUE(pumpUntil([&] { return tovuGetWindowAttrib(window_, TOVU_FOCUSED) != 0; }));
        tovuSetInputMode(window_, TOVU_CURSOR, TOVU_CURSOR_DISABLED);
        pump(300);
    }
    void TearDown() override {
        if (window_) tovuDestroyWindow(window_);
        tovuTerminate();
        if (slave_ >= 0) close(slave_);
        if (master_ >= 0) close(master_);
    }
    static void pump(int milliseconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            tovuPollEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    template <typename Done>
    static bool pumpUntil(Done done) {
        for (int i = 0; i < 1000 && !done(); i++) {
            tovuPollEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    // Packets of the device, each moving (dx, dy) with no button held, a little apart as a
    // real mouse sends them; answers how far the virtual position went.
    std::pair<double, double> deviceMoves(int count, int dx, int dy) {
        double startX = 0, startY = 0;
        tovuGetCursorPos(window_, &startX, &startY);
        for (int i = 0; i < count; i++) {
            // MouseSystems: sync byte with the buttons (all up), then x and y (up positive),
            // twice.
            const unsigned char packet[5] = {0x87, static_cast<unsigned char>(dx),
                                             static_cast<unsigned char>(-dy), 0, 0};
            EXPECT_EQ(write(master_, packet, sizeof(packet)), 5);
            pump(20);
        }
        pump(300);
        double x = 0, y = 0;
        tovuGetCursorPos(window_, &x, &y);
        return {x - startX, y - startY};
    }

    int master_ = -1, slave_ = -1;
    XServer server_;
    ChildProcess wm_;
    TovuWindow* window_ = nullptr;
};

TEST_F(RawMotion, TheDevicesOwnMotionOnlyInRawMode) {
    ASSERT_TRUE(tovuRawMouseMotionSupported());
    const auto accelerated = deviceMoves(5, 10, 4);
    // The desktop's acceleration makes more of it than the device reported.
    EXPECT_GT(accelerated.first, 50.0);
    EXPECT_GT(accelerated.second, 20.0);

    tovuSetInputMode(window_, TOVU_RAW_MOUSE_MOTION, TOVU_TRUE);
    pump(100);
    const auto raw = deviceMoves(5, 10, 4);
    EXPECT_EQ(raw.first, 50.0);
    EXPECT_EQ(raw.second, 20.0);
    const auto back = deviceMoves(3, -7, -2);
    EXPECT_EQ(back.first, -21.0);
    EXPECT_EQ(back.second, -6.0);

    tovuSetInputMode(window_, TOVU_RAW_MOUSE_MOTION, TOVU_FALSE);
    pump(100);
    const auto again = deviceMoves(5, 10, 4);
    EXPECT_GT(again.first, 50.0);
}

}  // namespace

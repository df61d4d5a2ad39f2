// Keyboard and pointer input on Wayland from a real seat: weston runs as an X client on Xvfb
// (its X11 backend) and xdotool drives the X server's keyboard and pointer, which weston hands
// to its Wayland clients. weston's headless backend has no seat, and a compositor module of our
// own would have to reach into libweston's internal calls; xdotool drives the same path a user
// does.
#include <gtest/gtest.h>
#include <tovu/tovu.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/error_log.h"
#include "support/servers.h"
#include "wayland/wayland_env.h"

namespace {

std::vector<std::string> events;

void onKey(TovuWindow*, int key, int, int action, int mods) {
    events.push_back("key " + std::to_string(key) + " " + std::to_string(action) + " " +
                     std::to_string(mods));
}
void onChar(TovuWindow*, unsigned int codepoint) {
    events.push_back("char " + std::to_string(codepoint));
}
void onButton(TovuWindow*, int button, int action, int) {
    events.push_back("button " + std::to_string(button) + " " + std::to_string(action));
}
void onScroll(TovuWindow*, double x, double y) {
    events.push_back("scroll " + std::to_string(static_cast<int>(x)) + " " +
                     std::to_string(static_cast<int>(y)));
}
bool pointerInside = false;
void onEnter(TovuWindow*, int entered) {
    pointerInside = entered != 0;
    events.push_back(entered ? "enter" : "leave");
}

class WaylandInput : public ::testing::Test {
protected:
    void SetUp() override {
        xvfb_ = XServer::xvfb(1024, 768);
        ASSERT_TRUE(xvfb_.ok());
        ASSERT_TRUE(haveProgram("xdotool"));
        weston_ = WaylandCompositor::westonOnX(xvfb_.display(), 640, 480);
        ASSERT_TRUE(weston_.ok());
        weston_.makeDefault();
        setenv("TOVU_PLATFORM", "wayland", 1);
        watchErrors();
        ASSERT_TRUE(tovuInit());
        // Nearly the whole output, so that the middle of weston's X window is over it wherever
        // the shell places it.
        tovuWindowHint(TOVU_RESIZABLE, TOVU_FALSE);
        pointerInside = false;
        window_ = tovuCreateWindow(600, 400, "input", nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        tovuSetKeyCallback(window_, onKey);
        tovuSetCharCallback(window_, onChar);
        tovuSetMouseButtonCallback(window_, onButton);
        tovuSetScrollCallback(window_, onScroll);
        tovuSetCursorEnterCallback(window_, onEnter);
        // A Wayland window appears with its first frame; the shell then activates it, and the
        // keyboard comes with that.
        tovuMakeContextCurrent(window_);
        tovuSwapInterval(0);
        tovuSwapBuffers(window_);
        ASSERT_TRUE(waitFor([&] { return tovuGetWindowAttrib(window_, TOVU_FOCUSED) != 0; }));
        events.clear();
    }
    void TearDown() override {
        tovuTerminate();
        tovuSetErrorCallback(nullptr);
    }

    template <typename Done>
    bool waitFor(Done done, int seconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            tovuPollEvents();
            // A bounded wait for another process (weston, xdotool) to act: look again shortly.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // Runs xdotool and collects events until `count` have arrived. Pointer crossings are left
    // out: weston may still be settling where the pointer is while the input goes on.
    std::vector<std::string> drive(const std::string& command, size_t count) {
        events.clear();
        EXPECT_EQ(runOn(xvfb_.display(), "xdotool " + command), 0);
        auto withoutCrossings = [] {
            std::vector<std::string> kept;
            for (const std::string& event : events)
                if (event != "enter" && event != "leave") kept.push_back(event);
            return kept;
        };
        EXPECT_TRUE(waitFor([&] { return withoutCrossings().size() >= count; })) << command;
        tovuPollEvents();
        return withoutCrossings();
    }

    // Moves the pointer over the window until the compositor reports it there: weston picks the
    // surface under the pointer on motion once the surface is on screen (which may already have
    // happened where the pointer started).
    bool pointAtWindow() {
        for (int attempt = 0; attempt < 40 && !pointerInside; attempt++) {
            // Out of weston's X window and back in: weston follows the pointer from the X
            // server's crossing events.
            if (runOn(xvfb_.display(), "xdotool mousemove 900 700 sleep 0.05 mousemove 320 260") !=
                0)
                return false;
            waitFor([&] { return pointerInside; }, 1);
        }
        events.clear();
        return pointerInside;
    }

    BackendEnvironment environment_;
    XServer xvfb_;
    WaylandCompositor weston_;
    TovuWindow* window_ = nullptr;
};

TEST_F(WaylandInput, PointerEntersClicksAndScrolls) {
    ASSERT_TRUE(pointAtWindow()) << describeErrors();
    double x = -1, y = -1;
    tovuGetCursorPos(window_, &x, &y);
    EXPECT_GT(x, 0);
    EXPECT_GT(y, 0);
    EXPECT_LT(x, 600);
    EXPECT_LT(y, 400);

    struct Case {
        const char* command;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"click 1", {"button 0 1", "button 0 0"}},
        {"click 3", {"button 1 1", "button 1 0"}},
        {"click 2", {"button 2 1", "button 2 0"}},
        {"click 4", {"scroll 0 1"}},
        {"click 5", {"scroll 0 -1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drive(c.command, c.expected.size()), c.expected) << c.command;
    EXPECT_EQ(describeErrors(reportedErrorsStartingWith("Wayland")), "");
}

TEST_F(WaylandInput, TypedStringArrivesAsKeyTokensAndCharacters) {
    ASSERT_TRUE(pointAtWindow());
    const std::string press = std::to_string(TOVU_PRESS), release = std::to_string(TOVU_RELEASE);
    const std::string shift = std::to_string(TOVU_MOD_SHIFT);
    auto key = [](int token, const std::string& action, const std::string& mods) {
        return "key " + std::to_string(token) + " " + action + " " + mods;
    };
    // The same tokens and characters the X11 backend reports for this typing (xdotool lets go
    // of Shift first; the core drops the control character of Return).
    const std::vector<std::string> expected = {
        key(TOVU_KEY_LEFT_SHIFT, press, "0"),
        key(TOVU_KEY_H, press, shift),
        "char 72",
        key(TOVU_KEY_LEFT_SHIFT, release, shift),
        key(TOVU_KEY_H, release, "0"),
        key(TOVU_KEY_I, press, "0"),
        "char 105",
        key(TOVU_KEY_I, release, "0"),
        key(TOVU_KEY_1, press, "0"),
        "char 49",
        key(TOVU_KEY_1, release, "0"),
        key(TOVU_KEY_ENTER, press, "0"),
        key(TOVU_KEY_ENTER, release, "0"),
    };
    EXPECT_EQ(drive("key --delay 20 shift+h i 1 Return", expected.size()), expected);
}

}  // namespace

// The example programs, run as users run them: on Xvfb with openbox, and on Xorg with two dummy
// monitors where video modes switch. Input comes from xdotool, the clipboard's other side is
// xclip, and mode and gamma changes are checked with xrandr, outside the library.
#include <gtest/gtest.h>

#include <sstream>

#include <tovu/tovu.h>

#include "examples/example_process.h"
#include "support/servers.h"

namespace {

// One server with a window manager for a whole suite.
class Desktop {
public:
    explicit Desktop(XServer server) : server_(std::move(server)) {
        if (server_.ok()) wm_ = startWindowManager(server_.display());
    }
    ~Desktop() {
        wm_.stop();
        server_.stop();
    }
    bool ok() { return server_.ok() && wm_.running(); }
    const std::string& display() const { return server_.display(); }

private:
    XServer server_;
    ChildProcess wm_;
};

// The output without the time column, only the lines whose first word is one of the kinds.
std::string linesOfKind(const std::string& output, const std::vector<std::string>& kinds) {
    std::istringstream lines(output);
    std::string line, result;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string time, kind;
        words >> time >> kind;
        for (const auto& k : kinds)
            if (kind == k) result += line.substr(line.find(kind)) + "\n";
    }
    return result;
}

}  // namespace

class ExamplesOnXvfb : public ::testing::Test {
protected:
    static void SetUpTestSuite() { desktop_ = new Desktop(XServer::xvfb()); }
    static void TearDownTestSuite() {
        delete desktop_;
        desktop_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(desktop_->ok()) << "Xvfb or openbox did not start"; }
    static const std::string& display() { return desktop_->display(); }

    static Desktop* desktop_;
};
Desktop* ExamplesOnXvfb::desktop_ = nullptr;

// Each example run unattended checks its own work (a pixel read back, a mode or ramp read back)
// and says so in its exit status; the lines show that it got as far as the check.
TEST_F(ExamplesOnXvfb, UnattendedRunsEndWellAndReport) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"triangle", {"--frames", "3"}, {"centre "}},
        {"shared_context", {"--frames", "3"}, {"second window, lower left: "}},
        {"render_thread", {"--frames", "20"}, {"main thread: 20 frames drawn\n"}},
        {"cursors",
         {"--frames", "12"},
         {"cursor: vertical resize\n", "cursor: image\n", "mode: hidden\n", "mode: disabled\n"}},
        {"fullscreen",
         {"--frames", "3"},
         {"full screen: monitor in 1280x1024\n", "top right pixel"}},
        {"monitors", {}, {"monitor \"screen\" (primary)", "gamma: original ramp restored\n"}},
        {"clipboard", {"--frames", "3", "unattended"}, {"copied: unattended\n"}},
        {"joysticks", {"--frames", "3"}, {"no joystick connected\n"}},
        {"event_viewer", {"--frames", "3"}, {" tovu 3.", " exit\n"}},
#ifdef TOVU_VULKAN_EXAMPLE
        // The triangle read back before and after a resize, the validation layer silent.
        {"vulkan",
         {"--frames", "20", "--validate"},
         {"frame at 640x480: centre FFCC00, corner 003366\n",
          "frame at 480x360: centre FFCC00, corner 003366\n", "validation messages: 0\n"}},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExampleProcess example(c.name, c.args, display());
        EXPECT_EQ(example.wait(), 0) << example.output();
        for (const auto& line : c.lines)
            EXPECT_NE(example.output().find(line), std::string::npos) << line << example.output();
    }
}

// The program people attach to bug reports: what it prints for typed keys, text and the mouse.
// On a French layout key tokens name the key's place on a US keyboard, characters the layout's.
TEST_F(ExamplesOnXvfb, EventViewerTranscriptOfInjectedInput) {
    // A key held past the auto-repeat delay on a loaded machine would add repeats. Characters
    // outside the layout are not typed: xdotool remaps a spare key code for them and maps it
    // back at once, and Xlib may apply both changes before the key press is translated.
    ASSERT_EQ(runOn(display(), "xset r off"), 0);
    ASSERT_EQ(runOn(display(), "setxkbmap fr"), 0);
    struct Restore {
        ~Restore() { runOn(display(), "setxkbmap us"); }
    } restore;
    ExampleProcess viewer("event_viewer", {}, display());
    ASSERT_TRUE(viewer.waitFor(" focus gained\n")) << viewer.output();

    ASSERT_EQ(runOn(display(),
                    "xdotool key --delay 20 a shift+b ctrl+c Escape F1 KP_Enter space eacute 2"),
              0);
    ASSERT_EQ(runOn(display(),
                    "xdotool search --name 'tovu event viewer' mousemove --window %1 50 60 "
                    "click 1 click 4"),
              0);
    ASSERT_TRUE(viewer.waitFor(" scroll ")) << viewer.output();
    ASSERT_EQ(runOn(display(), "wmctrl -c 'tovu event viewer'"), 0);
    ASSERT_EQ(viewer.wait(), 0) << viewer.output();

    const std::string output = viewer.output();
    EXPECT_EQ(linesOfKind(output, {"key", "char", "charmods", "button", "scroll"}),
              "key Q scancode 24 press mods none\n"
              "charmods U+0061 a mods none\n"
              "char U+0061 a\n"
              "key Q scancode 24 release mods none\n"
              "key LEFT_SHIFT scancode 50 press mods none\n"
              "key B scancode 56 press mods shift\n"
              "charmods U+0042 B mods shift\n"
              "char U+0042 B\n"
              "key LEFT_SHIFT scancode 50 release mods shift\n"
              "key B scancode 56 release mods none\n"
              // Control+letter gives no character.
              "key LEFT_CONTROL scancode 37 press mods none\n"
              "key C scancode 54 press mods control\n"
              "key LEFT_CONTROL scancode 37 release mods control\n"
              "key C scancode 54 release mods none\n"
              "key ESCAPE scancode 9 press mods none\n"
              "key ESCAPE scancode 9 release mods none\n"
              "key F1 scancode 67 press mods none\n"
              "key F1 scancode 67 release mods none\n"
              "key KP_ENTER scancode 104 press mods none\n"
              "key KP_ENTER scancode 104 release mods none\n"
              "key SPACE scancode 65 press mods none\n"
              "charmods U+0020   mods none\n"
              "char U+0020  \n"
              "key SPACE scancode 65 release mods none\n"
              "key 2 scancode 11 press mods none\n"
              "charmods U+00E9 é mods none\n"
              "char U+00E9 é\n"
              "key 2 scancode 11 release mods none\n"
              "key LEFT_SHIFT scancode 50 press mods none\n"
              "key 2 scancode 11 press mods shift\n"
              "charmods U+0032 2 mods shift\n"
              "char U+0032 2\n"
              "key LEFT_SHIFT scancode 50 release mods shift\n"
              "key 2 scancode 11 release mods none\n"
              "button left press mods none\n"
              "button left release mods none\n"
              "scroll 0.00 1.00\n")
        << output;
    EXPECT_NE(output.find(" cursor 50.0 60.0\n"), std::string::npos) << output;
    EXPECT_NE(output.find(" close\n"), std::string::npos) << output;
    EXPECT_EQ(output.substr(output.size() - 5), "exit\n") << output;
}

// Text goes both ways between the example and xclip, and the example serves its text to xclip
// while it runs.
TEST_F(ExamplesOnXvfb, ClipboardExchangesTextWithXclip) {
    const std::string fromXclip = "from xclip: ünï ✓";
    ChildProcess xclip = ChildProcess::spawn(
        {"sh", "-c", "printf '%s' '" + fromXclip + "' | xclip -quiet -selection clipboard -i"},
        display());
    bool owned = false;
    for (int i = 0; i < 500 && !owned; i++)
        owned = outputOn(display(), "xclip -o -selection clipboard") == fromXclip;
    ASSERT_TRUE(owned) << "xclip did not take the clipboard";

    ExampleProcess example("clipboard", {"tovu → xclip ✓"}, display());
    ASSERT_TRUE(example.waitFor("copied: ")) << example.output();
    EXPECT_NE(example.output().find("clipboard holds: " + fromXclip + "\n"), std::string::npos)
        << example.output();
    EXPECT_EQ(outputOn(display(), "xclip -o -selection clipboard"), "tovu → xclip ✓");

    ASSERT_EQ(runOn(display(), "wmctrl -c 'tovu clipboard'"), 0);
    EXPECT_EQ(example.wait(), 0) << example.output();
    xclip.stopGroup();
}

// The demo's screenshot, read back by ImageMagick: a PNG of the window's size with the scene's
// light square in the middle and its dark background in the corner.
TEST_F(ExamplesOnXvfb, DemoWritesItsScreenshotAsPng) {
    char dir[] = "/tmp/tovu-demo-shot-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string shot = std::string(dir) + "/shot.png";
    {
        ExampleProcess demo("tovu_demo", {"--frames", "3", "--screenshot", shot}, display());
        EXPECT_EQ(demo.wait(), 0) << demo.output();
        EXPECT_NE(demo.output().find("screenshot: " + shot), std::string::npos) << demo.output();
    }
    EXPECT_EQ(outputOn(display(), "identify -format '%m %w %h' " + shot), "PNG 640 480");
    EXPECT_EQ(outputOn(display(), "convert " + shot + " -format '%[pixel:p{320,240}]' info:"),
              "srgb(230,230,230)");
    EXPECT_EQ(outputOn(display(), "convert " + shot + " -format '%[pixel:p{2,2}]' info:"),
              "srgb(20,23,31)");
    unlink(shot.c_str());
    rmdir(dir);
}

class ExamplesOnTwoMonitors : public ::testing::Test {
protected:
    static void SetUpTestSuite() { desktop_ = new Desktop(XServer::xorgTwoMonitors()); }
    static void TearDownTestSuite() {
        delete desktop_;
        desktop_ = nullptr;
    }
    void SetUp() override {
        if (!haveProgram("Xorg")) GTEST_SKIP() << "Xorg is not installed";
        ASSERT_TRUE(desktop_->ok()) << "Xorg or openbox did not start";
    }
    static const std::string& display() { return desktop_->display(); }

    static Desktop* desktop_;
};
Desktop* ExamplesOnTwoMonitors::desktop_ = nullptr;

TEST_F(ExamplesOnTwoMonitors, MonitorsListsBothWithModesAndRestoresGamma) {
    const std::string gammaBefore =
        outputOn(display(), "xrandr --verbose | grep -E 'Gamma|^DUMMY'");
    ExampleProcess example("monitors", {}, display());
    ASSERT_EQ(example.wait(), 0) << example.output();
    const std::string output = example.output();
    // The dummy driver gives the primary output its built-in modes besides the configured ones.
    for (const char* line : {
             "monitor \"DUMMY0\" at 0,0, 0x0 mm\n  current: 1024x768, 60 Hz, 8/8/8 bits\n",
             "monitor \"DUMMY1\" (primary) at 1024,0, 0x0 mm\n  current: 800x600, 60 Hz, 8/8/8 "
             "bits\n",
             "  mode:    640x480, 59 Hz, 8/8/8 bits\n",
             "  mode:    800x600, 60 Hz, 8/8/8 bits\n",
             "gamma: 256 entries, middle 32768\ngamma 2.2: middle ",
             "gamma: original ramp restored\n",
         })
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
    EXPECT_EQ(outputOn(display(), "xrandr --verbose | grep -E 'Gamma|^DUMMY'"), gammaBefore);
}

// The mode seen from outside: switched while the window is full screen, the desktop's again
// once it is closed.
TEST_F(ExamplesOnTwoMonitors, FullscreenSwitchesTheModeAndRestoresIt) {
    ASSERT_EQ(outputGeometry(display(), "DUMMY1"), "800x600+1024+0");
    ExampleProcess example("fullscreen", {}, display());
    ASSERT_TRUE(example.waitFor("full screen: monitor in ")) << example.output();
    // It asks for the smallest mode of the primary monitor: that is what the server must show.
    const std::string output = example.output();
    const std::string asked = "DUMMY1: desktop 800x600, asking for ";
    const size_t at = output.find(asked);
    ASSERT_NE(at, std::string::npos) << output;
    const std::string size =
        output.substr(at + asked.size(), output.find(' ', at + asked.size()) - (at + asked.size()));
    EXPECT_NE(size, "800x600");
    EXPECT_NE(output.find("full screen: monitor in " + size + "\n"), std::string::npos) << output;
    EXPECT_EQ(outputGeometry(display(), "DUMMY1"), size + "+1024+0");
    EXPECT_EQ(outputGeometry(display(), "DUMMY0"), "1024x768+0+0");

#ifdef TOVU_HAS_WINDOW_MONITOR
    // F11 makes the same window windowed, with the desktop's mode, and full screen again.
    ASSERT_EQ(runOn(display(), "xdotool key F11"), 0);
    EXPECT_TRUE(example.waitFor("windowed: monitor in 800x600\n")) << example.output();
    EXPECT_EQ(outputGeometry(display(), "DUMMY1"), "800x600+1024+0");
    ASSERT_EQ(runOn(display(), "xdotool key F11"), 0);
    EXPECT_TRUE(example.waitFor("full screen again: monitor in " + size + "\n"))
        << example.output();
    EXPECT_EQ(outputGeometry(display(), "DUMMY1"), size + "+1024+0");
#endif

    ASSERT_EQ(runOn(display(), "wmctrl -c 'tovu full screen'"), 0);
    ASSERT_EQ(example.wait(), 0) << example.output();
    EXPECT_NE(example.output().find("window closed: monitor in 800x600\n"), std::string::npos)
        << example.output();
    EXPECT_EQ(outputGeometry(display(), "DUMMY1"), "800x600+1024+0");
    EXPECT_EQ(outputGeometry(display(), "DUMMY0"), "1024x768+0+0");
}

// A monitor switched off and on again while the event viewer runs.
TEST_F(ExamplesOnTwoMonitors, EventViewerReportsMonitorsComingAndGoing) {
    ExampleProcess viewer("event_viewer", {}, display());
    ASSERT_TRUE(viewer.waitFor(" refresh\n")) << viewer.output();
    ASSERT_EQ(runOn(display(), "xrandr --output DUMMY0 --off"), 0);
    EXPECT_TRUE(viewer.waitFor(" monitor \"DUMMY0\" disconnected\n")) << viewer.output();
    ASSERT_EQ(runOn(display(), "xrandr --output DUMMY0 --mode 1024x768 --pos 0x0"), 0);
    EXPECT_TRUE(viewer.waitFor(" monitor \"DUMMY0\" connected\n")) << viewer.output();
    EXPECT_EQ(outputGeometry(display(), "DUMMY0"), "1024x768+0+0");

    ASSERT_EQ(runOn(display(), "wmctrl -c 'tovu event viewer'"), 0);
    EXPECT_EQ(viewer.wait(), 0) << viewer.output();
    EXPECT_EQ(viewer.output().find("DUMMY1"), std::string::npos) << viewer.output();
}

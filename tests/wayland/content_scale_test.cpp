// Content scale on Wayland: the scale the window's buffers have (an output's integer scale, or
// the compositor's preferred fractional scale), per window and per output, told to the
// application when the window moves between outputs of different scale.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <tovu/tovu.h>

#include <string>
#include <vector>

#include "support/error_log.h"
#include "support/eventually.h"
#include "support/servers.h"
#include "support/weston_input.h"
#include "wayland/wayland_env.h"

namespace {

std::vector<float> seen;

std::vector<ReportedError> backendErrors() {
    return reportedErrorsStartingWith("Linux: Failed to", false);
}

float windowScale(TovuWindow* window) {
    float x = 0, y = 0;
    tovuGetWindowContentScale(window, &x, &y);
    return x == y ? x : -1;
}

float monitorScale(TovuMonitor* monitor) {
    float x = 0, y = 0;
    tovuGetMonitorContentScale(monitor, &x, &y);
    return x == y ? x : -1;
}

TovuMonitor* monitorNamed(const std::string& name) {
    int count = 0;
    TovuMonitor** monitors = tovuGetMonitors(&count);
    for (int i = 0; i < count; i++)
        if (name == tovuGetMonitorName(monitors[i])) return monitors[i];
    return nullptr;
}

// A window with a context whose frames the compositor maps; the scale callback records.
TovuWindow* shownWindow(bool scaleToMonitor = false) {
    tovuWindowHint(TOVU_SCALE_TO_MONITOR, scaleToMonitor);
    TovuWindow* window = tovuCreateWindow(320, 200, "scale", nullptr, nullptr);
    if (!window) return nullptr;
    tovuSetWindowContentScaleCallback(
        window, [](TovuWindow*, float x, float y) { seen.push_back(x == y ? x : -1); });
    tovuMakeContextCurrent(window);
    tovuSwapInterval(0);
    tovuSwapBuffers(window);
    return window;
}

// Frames until the condition holds: a scale comes with the surface's entering an output. Each
// frame is drawn: swapping a frame not drawn since the framebuffer changed size makes Mesa's
// software path copy it at its old size into the new buffer, past that buffer's end.
bool drawsUntil(TovuWindow* window, const std::function<bool()>& condition, double seconds = 5) {
    using Clear = void (*)(unsigned int);
    return eventually(
        [&] {
            tovuMakeContextCurrent(window);
            const auto clear = reinterpret_cast<Clear>(tovuGetProcAddress("glClear"));
            if (clear) clear(0x4000);  // GL_COLOR_BUFFER_BIT
            tovuSwapBuffers(window);
            return condition();
        },
        seconds);
}

std::string windowSize(TovuWindow* window) {
    int w = 0, h = 0;
    tovuGetWindowSize(window, &w, &h);
    return std::to_string(w) + "x" + std::to_string(h);
}

class WaylandContentScale : public ::testing::Test {
protected:
    void start(WaylandCompositor compositor) {
        weston_ = std::move(compositor);
        ASSERT_TRUE(weston_.ok());
        weston_.makeDefault();
        setenv("TOVU_PLATFORM", "wayland", 1);
        watchErrors();
        seen.clear();
        ASSERT_TRUE(tovuInit()) << describeErrors(backendErrors());
    }
    void TearDown() override {
        tovuTerminate();
        tovuSetErrorCallback(nullptr);
    }
    BackendEnvironment environment_;
    WaylandCompositor weston_;
};

// Integer output scales: the window takes its output's once it is shown there (one callback
// when that is not 1), and scale-to-monitor changes nothing of its size.
TEST_F(WaylandContentScale, WindowAndMonitorTakeTheOutputsIntegerScale) {
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        start(WaylandCompositor::westonHeadless(640, 400, {"--scale=" + std::to_string(scale)}));
        EXPECT_EQ(monitorScale(tovuGetPrimaryMonitor()), scale);
        TovuWindow* plain = shownWindow();
        TovuWindow* scaled = shownWindow(true);
        ASSERT_TRUE(plain && scaled) << describeErrors(backendErrors());
        EXPECT_TRUE(drawsUntil(plain, [&] { return windowScale(plain) == scale; }));
        EXPECT_TRUE(drawsUntil(scaled, [&] { return windowScale(scaled) == scale; }));
        EXPECT_TRUE(eventually([&] { return seen.size() == (scale == 1 ? 0u : 2u); }));
        drawsUntil(
            plain, [] { return false; }, 0.2);
        EXPECT_EQ(seen, std::vector<float>(scale == 1 ? 0 : 2, float(scale)));
        EXPECT_EQ(windowSize(plain), "320x200");
        EXPECT_EQ(windowSize(scaled), "320x200");
        EXPECT_EQ(describeErrors(backendErrors()), "");
        tovuTerminate();
        weston_.stop();
    }
}

// The project's module asks every surface for 1.5 as soon as it has one, so a window starts at
// that scale and hears of no change; outputs keep their integer scale.
TEST_F(WaylandContentScale, FractionalScaleIsTheWindowsScale) {
#ifndef TOVU_FRACTIONAL_SCALE_MODULE
    GTEST_SKIP() << "built without libweston's development files";
#else
    start(WaylandCompositor::westonHeadless(640, 400, {}, {TOVU_FRACTIONAL_SCALE_MODULE}));
    TovuWindow* window = shownWindow(true);
    ASSERT_NE(window, nullptr) << describeErrors(backendErrors());
    EXPECT_EQ(windowScale(window), 1.5f);
    drawsUntil(
        window, [] { return false; }, 0.2);
    EXPECT_EQ(windowScale(window), 1.5f);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(monitorScale(tovuGetPrimaryMonitor()), 1.f);
    EXPECT_EQ(windowSize(window), "320x200");
    int w = 0, h = 0;
    tovuGetFramebufferSize(window, &w, &h);
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 300);
    EXPECT_EQ(describeErrors(backendErrors()), "");
#endif
}

// The window is dragged (weston's Super and left-button binding) onto an output of scale 2
// right of its own, and back: one callback each way.
TEST_F(WaylandContentScale, WindowMovedToAnOutputOfAnotherScaleIsToldOnce) {
    start(WaylandCompositor::westonHeadlessWithInput(800, 600, "[output]\nname=big\nscale=2\n"));
    WestonInput input(weston_);
    ASSERT_TRUE(input.ok());
    ASSERT_TRUE(input.addOutput("big")) << input.lastError();
    ASSERT_TRUE(eventually([] { return monitorNamed("big") != nullptr; }));
    EXPECT_EQ(monitorScale(monitorNamed("big")), 2.f);
    EXPECT_EQ(monitorScale(monitorNamed("headless")), 1.f);
    int x = 0;
    tovuGetMonitorPos(monitorNamed("big"), &x, nullptr);
    EXPECT_EQ(x, 800);

    TovuWindow* window = shownWindow();
    ASSERT_NE(window, nullptr) << describeErrors(backendErrors());
    EXPECT_TRUE(drawsUntil(window, [&] { return input.moveOver("scale", 10, 10); }));
    EXPECT_EQ(windowScale(window), 1.f);
    EXPECT_TRUE(seen.empty());

    // The window lies within the first output, so 800 units to the right it is on the second
    // alone.
    const struct {
        int dx;
        std::vector<float> seen;
    } moves[] = {{800, {2.f}}, {-800, {2.f, 1.f}}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.dx);
        ASSERT_TRUE(input.key(KEY_LEFTMETA, true));
        ASSERT_TRUE(input.button(BTN_LEFT, true));
        ASSERT_TRUE(input.moveBy(move.dx, 0));
        ASSERT_TRUE(input.button(BTN_LEFT, false));
        ASSERT_TRUE(input.key(KEY_LEFTMETA, false));
        EXPECT_TRUE(drawsUntil(
            window, [&] { return seen.size() == move.seen.size(); }, 10));
        drawsUntil(
            window, [] { return false; }, 0.2);
        EXPECT_EQ(seen, move.seen);
        EXPECT_EQ(windowScale(window), move.seen.back());
        EXPECT_EQ(windowSize(window), "320x200");
    }
    EXPECT_EQ(describeErrors(backendErrors()), "");
}

}  // namespace

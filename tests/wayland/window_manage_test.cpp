// Window management on weston (headless, pixman renderer): what Wayland has no request for is
// reported as unavailable and changes nothing, decorations switch at run time, and a
// transparent framebuffer is blended over the desktop while an opaque one is not.
#include <gtest/gtest.h>
#include <tovu/tovu.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/error_log.h"
#include "support/eventually.h"
#include "wayland/headless_suite.h"
#include "wayland/screenshot.h"

namespace {

constexpr uint32_t kMarker = 0xFF00FF;  // no decoration and no background is this colour

// What the backends reported; joystick errors of a machine without /dev/input are left out.
std::vector<ReportedError> backendErrors() {
    return reportedErrorsStartingWith("Linux: Failed to", false);
}

class WaylandWindowManagement : public HeadlessWestonSuite<640, 480> {};

void clearTo(TovuWindow* window, float r, float g, float b, float a) {
    tovuMakeContextCurrent(window);
    tovuSwapInterval(0);
    auto clearColor =
        reinterpret_cast<void (*)(float, float, float, float)>(tovuGetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<void (*)(unsigned int)>(tovuGetProcAddress("glClear"));
    ASSERT_TRUE(clearColor && clear);
    clearColor(r, g, b, a);
    clear(0x4000);  // GL_COLOR_BUFFER_BIT
    tovuSwapBuffers(window);
    tovuPollEvents();
}

// Where the window's content is on the output, found by an opaque marker frame.
Screenshot::Box locate(TovuWindow* window, int width, int height) {
    Screenshot::Box box{};
    clearTo(window, 1.0f, 0.0f, 1.0f, 1.0f);
    eventually(
        [&] {
            box = Screenshot::take().find(kMarker);
            return box.width == width && box.height == height;
        },
        10.0);
    return box;
}

TEST_F(WaylandWindowManagement, WhatXdgShellLacksIsReportedAndChangesNothing) {
    TovuWindow* window = tovuCreateWindow(200, 150, "manage", nullptr, nullptr);
    ASSERT_NE(window, nullptr) << describeErrors();
    reportedErrors().clear();
    unsigned char pixels[16 * 16 * 4] = {};
    const TovuImage icon{16, 16, pixels};
    const struct {
        const char* what;
        std::function<void()> call;
        const char* description;
    } cases[] = {
        {"icon", [&] { tovuSetWindowIcon(window, 1, &icon); },
         "Wayland: The platform does not support setting the window icon"},
        {"attention", [&] { tovuRequestWindowAttention(window); },
         "Wayland: The platform does not support requesting attention"},
        {"focus", [&] { tovuFocusWindow(window); },
         "Wayland: The platform does not support setting the input focus"},
        {"opacity", [&] { tovuSetWindowOpacity(window, 0.5f); },
         "Wayland: The platform does not support setting the window opacity"},
        {"floating", [&] { tovuSetWindowAttrib(window, TOVU_FLOATING, TOVU_TRUE); },
         "Wayland: The platform does not support keeping a window on top"},
    };
    for (const auto& c : cases) {
        c.call();
        EXPECT_TRUE(reportedOnly(TOVU_FEATURE_UNAVAILABLE, c.description)) << c.what;
    }
    EXPECT_EQ(tovuGetWindowOpacity(window), 1.0f);
    // Limits, ratio and the other attributes are no error.
    tovuSetWindowSizeLimits(window, 100, 100, 400, 300);
    tovuSetWindowAspectRatio(window, 4, 3);
    tovuSetWindowAttrib(window, TOVU_RESIZABLE, TOVU_FALSE);
    tovuSetWindowAttrib(window, TOVU_AUTO_ICONIFY, TOVU_FALSE);
    tovuSetWindowAttrib(window, TOVU_FOCUS_ON_SHOW, TOVU_FALSE);
    tovuPollEvents();
    EXPECT_TRUE(reportedNothing());
    // No seat on this compositor: the pointer is over nothing.
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_HOVERED), 0);
}

TEST_F(WaylandWindowManagement, DecorationsAreDroppedAndDrawnAgainAtRunTime) {
    TovuWindow* window = tovuCreateWindow(200, 150, "manage", nullptr, nullptr);
    ASSERT_NE(window, nullptr) << describeErrors();
    auto top = [&] {
        int edge = 0;
        tovuGetWindowFrameSize(window, nullptr, &edge, nullptr, nullptr);
        return edge;
    };
    const int drawn = top();
    ASSERT_GT(drawn, 0) << "weston 10 offers no xdg-decoration: the library draws them";
    const Screenshot::Box decorated = locate(window, 200, 150);
    ASSERT_EQ(decorated.width, 200);

    tovuSetWindowAttrib(window, TOVU_DECORATED, TOVU_FALSE);
    EXPECT_EQ(top(), 0);
    // Above the content there is no title bar any more: the desktop shows.
    const Screenshot::Box bare = locate(window, 200, 150);
    ASSERT_EQ(bare.width, 200);
    const Screenshot shot = Screenshot::take();
    const uint32_t desktop = shot.at(shot.width - 1, shot.height - 1);
    EXPECT_EQ(shot.at(bare.x + 100, bare.y - drawn / 2), desktop);

    tovuSetWindowAttrib(window, TOVU_DECORATED, TOVU_TRUE);
    EXPECT_EQ(top(), drawn);
    const Screenshot::Box again = locate(window, 200, 150);
    ASSERT_EQ(again.width, 200);
    const Screenshot redrawn = Screenshot::take();
    EXPECT_NE(redrawn.at(again.x + 100, again.y - drawn / 2), desktop);
    EXPECT_EQ(describeErrors(backendErrors()), "");
}

int channel(uint32_t colour, int shift) {
    return static_cast<int>(colour >> shift & 0xFF);
}

TEST_F(WaylandWindowManagement, TransparentFramebufferIsBlendedAndAnOpaqueOneIsNot) {
    tovuDefaultWindowHints();
    tovuWindowHint(TOVU_TRANSPARENT_FRAMEBUFFER, TOVU_TRUE);
    tovuWindowHint(TOVU_DECORATED, TOVU_FALSE);
    TovuWindow* clear = tovuCreateWindow(120, 90, "clear", nullptr, nullptr);
    ASSERT_NE(clear, nullptr) << describeErrors();
    EXPECT_EQ(tovuGetWindowAttrib(clear, TOVU_TRANSPARENT_FRAMEBUFFER), 1);
    const Screenshot::Box box = locate(clear, 120, 90);
    ASSERT_EQ(box.width, 120);

    // The desktop's colour where no window is, then the half red, premultiplied, over it.
    const Screenshot before = Screenshot::take();
    const uint32_t desktop = before.at(before.width - 1, before.height - 1);
    // A desktop with green or blue in it, so that a blend shows there.
    ASSERT_GT(channel(desktop, 8) + channel(desktop, 0), 16) << std::hex << desktop;
    clearTo(clear, 0.5f, 0.0f, 0.0f, 0.5f);
    uint32_t seen = 0;
    auto blended = [&] {
        seen = Screenshot::take().at(box.x + 60, box.y + 45);
        auto close = [](int a, int b) { return a - b <= 8 && b - a <= 8; };
        return close(channel(seen, 16), 0x80 + channel(desktop, 16) / 2) &&
               close(channel(seen, 8), channel(desktop, 8) / 2) &&
               close(channel(seen, 0), channel(desktop, 0) / 2);
    };
    EXPECT_TRUE(eventually(blended, 10.0)) << std::hex << seen << " over " << desktop;

    // The same clear in a window without the hint: the alpha is not the window's.
    tovuDestroyWindow(clear);
    tovuWindowHint(TOVU_TRANSPARENT_FRAMEBUFFER, TOVU_FALSE);
    TovuWindow* opaque = tovuCreateWindow(120, 90, "opaque", nullptr, nullptr);
    ASSERT_NE(opaque, nullptr) << describeErrors();
    EXPECT_EQ(tovuGetWindowAttrib(opaque, TOVU_TRANSPARENT_FRAMEBUFFER), 0);
    const Screenshot::Box where = locate(opaque, 120, 90);
    ASSERT_EQ(where.width, 120);
    clearTo(opaque, 0.5f, 0.0f, 0.0f, 0.5f);
    EXPECT_TRUE(eventually(
        [&] {
            seen = Screenshot::take().at(where.x + 60, where.y + 45);
            // Nothing of the desktop shows through. (The screenshot's PNG keeps the alpha the
            // opaque region passed through, and its conversion divides the colour by it.)
            return channel(seen, 16) >= 0x7C && channel(seen, 8) <= 4 && channel(seen, 0) <= 4;
        },
        10.0))
        << std::hex << seen;
    EXPECT_EQ(describeErrors(backendErrors()), "");
}

// weston with the project's xdg-activation module, which writes down every request.
class WaylandActivation : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::vector<std::string> modules;
#ifdef TOVU_ACTIVATION_MODULE
        modules.push_back(TOVU_ACTIVATION_MODULE);
#endif
        weston_ = new WaylandCompositor(WaylandCompositor::westonHeadless(640, 480, {}, modules));
    }
    static void TearDownTestSuite() {
        delete weston_;
        weston_ = nullptr;
    }
    void SetUp() override {
#ifndef TOVU_ACTIVATION_MODULE
        GTEST_SKIP() << "the xdg-activation module was not built (libweston-10-dev missing)";
#endif
        ASSERT_TRUE(weston_->ok());
        weston_->makeDefault();
        setenv("TOVU_PLATFORM", "wayland", 1);
        watchErrors();
        ASSERT_TRUE(tovuInit()) << describeErrors();
        std::remove(requestsPath().c_str());
    }
    void TearDown() override {
        tovuTerminate();
        tovuSetErrorCallback(nullptr);
    }
    static std::string requestsPath() {
        return weston_->runtimeDir() + "/tovu-activation-requests";
    }
    static std::string requests() {
        std::ifstream in(requestsPath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    BackendEnvironment environment_;
    static inline WaylandCompositor* weston_ = nullptr;
};

TEST_F(WaylandActivation, FocusAndAttentionActivateTheWindowsOwnSurfaceWithTheTokenGiven) {
    TovuWindow* window = tovuCreateWindow(200, 150, "activate", nullptr, nullptr);
    ASSERT_NE(window, nullptr) << describeErrors();
    // No seat on this compositor, so no input serial to name: the token has the surface only.
    tovuFocusWindow(window);
    const std::string focus = "surface\ncommit\nactivate token-1 same\n";
    EXPECT_TRUE(eventually([&] { return requests() == focus; })) << requests();
    tovuRequestWindowAttention(window);
    EXPECT_TRUE(eventually([&] {
        return requests() == focus + "surface\ncommit\nactivate token-2 same\n";
    })) << requests();
    // A window destroyed before its token came leaves nothing behind.
    tovuFocusWindow(window);
    tovuDestroyWindow(window);
    tovuPollEvents();
    EXPECT_EQ(describeErrors(backendErrors()), "");
}

}  // namespace

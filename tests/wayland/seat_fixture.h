// A Wayland session with a seat the test drives: weston headless with the project's input
// module, tovu initialised on it, and one window shown and given the keyboard focus.
#pragma once

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <tovu/tovu.h>

#include <memory>
#include <string>

#include "support/error_log.h"
#include "support/eventually.h"
#include "support/servers.h"
#include "support/weston_input.h"
#include "wayland/wayland_env.h"

class WaylandSeat : public ::testing::Test {
protected:
    static constexpr const char* kTitle = "seat";

    void SetUp() override {
        weston_ = WaylandCompositor::westonHeadlessWithInput(800, 600);
        ASSERT_TRUE(weston_.ok()) << "weston with the input module did not start";
        input_ = std::make_unique<WestonInput>(weston_);
        ASSERT_TRUE(input_->ok()) << "the input module does not answer";
        weston_.makeDefault();
        setenv("TOVU_PLATFORM", "wayland", 1);
        watchErrors();
        beforeInit();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(tovuInit()) << describeErrors();
        window_ = showWindow(kTitle);
        ASSERT_NE(window_, nullptr) << describeErrors();
        // The shell gives a new window the keyboard focus when it maps it.
        ASSERT_TRUE(eventually([&] { return tovuGetWindowAttrib(window_, TOVU_FOCUSED) != 0; }, 20))
            << describeErrors();
    }
    void TearDown() override {
        tovuTerminate();
        tovuSetErrorCallback(nullptr);
    }

    // A window with a context, its first frame drawn so that the compositor maps it.
    static TovuWindow* showWindow(const char* title, int width = 320, int height = 240) {
        tovuWindowHint(TOVU_RESIZABLE, TOVU_FALSE);
        TovuWindow* window = tovuCreateWindow(width, height, title, nullptr, nullptr);
        if (!window) return nullptr;
        tovuMakeContextCurrent(window);
        tovuSwapInterval(0);
        tovuSwapBuffers(window);
        return window;
    }

    WestonInput& input() { return *input_; }
    // What a test sets up for the library alone, once the compositor runs.
    virtual void beforeInit() {}

    BackendEnvironment environment_;
    WaylandCompositor weston_;
    std::unique_ptr<WestonInput> input_;
    TovuWindow* window_ = nullptr;
};

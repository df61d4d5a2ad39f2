// A test suite on one headless weston (weston takes a while to shut down): every test starts
// the library on it and ends it.
#pragma once

#include <gtest/gtest.h>
#include <tovu/tovu.h>
#include <stdlib.h>

#include "support/error_log.h"
#include "support/servers.h"
#include "wayland/wayland_env.h"

template <int Width, int Height>
class HeadlessWestonSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        weston_ = new WaylandCompositor(WaylandCompositor::westonHeadless(Width, Height));
    }
    static void TearDownTestSuite() {
        delete weston_;
        weston_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(weston_->ok());
        weston_->makeDefault();
        setenv("TOVU_PLATFORM", "wayland", 1);
        watchErrors();
        ASSERT_TRUE(tovuInit()) << describeErrors();
    }
    void TearDown() override {
        tovuTerminate();
        tovuSetErrorCallback(nullptr);
    }

    BackendEnvironment environment_;
    static inline WaylandCompositor* weston_ = nullptr;
};

// Shared by the Windows backend tests that drive backend pieces directly: a zeroed library
// record, as tovuInit leaves it before the backend starts, and a log of reported errors.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "win32/win32_internal.h"
#include "support/error_log.h"

class ZeroedLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&_tovu, 0, sizeof(_tovu));
        reportedErrors().clear();
        tovuSetErrorCallback(recordError);
    }
    void TearDown() override {
        tovuSetErrorCallback(nullptr);
        std::memset(&_tovu, 0, sizeof(_tovu));
    }
};

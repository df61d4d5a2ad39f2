// Shared fixture of the core tests: an initialised library on the fake backend around each
// test, with every error it reports recorded (support/error_log.h).
#pragma once

#include "fake/fake.h"
#include "support/error_log.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

// The recorded platform calls that start with one of the prefixes, in order.
inline std::vector<std::string> callsWith(std::initializer_list<const char*> prefixes) {
    std::vector<std::string> selected;
    for (const auto& call : fake.calls) {
        for (const char* prefix : prefixes) {
            if (call.rfind(prefix, 0) == 0) {
                selected.push_back(call);
                break;
            }
        }
    }
    return selected;
}

// The library initialised on a freshly reset fake; the call log and the error list start empty.
// Override configureFake to script the fake before tovuInit runs.
class CoreTest : public ::testing::Test {
protected:
    virtual void configureFake() {}

    void SetUp() override {
        fakeReset();
        configureFake();
        reportedErrors().clear();
        tovuSetErrorCallback(recordError);
        ASSERT_TRUE(tovuInit());
        ASSERT_TRUE(reportedNothing());
        fake.calls.clear();
    }

    void TearDown() override {
        tovuTerminate();
        tovuSetErrorCallback(nullptr);
        reportedErrors().clear();
        fakeReset();
    }
};

// The library left uninitialised, with the error recorder installed.
class CoreUninitializedTest : public ::testing::Test {
protected:
    void SetUp() override {
        tovuTerminate();
        fakeReset();
        reportedErrors().clear();
        tovuSetErrorCallback(recordError);
    }

    void TearDown() override {
        tovuTerminate();
        tovuSetErrorCallback(nullptr);
        reportedErrors().clear();
        fakeReset();
    }
};

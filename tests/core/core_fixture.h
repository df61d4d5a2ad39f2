// Shared fixture of the core tests: an error recorder and an initialised library on the fake
// backend around each test.
#pragma once

#include "fake/fake.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

struct RecordedError {
    int code;
    std::string description;
};

// Every error reported since the last check, in order.
inline std::vector<RecordedError> recordedErrors;

inline void recordError(int code, const char* description) {
    recordedErrors.push_back({code, description ? description : "(null)"});
}

// Passes when exactly this one error was reported since the last check; forgets what was seen.
inline ::testing::AssertionResult reportedOnly(int code, const std::string& description) {
    std::vector<RecordedError> seen;
    seen.swap(recordedErrors);
    if (seen.size() == 1 && seen[0].code == code && seen[0].description == description)
        return ::testing::AssertionSuccess();
    auto result = ::testing::AssertionFailure()
                  << "expected only 0x" << std::hex << code << " \"" << description << "\", got "
                  << std::dec << seen.size() << " error(s)";
    for (const auto& error : seen)
        result << "; 0x" << std::hex << error.code << " \"" << error.description << "\"";
    return result;
}

// Passes when nothing was reported since the last check.
inline ::testing::AssertionResult reportedNothing() {
    std::vector<RecordedError> seen;
    seen.swap(recordedErrors);
    if (seen.empty()) return ::testing::AssertionSuccess();
    auto result = ::testing::AssertionFailure() << seen.size() << " unexpected error(s)";
    for (const auto& error : seen)
        result << "; 0x" << std::hex << error.code << " \"" << error.description << "\"";
    return result;
}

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
        recordedErrors.clear();
        tovuSetErrorCallback(recordError);
        ASSERT_TRUE(tovuInit());
        ASSERT_TRUE(reportedNothing());
        fake.calls.clear();
    }

    void TearDown() override {
        tovuTerminate();
        tovuSetErrorCallback(nullptr);
        recordedErrors.clear();
        fakeReset();
    }
};

// The library left uninitialised, with the error recorder installed.
class CoreUninitializedTest : public ::testing::Test {
protected:
    void SetUp() override {
        tovuTerminate();
        fakeReset();
        recordedErrors.clear();
        tovuSetErrorCallback(recordError);
    }

    void TearDown() override {
        tovuTerminate();
        tovuSetErrorCallback(nullptr);
        recordedErrors.clear();
        fakeReset();
    }
};

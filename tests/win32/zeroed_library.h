// Shared by the Windows backend tests that drive backend pieces directly: a zeroed library
// record, as tovuInit leaves it before the backend starts, and a log of reported errors.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "win32/win32_internal.h"
#include "tovu/tovu.h"

struct ReportedError {
    int code;
    std::string description;
};

inline std::vector<ReportedError>& reportedErrors() {
    static std::vector<ReportedError> errors;
    return errors;
}

inline void recordError(int code, const char* description) {
    reportedErrors().push_back({code, description ? description : ""});
}

inline std::string describeErrors() {
    std::string text;
    for (const ReportedError& e : reportedErrors()) text += e.description + "\n";
    return text;
}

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

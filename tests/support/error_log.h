// Every error the library reports while a test runs, in the order it came, with the checks and
// filters the tests need (by prefix: "X11: ", "GLX: ", "Win32: ", "WGL: ", "Linux: "). One
// recorder for every test program of every build.
#pragma once

#include <gtest/gtest.h>
#include <tovu/tovu.h>

#include <string>
#include <string_view>
#include <vector>

struct ReportedError {
    int code;
    std::string description;
};

inline std::vector<ReportedError>& reportedErrors() {
    static std::vector<ReportedError> errors;
    return errors;
}

// The error callback. A null description is recorded as "(null)": the library always gives one.
inline void recordError(int code, const char* description) {
    reportedErrors().push_back({code, description ? description : "(null)"});
}

// Starts a fresh record of errors.
inline void watchErrors() {
    reportedErrors().clear();
    tovuSetErrorCallback(recordError);
}

// Records errors while it lives, from a fresh record; puts back the callback it found.
class ErrorWatch {
public:
    ErrorWatch() : previous_(tovuSetErrorCallback(recordError)) { reportedErrors().clear(); }
    ~ErrorWatch() { tovuSetErrorCallback(previous_); }
    ErrorWatch(const ErrorWatch&) = delete;
    ErrorWatch& operator=(const ErrorWatch&) = delete;

private:
    TovuErrorFun previous_;
};

// The last error reported, or code 0 with an empty description when there was none.
inline ReportedError lastError() {
    return reportedErrors().empty() ? ReportedError{0, ""} : reportedErrors().back();
}

inline bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The recorded errors whose description starts with the prefix (or, with `matching` false,
// those whose description does not).
inline std::vector<ReportedError> reportedErrorsStartingWith(std::string_view prefix,
                                                             bool matching = true) {
    std::vector<ReportedError> result;
    for (const ReportedError& error : reportedErrors())
        if (startsWith(error.description, prefix) == matching) result.push_back(error);
    return result;
}

// Errors as text, one a line, for failure messages and for comparing with "".
inline std::string describeErrors(const std::vector<ReportedError>& errors = reportedErrors()) {
    std::string text;
    for (const ReportedError& e : errors)
        text += std::to_string(e.code) + " " + e.description + "\n";
    return text;
}

// True when a platform error with exactly this description was reported.
inline bool reportedPlatformError(std::string_view description) {
    for (const ReportedError& error : reportedErrors())
        if (error.code == TOVU_PLATFORM_ERROR && error.description == description) return true;
    return false;
}

// Passes when exactly this one error was reported since the record was last cleared; clears it.
inline ::testing::AssertionResult reportedOnly(int code, const std::string& description) {
    std::vector<ReportedError> seen;
    seen.swap(reportedErrors());
    if (seen.size() == 1 && seen[0].code == code && seen[0].description == description)
        return ::testing::AssertionSuccess();
    auto result = ::testing::AssertionFailure()
                  << "expected only 0x" << std::hex << code << " \"" << description << "\", got "
                  << std::dec << seen.size() << " error(s)";
    for (const auto& error : seen)
        result << "; 0x" << std::hex << error.code << " \"" << error.description << "\"";
    return result;
}

// Passes when nothing was reported since the record was last cleared; clears it.
inline ::testing::AssertionResult reportedNothing() {
    std::vector<ReportedError> seen;
    seen.swap(reportedErrors());
    if (seen.empty()) return ::testing::AssertionSuccess();
    auto result = ::testing::AssertionFailure() << seen.size() << " unexpected error(s)";
    for (const auto& error : seen)
        result << "; 0x" << std::hex << error.code << " \"" << error.description << "\"";
    return result;
}

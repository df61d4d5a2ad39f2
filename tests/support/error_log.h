// Every error the library reports while a backend test runs, in the order it came, with the
// filters the tests need (by prefix: "X11: ", "GLX: ", "Linux: ").
#pragma once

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

inline void recordError(int code, const char* description) {
    reportedErrors().push_back({code, description ? description : ""});
}

// Starts a fresh record of errors.
inline void watchErrors() {
    reportedErrors().clear();
    tovuSetErrorCallback(recordError);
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

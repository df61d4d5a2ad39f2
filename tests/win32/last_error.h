// The last error the library reported, and how many it reported, for the WGL tests.
#pragma once

#include <string>

struct LastError {
    int code = 0;
    std::string message;
    int count = 0;
};
inline LastError errors;

inline void recordError(int code, const char* message) {
    errors.code = code;
    errors.message = message ? message : "";
    errors.count++;
}

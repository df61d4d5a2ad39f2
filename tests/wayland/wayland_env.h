// The environment variables that choose the Linux backend, saved and cleared for a test and put
// back afterwards.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

// Holds the four variables for as long as the object lives: the constructor copies and unsets each
// one, the destructor restores it. A variable that was unset stays nullopt and is unset again, so
// a value the test put there does not leak out; one set to an empty string comes back empty.
class BackendEnvironment {
public:
    BackendEnvironment() {
        for (int i = 0; i < kCount; i++) {
            const char* value = getenv(kNames[i]);
            if (value) saved_[i] = value;
            unsetenv(kNames[i]);
        }
    }
    ~BackendEnvironment() {
        for (int i = 0; i < kCount; i++) {
            if (saved_[i])
                setenv(kNames[i], saved_[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }
    BackendEnvironment(const BackendEnvironment&) = delete;
    BackendEnvironment& operator=(const BackendEnvironment&) = delete;

private:
    static constexpr int kCount = 4;
    static constexpr const char* kNames[kCount] = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR",
                                                   "TOVU_PLATFORM"};
    std::optional<std::string> saved_[kCount];
};

// Polls the library's events until a condition holds or the time is up: the one wait the API
// tests use for what the server, a window manager or another client does in its own time.
#pragma once

#include <tovu/tovu.h>

#include <chrono>
#include <functional>
#include <thread>

inline bool eventually(const std::function<bool()>& condition, double seconds = 3.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        tovuPollEvents();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    tovuPollEvents();
    return condition();
}

// Shared pieces of the Windows backend tests that call backend functions directly: a real
// top-level window wrapped in a zeroed TovuWindow record (errors: support/error_log.h).
#pragma once

#include "win32/win32_internal.h"
#include "support/error_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Processes this thread's messages until the condition holds or about two seconds pass.
template <typename Condition>
bool pumpUntil(Condition condition) {
    // Generous: a loaded machine delays the window manager; passing tests return at once.
    const DWORD deadline = GetTickCount() + 8000;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (condition()) return true;
        if (static_cast<LONG>(GetTickCount() - deadline) > 0) return false;
        Sleep(10);
    }
}

// A visible, focused top-level window without a class cursor (so DefWindowProc leaves the
// cursor shape alone), and a zeroed library record that refers to it.
class NativeWindow {
public:
    static constexpr int kLeft = 100, kTop = 120, kWidth = 320, kHeight = 240;

    NativeWindow() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TovuTestWindow";
        RegisterClassExW(&wc);  // fails harmlessly when already registered

        // The client area is placed exactly, so tests can compute screen positions.
        RECT rect = {kLeft, kTop, kLeft + kWidth, kTop + kHeight};
        AdjustWindowRectEx(&rect, WS_POPUP, FALSE, 0);
        handle_ = CreateWindowExW(0, wc.lpszClassName, L"tovu test", WS_POPUP | WS_VISIBLE,
                                  rect.left, rect.top, rect.right - rect.left,
                                  rect.bottom - rect.top, nullptr, nullptr, wc.hInstance, nullptr);
        record_ = {};
        record_.win32.handle = handle_;
        record_.cursorMode = TOVU_CURSOR_NORMAL;
        if (handle_) {
            SetForegroundWindow(handle_);
            pumpUntil([this] { return GetForegroundWindow() == handle_; });
        }
    }
    ~NativeWindow() {
        if (_tovu.focusedWindow == &record_) _tovu.focusedWindow = nullptr;
        if (handle_) DestroyWindow(handle_);
    }
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    HWND handle() const { return handle_; }
    TovuWindow* record() { return &record_; }

private:
    HWND handle_ = nullptr;
    TovuWindow record_;
};

// Shared by the Win32 window and event tests: an initialised library, windows made from hint
// tables, a log of every window and input callback, and pumping with a deadline.
#pragma once

// Linked with the backend's objects, not the DLL's import library: no dllimport.
#ifndef TOVU_BUILD_DLL
#define TOVU_BUILD_DLL
#endif

#include "win32/win32_internal.h"
#include "support/error_log.h"

#include <gtest/gtest.h>
#include <tovu/tovu_native.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tovutest {

enum class Ev {
    Pos,
    Size,
    Close,
    Refresh,
    Focus,
    Iconify,
    FbSize,
    Button,
    CursorPos,
    Enter,
    Scroll,
    Key,
    Char,
    CharMods,
    Drop
};

// The integers hold the callback's arguments in their own order, and unused ones stay 0. For Key,
// a is the key, b the scancode, c the action and d the modifiers. The window pointer may outlive
// its window, so use it for comparison only.
struct Event {
    Ev type;
    TovuWindow* window;
    int a, b, c, d;
    double x, y;
    std::vector<std::string> paths;
};

// One log for all windows and event types, so tests can check order across them, such as FbSize
// coming directly before Size.
inline std::vector<Event> gEvents;

inline void record(Ev type, TovuWindow* w, int a = 0, int b = 0, int c = 0, int d = 0, double x = 0,
                   double y = 0) {
    gEvents.push_back(Event{type, w, a, b, c, d, x, y, {}});
}

// The lambdas capture nothing, so they convert to plain function pointers and have to reach the
// log through the global.
inline void installCallbacks(TovuWindow* w) {
    tovuSetWindowPosCallback(w, [](TovuWindow* w, int x, int y) { record(Ev::Pos, w, x, y); });
    tovuSetWindowSizeCallback(w, [](TovuWindow* w, int x, int y) { record(Ev::Size, w, x, y); });
    tovuSetWindowCloseCallback(w, [](TovuWindow* w) { record(Ev::Close, w); });
    tovuSetWindowRefreshCallback(w, [](TovuWindow* w) { record(Ev::Refresh, w); });
    tovuSetWindowFocusCallback(w, [](TovuWindow* w, int f) { record(Ev::Focus, w, f); });
    tovuSetWindowIconifyCallback(w, [](TovuWindow* w, int i) { record(Ev::Iconify, w, i); });
    tovuSetFramebufferSizeCallback(
        w, [](TovuWindow* w, int x, int y) { record(Ev::FbSize, w, x, y); });
    tovuSetMouseButtonCallback(
        w, [](TovuWindow* w, int b, int a, int m) { record(Ev::Button, w, b, a, m); });
    tovuSetCursorPosCallback(
        w, [](TovuWindow* w, double x, double y) { record(Ev::CursorPos, w, 0, 0, 0, 0, x, y); });
    tovuSetCursorEnterCallback(w, [](TovuWindow* w, int e) { record(Ev::Enter, w, e); });
    tovuSetScrollCallback(
        w, [](TovuWindow* w, double x, double y) { record(Ev::Scroll, w, 0, 0, 0, 0, x, y); });
    tovuSetKeyCallback(
        w, [](TovuWindow* w, int k, int s, int a, int m) { record(Ev::Key, w, k, s, a, m); });
    tovuSetCharCallback(
        w, [](TovuWindow* w, unsigned int c) { record(Ev::Char, w, static_cast<int>(c)); });
    tovuSetCharModsCallback(w, [](TovuWindow* w, unsigned int c, int m) {
        record(Ev::CharMods, w, static_cast<int>(c), m);
    });
    tovuSetDropCallback(w, [](TovuWindow* w, int count, const char** paths) {
        record(Ev::Drop, w, count);
        // Appends to the event just recorded, copying each path so that the log does not rely on
        // the caller's pointers after the callback returns.
        for (int i = 0; i < count; i++) gEvents.back().paths.emplace_back(paths[i]);
    });
}

// Events of one type, in arrival order.
inline std::vector<Event> eventsOf(Ev type) {
    // Returns copies, so a result stays valid when later polling grows or clears the log.
    std::vector<Event> out;
    for (const Event& e : gEvents)
        if (e.type == type) out.push_back(e);
    return out;
}

// Polls until the condition holds or the deadline passes; answers the condition.
inline bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000) {
    const DWORD start = GetTickCount();
    for (;;) {
        tovuPollEvents();
        if (done()) return true;
        // Unsigned subtraction stays correct when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 ms. The condition is tested first, so it gets a last chance after the deadline.
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(5);
    }
}

// Polls for a while, for messages that may still come (or must not).
inline void pumpFor(DWORD ms) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        tovuPollEvents();
        Sleep(5);
    }
}

// Tests fill this by position, so the field order matters: {0, 1, 1, 0, 1} is a hidden, decorated,
// resizable, non-floating window with the focus hint on.
struct WindowHints {
    int visible = 1;
    int decorated = 1;
    int resizable = 1;
    int floating = 0;
    int focused = 1;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        gEvents.clear();
        // Comes before tovuInit so that the assertion can print why initialisation failed.
        watchErrors();
        ASSERT_TRUE(tovuInit()) << describeErrors();
    }

    void TearDown() override {
        tovuTerminate();
        tovuSetErrorCallback(nullptr);
    }

    TovuWindow* create(const WindowHints& hints = {}, int width = 640, int height = 480,
                       const char* title = "tovu test") {
        tovuDefaultWindowHints();
        tovuWindowHint(TOVU_VISIBLE, hints.visible);
        tovuWindowHint(TOVU_DECORATED, hints.decorated);
        tovuWindowHint(TOVU_RESIZABLE, hints.resizable);
        tovuWindowHint(TOVU_FLOATING, hints.floating);
        tovuWindowHint(TOVU_FOCUSED, hints.focused);
        TovuWindow* window = tovuCreateWindow(width, height, title, nullptr, nullptr);
        // Not fatal, because gtest's ASSERT macros cannot be used in a function that returns a
        // value. Callers must check for null themselves.
        EXPECT_NE(window, nullptr) << describeErrors();
        // Callbacks go in after creation, so events delivered while the window is being made are
        // not logged.
        if (window) installCallbacks(window);
        return window;
    }

    // A visible window that has the keyboard focus, with the queue drained.
    TovuWindow* createFocused() {
        TovuWindow* window = create();
        if (!window) return nullptr;
        // Focus can arrive some time after creation, so it is awaited. The further 100 ms let
        // trailing events in before the log is cleared, and the test starts with an empty one.
        EXPECT_TRUE(pumpUntil([&] { return tovuGetWindowAttrib(window, TOVU_FOCUSED) == 1; }));
        pumpFor(100);
        gEvents.clear();
        return window;
    }
};

}  // namespace tovutest

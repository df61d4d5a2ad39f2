// A callback that destroys its window and makes another, which the allocator may place at the
// same address: on every path where the backend goes on after a callback, what followed for the
// old window never reaches the new one, and nothing of the old one is touched (the sanitizer
// build watches for that). The window is known gone from the core's intake results, not from a
// lookup of its address.
#include <functional>
#include <string>
#include <vector>

#include "wayland/seat_fixture.h"

namespace {

TovuWindow* gReplacement;
bool gSameAddress;
std::vector<std::string> gReplacementLog;

void logOnReplacement(TovuWindow* window) {
    tovuSetKeyCallback(window,
                       [](TovuWindow*, int, int, int, int) { gReplacementLog.push_back("key"); });
    tovuSetCharCallback(window,
                        [](TovuWindow*, unsigned int) { gReplacementLog.push_back("char"); });
    tovuSetCursorEnterCallback(window,
                               [](TovuWindow*, int) { gReplacementLog.push_back("enter"); });
    tovuSetCursorPosCallback(window,
                             [](TovuWindow*, double, double) { gReplacementLog.push_back("pos"); });
    tovuSetMouseButtonCallback(
        window, [](TovuWindow*, int, int, int) { gReplacementLog.push_back("button"); });
    tovuSetScrollCallback(window,
                          [](TovuWindow*, double, double) { gReplacementLog.push_back("scroll"); });
    tovuSetFramebufferSizeCallback(window,
                                   [](TovuWindow*, int, int) { gReplacementLog.push_back("fb"); });
    tovuSetWindowSizeCallback(window,
                              [](TovuWindow*, int, int) { gReplacementLog.push_back("size"); });
    tovuSetWindowFocusCallback(window,
                               [](TovuWindow*, int) { gReplacementLog.push_back("focus"); });
    tovuSetWindowRefreshCallback(window, [](TovuWindow*) { gReplacementLog.push_back("refresh"); });
}

// Called from the old window's callback: it goes, and a hidden one of the same kind comes.
void replace(TovuWindow* window) {
    if (gReplacement) return;
    const void* old = window;
    tovuDestroyWindow(window);
    tovuWindowHint(TOVU_VISIBLE, TOVU_FALSE);
    gReplacement = tovuCreateWindow(320, 240, "replacement", nullptr, nullptr);
    tovuWindowHint(TOVU_VISIBLE, TOVU_TRUE);
    if (!gReplacement) return;
    gSameAddress = gReplacement == old;
    logOnReplacement(gReplacement);
}

class WaylandWindowReuse : public WaylandSeat {};

TEST_F(WaylandWindowReuse, WhatFollowsACallbackNeverReachesTheWindowMadeInIt) {
    struct Path {
        const char* what;
        std::function<void(TovuWindow*)> install;  // the callback that replaces the window
        std::function<void(TovuWindow*)> trigger;
        bool withinTrigger = false;  // the callback runs inside the trigger's own call
    };
    WestonInput& seat = input();
    const Path paths[] = {
        {"a key press, then its character",
         [](TovuWindow* w) {
             tovuSetKeyCallback(w, [](TovuWindow* w, int, int, int, int) { replace(w); });
         },
         [&](TovuWindow*) { seat.tap(KEY_A); }},
        {"a repeat of the held key, then the repeats still due",
         [](TovuWindow* w) {
             tovuSetKeyCallback(w, [](TovuWindow* w, int, int, int action, int) {
                 if (action == TOVU_REPEAT) replace(w);
             });
         },
         [&](TovuWindow*) {
             seat.repeat(100, 50);
             seat.key(KEY_B, true);
         }},
        {"the pointer's entry, then its position",
         [](TovuWindow* w) {
             tovuSetCursorEnterCallback(w, [](TovuWindow* w, int entered) {
                 if (entered) replace(w);
             });
         },
         [&](TovuWindow*) {
             // From the output's corner, where no window is.
             seat.moveTo(1, 599);
             seat.moveOver("reuse", 20, 20);
         }},
        {"a button",
         [](TovuWindow* w) {
             tovuSetMouseButtonCallback(w, [](TovuWindow* w, int, int, int) { replace(w); });
         },
         [&](TovuWindow*) {
             seat.moveOver("reuse", 30, 30);
             seat.click(BTN_LEFT);
         }},
        {"a wheel step",
         [](TovuWindow* w) {
             tovuSetScrollCallback(w, [](TovuWindow* w, double, double) { replace(w); });
         },
         [&](TovuWindow*) {
             seat.moveOver("reuse", 30, 30);
             seat.scroll(true, 10, 1);
         }},
        {"the framebuffer's size, then the window's",
         [](TovuWindow* w) {
             tovuSetFramebufferSizeCallback(w, [](TovuWindow* w, int, int) { replace(w); });
         },
         [](TovuWindow* w) { tovuSetWindowSize(w, 300, 200); }},
        {"the focus lost",
         [](TovuWindow* w) {
             tovuSetWindowFocusCallback(w, [](TovuWindow* w, int focused) {
                 if (!focused) replace(w);
             });
         },
         [&](TovuWindow*) { seat.clearFocus(); }},
        // Waits that handle events while the window is hidden or iconified: the key already
        // sent is handled there, and the request goes no further.
        {"a key handled while the window's last frame is awaited before hiding it",
         [](TovuWindow* w) {
             tovuSetKeyCallback(w, [](TovuWindow* w, int, int, int, int) { replace(w); });
         },
         [&](TovuWindow* w) {
             seat.tap(KEY_C);
             tovuHideWindow(w);
         },
         true},
        {"a key handled while the window's last frame is awaited before iconifying it",
         [](TovuWindow* w) {
             tovuSetKeyCallback(w, [](TovuWindow* w, int, int, int, int) { replace(w); });
         },
         [&](TovuWindow* w) {
             seat.tap(KEY_D);
             tovuIconifyWindow(w);
         },
         true},
        {"a refresh among the windows asked to draw again",
         [](TovuWindow* w) { tovuSetWindowRefreshCallback(w, [](TovuWindow* w) { replace(w); }); },
         // Shown anew, it is mapped with a new first frame and then asked to draw.
         [](TovuWindow* w) {
             tovuHideWindow(w);
             tovuShowWindow(w);
         }},
    };
    tovuDestroyWindow(window_);
    window_ = nullptr;
    int reused = 0;
    for (const Path& path : paths) {
        SCOPED_TRACE(path.what);
        TovuWindow* window = showWindow("reuse");
        ASSERT_NE(window, nullptr) << describeErrors();
        ASSERT_TRUE(eventually([&] { return tovuGetWindowAttrib(window, TOVU_FOCUSED) != 0; }, 20));
        gReplacement = nullptr;
        gSameAddress = false;
        gReplacementLog.clear();
        path.install(window);
        path.trigger(window);
        if (path.withinTrigger) {
            EXPECT_NE(gReplacement, nullptr) << "not replaced in the call";
        }
        ASSERT_TRUE(eventually([] { return gReplacement != nullptr; }, 10)) << describeErrors();
        // What the old window's events would still have brought has had its chance.
        eventually([] { return false; }, 0.3);
        seat.key(KEY_B, false);
        seat.repeat(40, 400);
        EXPECT_EQ(gReplacementLog, std::vector<std::string>{});
        reused += gSameAddress;
        tovuDestroyWindow(gReplacement);
        gReplacement = nullptr;
    }
    // The allocator reuses the address in the plain builds (the sanitizer's keeps it apart).
    RecordProperty("same address", reused);
    EXPECT_EQ(describeErrors(reportedErrorsStartingWith("Wayland")), "");
}

}  // namespace

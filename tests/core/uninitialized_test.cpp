// Every window, input, cursor, clipboard, joystick and time function before initialisation:
// it reports TOVU_NOT_INITIALIZED once, answers its failure value, zeroes its outputs and does
// not reach the backend. The window and cursor arguments are null, so touching them crashes.
#include "core_fixture.h"

#include <cstring>

namespace {

class NotInitializedTest : public CoreUninitializedTest {};

// One function with arguments that would expose it if it ran. The lambdas capture nothing, so a
// plain function pointer is enough and the table can be shared by both tests.
struct Case {
    const char* name;
    bool (*call)();  // true when the answer and every output are the failure values
};

// A template because each callback setter returns its own function pointer type; a refused setter
// must answer null for the previous callback.
template <typename Fun>
bool nullAnswer(Fun answer) {
    return answer == nullptr;
}

unsigned char pixels[16] = {};
// A 2x2 image with four bytes per pixel fills the 16 bytes exactly, so the image itself gives no
// reason to refuse the cursor.
const TovuImage image{2, 2, pixels};

const Case cases[] = {
    {"tovuDefaultWindowHints",
     [] {
         // Functions without a result or outputs answer true. Whether they were refused shows in
         // the error and the empty call log checked by the tests.
         tovuDefaultWindowHints();
         return true;
     }},
    {"tovuWindowHint",
     [] {
         // A valid hint with a nonzero value. If it were stored after all, the comparison with
         // zeroed hints in the last test would find it.
         tovuWindowHint(TOVU_RED_BITS, 1);
         return true;
     }},
    {"tovuCreateWindow", [] { return tovuCreateWindow(64, 48, "t", nullptr, nullptr) == nullptr; }},
    {"tovuDestroyWindow",
     [] {
         tovuDestroyWindow(nullptr);
         return true;
     }},
    {"tovuWindowShouldClose", [] { return tovuWindowShouldClose(nullptr) == 0; }},
    {"tovuSetWindowShouldClose",
     [] {
         tovuSetWindowShouldClose(nullptr, 1);
         return true;
     }},
    {"tovuSetWindowTitle",
     [] {
         tovuSetWindowTitle(nullptr, "t");
         return true;
     }},
    {"tovuGetWindowPos",
     [] {
         int x = 7, y = 7;
         tovuGetWindowPos(nullptr, &x, &y);
         return x == 0 && y == 0;
     }},
    {"tovuSetWindowPos",
     [] {
         tovuSetWindowPos(nullptr, 1, 1);
         return true;
     }},
    {"tovuGetWindowSize",
     [] {
         int w = 7, h = 7;
         tovuGetWindowSize(nullptr, &w, &h);
         return w == 0 && h == 0;
     }},
    {"tovuSetWindowSize",
     [] {
         tovuSetWindowSize(nullptr, 10, 10);
         return true;
     }},
    {"tovuGetFramebufferSize",
     [] {
         int w = 7, h = 7;
         tovuGetFramebufferSize(nullptr, &w, &h);
         return w == 0 && h == 0;
     }},
    {"tovuGetWindowFrameSize",
     [] {
         int l = 7, t = 7, r = 7, b = 7;
         tovuGetWindowFrameSize(nullptr, &l, &t, &r, &b);
         return l == 0 && t == 0 && r == 0 && b == 0;
     }},
    {"tovuIconifyWindow",
     [] {
         tovuIconifyWindow(nullptr);
         return true;
     }},
    {"tovuRestoreWindow",
     [] {
         tovuRestoreWindow(nullptr);
         return true;
     }},
    {"tovuShowWindow",
     [] {
         tovuShowWindow(nullptr);
         return true;
     }},
    {"tovuHideWindow",
     [] {
         tovuHideWindow(nullptr);
         return true;
     }},
    {"tovuGetWindowMonitor", [] { return tovuGetWindowMonitor(nullptr) == nullptr; }},
    {"tovuGetWindowAttrib", [] { return tovuGetWindowAttrib(nullptr, TOVU_RESIZABLE) == 0; }},
    {"tovuSetWindowUserPointer",
     [] {
         tovuSetWindowUserPointer(nullptr, pixels);
         return true;
     }},
    {"tovuGetWindowUserPointer", [] { return tovuGetWindowUserPointer(nullptr) == nullptr; }},
    {"tovuSetWindowPosCallback",
     [] { return nullAnswer(tovuSetWindowPosCallback(nullptr, nullptr)); }},
    {"tovuSetWindowSizeCallback",
     [] { return nullAnswer(tovuSetWindowSizeCallback(nullptr, nullptr)); }},
    {"tovuSetWindowCloseCallback",
     [] { return nullAnswer(tovuSetWindowCloseCallback(nullptr, nullptr)); }},
    {"tovuSetWindowRefreshCallback",
     [] { return nullAnswer(tovuSetWindowRefreshCallback(nullptr, nullptr)); }},
    {"tovuSetWindowFocusCallback",
     [] { return nullAnswer(tovuSetWindowFocusCallback(nullptr, nullptr)); }},
    {"tovuMaximizeWindow",
     [] {
         tovuMaximizeWindow(nullptr);
         return true;
     }},
    {"tovuSetWindowMaximizeCallback",
     [] { return nullAnswer(tovuSetWindowMaximizeCallback(nullptr, nullptr)); }},
    {"tovuGetPlatform", [] { return tovuGetPlatform() == 0; }},
    {"tovuSetWindowIconifyCallback",
     [] { return nullAnswer(tovuSetWindowIconifyCallback(nullptr, nullptr)); }},
    {"tovuSetFramebufferSizeCallback",
     [] { return nullAnswer(tovuSetFramebufferSizeCallback(nullptr, nullptr)); }},
    {"tovuSetKeyCallback", [] { return nullAnswer(tovuSetKeyCallback(nullptr, nullptr)); }},
    {"tovuSetCharCallback", [] { return nullAnswer(tovuSetCharCallback(nullptr, nullptr)); }},
    {"tovuSetCharModsCallback",
     [] { return nullAnswer(tovuSetCharModsCallback(nullptr, nullptr)); }},
    {"tovuSetMouseButtonCallback",
     [] { return nullAnswer(tovuSetMouseButtonCallback(nullptr, nullptr)); }},
    {"tovuSetCursorPosCallback",
     [] { return nullAnswer(tovuSetCursorPosCallback(nullptr, nullptr)); }},
    {"tovuSetCursorEnterCallback",
     [] { return nullAnswer(tovuSetCursorEnterCallback(nullptr, nullptr)); }},
    {"tovuSetScrollCallback", [] { return nullAnswer(tovuSetScrollCallback(nullptr, nullptr)); }},
    {"tovuSetDropCallback", [] { return nullAnswer(tovuSetDropCallback(nullptr, nullptr)); }},
    {"tovuPollEvents",
     [] {
         tovuPollEvents();
         return true;
     }},
    {"tovuWaitEvents",
     [] {
         tovuWaitEvents();
         return true;
     }},
    {"tovuPostEmptyEvent",
     [] {
         tovuPostEmptyEvent();
         return true;
     }},
    {"tovuGetInputMode", [] { return tovuGetInputMode(nullptr, TOVU_CURSOR) == 0; }},
    {"tovuSetInputMode",
     [] {
         tovuSetInputMode(nullptr, TOVU_CURSOR, TOVU_CURSOR_DISABLED);
         return true;
     }},
    {"tovuGetKey", [] { return tovuGetKey(nullptr, TOVU_KEY_A) == 0; }},
    {"tovuGetMouseButton", [] { return tovuGetMouseButton(nullptr, 0) == 0; }},
    {"tovuGetCursorPos",
     [] {
         double x = 7, y = 7;
         tovuGetCursorPos(nullptr, &x, &y);
         return x == 0 && y == 0;
     }},
    {"tovuSetCursorPos",
     [] {
         tovuSetCursorPos(nullptr, 1, 1);
         return true;
     }},
    {"tovuCreateCursor", [] { return tovuCreateCursor(&image, 0, 0) == nullptr; }},
    {"tovuCreateStandardCursor",
     [] { return tovuCreateStandardCursor(TOVU_ARROW_CURSOR) == nullptr; }},
    {"tovuDestroyCursor",
     [] {
         tovuDestroyCursor(nullptr);
         return true;
     }},
    {"tovuSetCursor",
     [] {
         tovuSetCursor(nullptr, nullptr);
         return true;
     }},
    {"tovuSetClipboardString",
     [] {
         tovuSetClipboardString(nullptr, "x");
         return true;
     }},
    {"tovuGetClipboardString", [] { return tovuGetClipboardString(nullptr) == nullptr; }},
    {"tovuJoystickPresent", [] { return tovuJoystickPresent(0) == 0; }},
    {"tovuGetJoystickAxes",
     [] {
         int count = 7;
         return tovuGetJoystickAxes(0, &count) == nullptr && count == 0;
     }},
    {"tovuGetJoystickButtons",
     [] {
         int count = 7;
         return tovuGetJoystickButtons(0, &count) == nullptr && count == 0;
     }},
    {"tovuGetJoystickName", [] { return tovuGetJoystickName(0) == nullptr; }},
    {"tovuGetTime", [] { return tovuGetTime() == 0.0; }},
    {"tovuSetTime",
     [] {
         tovuSetTime(1.0);
         return true;
     }},
    {"tovuGetWindowContentScale",
     [] {
         float x = 7.f, y = 7.f;
         tovuGetWindowContentScale(nullptr, &x, &y);
         return x == 0.f && y == 0.f;
     }},
    {"tovuGetMonitorContentScale",
     [] {
         float x = 7.f, y = 7.f;
         tovuGetMonitorContentScale(nullptr, &x, &y);
         return x == 0.f && y == 0.f;
     }},
    {"tovuSetWindowContentScaleCallback",
     [] { return nullAnswer(tovuSetWindowContentScaleCallback(nullptr, nullptr)); }},
};

// Runs the table in a process state where the fixture has not initialized the library. Each error
// is checked directly after its call, so a failure names the function.
TEST_F(NotInitializedTest, EveryFunctionReportsAndAnswersItsFailureValue) {
    for (const Case& c : cases) {
        EXPECT_TRUE(c.call()) << c.name;
        EXPECT_TRUE(reportedOnly(TOVU_NOT_INITIALIZED, "The TOVU library is not initialized"))
            << c.name;
    }
    // Checked once after the loop: a single backend call by any of the cases makes the list
    // nonempty.
    EXPECT_TRUE(fake.calls.empty());
}

// After a full cycle the functions are refused again, and the hints were not touched.
TEST_F(NotInitializedTest, AfterTerminationTheyAreRefusedAgain) {
    ASSERT_TRUE(tovuInit());
    // Gives the library a window to own, so the termination that follows has had real state to
    // take down before the functions are tried again.
    ASSERT_NE(tovuCreateWindow(64, 48, "t", nullptr, nullptr), nullptr);
    tovuTerminate();
    // Starting, creating the window and terminating may all have logged something. Both records
    // are emptied so that the loop sees only what the refused calls leave behind.
    fake.calls.clear();
    reportedErrors().clear();
    // The same table must give the same answers as before the first initialization, which shows
    // that termination returns the library to the refusing state.
    for (const Case& c : cases) {
        EXPECT_TRUE(c.call()) << c.name;
        EXPECT_TRUE(reportedOnly(TOVU_NOT_INITIALIZED, "The TOVU library is not initialized"))
            << c.name;
    }
    EXPECT_TRUE(fake.calls.empty());
    // Termination leaves the hints zeroed, and the table has since called both hint functions.
    // Comparing the bytes with a zeroed struct shows that neither of them wrote anything.
    const TovuHints zero{};
    EXPECT_EQ(std::memcmp(&_tovu.hints, &zero, sizeof(zero)), 0);
}

}  // namespace

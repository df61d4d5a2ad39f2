// Window creation, destruction, properties and attributes on the fake backend.
#include "core_fixture.h"

#include <climits>
#include <cstring>

namespace {

// The helpers are static because they touch only the arguments and the global library record.
class WindowTest : public CoreTest {
protected:
    // Hints are not parameters: a test sets them with tovuWindowHint before calling this. A failed
    // creation comes back as null, so the failure tests use the same helper.
    static TovuWindow* create(int width = 64, int height = 48, TovuMonitor* monitor = nullptr) {
        return tovuCreateWindow(width, height, "test", monitor, nullptr);
    }

    // Follows the next pointers from the list head until null, so an empty list counts as 0. A
    // window left behind by a failed creation would show up here.
    static int windowCount() {
        int count = 0;
        for (TovuWindow* w = _tovu.windowListHead; w; w = w->next) count++;
        return count;
    }
};

using Calls = std::vector<std::string>;

// The calls that show how a creation went.
Calls creationCalls() {
    // HideWindow and DestroyWindow are in the filter although a good creation makes neither call:
    // their absence from the expected lists is part of what the tests check.
    return callsWith({"CreateWindow", "MakeContextCurrent", "SwapBuffers", "ShowWindow",
                      "UnhideWindow", "HideWindow", "SetCursorPos", "GetWindowSize",
                      "DestroyWindow"});
}

TEST_F(WindowTest, NonPositiveSizeIsRejectedBeforeAnything) {
    // The pairs spoil one side at a time before both, so a check that looked at only the width or
    // only the height would fail.
    const int sizes[][2] = {{0, 48}, {64, 0}, {-1, 48}, {64, -1}, {0, 0}};
    for (const auto& size : sizes) {
        EXPECT_EQ(tovuCreateWindow(size[0], size[1], "t", nullptr, nullptr), nullptr);
        EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE, "Invalid window size"))
            << size[0] << "x" << size[1];
    }
    EXPECT_EQ(_tovu.windowListHead, nullptr);
    // The rejection has to come from the core itself: even a CreateWindow call followed by a
    // clean-up would leave a record here.
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(WindowTest, NullTitleIsRejectedBeforeAnything) {
    EXPECT_EQ(tovuCreateWindow(64, 48, nullptr, nullptr, nullptr), nullptr);
    EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE, "Invalid window title"));
    EXPECT_EQ(_tovu.windowListHead, nullptr);
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(WindowTest, InvalidContextRequestAllocatesNothing) {
    // The hint call stores the value without complaint. The single error expected below comes from
    // tovuCreateWindow, which checks the stored hints before it allocates.
    tovuWindowHint(TOVU_CLIENT_API, 0x12345);
    EXPECT_EQ(create(), nullptr);
    EXPECT_TRUE(reportedOnly(TOVU_INVALID_ENUM, "Invalid client API"));
    EXPECT_EQ(_tovu.windowListHead, nullptr);
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(WindowTest, CreationKeepsThePreviouslyCurrentContext) {
    TovuWindow* first = create();
    ASSERT_NE(first, nullptr);
    tovuMakeContextCurrent(first);
    // Drops what the first window's creation and activation recorded, so that the lists and the
    // clear count below belong to the second creation alone.
    fake.calls.clear();
    fake.glClearCount = 0;

    TovuWindow* second = create();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(reportedNothing());
    // The new context must be current while its version is read and its first frame is cleared and
    // swapped. Only then is w1 made current again, and the window is shown last. The names w1 and
    // w2 follow the order of creation.
    EXPECT_EQ(creationCalls(), (Calls{"CreateWindow:w2", "MakeContextCurrent:w2", "SwapBuffers:w2",
                                      "MakeContextCurrent:w1", "ShowWindow:w2"}));
    // Exactly one clear, and in the new context: a clear issued after switching back would have
    // wiped the first window's picture instead.
    EXPECT_EQ(fake.glClearCount, 1);
    EXPECT_EQ(fake.clearedContext, second);
    EXPECT_EQ(fake.current, first);
    EXPECT_EQ(tovuGetCurrentContext(), first);

    // Newest first; the live context was read into the record.
    EXPECT_EQ(_tovu.windowListHead, second);
    EXPECT_EQ(second->next, first);
    EXPECT_EQ(second->cursorMode, TOVU_CURSOR_NORMAL);
    // No version was asked for in this test, so 4 and 5 can only come from the context that the
    // fake provides.
    EXPECT_EQ(tovuGetWindowAttrib(second, TOVU_CONTEXT_VERSION_MAJOR), 4);
    EXPECT_EQ(tovuGetWindowAttrib(second, TOVU_CONTEXT_VERSION_MINOR), 5);
    EXPECT_EQ(tovuGetWindowAttrib(second, TOVU_CLIENT_API), TOVU_OPENGL_API);
}

TEST_F(WindowTest, CreationWithoutCurrentContextLeavesNoneCurrent) {
    TovuWindow* window = create();
    ASSERT_NE(window, nullptr);
    // With nothing current beforehand, the restoring step still happens as an explicit call with
    // null. Skipping it would leave the new window's context current on the caller's thread.
    EXPECT_EQ(creationCalls(), (Calls{"CreateWindow:w1", "MakeContextCurrent:w1", "SwapBuffers:w1",
                                      "MakeContextCurrent:null", "ShowWindow:w1"}));
    EXPECT_EQ(fake.current, nullptr);
}

// One way for a creation to fail. The script is a plain function pointer, so its lambda captures
// nothing and works on the global fake and on the hints. A null description means that no error
// report is checked, and code is then unused.
struct FailureCase {
    const char* name;
    void (*script)();
    int code;
    const char* description;
    bool contextWasMadeCurrent;
};

const FailureCase failureCases[] = {
    {"backend", [] { fake.createWindowFails = true; }, 0, nullptr, false},
    {"unreadable version", [] { fake.glVersion = nullptr; }, TOVU_PLATFORM_ERROR,
     "Failed to retrieve context version string", true},
    {"version too low",
     [] {
         // The context reports 2.1 while 3.3 is asked for. This can only be noticed after the
         // context was made current and its version string read.
         fake.glVersion = "2.1.0";
         tovuWindowHint(TOVU_CONTEXT_VERSION_MAJOR, 3);
         tovuWindowHint(TOVU_CONTEXT_VERSION_MINOR, 3);
     },
     TOVU_VERSION_UNAVAILABLE, "The requested client API version is unavailable", true},
};

TEST_F(WindowTest, EveryFailureRestoresTheRememberedContext) {
    for (bool withPrevious : {true, false}) {
        for (const FailureCase& failure : failureCases) {
            SCOPED_TRACE(std::string(failure.name) + (withPrevious ? ", previous" : ", none"));
            // Every combination starts from a new library state and a reset fake. Otherwise a
            // script's change, such as the null version string, would reach the next case, and
            // window names would not start at w1 again.
            tovuTerminate();
            fakeReset();
            ASSERT_TRUE(tovuInit());
            TovuWindow* previous = nullptr;
            if (withPrevious) {
                // Made before the script runs, while the fake still works normally; afterwards
                // this creation would fail too.
                previous = create();
                ASSERT_NE(previous, nullptr);
                tovuMakeContextCurrent(previous);
            }
            failure.script();
            fake.calls.clear();
            reportedErrors().clear();

            EXPECT_EQ(create(), nullptr);
            if (failure.description) {
                EXPECT_TRUE(reportedOnly(failure.code, failure.description));
            }

            // Names count creations: with a previous window the failing one is w2, without it the
            // failing one is w1 and there is nothing to return to.
            const std::string prev = withPrevious ? "w1" : "null";
            const std::string made = withPrevious ? "w2" : "w1";
            Calls expected{"CreateWindow:" + made};
            // For a version failure with a previous window the full list is CreateWindow:w2,
            // MakeContextCurrent:w2, MakeContextCurrent:null, DestroyWindow:w2,
            // MakeContextCurrent:w1. SwapBuffers and ShowWindow are missing because creation stops
            // before both.
            if (failure.contextWasMadeCurrent) {
                expected.push_back("MakeContextCurrent:" + made);
                expected.push_back("MakeContextCurrent:null");  // released by the destruction
            }
            // Expected even when the backend's own CreateWindow failed, so a backend's
            // DestroyWindow must cope with a window that was only partly made.
            expected.push_back("DestroyWindow:" + made);
            expected.push_back("MakeContextCurrent:" + prev);
            EXPECT_EQ(creationCalls(), expected);
            EXPECT_EQ(fake.current, previous);
            // The failed window must be unlinked again, leaving the head on the earlier window or
            // on null.
            EXPECT_EQ(_tovu.windowListHead, previous);
            EXPECT_EQ(windowCount(), withPrevious ? 1 : 0);
        }
    }
}

// The call is stored up to its colon, and the test appends the window's name.
struct ShowCase {
    int visible, focused;
    const char* call;  // null: stays hidden
};

TEST_F(WindowTest, VisibleAndFocusedHintsChooseShowUnhideOrHidden) {
    // The focused hint matters only for a visible window: it chooses between ShowWindow and
    // UnhideWindow, while both hidden rows expect no call at all.
    const ShowCase cases[] = {
        {1, 1, "ShowWindow:"}, {1, 0, "UnhideWindow:"}, {0, 1, nullptr}, {0, 0, nullptr}};
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "visible " << c.visible << " focused " << c.focused);
        tovuWindowHint(TOVU_VISIBLE, c.visible);
        tovuWindowHint(TOVU_FOCUSED, c.focused);
        // The windows of earlier rounds stay open, so their calls are dropped here and the current
        // window's name is looked up with fakeName.
        fake.calls.clear();
        TovuWindow* window = create();
        ASSERT_NE(window, nullptr);
        // HideWindow is included so that a window shown and then hidden again would not pass for
        // one that stayed hidden.
        const Calls shown = callsWith({"ShowWindow", "UnhideWindow", "HideWindow"});
        if (c.call)
            EXPECT_EQ(shown, Calls{c.call + fakeName(window)});
        else
            EXPECT_TRUE(shown.empty());
        EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_VISIBLE), c.call ? 1 : 0);
        // Showing comes last, after the previous context is back.
        if (c.call) {
            EXPECT_EQ(fake.calls.back(), c.call + fakeName(window));
        }
    }
}

TEST_F(WindowTest, FullScreenWindowStartsWithCentredCursorAndIsNotShownByTheCore) {
    // The hint asks for a hidden window, yet the last check of this test finds it visible: full
    // screen overrides the hint.
    tovuWindowHint(TOVU_VISIBLE, 0);
    // Odd sizes pin down the rounding: 641 / 2 and 481 / 2 are cut to 320 and 240 by integer
    // division.
    TovuWindow* window = create(641, 481, tovuGetPrimaryMonitor());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(creationCalls(),
              (Calls{"CreateWindow:w1", "MakeContextCurrent:w1", "SwapBuffers:w1",
                     "MakeContextCurrent:null", "GetWindowSize:wh", "SetCursorPos:320,240"}));
    // The centre must be stored in the core's record as well as in the fake's cursor, so that both
    // agree on where the cursor starts.
    EXPECT_EQ(window->cursorPosX, 320.0);
    EXPECT_EQ(window->cursorPosY, 240.0);
    EXPECT_EQ(window->fake.cursorX, 320.0);
    EXPECT_EQ(window->fake.cursorY, 240.0);

    // Showing, hiding and moving do not apply to a full-screen window.
    fake.calls.clear();
    // Showing and hiding are ignored silently, whereas moving reports an error. None of the three
    // reaches the backend.
    tovuShowWindow(window);
    tovuHideWindow(window);
    EXPECT_TRUE(reportedNothing());
    tovuSetWindowPos(window, 10, 10);
    EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE, "Full screen windows cannot be moved"));
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_VISIBLE), 1);
}

// What the application's callbacks saw, in order.
std::vector<std::string> seen;

TEST_F(WindowTest, DestructionSilencesCallbacksReleasesContextAndFocus) {
    // A second window stays alive so that the list is not empty after the destruction and its
    // remaining link can be checked.
    TovuWindow* other = create();
    TovuWindow* window = create();
    ASSERT_NE(window, nullptr);
    tovuMakeContextCurrent(window);
    // Enters through the function a backend uses to report focus, which makes this window the
    // focused one in the core.
    _tovuInputWindowFocus(window, true);
    // The key stays down, so a release generated when the focus goes would have something to
    // report and would put "key" into the list.
    _tovuInputKey(window, TOVU_KEY_A, 30, TOVU_PRESS, 0);
    seen.clear();
    tovuSetWindowFocusCallback(
        window, [](TovuWindow*, int f) { seen.push_back("focus" + std::to_string(f)); });
    tovuSetKeyCallback(window, [](TovuWindow*, int, int, int, int) { seen.push_back("key"); });
    tovuSetWindowCloseCallback(window, [](TovuWindow*) { seen.push_back("close"); });
    tovuSetWindowSizeCallback(window, [](TovuWindow*, int, int) { seen.push_back("size"); });
    // Runs inside the backend's DestroyWindow. By then the core must already have released the
    // context, cleared the focus and detached the callbacks. The reports sent from here would
    // otherwise land in seen.
    fake.duringDestroy = [](TovuWindow* w) {
        // The backend may still report events while the native window goes away.
        EXPECT_EQ(fake.current, nullptr);
        EXPECT_EQ(_tovu.focusedWindow, nullptr);
        _tovuInputWindowFocus(w, false);
        _tovuInputWindowCloseRequest(w);
        _tovuInputWindowSize(w, 1, 1);
    };
    fake.calls.clear();

    tovuDestroyWindow(window);
    EXPECT_TRUE(seen.empty());
    // The context is released before the native window goes, never after it.
    EXPECT_EQ(callsWith({"MakeContextCurrent", "DestroyWindow"}),
              (Calls{"MakeContextCurrent:null", "DestroyWindow:w2"}));
    EXPECT_EQ(_tovu.focusedWindow, nullptr);
    EXPECT_EQ(tovuGetCurrentContext(), nullptr);
    EXPECT_EQ(_tovu.windowListHead, other);
    EXPECT_EQ(other->next, nullptr);
    // The other window is still open, and the hook must not run when that one is destroyed later.
    fake.duringDestroy = nullptr;
}

TEST_F(WindowTest, DestroyingAnotherWindowKeepsContextAndFocus) {
    TovuWindow* oldest = create();
    // The list runs newest, middle, oldest. Removing an inner entry means relinking its
    // predecessor, which changing the head alone would not do.
    TovuWindow* middle = create();
    TovuWindow* newest = create();
    // Context and focus sit on two different windows, neither of them the one destroyed, so
    // clearing either without comparing windows would be noticed.
    tovuMakeContextCurrent(newest);
    _tovuInputWindowFocus(oldest, true);
    fake.calls.clear();

    tovuDestroyWindow(middle);
    EXPECT_EQ(callsWith({"MakeContextCurrent", "DestroyWindow"}), Calls{"DestroyWindow:w2"});
    EXPECT_EQ(fake.current, newest);
    EXPECT_EQ(_tovu.focusedWindow, oldest);
    EXPECT_EQ(_tovu.windowListHead, newest);
    EXPECT_EQ(newest->next, oldest);

    fake.calls.clear();
    // Null is accepted quietly: no backend call and no error. The size test below relies on this
    // when a creation was refused.
    tovuDestroyWindow(nullptr);
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(reportedNothing());
}

TEST_F(WindowTest, CloseFlagAndUserPointer) {
    TovuWindow* window = create();
    EXPECT_EQ(tovuWindowShouldClose(window), 0);
    tovuSetWindowShouldClose(window, 1);
    EXPECT_EQ(tovuWindowShouldClose(window), 1);
    tovuSetWindowShouldClose(window, 0);
    EXPECT_EQ(tovuWindowShouldClose(window), 0);

    EXPECT_EQ(tovuGetWindowUserPointer(window), nullptr);
    // The library only has to hand the same address back, so a local variable will do.
    int anchor = 0;
    tovuSetWindowUserPointer(window, &anchor);
    EXPECT_EQ(tovuGetWindowUserPointer(window), &anchor);
}

TEST_F(WindowTest, TitleGoesToTheBackendAndNullIsRejected) {
    TovuWindow* window = create();
    fake.calls.clear();
    // Characters outside ASCII show that the UTF-8 bytes reach the backend unchanged.
    tovuSetWindowTitle(window, "Ünïcode");
    EXPECT_EQ(fake.calls, Calls{"SetWindowTitle:w1:Ünïcode"});
    fake.calls.clear();
    tovuSetWindowTitle(window, nullptr);
    EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE, "Invalid window title"));
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(WindowTest, GeometryQueriesPassNullOutputsThrough) {
    TovuWindow* window = create(200, 100);
    tovuSetWindowPos(window, 7, 9);
    fake.calls.clear();

    // Starting at -1, which is none of the expected answers, shows that each output was really
    // written.
    int x = -1, y = -1, w = -1, h = -1;
    tovuGetWindowPos(window, &x, &y);
    tovuGetWindowSize(window, &w, &h);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);
    // The fake notes a letter for each output given and a dash for each null, so this call is
    // recorded as "w-".
    tovuGetFramebufferSize(window, &w, nullptr);
    EXPECT_EQ(w, 200);
    int left = -1, top = -1, right = -1, bottom = -1;
    tovuGetWindowFrameSize(window, &left, &top, &right, &bottom);
    EXPECT_EQ(left + top + right + bottom, 23);

    // The core does not filter null outputs: the calls still reach the backend, as "--", so every
    // backend has to check each pointer before writing.
    tovuGetWindowPos(window, nullptr, nullptr);
    tovuGetWindowSize(window, nullptr, nullptr);
    tovuGetFramebufferSize(window, nullptr, nullptr);
    tovuGetWindowFrameSize(window, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(fake.calls, (Calls{"GetWindowPos:xy", "GetWindowSize:wh", "GetFramebufferSize:w-",
                                 "GetWindowFrameSize", "GetWindowPos:--", "GetWindowSize:--",
                                 "GetFramebufferSize:--", "GetWindowFrameSize"}));
    EXPECT_TRUE(reportedNothing());
}

TEST_F(WindowTest, SetWindowSizeRejectsNonPositiveSizesWithoutChangingAnything) {
    TovuWindow* windowed = create(200, 100);
    TovuWindow* full = create(640, 480, tovuGetPrimaryMonitor());
    // Resizing a full-screen window also changes its desired video mode, so the size must be
    // checked before that field is written. This copy shows whether it was.
    const TovuVidMode before = full->videoMode;
    fake.calls.clear();

    const int sizes[][2] = {{0, 100}, {100, 0}, {-5, 100}, {100, -5}};
    // Both kinds of window are tried, since only the full-screen one has a desired mode that a
    // late check could spoil.
    for (TovuWindow* window : {windowed, full}) {
        for (const auto& size : sizes) {
            tovuSetWindowSize(window, size[0], size[1]);
            EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE, "Invalid window size"))
                << size[0] << "x" << size[1];
        }
    }
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(std::memcmp(&full->videoMode, &before, sizeof(before)), 0);
    EXPECT_EQ(windowed->fake.width, 200);
}

// The largest window any backend holds: 32767 a side (16-bit signed coordinates) and 2^29
// pixels (a four-byte buffer below 2 GiB). Beyond, the backends end the process or wrap.
TEST_F(WindowTest, SizesBeyondWhatWindowSystemsHoldAreRejectedBeforeAnything) {
    struct Case {
        int width, height;
        bool accepted;
    };
    // 32767 x 16384 is 536854528 pixels, just under 2^29 = 536870912; one row more gives 536887295
    // and is refused. 65536 and 65537 would become 0 and 1 if cut to 16 bits. INT_MAX on both
    // sides overflows a 32-bit product, so the pixel check must not rely on one.
    const Case cases[] = {
        {32767, 16, true},     {16, 32767, true},     {32768, 16, false},
        {16, 32768, false},    {65536, 100, false},   {65537, 100, false},
        {32767, 16384, true},  {16384, 32767, true},  {32767, 16385, false},
        {32768, 32768, false}, {32767, 32767, false}, {INT_MAX, INT_MAX, false},
    };
    TovuWindow* windowed = create(200, 100);
    TovuWindow* full = create(640, 480, tovuGetPrimaryMonitor());
    ASSERT_NE(windowed, nullptr);
    ASSERT_NE(full, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        fake.calls.clear();
        TovuWindow* created = tovuCreateWindow(c.width, c.height, "t", nullptr, nullptr);
        EXPECT_EQ(created != nullptr, c.accepted);
        EXPECT_EQ(fakeCalls("CreateWindow"), c.accepted ? 1 : 0);
        if (!c.accepted) {
            EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE, "Invalid window size"));
        }
        // A refused size leaves null here, which tovuDestroyWindow ignores. An accepted window is
        // removed before the next round.
        tovuDestroyWindow(created);

        for (TovuWindow* window : {windowed, full}) {
            // Taken anew for each window and size, because an accepted size changes the
            // full-screen window's mode and an older copy would no longer match.
            const TovuVidMode before = full->videoMode;
            fake.calls.clear();
            tovuSetWindowSize(window, c.width, c.height);
            EXPECT_EQ(fakeCalls("SetWindowSize"), c.accepted ? 1 : 0);
            if (!c.accepted) {
                EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE, "Invalid window size"));
                EXPECT_EQ(std::memcmp(&full->videoMode, &before, sizeof(before)), 0);
            }
        }
    }
    EXPECT_TRUE(reportedNothing());
}

// Titles are cut at a character boundary: never inside a multi-byte sequence.
TEST(Utf8Prefix, CutsAtCharacterBoundaries) {
    // Both limit and expected count bytes, not characters.
    struct Case {
        const char* text;
        size_t limit, expected;
    };
    // Two euro signs take six bytes. With a limit of 5 the second one does not fit, so the cut
    // falls back to 3. A four-byte character with a limit of 3 leaves nothing, which gives 0.
    const Case cases[] = {
        {"abc", 3, 3},
        {"abc", 10, 3},
        {"abc", 2, 2},
        {"", 0, 0},
        {"a\xC3\xA9", 2, 1},  // é needs both its bytes
        {"a\xC3\xA9", 3, 3},
        {"\xE2\x82\xAC\xE2\x82\xAC", 5, 3},  // two euro signs
        {"\xF0\x9F\x98\x80x", 3, 0},         // a four-byte character
        {"\xF0\x9F\x98\x80x", 4, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(_tovuUtf8PrefixLength(c.text, c.limit), c.expected)
            << '"' << c.text << "\" limit " << c.limit;
}

TEST_F(WindowTest, SetWindowSizeOfFullScreenWindowUpdatesDesiredMode) {
    // Set before creation, where the rate becomes part of the full-screen window's desired mode.
    tovuWindowHint(TOVU_REFRESH_RATE, 60);
    TovuWindow* full = create(640, 480, tovuGetPrimaryMonitor());
    TovuWindow* windowed = create(200, 100);
    fake.calls.clear();

    tovuSetWindowSize(full, 1024, 768);
    // The new width and height go in while the rate of 60 from the hint survives the resize.
    const TovuVidMode expected{1024, 768, 8, 8, 8, 60};
    EXPECT_EQ(std::memcmp(&full->videoMode, &expected, sizeof(expected)), 0);
    tovuSetWindowSize(windowed, 300, 150);
    // A windowed window has no desired mode, so its field stays 0 while the new size still goes to
    // the backend.
    EXPECT_EQ(windowed->videoMode.width, 0);
    EXPECT_EQ(fake.calls, (Calls{"SetWindowSize:1024x768", "SetWindowSize:300x150"}));
}

TEST_F(WindowTest, IconifyRestoreShowHide) {
    TovuWindow* window = create();
    TovuWindow* full = create(640, 480, tovuGetPrimaryMonitor());
    fake.calls.clear();
    tovuIconifyWindow(window);
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_ICONIFIED), 1);
    tovuRestoreWindow(window);
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_ICONIFIED), 0);
    tovuHideWindow(window);
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_VISIBLE), 0);
    tovuShowWindow(window);
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_VISIBLE), 1);
    // Unlike showing and hiding, iconifying and restoring do reach the backend for a full-screen
    // window.
    tovuIconifyWindow(full);
    tovuRestoreWindow(full);
    // The list is exact, so the attribute queries in between must not leave any record.
    EXPECT_EQ(fake.calls, (Calls{"IconifyWindow:w1", "RestoreWindow:w1", "HideWindow:w1",
                                 "ShowWindow:w1", "IconifyWindow:w2", "RestoreWindow:w2"}));
}

TEST_F(WindowTest, AttributesAnswerRecordOrLiveState) {
    tovuWindowHint(TOVU_DECORATED, 0);
    tovuWindowHint(TOVU_FLOATING, 1);
    tovuWindowHint(TOVU_RESIZABLE, 0);
    tovuWindowHint(TOVU_AUTO_ICONIFY, 0);
    // Parsed as major 3, minor 3 and revision 7; the text after the numbers is ignored.
    fake.glVersion = "3.3.7 Fake";
    fake.glIntegers[0x821E] = 0x3;  // forward compatible and debug
    fake.glIntegers[0x9126] = 0x1;  // core profile
    TovuWindow* window = create();
    ASSERT_NE(window, nullptr);
    // Set directly in the fake, without telling the core, so the answer for TOVU_FOCUSED has to
    // come from the backend.
    window->fake.focused = 1;

    const struct {
        int token;
        int answer;
    } fromCreation[] = {
        {TOVU_FOCUSED, 1},
        {TOVU_ICONIFIED, 0},
        {TOVU_RESIZABLE, 0},
        {TOVU_VISIBLE, 1},
        {TOVU_DECORATED, 0},
        {TOVU_FLOATING, 1},
        {TOVU_CLIENT_API, TOVU_OPENGL_API},
        {TOVU_CONTEXT_VERSION_MAJOR, 3},
        {TOVU_CONTEXT_VERSION_MINOR, 3},
        {TOVU_CONTEXT_REVISION, 7},
        {TOVU_OPENGL_FORWARD_COMPAT, 1},
        {TOVU_OPENGL_DEBUG_CONTEXT, 1},
        {TOVU_OPENGL_PROFILE, TOVU_OPENGL_CORE_PROFILE},
    };
    for (const auto& attrib : fromCreation)
        EXPECT_EQ(tovuGetWindowAttrib(window, attrib.token), attrib.answer)
            << "0x" << std::hex << attrib.token;

    // Distinct values in every context field show that each token reads its own.
    window->context.api = 101;
    window->context.major = 102;
    window->context.minor = 103;
    window->context.revision = 104;
    window->context.robustness = 105;
    window->context.profile = 106;
    window->context.release = 107;
    // Debug keeps its true value from creation, so the two flags now differ and mixing them up
    // would show.
    window->context.forward = false;
    // Numbers such as 101 are no real API or profile values: the query returns the field as
    // stored, without checking it.
    const struct {
        int token;
        int answer;
    } fields[] = {
        {TOVU_CLIENT_API, 101},
        {TOVU_CONTEXT_VERSION_MAJOR, 102},
        {TOVU_CONTEXT_VERSION_MINOR, 103},
        {TOVU_CONTEXT_REVISION, 104},
        {TOVU_CONTEXT_ROBUSTNESS, 105},
        {TOVU_OPENGL_PROFILE, 106},
        {TOVU_CONTEXT_RELEASE_BEHAVIOR, 107},
        {TOVU_OPENGL_FORWARD_COMPAT, 0},
        {TOVU_OPENGL_DEBUG_CONTEXT, 1},
    };
    for (const auto& attrib : fields)
        EXPECT_EQ(tovuGetWindowAttrib(window, attrib.token), attrib.answer)
            << "0x" << std::hex << attrib.token;
    EXPECT_TRUE(reportedNothing());

    // Live answers follow the backend.
    window->fake.focused = 0;
    // Both states are now the reverse of the earlier answers, so a value remembered from the first
    // query would fail.
    window->fake.iconified = 1;
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_FOCUSED), 0);
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_ICONIFIED), 1);

    // Stored but not an attribute, hints of the framebuffer, and nonsense.
    EXPECT_FALSE(window->autoIconify);
    for (int token : {TOVU_AUTO_ICONIFY, TOVU_SCALE_TO_MONITOR, TOVU_RED_BITS, TOVU_SAMPLES,
                      TOVU_REFRESH_RATE, 0, -1}) {
        // An unknown token also answers 0, the same as an attribute that is off. Only the reported
        // error tells the two apart.
        EXPECT_EQ(tovuGetWindowAttrib(window, token), 0);
        EXPECT_TRUE(reportedOnly(TOVU_INVALID_ENUM, "Invalid window attribute"))
            << "0x" << std::hex << token;
    }
}

}  // namespace

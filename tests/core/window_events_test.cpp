// Window event intake, callback setters and event pumping.
#include "core_fixture.h"

#include <cstring>

namespace {

using Calls = std::vector<std::string>;

// What the application's callbacks saw, in order.
std::vector<std::string> seen;

std::string str(int a) {
    return std::to_string(a);
}

class WindowEventsTest : public CoreTest {
protected:
    TovuWindow* window = nullptr;

    // The base has to initialise the library before a window can be created. The backend log is
    // cleared last, so a test sees only the calls it causes itself. The callbacks are captureless
    // lambdas that cannot reach the fixture, so they write to the file-level seen, which is
    // emptied here between tests.
    void SetUp() override {
        CoreTest::SetUp();
        seen.clear();
        window = tovuCreateWindow(64, 48, "events", nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        fake.calls.clear();
    }

    // Call this after the events that only prepare a state: what arrives earlier has no callback
    // to record it.
    void recordFocusKeysAndButtons() {
        tovuSetWindowFocusCallback(window,
                                   [](TovuWindow*, int f) { seen.push_back("focus " + str(f)); });
        tovuSetKeyCallback(window, [](TovuWindow*, int key, int scancode, int action, int mods) {
            seen.push_back("key " + str(key) + " " + str(scancode) + " " + str(action) + " " +
                           str(mods));
        });
        tovuSetMouseButtonCallback(window, [](TovuWindow*, int button, int action, int mods) {
            seen.push_back("button " + str(button) + " " + str(action) + " " + str(mods));
        });
    }
};

TEST_F(WindowEventsTest, FocusLossReleasesHeldKeysThenButtonsAfterTheFocusCallback) {
    _tovuInputWindowFocus(window, true);
    EXPECT_EQ(_tovu.focusedWindow, window);
    _tovuInputKey(window, TOVU_KEY_Z, 52, TOVU_PRESS, TOVU_MOD_SHIFT);
    _tovuInputKey(window, TOVU_KEY_A, 38, TOVU_PRESS, TOVU_MOD_SHIFT);
    _tovuInputKey(window, TOVU_KEY_MENU, 135, TOVU_PRESS, 0);
    _tovuInputKey(window, TOVU_KEY_SPACE, 65, TOVU_PRESS, 0);
    _tovuInputKey(window, TOVU_KEY_SPACE, 65, TOVU_RELEASE, 0);  // already up again
    _tovuInputMouseClick(window, TOVU_MOUSE_BUTTON_8, TOVU_PRESS, 0);
    _tovuInputMouseClick(window, TOVU_MOUSE_BUTTON_LEFT, TOVU_PRESS, TOVU_MOD_CONTROL);
    recordFocusKeysAndButtons();

    _tovuInputWindowFocus(window, false);
    // Releases come in ascending key code, not in the order pressed: Z went down before A, yet 65
    // precedes 90. Buttons do the same, 0 before 7. Scancode and modifiers are 0, not the 38 and
    // TOVU_MOD_SHIFT given when A was pressed.
    EXPECT_EQ(seen, (Calls{"focus 0", "key 65 0 0 0", "key 90 0 0 0", "key 348 0 0 0",
                           "button 0 0 0", "button 7 0 0"}));
    EXPECT_EQ(_tovu.focusedWindow, nullptr);
    EXPECT_EQ(tovuGetKey(window, TOVU_KEY_A), TOVU_RELEASE);
    EXPECT_EQ(tovuGetMouseButton(window, TOVU_MOUSE_BUTTON_8), TOVU_RELEASE);

    // The real release arriving later finds the key up and is dropped.
    seen.clear();
    _tovuInputKey(window, TOVU_KEY_A, 38, TOVU_RELEASE, 0);
    EXPECT_TRUE(seen.empty());
}

TEST_F(WindowEventsTest, FocusLossUnderStickyModesLeavesTheStickMarker) {
    tovuSetInputMode(window, TOVU_STICKY_KEYS, 1);
    tovuSetInputMode(window, TOVU_STICKY_MOUSE_BUTTONS, 1);
    _tovuInputWindowFocus(window, true);
    _tovuInputKey(window, TOVU_KEY_A, 38, TOVU_PRESS, 0);
    _tovuInputKey(window, TOVU_KEY_B, 56, TOVU_PRESS, 0);
    _tovuInputKey(window, TOVU_KEY_B, 56, TOVU_RELEASE, 0);  // stick marker, unread
    _tovuInputMouseClick(window, TOVU_MOUSE_BUTTON_RIGHT, TOVU_PRESS, 0);
    recordFocusKeysAndButtons();

    _tovuInputWindowFocus(window, false);
    // B was already released: only what was held is reported.
    EXPECT_EQ(seen, (Calls{"focus 0", "key 65 0 0 0", "button 1 0 0"}));
    for (int key : {TOVU_KEY_A, TOVU_KEY_B}) {
        // Reading changes the state: the first call answers the marker as TOVU_PRESS and clears
        // it, the second finds the key up. This holds for A, released by the focus loss, as for B,
        // released by its own event.
        EXPECT_EQ(tovuGetKey(window, key), TOVU_PRESS);
        EXPECT_EQ(tovuGetKey(window, key), TOVU_RELEASE);
    }
    EXPECT_EQ(tovuGetMouseButton(window, TOVU_MOUSE_BUTTON_RIGHT), TOVU_PRESS);
    EXPECT_EQ(tovuGetMouseButton(window, TOVU_MOUSE_BUTTON_RIGHT), TOVU_RELEASE);
}

TEST_F(WindowEventsTest, FocusLossOfAnotherWindowStillClearsTheFocusedWindow) {
    TovuWindow* other = tovuCreateWindow(64, 48, "other", nullptr, nullptr);
    _tovuInputWindowFocus(window, true);
    // The intake clears focusedWindow without comparing it with the window that lost focus. A loss
    // delivered after another window's gain therefore leaves no focused window, while loss first
    // and gain second ends with the new one.
    _tovuInputWindowFocus(other, false);
    EXPECT_EQ(_tovu.focusedWindow, nullptr);
    _tovuInputWindowFocus(other, true);
    EXPECT_EQ(_tovu.focusedWindow, other);
}

TEST_F(WindowEventsTest, FocusGainReportsOne) {
    recordFocusKeysAndButtons();
    _tovuInputWindowFocus(window, true);
    EXPECT_EQ(seen, Calls{"focus 1"});
}

TEST_F(WindowEventsTest, CloseRequestSetsTheFlagBeforeTheCallback) {
    _tovuInputWindowCloseRequest(window);
    EXPECT_EQ(tovuWindowShouldClose(window), 1);

    // Cleared first, so the 1 the callback reads can only come from the second request.
    tovuSetWindowShouldClose(window, 0);
    tovuSetWindowCloseCallback(window, [](TovuWindow* w) {
        seen.push_back("close with flag " + str(tovuWindowShouldClose(w)));
        tovuSetWindowShouldClose(w, 0);  // the application cancels the request
    });
    _tovuInputWindowCloseRequest(window);
    EXPECT_EQ(seen, Calls{"close with flag 1"});
    // The callback's 0 survives, so the intake does not write the flag again after calling it.
    EXPECT_EQ(tovuWindowShouldClose(window), 0);
}

TEST_F(WindowEventsTest, PassThroughIntakeReachesItsOwnCallbackUnchanged) {
    tovuSetWindowPosCallback(
        window, [](TovuWindow*, int x, int y) { seen.push_back("pos " + str(x) + " " + str(y)); });
    tovuSetWindowSizeCallback(
        window, [](TovuWindow*, int w, int h) { seen.push_back("size " + str(w) + " " + str(h)); });
    tovuSetFramebufferSizeCallback(window, [](TovuWindow*, int w, int h) {
        seen.push_back("fbsize " + str(w) + " " + str(h));
    });
    tovuSetWindowIconifyCallback(window,
                                 [](TovuWindow*, int i) { seen.push_back("iconify " + str(i)); });
    tovuSetWindowRefreshCallback(window, [](TovuWindow*) { seen.push_back("refresh"); });

    // The two numbers in a call differ and each callback has its own label, so swapped arguments
    // or a wrong callback show in the text.
    _tovuInputWindowPos(window, -20, 30);
    _tovuInputWindowSize(window, 640, 480);
    _tovuInputFramebufferSize(window, 1280, 960);
    _tovuInputWindowIconify(window, 1);
    _tovuInputWindowIconify(window, 0);
    _tovuInputWindowDamage(window);
    EXPECT_EQ(seen, (Calls{"pos -20 30", "size 640 480", "fbsize 1280 960", "iconify 1",
                           "iconify 0", "refresh"}));
}

TEST_F(WindowEventsTest, IntakeWithoutCallbacksDoesNothing) {
    _tovuInputWindowPos(window, 1, 2);
    _tovuInputWindowSize(window, 1, 2);
    _tovuInputFramebufferSize(window, 1, 2);
    _tovuInputWindowIconify(window, 1);
    _tovuInputWindowDamage(window);
    _tovuInputWindowFocus(window, true);
    _tovuInputWindowFocus(window, false);
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(reportedNothing());
}

using AnyFun = void (*)();
constexpr int slotCount = sizeof(TovuWindowCallbacks) / sizeof(AnyFun);

struct Setter {
    const char* name;
    int slot;  // index in TovuWindowCallbacks
    AnyFun (*set)(TovuWindow*, AnyFun);
};

template <typename Fun, Fun (*setter)(TovuWindow*, Fun)>
AnyFun setAs(TovuWindow* window, AnyFun callback) {
    return reinterpret_cast<AnyFun>(setter(window, reinterpret_cast<Fun>(callback)));
}

#define SETTER(name, Fun, slot) \
    { #name, slot, setAs < Fun, name> }
const Setter setters[] = {
    SETTER(tovuSetWindowPosCallback, TovuWindowPosFun, 0),
    SETTER(tovuSetWindowSizeCallback, TovuWindowSizeFun, 1),
    SETTER(tovuSetWindowCloseCallback, TovuWindowCloseFun, 2),
    SETTER(tovuSetWindowRefreshCallback, TovuWindowRefreshFun, 3),
    SETTER(tovuSetWindowFocusCallback, TovuWindowFocusFun, 4),
    SETTER(tovuSetWindowIconifyCallback, TovuWindowIconifyFun, 5),
    SETTER(tovuSetFramebufferSizeCallback, TovuFramebufferSizeFun, 6),
    SETTER(tovuSetMouseButtonCallback, TovuMouseButtonFun, 7),
    SETTER(tovuSetCursorPosCallback, TovuCursorPosFun, 8),
    SETTER(tovuSetCursorEnterCallback, TovuCursorEnterFun, 9),
    SETTER(tovuSetScrollCallback, TovuScrollFun, 10),
    SETTER(tovuSetKeyCallback, TovuKeyFun, 11),
    SETTER(tovuSetCharCallback, TovuCharFun, 12),
    SETTER(tovuSetCharModsCallback, TovuCharModsFun, 13),
    SETTER(tovuSetDropCallback, TovuDropFun, 14),
    // Content scale.
    SETTER(tovuSetWindowContentScaleCallback, TovuWindowContentScaleFun, 15),
    SETTER(tovuSetWindowMaximizeCallback, TovuWindowMaximizeFun, 16),
};
#undef SETTER
static_assert(slotCount == sizeof(setters) / sizeof(setters[0]), "every slot has its setter");

// These two serve only as distinct addresses. No event may reach them, since calling a function
// through a pointer of another function type is undefined behaviour.
void firstCallback() {}
void secondCallback() {}

// Copies the record's bytes into a vector of pointers, so that one comparison covers every slot.
std::vector<AnyFun> slots(const TovuWindow* window) {
    std::vector<AnyFun> result(slotCount);
    std::memcpy(result.data(), &window->callbacks, sizeof(window->callbacks));
    return result;
}

TEST_F(WindowEventsTest, EverySetterOwnsExactlyItsSlotAndAnswersThePreviousCallback) {
    for (const Setter& setter : setters) {
        SCOPED_TRACE(setter.name);
        EXPECT_EQ(setter.set(window, firstCallback), nullptr);
        std::vector<AnyFun> expected(slotCount, nullptr);
        expected[setter.slot] = firstCallback;
        // Comparing the whole record catches a setter that writes to a wrong or a second slot:
        // after tovuSetScrollCallback only index 10 may be filled.
        EXPECT_EQ(slots(window), expected);

        EXPECT_EQ(setter.set(window, secondCallback), firstCallback);
        // Null removes a callback and still answers the one removed.
        EXPECT_EQ(setter.set(window, nullptr), secondCallback);
        EXPECT_EQ(slots(window), std::vector<AnyFun>(slotCount, nullptr));
    }
    EXPECT_TRUE(reportedNothing());
}

TEST_F(WindowEventsTest, SettersStoreNothingWhileUninitialised) {
    tovuSetKeyCallback(window, reinterpret_cast<TovuKeyFun>(firstCallback));
    // The flag alone, so that the window record is still there to look at.
    _tovuInitialized = false;
    for (const Setter& setter : setters) {
        EXPECT_EQ(setter.set(window, secondCallback), nullptr) << setter.name;
        EXPECT_TRUE(reportedOnly(TOVU_NOT_INITIALIZED, "The TOVU library is not initialized"));
    }
    _tovuInitialized = true;
    std::vector<AnyFun> expected(slotCount, nullptr);
    // Index 11 is the key callback. It keeps firstCallback although the loop offered it
    // secondCallback, and the other slots stay empty.
    expected[11] = firstCallback;
    EXPECT_EQ(slots(window), expected);
}

TEST_F(WindowEventsTest, PumpingReachesTheBackend) {
    tovuPollEvents();
    tovuWaitEvents();
    tovuPostEmptyEvent();
    EXPECT_EQ(fake.calls, (Calls{"PollEvents", "WaitEvents", "PostEmptyEvent"}));
    EXPECT_TRUE(reportedNothing());
}

TEST_F(WindowEventsTest, WaitAndPostDoNothingWithoutWindows) {
    tovuDestroyWindow(window);
    // Drops the backend calls made by the destruction, so that the log shows only the pumping.
    fake.calls.clear();
    tovuWaitEvents();
    tovuPostEmptyEvent();
    EXPECT_TRUE(fake.calls.empty());
    // Polling is still passed on without a window, unlike waiting and posting.
    tovuPollEvents();
    EXPECT_EQ(fake.calls, Calls{"PollEvents"});
    EXPECT_TRUE(reportedNothing());
}

}  // namespace

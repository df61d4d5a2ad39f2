// A callback may destroy its own window: the intake call that ran it stops touching the record,
// runs no further callback for it and tells the backend the window is gone.
#include "core_fixture.h"
#include "support/every_callback.h"

#include <cstdlib>
#include <functional>

namespace {

using Calls = std::vector<std::string>;

std::vector<std::string> seen;
TovuWindow* destroyed = nullptr;

// Records that a callback ran; for the callbacks that must not run once the window is gone.
constexpr auto note = [](TovuWindow*, auto...) { seen.push_back("late callback"); };

// Destroys the window it is called for; set as any callback (captureless generic lambdas
// convert to every callback type). The freed record's memory is then taken back (the heap
// hands a block of the same size out again) with every slot naming `note`, so that a later use
// of the freed record shows as a late callback even without a memory checker.
void* reused = nullptr;
constexpr auto destroyIt = [](TovuWindow* window, auto...) {
    seen.push_back("destroying");
    destroyed = window;
    tovuDestroyWindow(window);
    auto* record = static_cast<TovuWindow*>(std::calloc(1, sizeof(TovuWindow)));
    TovuWindowCallbacks& c = record->callbacks;
    c.pos = note, c.size = note, c.close = note, c.refresh = note, c.focus = note;
    c.iconify = note, c.fbsize = note, c.mouseButton = note, c.cursorPos = note;
    c.cursorEnter = note, c.scroll = note, c.key = note, c.character = note;
    c.charMods = note, c.drop = note, c.maximize = note;
    reused = record;
};

struct Case {
    const char* name;
    std::function<void(TovuWindow*)> arm;     // puts destroyIt in one slot
    std::function<bool(TovuWindow*)> intake;  // the backend's report that runs it
    int earlier = 0;                          // callbacks the intake runs before that one
};

const char* kPaths[] = {"/tmp/a"};

const Case kCases[] = {
    {"position", [](TovuWindow* w) { tovuSetWindowPosCallback(w, destroyIt); },
     [](TovuWindow* w) { return _tovuInputWindowPos(w, 1, 2); }},
    {"size", [](TovuWindow* w) { tovuSetWindowSizeCallback(w, destroyIt); },
     [](TovuWindow* w) { return _tovuInputWindowSize(w, 3, 4); }},
    {"close", [](TovuWindow* w) { tovuSetWindowCloseCallback(w, destroyIt); },
     [](TovuWindow* w) { return _tovuInputWindowCloseRequest(w); }},
    {"refresh", [](TovuWindow* w) { tovuSetWindowRefreshCallback(w, destroyIt); },
     [](TovuWindow* w) { return _tovuInputWindowDamage(w); }},
    {"focus gained", [](TovuWindow* w) { tovuSetWindowFocusCallback(w, destroyIt); },
     [](TovuWindow* w) { return _tovuInputWindowFocus(w, true); }},
    // Focus loss goes on to release what is held: keys and buttons are down here.
    {"focus lost with keys and buttons held",
     [](TovuWindow* w) { tovuSetWindowFocusCallback(w, destroyIt); },
     [](TovuWindow* w) { return _tovuInputWindowFocus(w, false); }},
    {"key released by focus loss", [](TovuWindow* w) { tovuSetKeyCallback(w, destroyIt); },
     [](TovuWindow* w) { return _tovuInputWindowFocus(w, false); }, 1},
    {"button released by focus loss",
     [](TovuWindow* w) { tovuSetMouseButtonCallback(w, destroyIt); },
     [](TovuWindow* w) { return _tovuInputWindowFocus(w, false); }, 3},
    {"iconify", [](TovuWindow* w) { tovuSetWindowIconifyCallback(w, destroyIt); },
     [](TovuWindow* w) { return _tovuInputWindowIconify(w, 1); }},
    {"maximize", [](TovuWindow* w) { tovuSetWindowMaximizeCallback(w, destroyIt); },
     [](TovuWindow* w) { return _tovuInputWindowMaximize(w, 1); }},
    {"framebuffer size", [](TovuWindow* w) { tovuSetFramebufferSizeCallback(w, destroyIt); },
     [](TovuWindow* w) { return _tovuInputFramebufferSize(w, 5, 6); }},
    {"mouse button", [](TovuWindow* w) { tovuSetMouseButtonCallback(w, destroyIt); },
     [](TovuWindow* w) { return _tovuInputMouseClick(w, TOVU_MOUSE_BUTTON_4, TOVU_PRESS, 0); }},
    {"cursor position", [](TovuWindow* w) { tovuSetCursorPosCallback(w, destroyIt); },
     [](TovuWindow* w) { return _tovuInputCursorMotion(w, 7, 8); }},
    {"cursor enter", [](TovuWindow* w) { tovuSetCursorEnterCallback(w, destroyIt); },
     [](TovuWindow* w) { return _tovuInputCursorEnter(w, 1); }},
    {"scroll", [](TovuWindow* w) { tovuSetScrollCallback(w, destroyIt); },
     [](TovuWindow* w) { return _tovuInputScroll(w, 0, 1); }},
    {"key", [](TovuWindow* w) { tovuSetKeyCallback(w, destroyIt); },
     [](TovuWindow* w) { return _tovuInputKey(w, TOVU_KEY_B, 56, TOVU_PRESS, 0); }},
    // The character callback would follow the char-mods one for this plain character.
    {"char mods", [](TovuWindow* w) { tovuSetCharModsCallback(w, destroyIt); },
     [](TovuWindow* w) { return _tovuInputChar(w, 'x', 0, true); }},
    {"char", [](TovuWindow* w) { tovuSetCharCallback(w, destroyIt); },
     [](TovuWindow* w) { return _tovuInputChar(w, 'x', 0, true); }, 1},
    {"drop", [](TovuWindow* w) { tovuSetDropCallback(w, destroyIt); },
     [](TovuWindow* w) { return _tovuInputDrop(w, 1, kPaths); }},
};

class CallbackDestroysWindowTest : public CoreTest {
protected:
    TovuWindow* window = nullptr;

    void SetUp() override {
        CoreTest::SetUp();
        openWindow();
    }

    // A focused window holding two keys and two buttons, so that focus loss has releases to
    // report after its callback, with every callback noting that it ran.
    void openWindow() {
        seen.clear();
        destroyed = nullptr;
        window = tovuCreateWindow(64, 48, "doomed", nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        _tovuInputWindowFocus(window, true);
        _tovuInputKey(window, TOVU_KEY_A, 38, TOVU_PRESS, 0);
        _tovuInputKey(window, TOVU_KEY_Z, 52, TOVU_PRESS, 0);
        _tovuInputMouseClick(window, TOVU_MOUSE_BUTTON_LEFT, TOVU_PRESS, 0);
        _tovuInputMouseClick(window, TOVU_MOUSE_BUTTON_RIGHT, TOVU_PRESS, 0);
        setEveryCallback(window, note);
    }
};

TEST_F(CallbackDestroysWindowTest, EveryIntakeReportsTheWindowGoneAndStopsThere) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        if (!window) openWindow();
        ASSERT_NE(window, nullptr);
        c.arm(window);
        EXPECT_FALSE(c.intake(window));
        std::free(reused);
        reused = nullptr;
        EXPECT_EQ(destroyed, window);
        Calls expected(c.earlier, "late callback");
        expected.push_back("destroying");
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(_tovu.windowListHead, nullptr);
        EXPECT_EQ(_tovu.focusedWindow, nullptr);
        EXPECT_EQ(_tovu.callbackGuards, nullptr);
        EXPECT_TRUE(reportedNothing());
        window = nullptr;
    }
}

TEST_F(CallbackDestroysWindowTest, SurvivingWindowIsReportedAlive) {
    // Another window destroyed from the callback leaves this one standing.
    static TovuWindow* other;
    other = tovuCreateWindow(64, 48, "other", nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    tovuSetKeyCallback(window, [](TovuWindow*, int, int, int, int) {
        tovuDestroyWindow(other);
        other = nullptr;
    });
    EXPECT_TRUE(_tovuInputKey(window, TOVU_KEY_C, 54, TOVU_PRESS, 0));
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(_tovu.windowListHead, window);

    // No callback set, or one that leaves the window alone: alive.
    tovuSetKeyCallback(window, nullptr);
    EXPECT_TRUE(_tovuInputKey(window, TOVU_KEY_D, 40, TOVU_PRESS, 0));
    EXPECT_TRUE(_tovuInputWindowFocus(window, false));
    // The focus callback, then the releases of both buttons (the key slot is empty now).
    EXPECT_EQ(seen, (Calls{"late callback", "late callback", "late callback"}));
}

// A window created by the callback may take the destroyed one's address: it is still another
// window, and the caller must hear that its own is gone.
TEST_F(CallbackDestroysWindowTest, NewWindowAtTheSameAddressIsNotTakenForTheOldOne) {
    static TovuWindow* replacement;
    replacement = nullptr;
    tovuSetWindowRefreshCallback(window, [](TovuWindow* w) {
        tovuDestroyWindow(w);
        replacement = tovuCreateWindow(64, 48, "replacement", nullptr, nullptr);
    });
    EXPECT_FALSE(_tovuInputWindowDamage(window));
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(_tovu.windowListHead, replacement);
}

// An intake call nested inside a callback (a destroy that makes the window system report focus
// loss, say) keeps the outer caller's answer right.
TEST_F(CallbackDestroysWindowTest, NestedIntakeCallsEachLearnOfTheDestruction) {
    static bool innerAlive;
    innerAlive = true;
    tovuSetWindowPosCallback(
        window, [](TovuWindow* w, int, int) { innerAlive = _tovuInputWindowSize(w, 1, 1); });
    tovuSetWindowSizeCallback(window, destroyIt);
    EXPECT_FALSE(_tovuInputWindowPos(window, 0, 0));
    std::free(reused);
    reused = nullptr;
    EXPECT_FALSE(innerAlive);
    EXPECT_EQ(_tovu.callbackGuards, nullptr);
}

}  // namespace

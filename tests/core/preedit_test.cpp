// Input-method composition in the core: argument checks before the backend, the text input
// mode, cancelling, and what the preedit callback is given for whatever an input method sends.
#include "core_fixture.h"

#include <cstring>

namespace {

// Feeds compositions and settings into the core and checks both of its outputs: what the window's
// callbacks receive and what the fake backend is asked to do. The callbacks append to two
// file-wide lists, which the fixture empties before each of its tests. Compositions enter through
// _tovuInputPreedit, as if from an input method, and come out repaired, cut and clamped. The core
// also remembers whether a composition is shown, so that its end is passed on once, whoever causes
// it.
struct Preedit {
    std::string text;
    int caret, start, length;
    bool operator==(const Preedit&) const = default;
};

// The callbacks are plain functions without captures, so their results have to live outside the
// fixture. This list keeps full arguments, while events keeps the order across preedit, key and
// character callbacks.
std::vector<Preedit> preedits;
std::vector<std::string> events;

// Copies the text, so the records stay valid whatever happens to the pointer after the call. It
// needs a non-null text, even when the input method sent null.
void recordPreedit(TovuWindow*, const char* text, int caret, int start, int length) {
    preedits.push_back({text, caret, start, length});
    events.push_back(std::string("preedit '") + text + "'");
}

class PreeditTest : public CoreTest {
protected:
    TovuWindow* window = nullptr;

    void SetUp() override {
        CoreTest::SetUp();
        preedits.clear();
        events.clear();
        window = tovuCreateWindow(64, 48, "preedit", nullptr, nullptr);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // window unchecked.
        ASSERT_NE(window, nullptr);
        tovuSetPreeditCallback(window, recordPreedit);
        tovuSetCharCallback(window, [](TovuWindow*, unsigned int codepoint) {
            events.push_back("char " + std::to_string(codepoint));
        });
        tovuSetKeyCallback(window, [](TovuWindow*, int key, int, int action, int) {
            events.push_back("key " + std::to_string(key) + " " + std::to_string(action));
        });
        // Drops the calls made by creating the window and installing the callbacks, since the
        // tests compare the complete log.
        fake.calls.clear();
    }

    void show(const char* text) { _tovuInputPreedit(window, text, std::strlen(text), 0, 0, 0); }
};

TEST(PreeditUninitializedTest, EveryEntryIsRefusedWithoutTouchingTheBackend) {
    // There is no fixture here, so the test ends any earlier initialisation itself and installs
    // its own error recorder.
    tovuTerminate();
    fakeReset();
    reportedErrors().clear();
    tovuSetErrorCallback(recordError);
    const char* message = "The TOVU library is not initialized";
    // The window is null in all these calls, so the initialisation check has to come before the
    // window is used.
    EXPECT_EQ(tovuSetPreeditCallback(nullptr, recordPreedit), nullptr);
    EXPECT_TRUE(reportedOnly(TOVU_NOT_INITIALIZED, message));
    tovuSetPreeditCursorRectangle(nullptr, 1, 2, 3, 4);
    EXPECT_TRUE(reportedOnly(TOVU_NOT_INITIALIZED, message));
    tovuResetPreedit(nullptr);
    EXPECT_TRUE(reportedOnly(TOVU_NOT_INITIALIZED, message));
    EXPECT_EQ(tovuGetInputMode(nullptr, TOVU_TEXT_INPUT), 0);
    EXPECT_TRUE(reportedOnly(TOVU_NOT_INITIALIZED, message));
    tovuSetInputMode(nullptr, TOVU_TEXT_INPUT, TOVU_FALSE);
    EXPECT_TRUE(reportedOnly(TOVU_NOT_INITIALIZED, message));
    EXPECT_TRUE(fake.calls.empty());
    // The error callback outlives this test unless it is removed here.
    tovuSetErrorCallback(nullptr);
}

TEST_F(PreeditTest, CursorRectangleIsCheckedBeforeTheBackendSeesIt) {
    // Only a negative width or height is refused. Zero sizes, negative positions and positions far
    // outside the 64x48 window pass through unchanged.
    struct Case {
        int x, y, width, height;
        bool valid;
    } cases[] = {
        {10, 20, 2, 16, true}, {-5, -7, 0, 0, true},        {0, 0, -1, 10, false},
        {0, 0, 10, -1, false}, {0, 0, INT32_MIN, 0, false}, {100000, 5, 1, 1, true},
    };
    for (const Case& c : cases) {
        fake.calls.clear();
        tovuSetPreeditCursorRectangle(window, c.x, c.y, c.width, c.height);
        if (c.valid) {
            EXPECT_TRUE(reportedNothing()) << describeErrors();
            const std::string expected = "SetPreeditCursorRectangle:w1 " + std::to_string(c.x) +
                                         " " + std::to_string(c.y) + " " + std::to_string(c.width) +
                                         " " + std::to_string(c.height);
            EXPECT_EQ(fake.calls, std::vector<std::string>{expected});
        } else {
            EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE, "Invalid preedit cursor rectangle"))
                << c.width << "x" << c.height;
            EXPECT_TRUE(fake.calls.empty()) << c.width << "x" << c.height;
        }
    }
    // A refused rectangle leaves the last good one in place.
    EXPECT_EQ(window->preeditCursor.x, 100000);
    EXPECT_EQ(window->preeditCursor.height, 1);
}

TEST_F(PreeditTest, OnlyGainingOrLosingACallbackChangesTheInputStyle) {
    auto other = [](TovuWindow*, const char*, int, int, int) {};
    EXPECT_EQ(tovuSetPreeditCallback(window, other), recordPreedit);
    EXPECT_EQ(tovuSetPreeditCallback(window, nullptr), other);
    EXPECT_EQ(tovuSetPreeditCallback(window, nullptr), nullptr);
    EXPECT_EQ(tovuSetPreeditCallback(window, recordPreedit), nullptr);
    // Four calls give two backend requests: swapping one callback for another and clearing an
    // already empty slot ask for nothing.
    EXPECT_EQ(fake.calls,
              (std::vector<std::string>{"UpdatePreeditStyle:w1 off", "UpdatePreeditStyle:w1 on"}));
    EXPECT_TRUE(reportedNothing());
}

TEST_F(PreeditTest, TextInputOffLeavesOnlyKeysAndEndsTheComposition) {
    EXPECT_EQ(tovuGetInputMode(window, TOVU_TEXT_INPUT), TOVU_TRUE);
    show("かな");
    tovuSetInputMode(window, TOVU_TEXT_INPUT, TOVU_FALSE);
    // The mode is already off, so this repeat must reach neither the backend nor the callback.
    tovuSetInputMode(window, TOVU_TEXT_INPUT, TOVU_FALSE);
    EXPECT_EQ(tovuGetInputMode(window, TOVU_TEXT_INPUT), TOVU_FALSE);
    _tovuInputKey(window, TOVU_KEY_A, 38, TOVU_PRESS, 0);
    // Dropped because text input is off, while the key press before it still gets through.
    _tovuInputChar(window, 'a', 0, true);
    // Any non-zero value turns the mode on and is read back as TOVU_TRUE, not as 7.
    tovuSetInputMode(window, TOVU_TEXT_INPUT, 7);
    EXPECT_EQ(tovuGetInputMode(window, TOVU_TEXT_INPUT), TOVU_TRUE);
    _tovuInputChar(window, 'b', 0, true);

    EXPECT_EQ(events,
              (std::vector<std::string>{"preedit 'かな'", "preedit ''",
                                        "key " + std::to_string(TOVU_KEY_A) + " 1", "char 98"}));
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"SetTextInput:w1 off", "SetTextInput:w1 on"}));
    EXPECT_TRUE(reportedNothing());
}

TEST_F(PreeditTest, ResetEndsAShownCompositionOnceAndOnlyThen) {
    // With nothing shown the backend is still asked to reset, but the callback stays silent. That
    // is why the log below has two resets and only one end.
    tovuResetPreedit(window);
    EXPECT_TRUE(preedits.empty());
    show("ni");
    tovuResetPreedit(window);
    // An input method that also reports the end is not passed on a second time.
    show("");
    EXPECT_EQ(preedits, (std::vector<Preedit>{{"ni", 0, 0, 0}, {"", 0, 0, 0}}));
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"ResetPreedit:w1", "ResetPreedit:w1"}));
}

TEST_F(PreeditTest, HostileCompositionsReachTheCallbackAsBoundedValidText) {
    const std::string han = "\xE6\x97\xA5";  // 日
    std::string manyHan;
    // 2000 characters of three bytes make 6000 bytes, well past the limit.
    for (int i = 0; i < 2000; i++) manyHan += han;
    std::string expectedHan;
    // The division rounds down, so a last character that would not fit whole is left out.
    for (int i = 0; i < TOVU_PREEDIT_MAX_BYTES / 3; i++) expectedHan += han;
    // Each byte that cannot be decoded becomes one U+FFFD: the cut sequence E6 97 gives two, the
    // surrogate ED A0 80 three. Each replacement then counts as one character for the positions.
    const std::string fffd = "\xEF\xBF\xBD";
    const std::string maxA(TOVU_PREEDIT_MAX_BYTES, 'a');
    // Leaves two bytes free, one too few for the three-byte character added later, which must
    // vanish whole instead of being split.
    std::string almostFullThenHan(TOVU_PREEDIT_MAX_BYTES - 2, 'a');

    struct Case {
        const char* name;
        std::string text;
        // Positions count characters of the text that is delivered, after repair and cutting.
        // Caret and start are clamped to 0 and the character count, then length to what remains
        // after start: for "abc" with start 1 and length 100, length becomes 3 - 1 = 2.
        int caret, start, length;
        Preedit expected;
    } cases[] = {
        {"plain", "nihon", 2, 1, 3, {"nihon", 2, 1, 3}},
        {"caret past the end", "abc", 9, 0, 0, {"abc", 3, 0, 0}},
        {"negative caret and segment", "abc", -4, -2, -1, {"abc", 0, 0, 0}},
        {"segment past the end", "abc", 1, 7, 5, {"abc", 1, 3, 0}},
        {"segment running over", "abc", 0, 1, 100, {"abc", 0, 1, 2}},
        {"extreme numbers", "abc", INT32_MAX, INT32_MIN, INT32_MAX, {"abc", 3, 0, 3}},
        {"positions count characters", han + han + "x", 3, 1, 2, {han + han + "x", 3, 1, 2}},
        {"stray byte",
         "a\xFF"
         "b",
         3,
         0,
         0,
         {"a" + fffd + "b", 3, 0, 0}},
        {"cut sequence at the end", "\xE6\x97", 2, 0, 2, {fffd + fffd, 2, 0, 2}},
        {"overlong slash", "\xC0\xAF", 0, 0, 0, {fffd + fffd, 0, 0, 0}},
        {"surrogate", "\xED\xA0\x80", 0, 0, 0, {fffd + fffd + fffd, 0, 0, 0}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0, 0, 0, {fffd + fffd + fffd + fffd, 0, 0, 0}},
        {"zero byte ends the text", std::string("ab\0cd", 5), 5, 0, 5, {"ab", 2, 0, 2}},
        {"exactly the limit", maxA, 2000, 0, 0, {maxA, TOVU_PREEDIT_MAX_BYTES, 0, 0}},
        {"one byte over", maxA + "b", 0, 0, 0, {maxA, 0, 0, 0}},
        {"very long, cut at a character",
         manyHan,
         1999,
         100,
         1000,
         {expectedHan, TOVU_PREEDIT_MAX_BYTES / 3, 100, TOVU_PREEDIT_MAX_BYTES / 3 - 100}},
        {"a character straddling the limit",
         almostFullThenHan + han,
         5000,
         0,
         0,
         {almostFullThenHan, TOVU_PREEDIT_MAX_BYTES - 2, 0, 0}},
    };
    for (const Case& c : cases) {
        preedits.clear();
        // The size is passed separately, so a zero byte inside the text reaches the core: "ab",
        // zero, "cd" goes in as five bytes and comes out as two characters.
        _tovuInputPreedit(window, c.text.data(), c.text.size(), c.caret, c.start, c.length);
        // Fatal on purpose, because preedits[0] does not exist if the callback never ran.
        ASSERT_EQ(preedits.size(), 1u) << c.name;
        EXPECT_EQ(preedits[0].text, c.expected.text) << c.name;
        EXPECT_EQ(preedits[0].caret, c.expected.caret) << c.name;
        EXPECT_EQ(preedits[0].start, c.expected.start) << c.name;
        EXPECT_EQ(preedits[0].length, c.expected.length) << c.name;
    }

    // An empty composition (also a null text, or one that is only a zero byte) ends the shown
    // one once, with zero positions, and is not passed on again.
    preedits.clear();
    // The last case above left a composition shown, so this call is the one that ends it. The null
    // text wins over the stated size of 12, and the positions 4, 1, 2 arrive as zeros.
    _tovuInputPreedit(window, nullptr, 12, 4, 1, 2);
    _tovuInputPreedit(window, "", 0, 3, 3, 3);
    _tovuInputPreedit(window, "\0abc", 4, 1, 1, 1);
    EXPECT_EQ(preedits, (std::vector<Preedit>{{"", 0, 0, 0}}));
}

TEST_F(PreeditTest, ACallbackThatDestroysTheWindowIsReportedToTheBackend) {
    // The window is destroyed while the core is still inside the call that runs this callback.
    tovuSetPreeditCallback(window,
                           [](TovuWindow* w, const char*, int, int, int) { tovuDestroyWindow(w); });
    // False tells the backend that the window is gone and must not be used further. The text must
    // not be empty: with no composition shown, an empty one would never run the callback.
    EXPECT_FALSE(_tovuInputPreedit(window, "x", 1, 0, 0, 0));
}

}  // namespace

// Input-method composition on Windows: the composition messages a window gets from IMM32, with
// the answers of ImmGetCompositionStringW scripted by the test. Wine's imm32.dll is the one the
// library loads at run time; its entry points are then replaced by the fakes below (a DLL of
// that name next to the program would not be used: user32 itself needs the real one).
#include "win32/window_fixture.h"

#include <imm.h>

#include <cstring>
#include <string>

namespace {

using namespace tovutest;

// Feeds scripted compositions to a real window and checks the text the library passes on. The
// fixture replaces the IMM32 function pointers kept by the library, then creates the window and
// sets its callbacks. A test fills the shared record, sends a composition message, and the window
// procedure reads the record back through the fakes. What reaches the application is written to
// gText, and what is asked of the input context goes to the record's list of calls, both as
// strings, so one comparison checks values and order together.
struct FakeImm {
    std::wstring composition;
    std::vector<unsigned char> attributes;
    LONG cursor = 0;
    std::wstring result;
    std::vector<std::string> calls;
    HIMC context = reinterpret_cast<HIMC>(static_cast<uintptr_t>(0x51));
    HIMC associated = reinterpret_cast<HIMC>(static_cast<uintptr_t>(0x77));
};
FakeImm fakeImm;
std::vector<std::string> gText;

// Follows the two-step use of ImmGetCompositionStringW: without a buffer it returns the size
// needed, otherwise the bytes copied. Sizes are in bytes and no terminator is added, so three
// UTF-16 units ask for 6 bytes, and a buffer of 4 receives only the first two units.
LONG copyOut(const void* data, LONG size, void* out, DWORD capacity) {
    if (!out || capacity == 0) return size;
    const LONG copied = size < static_cast<LONG>(capacity) ? size : static_cast<LONG>(capacity);
    std::memcpy(out, data, static_cast<size_t>(copied));
    return copied;
}

TovuHIMC WINAPI fakeGetContext(HWND) {
    return fakeImm.context;
}
int WINAPI fakeReleaseContext(HWND, TovuHIMC context) {
    // A wrong handle is not refused but recorded, and the extra entry then fails the tests that
    // compare the list of calls.
    if (context != fakeImm.context) fakeImm.calls.push_back("release of a foreign context");
    return TRUE;
}
LONG WINAPI fakeGetCompositionString(TovuHIMC, unsigned long kind, void* out, unsigned long size) {
    switch (kind) {
        case GCS_COMPSTR:
            // wchar_t has two bytes on Windows, hence the factor. Attributes have one byte for
            // each UTF-16 unit and need none.
            return copyOut(fakeImm.composition.data(),
                           static_cast<LONG>(fakeImm.composition.size() * 2), out, size);
        case GCS_COMPATTR:
            return copyOut(fakeImm.attributes.data(), static_cast<LONG>(fakeImm.attributes.size()),
                           out, size);
        // The cursor is the return value itself and the buffer is ignored, so a scripted -1
        // reaches the library unchanged.
        case GCS_CURSORPOS: return fakeImm.cursor;
        case GCS_RESULTSTR:
            return copyOut(fakeImm.result.data(), static_cast<LONG>(fakeImm.result.size() * 2), out,
                           size);
        default: return IMM_ERROR_GENERAL;
    }
}
int WINAPI fakeSetCompositionWindow(TovuHIMC, tagCOMPOSITIONFORM* form) {
    fakeImm.calls.push_back("composition " + std::to_string(form->dwStyle) + " " +
                            std::to_string(form->ptCurrentPos.x) + "," +
                            std::to_string(form->ptCurrentPos.y));
    return TRUE;
}
int WINAPI fakeSetCandidateWindow(TovuHIMC, tagCANDIDATEFORM* form) {
    const RECT& r = form->rcArea;
    fakeImm.calls.push_back(
        "candidate " + std::to_string(form->dwIndex) + " " + std::to_string(form->dwStyle) + " " +
        std::to_string(form->ptCurrentPos.x) + "," + std::to_string(form->ptCurrentPos.y) + " " +
        std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
        std::to_string(r.bottom));
    return TRUE;
}
int WINAPI fakeNotify(TovuHIMC, unsigned long action, unsigned long index, unsigned long value) {
    fakeImm.calls.push_back("notify " + std::to_string(action) + " " + std::to_string(index) + " " +
                            std::to_string(value));
    return TRUE;
}
TovuHIMC WINAPI fakeAssociate(HWND, TovuHIMC context) {
    fakeImm.calls.push_back(
        context ? (context == fakeImm.associated ? "associate saved" : "associate other")
                : "associate none");
    // Like the real function, this returns the context that was associated before. The library has
    // to keep the handle it gets when it passes null, and giving it back later is what logs
    // "associate saved".
    return context ? nullptr : fakeImm.associated;
}

class ImeTest : public WindowTest {
protected:
    TovuWindow* window = nullptr;

    void SetUp() override {
        WindowTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be checked
        // here before the library state is used.
        if (HasFatalFailure()) return;
        fakeImm = FakeImm{};
        gText.clear();
        auto& imm = _tovu.win32.imm32;
        // The run-time loading found Wine's imm32.dll and all the entry points used.
        ASSERT_NE(imm.instance, nullptr);
        ASSERT_NE(imm.ImmGetCompositionStringW, nullptr);
        ASSERT_NE(imm.ImmAssociateContext, nullptr);
        // The pointers are replaced before the window is created, so its creation already meets
        // the fakes.
        imm.ImmGetContext = fakeGetContext;
        imm.ImmReleaseContext = fakeReleaseContext;
        imm.ImmGetCompositionStringW = fakeGetCompositionString;
        imm.ImmSetCompositionWindow = fakeSetCompositionWindow;
        imm.ImmSetCandidateWindow = fakeSetCandidateWindow;
        imm.ImmNotifyIME = fakeNotify;
        imm.ImmAssociateContext = fakeAssociate;

        window = create();
        ASSERT_NE(window, nullptr);
        // The lambda captures nothing, so it can serve as a plain function pointer; this is why
        // the text goes to a global list. The numbers are the caret, then the start and length of
        // the converted segment.
        tovuSetPreeditCallback(
            window, [](TovuWindow*, const char* text, int caret, int start, int length) {
                gText.push_back(std::string("preedit '") + text + "' " + std::to_string(caret) +
                                " " + std::to_string(start) + " " + std::to_string(length));
            });
        tovuSetCharCallback(window, [](TovuWindow*, unsigned int c) {
            gText.push_back("char " + std::to_string(c));
        });
    }

    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) {
        // The window belongs to this thread, so SendMessageW calls its procedure directly, and the
        // callbacks have run by the time it returns.
        return SendMessageW(window->win32.handle, message, wParam, lParam);
    }
    void compose(const std::wstring& text, std::vector<unsigned char> attributes, LONG cursor) {
        fakeImm.composition = text;
        fakeImm.attributes = std::move(attributes);
        fakeImm.cursor = cursor;
        send(WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_COMPATTR | GCS_CURSORPOS);
    }
};

TEST_F(ImeTest, CompositionMessagesGiveTheTextCaretAndConvertedSegmentInCharacters) {
    const std::string fffd = "\xEF\xBF\xBD";
    std::wstring longText(5000, L'\x3042');  // あ
    std::string longExpected;
    // Each character takes three bytes in UTF-8 and only whole ones are kept, so the text stops at
    // 341 characters. The caret and the segment, both 5000 in the input, have to be cut to 341 as
    // well.
    for (int i = 0; i < TOVU_PREEDIT_MAX_BYTES / 3; i++) longExpected += "\xE3\x81\x82";
    // Input positions count UTF-16 units, expected ones count characters. In the surrogate case
    // the cursor at unit 3 stands after "a" and a two-unit pair, which is character 2, and target
    // units 1 and 2 become start 1, length 1. That literal is split before its "b", which would
    // otherwise be read as another hex digit. A cursor of -1 gives caret 0, and 99 is limited to
    // the length, 3.
    struct Case {
        const char* name;
        std::wstring text;
        std::vector<unsigned char> attributes;
        LONG cursor;
        std::string expected;
    } cases[] = {
        {"kana being converted",
         L"\x304B\x3093\x3058",
         {ATTR_CONVERTED, ATTR_TARGET_CONVERTED, ATTR_TARGET_CONVERTED},
         3,
         "preedit '\xE3\x81\x8B\xE3\x82\x93\xE3\x81\x98' 3 1 2"},
        {"input not converted yet", L"ka", {ATTR_INPUT, ATTR_INPUT}, 1, "preedit 'ka' 1 0 0"},
        {"a pair of surrogates is one character",
         L"a\xD834\xDD1E"
         L"b",
         {ATTR_INPUT, ATTR_TARGET_NOTCONVERTED, ATTR_TARGET_NOTCONVERTED, ATTR_INPUT},
         3,
         "preedit 'a\xF0\x9D\x84\x9E"
         "b' 2 1 1"},
        {"a lone surrogate", L"\xD800x", {}, 2, "preedit '" + fffd + "x' 2 0 0"},
        {"no cursor", L"abc", {}, -1, "preedit 'abc' 0 0 0"},
        {"cursor past the end",
         L"abc",
         {ATTR_INPUT, ATTR_INPUT, ATTR_TARGET_CONVERTED},
         99,
         "preedit 'abc' 3 2 1"},
        {"very long", longText, std::vector<unsigned char>(5000, ATTR_TARGET_CONVERTED), 5000,
         "preedit '" + longExpected + "' 341 0 341"},
    };
    send(WM_IME_STARTCOMPOSITION, 0, 0);
    for (const Case& c : cases) {
        gText.clear();
        compose(c.text, c.attributes, c.cursor);
        EXPECT_EQ(gText, std::vector<std::string>{c.expected}) << c.name;
    }
    // GoogleTest evaluates the streamed message only on failure, so front() is not called on an
    // empty list.
    EXPECT_TRUE(fakeImm.calls.empty()) << fakeImm.calls.front();
    EXPECT_TRUE(reportedNothing()) << describeErrors();
}

TEST_F(ImeTest, CommittedTextFollowsTheEndOfTheCompositionOnce) {
    send(WM_IME_STARTCOMPOSITION, 0, 0);
    compose(L"\x304B\x3093\x3058",
            {ATTR_TARGET_CONVERTED, ATTR_TARGET_CONVERTED, ATTR_TARGET_CONVERTED}, 3);
    gText.clear();
    fakeImm.result = L"\x6F22\x5B57\xD83D\xDE00";  // 漢字😀
    fakeImm.composition.clear();
    // The result arrives first and the end of the composition after it, yet only one empty preedit
    // is expected, ahead of the characters. The last two units, D83D and DE00, form one pair and
    // so give the single character 128512 (0x1F600).
    send(WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
    send(WM_IME_ENDCOMPOSITION, 0, 0);
    EXPECT_EQ(gText, (std::vector<std::string>{"preedit '' 0 0 0", "char 28450", "char 23383",
                                               "char 128512"}));

    // Without a preedit callback the input method draws its composition and the committed
    // text comes as characters all the same.
    tovuSetPreeditCallback(window, nullptr);
    gText.clear();
    send(WM_IME_CHAR, 0x6F22, 1);
    // The pump lets messages posted in answer to WM_IME_CHAR be handled before the check.
    pumpFor(50);
    EXPECT_EQ(gText, std::vector<std::string>{"char 28450"});
}

TEST_F(ImeTest, RectangleResetAndTextInputReachTheInputContext) {
    // The rectangle is x, y, width and height: right is 10 + 2 = 12 and bottom 20 + 16 = 36. The
    // candidate list is placed at the lower left corner, 10,36, and told to keep out of the
    // rectangle itself.
    tovuSetPreeditCursorRectangle(window, 10, 20, 2, 16);
    compose(L"ni", {}, 2);
    tovuResetPreedit(window);
    tovuSetInputMode(window, TOVU_TEXT_INPUT, TOVU_FALSE);
    // Sent while text input is off, so no "char 113" may appear; the 'r' sent after switching it
    // on again gives 114.
    send(WM_CHAR, 'q', 1);
    tovuSetInputMode(window, TOVU_TEXT_INPUT, TOVU_TRUE);
    send(WM_CHAR, 'r', 1);

    EXPECT_EQ(
        fakeImm.calls,
        (std::vector<std::string>{
            "composition " + std::to_string(CFS_POINT) + " 10,20",
            "candidate 0 " + std::to_string(CFS_EXCLUDE) + " 10,36 10,20,12,36",
            "notify " + std::to_string(NI_COMPOSITIONSTR) + " " + std::to_string(CPS_CANCEL) + " 0",
            "associate none", "associate saved"}));
    // The reset has to empty the preedit for the application too, besides cancelling the
    // composition in the input context.
    EXPECT_EQ(gText,
              (std::vector<std::string>{"preedit 'ni' 2 0 0", "preedit '' 0 0 0", "char 114"}));
    EXPECT_TRUE(reportedNothing()) << describeErrors();
}

}  // namespace

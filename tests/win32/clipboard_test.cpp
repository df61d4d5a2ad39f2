// Clipboard text of the Windows backend under Wine: UTF-8 in and out, CF_UNICODETEXT on the
// system clipboard, text placed by other clipboard users, and the failure paths.
#include "win32/native_fixture.h"

#include "tovu/tovu_native.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <atomic>
#include <thread>

namespace {

// Puts a block on the clipboard as any other program would.
void placeRaw(HWND owner, UINT format, const void* data, size_t bytes) {
    ASSERT_TRUE(OpenClipboard(owner));
    // Emptying has to follow opening and precede the new data, so that formats left by an earlier
    // test cannot answer a later read.
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    ASSERT_NE(memory, nullptr);
    std::memcpy(GlobalLock(memory), data, bytes);
    GlobalUnlock(memory);
    // SetClipboardData wants a movable block. Once it succeeds the system owns the memory, so it
    // is not freed here.
    EXPECT_NE(SetClipboardData(format, memory), nullptr);
    CloseClipboard();
}

// Leaves only a bitmap on the clipboard.
void placeBitmap(HWND owner) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    // The bitmap handle passes to the clipboard in the same way, so there is no DeleteObject.
    SetClipboardData(CF_BITMAP, CreateBitmap(4, 4, 1, 32, nullptr));
    CloseClipboard();
}

// The clipboard's Unicode text as UTF-16 units up to the terminator, or "(none)".
std::wstring rawText(HWND owner) {
    // A failed open gives a different marker from missing text, so a failed comparison shows which
    // of the two happened.
    if (!OpenClipboard(owner)) return L"(not opened)";
    std::wstring text = L"(none)";
    if (HANDLE memory = GetClipboardData(CF_UNICODETEXT)) {
        // The assignment copies up to the first zero unit. It must come before the unlock and the
        // close, after which the pointer may no longer be used.
        text = static_cast<const wchar_t*>(GlobalLock(memory));
        GlobalUnlock(memory);
    }
    CloseClipboard();
    return text;
}

class Win32Clipboard : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(window.handle(), nullptr); }
    void TearDown() override {
        // These tests call the platform functions directly and do not end in tovuTerminate, so the
        // fixture frees the copy kept by the last read. Nulling the pointer keeps the next test
        // from freeing it again.
        _tovuFree(_tovu.win32.clipboardString);
        _tovu.win32.clipboardString = nullptr;
    }
    NativeWindow window;
    ErrorWatch errorWatch;
};

}  // namespace

TEST_F(Win32Clipboard, TextRoundTripsAsUnicodeText) {
    struct Case {
        const char* utf8;
        const wchar_t* utf16;
    };
    // The German word is split into two literals because a hex escape takes every hex digit that
    // follows: "\x9Fe" would be read as one escape. The clef and the smile lie above U+FFFF, so
    // each is four bytes in UTF-8 and a surrogate pair in UTF-16; U+1D11E, for one, is D834 DD1E.
    const Case cases[] = {
        {"", L""},
        {"plain ASCII", L"plain ASCII"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e \xD0\xBC\xD0\xB8\xD1\x80",
         L"Gr\u00FC\u00DFe \u043C\u0438\u0440"},
        {"clef \xF0\x9D\x84\x9E smile \xF0\x9F\x98\x80", L"clef \U0001D11E smile \U0001F600"},
        {"two\r\nlines", L"two\r\nlines"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        _tovuPlatformSetClipboardString(window.record(), c.utf8);
        // Reading through Win32 checks the write on its own. A round trip through the library
        // alone would hide a mistake made the same way in both directions.
        EXPECT_EQ(rawText(window.handle()), c.utf16);
        const char* read = _tovuPlatformGetClipboardString(window.record());
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read, c.utf8);
        // The caller gets the library's own stored buffer, not a block to free.
        EXPECT_EQ(read, _tovu.win32.clipboardString);
    }
    EXPECT_TRUE(reportedNothing());
}

TEST_F(Win32Clipboard, EmptyStringIsOneTerminatorUnit) {
    _tovuPlatformSetClipboardString(window.record(), "");
    ASSERT_TRUE(OpenClipboard(window.handle()));
    HANDLE memory = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(memory, nullptr);
    // At least, not exactly: GlobalSize may report more than was asked for, because allocations
    // can be rounded up.
    EXPECT_GE(GlobalSize(memory), sizeof(wchar_t));
    EXPECT_EQ(*static_cast<const wchar_t*>(GlobalLock(memory)), L'\0');
    GlobalUnlock(memory);
    CloseClipboard();
}

TEST_F(Win32Clipboard, TextPlacedByAnotherClipboardUserIsRead) {
    const wchar_t text[] = L"from elsewhere \u00E9\U0001F600";
    // sizeof counts the terminator of the array, so this block is properly ended, unlike the one
    // in the next test.
    placeRaw(nullptr, CF_UNICODETEXT, text, sizeof(text));
    const char* read = _tovuPlatformGetClipboardString(window.record());
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read, "from elsewhere \xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_TRUE(reportedNothing());
}

TEST_F(Win32Clipboard, UnterminatedTextIsReadWithinItsBlock) {
    const wchar_t text[] = {L'a', L'b', L'c'};
    // The initializer list adds no terminator: the block holds three units, 6 bytes, and a reader
    // that looks for a zero unit would run past it.
    placeRaw(nullptr, CF_UNICODETEXT, text, sizeof(text));
    const char* read = _tovuPlatformGetClipboardString(window.record());
    ASSERT_NE(read, nullptr);
    // Nothing past the block is read. (Wine itself terminates such text in its last unit.)
    const std::string got = read;
    // Three characters if the block arrives as placed, two if its last unit was overwritten by a
    // terminator.
    EXPECT_GE(got.size(), 2u);
    EXPECT_LE(got.size(), 3u);
    // rfind with start position 0 can only match at the front, so this asks whether the result is
    // a prefix of "abc".
    EXPECT_EQ(std::string("abc").rfind(got, 0), 0u) << got;
}

TEST_F(Win32Clipboard, ClipboardWithoutTextReportsFormatUnavailable) {
    const ReportedError expected{TOVU_FORMAT_UNAVAILABLE,
                                 "Win32: Failed to convert clipboard to string"};

    ASSERT_TRUE(OpenClipboard(window.handle()));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(_tovuPlatformGetClipboardString(window.record()), nullptr);
    EXPECT_TRUE(reportedOnly(expected.code, expected.description));

    // Only a bitmap.
    reportedErrors().clear();
    // The list was cleared first because reportedOnly would otherwise also see the error from the
    // empty clipboard.
    placeBitmap(window.handle());
    EXPECT_EQ(_tovuPlatformGetClipboardString(window.record()), nullptr);
    EXPECT_TRUE(reportedOnly(expected.code, expected.description));
    // The clipboard is closed again: another user can open it.
    EXPECT_TRUE(OpenClipboard(nullptr));
    CloseClipboard();
}

TEST_F(Win32Clipboard, SuccessiveReadsReplaceTheLibraryCopy) {
    _tovuPlatformSetClipboardString(window.record(), "first");
    // Copied into a std::string at once, since the next read may replace the buffer behind the
    // returned pointer.
    const std::string first = _tovuPlatformGetClipboardString(window.record());
    _tovuPlatformSetClipboardString(window.record(), "second, longer");
    const char* second = _tovuPlatformGetClipboardString(window.record());
    EXPECT_EQ(first, "first");
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second, "second, longer");
    EXPECT_EQ(second, _tovu.win32.clipboardString);
}

TEST_F(Win32Clipboard, ClipboardHeldOpenElsewhereIsReported) {
    _tovuPlatformSetClipboardString(window.record(), "kept");
    // Handshake between the threads: 0 is not tried yet, 1 is held open, -1 is could not open, and
    // 2 tells the holder to let go.
    std::atomic<int> stage{0};
    std::thread holder([&] {
        // The same thread opens and closes the clipboard, so it stays held for as long as stage is
        // 1.
        stage = OpenClipboard(nullptr) ? 1 : -1;
        while (stage == 1) Sleep(5);
        CloseClipboard();
    });
    while (stage == 0) Sleep(5);
    ASSERT_EQ(stage.load(), 1);

    const ReportedError expected{TOVU_PLATFORM_ERROR, "Win32: Failed to open clipboard"};
    // The write must fail before it empties the clipboard; the check for "kept" at the end depends
    // on that.
    _tovuPlatformSetClipboardString(window.record(), "lost");
    EXPECT_TRUE(reportedOnly(expected.code, expected.description));
    reportedErrors().clear();
    EXPECT_EQ(_tovuPlatformGetClipboardString(window.record()), nullptr);
    EXPECT_TRUE(reportedOnly(expected.code, expected.description));

    stage = 2;
    // Joining first makes sure the clipboard is closed again before rawText tries to open it.
    holder.join();
    EXPECT_EQ(rawText(window.handle()), L"kept");
}

// ---- through the public API, on a library window -----------------------------------------

TEST(Win32ClipboardApi, RoundTripThroughTheLibraryAndTermination) {
    ErrorWatch errorWatch;
    ASSERT_TRUE(tovuInit()) << describeErrors();
    TovuWindow* window = tovuCreateWindow(200, 100, "clipboard", nullptr, nullptr);
    ASSERT_NE(window, nullptr) << describeErrors();

    const char* text = "tovu \xE2\x86\x92 clipboard \xF0\x9F\x93\x8B";
    tovuSetClipboardString(window, text);
    // U+2192 takes three bytes in UTF-8 and one UTF-16 unit, U+1F4CB four bytes and two units.
    EXPECT_EQ(rawText(tovuGetWin32Window(window)), L"tovu \u2192 clipboard \U0001F4CB");
    const char* read = tovuGetClipboardString(window);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read, text);

    placeBitmap(nullptr);
    reportedErrors().clear();
    EXPECT_EQ(tovuGetClipboardString(window), nullptr);
    EXPECT_TRUE(
        reportedOnly(TOVU_FORMAT_UNAVAILABLE, "Win32: Failed to convert clipboard to string"));

    // The library's copy goes with termination; the system keeps the text.
    tovuSetClipboardString(window, "after");
    // This read makes the library hold a copy, without which the null check after termination
    // would prove little.
    ASSERT_NE(tovuGetClipboardString(window), nullptr);
    tovuTerminate();
    EXPECT_EQ(_tovu.win32.clipboardString, nullptr);
    // The library window is no longer available as an owner after termination, so the clipboard is
    // opened without one.
    EXPECT_EQ(rawText(nullptr), L"after");
}

// Start-up and shut-down of the Windows backend: UTF-8/UTF-16 conversion, the libraries loaded
// by name, the composition query, the foreground lock timeout, and whole init/terminate cycles
// (also one in a child process where winmm.dll is disabled).
#include "zeroed_library.h"

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// ---- text conversion ------------------------------------------------------------------------

struct TextCase {
    const char* what;
    const char* utf8;
    const wchar_t* utf16;
};

// Each row is used in both directions, so its UTF-8 must be the one valid encoding of its UTF-16.
// The G clef U+1D11E shows the pair: less 0x10000 it is 0xD11E, whose upper ten bits 0x34 give
// 0xD834 and whose lower ten bits 0x11E give 0xDD1E.
constexpr TextCase kTextCases[] = {
    {"empty", "", L""},
    {"ASCII", "tovu 3.1", L"tovu 3.1"},
    {"two-byte", "\xc3\xa9t\xc3\xa9", L"\u00e9t\u00e9"},
    {"three-byte", "\xe2\x82\xac \xe6\x97\xa5", L"\u20ac \u65e5"},
    // Outside the BMP: one four-byte sequence, one surrogate pair.
    {"G clef", "\xf0\x9d\x84\x9e", L"\xd834\xdd1e"},
    {"emoji in text", "a\xf0\x9f\x98\x80z", L"a\xd83d\xde00z"},
    {"last code point", "\xf4\x8f\xbf\xbf", L"\xdbff\xdfff"},
};

// The wide result, not the table's own UTF-16, is fed to the second conversion, so the text must
// survive a full round trip.
TEST(TextConversion, UTF8ToUTF16AndBack) {
    for (const TextCase& c : kTextCases) {
        wchar_t* wide = _tovuWideFromUTF8Win32(c.utf8);
        ASSERT_NE(wide, nullptr) << c.what;
        EXPECT_EQ(std::wstring(wide), std::wstring(c.utf16)) << c.what;
        char* back = _tovuUTF8FromWideWin32(wide);
        ASSERT_NE(back, nullptr) << c.what;
        EXPECT_STREQ(back, c.utf8) << c.what;
        // Both conversions return allocated blocks that the caller owns and must release with
        // _tovuFree.
        _tovuFree(wide);
        _tovuFree(back);
    }
}

TEST(TextConversion, InvalidInputBecomesReplacementCharacters) {
    // Flags 0: the system substitutes U+FFFD instead of failing, so callers always get text.
    struct Case {
        const char* what;
        const char* utf8;
    };
    // The letters around each bad sequence must survive, which shows that the damage stays local;
    // how many U+FFFD appear is left open. The z also ends the hex escape before it, where a
    // letter from a to f would be read as another digit.
    const Case bad[] = {
        {"stray continuation byte", "a\x80z"},
        {"truncated sequence", "a\xe2\x82z"},
        {"byte never used in UTF-8", "a\xffz"},
    };
    for (const Case& c : bad) {
        wchar_t* wide = _tovuWideFromUTF8Win32(c.utf8);
        ASSERT_NE(wide, nullptr) << c.what;
        const std::wstring text(wide);
        EXPECT_EQ(text.front(), L'a') << c.what;
        EXPECT_EQ(text.back(), L'z') << c.what;
        EXPECT_NE(text.find(L'\xfffd'), std::wstring::npos) << c.what;
        _tovuFree(wide);
    }

    // Lone surrogates cannot be UTF-8; both halves alone, and a pair in the wrong order.
    for (const wchar_t* lone : {L"a\xd800z", L"a\xdc00z", L"a\xdc00\xd800z"}) {
        char* utf8 = _tovuUTF8FromWideWin32(lone);
        ASSERT_NE(utf8, nullptr);
        const std::string text(utf8);
        EXPECT_EQ(text.front(), 'a');
        EXPECT_EQ(text.back(), 'z');
        // EF BF BD is U+FFFD in UTF-8.
        EXPECT_NE(text.find("\xef\xbf\xbd"), std::string::npos) << text;
        _tovuFree(utf8);
    }
}

TEST(TextConversion, NullInputGivesNull) {
    EXPECT_EQ(_tovuWideFromUTF8Win32(nullptr), nullptr);
    EXPECT_EQ(_tovuUTF8FromWideWin32(nullptr), nullptr);
}

// 5000 rounds make 25000 bytes of UTF-8 but 15000 UTF-16 units, so a fixed buffer, or a length
// taken from the wrong encoding, would show up as cut or overlong text.
TEST(TextConversion, LongTextConvertsWhole) {
    std::string utf8;
    std::wstring utf16;
    for (int i = 0; i < 5000; i++) {
        utf8 += "x\xf0\x9d\x84\x9e";
        utf16 += L"x\xd834\xdd1e";
    }
    wchar_t* wide = _tovuWideFromUTF8Win32(utf8.c_str());
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::wstring(wide), utf16);
    char* back = _tovuUTF8FromWideWin32(wide);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(back), utf8);
    _tovuFree(wide);
    _tovuFree(back);
}

// ---- libraries loaded by name ---------------------------------------------------------------

using Libraries = ZeroedLibrary;

TEST_F(Libraries, LoadFillsTheTableAndFreeReleasesIt) {
    // Must be read before the load, which would make the answer true in any case. It decides
    // whether the unload can be checked at the end.
    const bool winmmAlreadyLoaded = GetModuleHandleW(L"winmm.dll") != nullptr;

    ASSERT_TRUE(_tovuLoadLibrariesWin32()) << describeErrors();
    // A reference, not a copy: the checks after the free must see the cleared table.
    const auto& win32 = _tovu.win32;
    // GetModuleHandleW adds no reference to the module, so asking here does not keep winmm loaded
    // past the free.
    EXPECT_EQ(win32.winmm.instance, GetModuleHandleW(L"winmm.dll"));
    EXPECT_NE(win32.winmm.instance, nullptr);
    EXPECT_NE(win32.winmm.joyGetDevCapsW, nullptr);
    EXPECT_NE(win32.winmm.joyGetPos, nullptr);
    EXPECT_NE(win32.winmm.joyGetPosEx, nullptr);
    EXPECT_NE(win32.winmm.timeGetTime, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(win32.winmm.timeGetTime),
              reinterpret_cast<void*>(GetProcAddress(win32.winmm.instance, "timeGetTime")));
    EXPECT_EQ(win32.user32.instance, GetModuleHandleW(L"user32.dll"));
    EXPECT_NE(win32.user32.SetProcessDPIAware, nullptr);
    EXPECT_NE(win32.user32.ChangeWindowMessageFilterEx, nullptr);
    // dwmapi may be absent; its entry point is compared only when the library was loaded.
    if (win32.dwmapi.instance) {
        EXPECT_EQ(reinterpret_cast<void*>(win32.dwmapi.DwmIsCompositionEnabled),
                  reinterpret_cast<void*>(
                      GetProcAddress(win32.dwmapi.instance, "DwmIsCompositionEnabled")));
    }
    // The loaded entry points work: the millisecond clock agrees with the tick count.
    const DWORD ticks = GetTickCount();
    // Accepts a difference from -1000 to 999 ms with one unsigned comparison. A clock 16 ms ahead
    // gives 1016 and one 16 ms behind gives 984, but one 1500 ms behind wraps to 4294966796 and
    // fails. The subtraction also holds when either counter wraps past 32 bits.
    EXPECT_LT(win32.winmm.timeGetTime() - ticks + 1000u, 2000u);

    _tovuFreeLibrariesWin32();
    EXPECT_EQ(win32.winmm.instance, nullptr);
    EXPECT_EQ(win32.winmm.timeGetTime, nullptr);
    EXPECT_EQ(win32.user32.SetProcessDPIAware, nullptr);
    EXPECT_EQ(win32.dwmapi.DwmIsCompositionEnabled, nullptr);
    // user32 is linked in and stays; winmm goes again unless someone else had it loaded.
    EXPECT_NE(GetModuleHandleW(L"user32.dll"), nullptr);
    // If another module already held winmm, its reference keeps the DLL loaded and the check would
    // prove nothing.
    if (!winmmAlreadyLoaded) {
        EXPECT_EQ(GetModuleHandleW(L"winmm.dll"), nullptr);
    }
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

// A later load has to work on the table the previous free left behind, so stale handles or
// pointers would show in the second or third round.
TEST_F(Libraries, LoadAndFreeCanRepeat) {
    for (int round = 0; round < 3; round++) {
        ASSERT_TRUE(_tovuLoadLibrariesWin32()) << round;
        EXPECT_NE(_tovu.win32.winmm.joyGetPosEx, nullptr);
        _tovuFreeLibrariesWin32();
    }
    // Freeing a table that holds nothing is harmless.
    _tovuFreeLibrariesWin32();
}

// ---- composition ----------------------------------------------------------------------------

HRESULT fakeResult;
// The fake is called through a plain function pointer, which cannot carry captures, so its answers
// are globals set before each query.
BOOL fakeEnabled;
// The signature and WINAPI convention must match the table's pointer type. The output is written
// even when the result is a failure, so a caller that ignores the result would be caught by the
// E_FAIL row.
long WINAPI fakeDwmIsCompositionEnabled(int* enabled) {
    *enabled = fakeEnabled;
    return fakeResult;
}

TEST_F(Libraries, CompositionNeedsTheEntryPointAndASuccessfulAnswer) {
    EXPECT_FALSE(_tovuCompositionActiveWin32());  // no dwmapi at all

    _tovu.win32.dwmapi.DwmIsCompositionEnabled = fakeDwmIsCompositionEnabled;
    struct Case {
        HRESULT result;
        BOOL enabled;
        bool expected;
    };
    // S_FALSE is 1, which the SUCCEEDED macro would accept; the last row therefore requires a
    // comparison with S_OK itself.
    const Case cases[] = {
        {S_OK, TRUE, true},
        {S_OK, FALSE, false},
        {E_FAIL, TRUE, false},
        {S_FALSE, TRUE, false},  // any non-zero result is a failure here
    };
    for (const Case& c : cases) {
        fakeResult = c.result;
        fakeEnabled = c.enabled;
        EXPECT_EQ(_tovuCompositionActiveWin32(), c.expected) << std::hex << c.result;
    }
}

// Whether composition is on depends on the system, so the expected value is taken from the same
// entry point. Without that entry point, answered is false and so is the expectation.
TEST_F(Libraries, CompositionQueryOfTheRealDwmapiDoesNotFail) {
    ASSERT_TRUE(_tovuLoadLibrariesWin32());
    BOOL enabled = FALSE;
    const bool answered = _tovu.win32.dwmapi.DwmIsCompositionEnabled &&
                          _tovu.win32.dwmapi.DwmIsCompositionEnabled(&enabled) == S_OK;
    EXPECT_EQ(_tovuCompositionActiveWin32(), answered && enabled);
    _tovuFreeLibrariesWin32();
}

// ---- the whole backend ----------------------------------------------------------------------

DWORD foregroundLockTimeout() {
    // A start value that is neither 0 nor kUserTimeout, so a query that fails without writing
    // cannot pass for either expected result.
    DWORD timeout = 0xDEADBEEF;
    SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0);
    return timeout;
}

void setForegroundLockTimeout(DWORD timeout) {
    // For this action the value itself travels in the pointer argument, not an address. The final
    // 0 means the change is neither saved to the user profile nor broadcast.
    SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0,
                          reinterpret_cast<void*>(static_cast<uintptr_t>(timeout)), 0);
}

// Gives each test a known non-zero timeout, so that zeroing by init and restoring by terminate can
// be told apart.
class Backend : public ZeroedLibrary {
protected:
    static constexpr DWORD kUserTimeout = 123456;
    void SetUp() override {
        ZeroedLibrary::SetUp();
        setForegroundLockTimeout(kUserTimeout);
        // The setter ignores its result and the system may refuse the change, so the value is read
        // back; a mismatch stops the test before its body.
        ASSERT_EQ(foregroundLockTimeout(), kUserTimeout);
    }
};

TEST_F(Backend, InitZeroesTheForegroundLockTimeoutAndTerminateRestoresIt) {
    ASSERT_TRUE(_tovuPlatformInit()) << describeErrors();
    EXPECT_EQ(foregroundLockTimeout(), 0u);
    // Init keeps the previous value here, for terminate to put back.
    EXPECT_EQ(_tovu.win32.foregroundLockTimeout, kUserTimeout);
    // Each step ran: libraries, key table, context slot, timer.
    EXPECT_NE(_tovu.win32.winmm.instance, nullptr);
    EXPECT_EQ(_tovu.win32.keyCodes[0x145], TOVU_KEY_NUM_LOCK);
    EXPECT_EQ(_tovu.win32.keyCodes[0x054], TOVU_KEY_UNKNOWN);
    EXPECT_TRUE(_tovu.contextSlotAllocated);
    EXPECT_GT(_tovu.timer.resolution, 0.0);
    EXPECT_LT(_tovuPlatformGetTime(), 1.0);
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();

    // What the clipboard left behind is the backend's to free.
    _tovu.win32.clipboardString = _tovuUTF8FromWideWin32(L"left over");
    // The converter serves as an allocator here: its result can be released by _tovuFree. Using
    // index 15 rather than 0 catches a clean-up loop that stops early.
    _tovu.joysticks[15].name = _tovuUTF8FromWideWin32(L"pad");
    _tovuPlatformTerminate();
    EXPECT_EQ(foregroundLockTimeout(), kUserTimeout);
    EXPECT_EQ(_tovu.win32.clipboardString, nullptr);
    EXPECT_EQ(_tovu.joysticks[15].name, nullptr);
    EXPECT_FALSE(_tovu.contextSlotAllocated);
    EXPECT_EQ(_tovu.win32.winmm.instance, nullptr);
}

TEST_F(Backend, TerminateAfterNothingWasInitialisedIsHarmless) {
    // What the core does when the backend gave up at its first fallible step.
    _tovu.win32.foregroundLockTimeout = kUserTimeout;
    // No init ran to save the timeout, so the field was filled by hand; the restore then has the
    // right value to write.
    _tovuPlatformTerminate();
    EXPECT_EQ(foregroundLockTimeout(), kUserTimeout);
    EXPECT_FALSE(_tovu.contextSlotAllocated);
}

TEST_F(Backend, TovuInitTerminateInitThroughTheCore) {
    const char* version = tovuGetVersionString();
    // The second round starts from what terminate left. Its time below one second also shows that
    // the clock restarts with each init.
    for (int round = 0; round < 2; round++) {
        ASSERT_EQ(tovuInit(), TOVU_TRUE) << describeErrors();
        EXPECT_EQ(foregroundLockTimeout(), 0u);
        const double time = tovuGetTime();
        EXPECT_GE(time, 0.0);
        EXPECT_LT(time, 1.0);
        EXPECT_EQ(tovuGetCurrentContext(), nullptr);
        EXPECT_EQ(tovuJoystickPresent(TOVU_JOYSTICK_1), TOVU_FALSE);
        // Compares addresses, not text: the string must stay the same object across init and
        // terminate.
        EXPECT_EQ(tovuGetVersionString(), version);
        tovuTerminate();
        EXPECT_EQ(foregroundLockTimeout(), kUserTimeout);
    }
    EXPECT_STREQ(tovuGetVersionString(),
                 _TOVU_VERSION_NUMBER " Win32 WGL " TOVU_TEST_TOOLCHAIN " DLL");
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

// Differs from 0, which the test runner also returns when the filter matches no test, and from 1,
// its failure code.
constexpr UINT kChildPassed = 77;

// Runs in a child process started by WinmmMissing.InitFails with winmm.dll disabled.
TEST_F(Backend, DISABLED_ChildWithoutWinmm) {
    // If the override did not work, this leaves the test before ExitProcess, so the parent does
    // not see kChildPassed.
    ASSERT_EQ(LoadLibraryW(L"winmm.dll"), nullptr) << "winmm.dll was not disabled";
    EXPECT_EQ(tovuInit(), TOVU_FALSE);
    ASSERT_EQ(reportedErrors().size(), 1u) << describeErrors();
    EXPECT_EQ(reportedErrors()[0].code, TOVU_PLATFORM_ERROR);
    EXPECT_EQ(reportedErrors()[0].description, "Win32: Failed to load winmm.dll");
    EXPECT_EQ(foregroundLockTimeout(), kUserTimeout);
    // Every call now finds the library uninitialised.
    EXPECT_EQ(tovuGetTime(), 0.0);
    // A distinctive exit code tells the parent this test really ran.
    std::fflush(stdout);
    ExitProcess(HasFailure() ? 1 : kChildPassed);
}

// Wine takes DLL overrides per program from HKCU\Software\Wine\AppDefaults\<exe>; an empty
// value disables the DLL. A copy of this program under its own name gets winmm.dll disabled.
class WinmmMissing : public ::testing::Test {
protected:
    static constexpr const wchar_t* kChildName = L"tovu_child_without_winmm.exe";
    // The last part must equal kChildName, and kOverrides must lie directly below this key; change
    // the three together.
    static constexpr const wchar_t* kProgramKey =
        L"Software\\Wine\\AppDefaults\\tovu_child_without_winmm.exe";
    static constexpr const wchar_t* kOverrides =
        L"Software\\Wine\\AppDefaults\\tovu_child_without_winmm.exe\\DllOverrides";

    void SetUp() override {
        wchar_t exe[MAX_PATH];
        ASSERT_GT(GetModuleFileNameW(nullptr, exe, MAX_PATH), 0u);
        original = exe;
        // Next to the original, so that it finds the same DLLs.
        copy = original.substr(0, original.find_last_of(L"\\/") + 1) + kChildName;
        // FALSE allows overwriting, so a copy left by an interrupted run does not block this one.
        ASSERT_TRUE(CopyFileW(original.c_str(), copy.c_str(), FALSE)) << GetLastError();
        HKEY key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kOverrides, 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const wchar_t disabled[] = L"";
        // The size of a REG_SZ value is in bytes and includes the terminating zero, which sizeof
        // gives for an array but not for a pointer.
        RegSetValueExW(key, L"winmm", 0, REG_SZ, reinterpret_cast<const BYTE*>(disabled),
                       sizeof(disabled));
        RegCloseKey(key);
    }
    void TearDown() override {
        // RegDeleteKeyW cannot remove a key that has subkeys, so the inner key goes first. This
        // also runs when SetUp failed halfway, hence the unchecked results and the test for an
        // empty path below.
        RegDeleteKeyW(HKEY_CURRENT_USER, kOverrides);
        RegDeleteKeyW(HKEY_CURRENT_USER, kProgramKey);
        if (!copy.empty()) DeleteFileW(copy.c_str());
    }

    std::wstring original, copy;
};

TEST_F(WinmmMissing, InitFailsReportsAndRestoresTheForegroundLockTimeout) {
    // The path is quoted because it may contain spaces. The filter alone would not run a DISABLED_
    // test; the extra flag is needed too.
    std::wstring command = L"\"" + copy +
                           L"\" --gtest_also_run_disabled_tests"
                           L" --gtest_filter=Backend.DISABLED_ChildWithoutWinmm";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION child = {};
    // With no application name, the program is taken from the quoted start of the command line.
    // CreateProcessW may modify that buffer, so it has to be a writable string.
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &child))
        << GetLastError();

    const DWORD waited = WaitForSingleObject(child.hProcess, 60000);
    if (waited != WAIT_OBJECT_0) TerminateProcess(child.hProcess, 1);
    DWORD exitCode = 0xFFFF;
    // TerminateProcess returns before the process is gone. Waiting again gives a final exit code
    // and lets TearDown delete the copy, which is locked while it runs; after a normal exit this
    // returns at once.
    WaitForSingleObject(child.hProcess, 5000);
    GetExitCodeProcess(child.hProcess, &exitCode);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    // Checked only after both handles are closed, because a failed ASSERT leaves the function.
    ASSERT_EQ(waited, WAIT_OBJECT_0);
    EXPECT_EQ(exitCode, kChildPassed) << "the child's test failed (its output is above)";
}

}  // namespace

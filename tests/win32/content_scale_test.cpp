// Content scale on Windows under Wine: the DPI setting (LogPixels, which a process reads as it
// starts) at 96 and 192 seen by a fresh process of this program, and WM_DPICHANGED as a
// monitor change sends it: one callback per change, the suggested rectangle taken by windows
// that follow the scale, the client area kept by the others.
#include "win32/window_fixture.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace tovutest;

namespace {

constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED

struct Size {
    int width, height;
    bool operator==(const Size& other) const {
        return width == other.width && height == other.height;
    }
};

Size clientSize(TovuWindow* window) {
    RECT rect = {};
    GetClientRect(tovuGetWin32Window(window), &rect);
    return {rect.right, rect.bottom};
}

float windowScale(TovuWindow* window) {
    float x = 0, y = 0;
    tovuGetWindowContentScale(window, &x, &y);
    return x == y ? x : -1;
}

std::vector<float> seen;

TovuWindow* createScaled(bool scaleToMonitor, int width, int height, bool decorated = true) {
    tovuDefaultWindowHints();
    tovuWindowHint(TOVU_SCALE_TO_MONITOR, scaleToMonitor);
    tovuWindowHint(TOVU_DECORATED, decorated);
    TovuWindow* window = tovuCreateWindow(width, height, "scale", nullptr, nullptr);
    EXPECT_NE(window, nullptr) << describeErrors();
    if (window)
        tovuSetWindowContentScaleCallback(
            window, [](TovuWindow*, float x, float y) { seen.push_back(x == y ? x : -1); });
    return window;
}

// The child run: what a process started under the DPI setting the parent wrote sees.
int expectedDpi() {
    const char* value = std::getenv("TOVU_TEST_EXPECTED_DPI");
    return value ? std::atoi(value) : 0;
}

TEST(ContentScaleUnderDpiSetting, WindowsAndMonitorsHaveTheSettingsScale) {
    const int dpi = expectedDpi();
    if (!dpi) GTEST_SKIP() << "run by ContentScale.DpiSettingIsSeenByTheNextProcess";
    const float scale = dpi / 96.f;
    watchErrors();
    ASSERT_TRUE(tovuInit()) << describeErrors();
    int count = 0;
    TovuMonitor** monitors = tovuGetMonitors(&count);
    ASSERT_GE(count, 1);
    float mx = 0, my = 0;
    tovuGetMonitorContentScale(monitors[0], &mx, &my);
    EXPECT_EQ(mx, scale);
    EXPECT_EQ(my, scale);

    // Wider than the smallest window the system allows at 192 DPI.
    TovuWindow* plain = createScaled(false, 320, 100);
    TovuWindow* scaled = createScaled(true, 320, 100);
    ASSERT_TRUE(plain && scaled);
    EXPECT_EQ(windowScale(plain), scale);
    EXPECT_EQ(windowScale(scaled), scale);
    // Sizes are pixels: the plain window has what it asked for, the other that times the scale.
    EXPECT_EQ(clientSize(plain), (Size{320, 100}));
    EXPECT_EQ(clientSize(scaled),
              (Size{static_cast<int>(320 * scale), static_cast<int>(100 * scale)}));
    int w = 0, h = 0;
    tovuGetFramebufferSize(scaled, &w, &h);
    EXPECT_EQ((Size{w, h}), clientSize(scaled));
    pumpFor(200);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(reportedNothing());
    tovuTerminate();
}

void setLogPixels(DWORD dpi) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                              KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                             sizeof(dpi)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Runs the test above in a new process of this program; its exit status.
DWORD runChild(int dpi) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring command =
        L"\"" + std::wstring(path) + L"\" --gtest_filter=ContentScaleUnderDpiSetting.*";
    SetEnvironmentVariableW(L"TOVU_TEST_EXPECTED_DPI", std::to_wstring(dpi).c_str());
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    SetEnvironmentVariableW(L"TOVU_TEST_EXPECTED_DPI", nullptr);
    if (!started) return 1000;
    DWORD status = 1001;
    if (WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &status);
    else
        TerminateProcess(process.hProcess, 1002);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status;
}

TEST(ContentScale, DpiSettingIsSeenByTheNextProcess) {
    if (expectedDpi()) GTEST_SKIP() << "the child run";
    for (int dpi : {192, 96}) {
        SCOPED_TRACE(dpi);
        setLogPixels(static_cast<DWORD>(dpi));
        EXPECT_EQ(runChild(dpi), 0u);
    }
}

class ContentScaleMessages : public WindowTest {
protected:
    void SetUp() override {
        if (expectedDpi()) GTEST_SKIP() << "the child run";
        WindowTest::SetUp();
        seen.clear();
    }
    // What the system sends when the window reaches a monitor of another DPI: the new DPI and
    // the window's rectangle scaled to it.
    static void sendDpiChange(TovuWindow* window, UINT dpi, Size suggestedClient) {
        HWND handle = tovuGetWin32Window(window);
        RECT outer = {};
        GetWindowRect(handle, &outer);
        RECT suggested = {0, 0, suggestedClient.width, suggestedClient.height};
        const DWORD style = static_cast<DWORD>(GetWindowLongW(handle, GWL_STYLE));
        const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(handle, GWL_EXSTYLE));
        if (!_tovu.win32.dpi.AdjustWindowRectExForDpi ||
            !_tovu.win32.dpi.AdjustWindowRectExForDpi(&suggested, style, FALSE, exStyle, dpi))
            AdjustWindowRectEx(&suggested, style, FALSE, exStyle);
        OffsetRect(&suggested, outer.left - suggested.left, outer.top - suggested.top);
        SendMessageW(handle, kDpiChanged, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
    }
};

// The DPI of the windows does not really change under Wine, nor the frame it draws around them:
// undecorated windows have none, so that the client areas can be compared exactly.
TEST_F(ContentScaleMessages, EachChangeIsToldOnceAndScaledWindowsTakeTheSuggestedSize) {
    TovuWindow* plain = createScaled(false, 200, 100, false);
    TovuWindow* scaled = createScaled(true, 200, 100, false);
    ASSERT_TRUE(plain && scaled);
    EXPECT_EQ(windowScale(scaled), 1.f);
    EXPECT_EQ(clientSize(scaled), (Size{200, 100}));

    const struct {
        UINT dpi;
        Size scaledSize;
        std::vector<float> seen;  // by both windows, in all so far
    } steps[] = {
        {144, {300, 150}, {1.5f, 1.5f}},
        {144, {300, 150}, {1.5f, 1.5f}},  // the same DPI again: nothing to tell
        {192, {400, 200}, {1.5f, 1.5f, 2.f, 2.f}},
        {96, {200, 100}, {1.5f, 1.5f, 2.f, 2.f, 1.f, 1.f}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.dpi);
        sendDpiChange(plain, step.dpi, {200, 100});
        sendDpiChange(scaled, step.dpi, step.scaledSize);
        pumpFor(50);
        EXPECT_EQ(seen, step.seen);
        EXPECT_EQ(windowScale(plain), step.dpi / 96.f);
        EXPECT_EQ(windowScale(scaled), step.dpi / 96.f);
        EXPECT_EQ(clientSize(plain), (Size{200, 100}));
        EXPECT_EQ(clientSize(scaled), step.scaledSize);
        int w = 0, h = 0;
        tovuGetWindowSize(scaled, &w, &h);
        EXPECT_EQ((Size{w, h}), step.scaledSize);
    }
    EXPECT_TRUE(reportedNothing());
}

// A size callback that destroys its window while the window takes the suggested size: the
// content-scale callback never comes and nothing touches the window afterwards.
TEST_F(ContentScaleMessages, WindowDestroyedWhileTakingTheSuggestedSizeHearsNoMore) {
    TovuWindow* scaled = createScaled(true, 200, 100, false);
    ASSERT_NE(scaled, nullptr);
    static int destroyed;
    destroyed = 0;
    tovuSetWindowSizeCallback(scaled, [](TovuWindow* window, int, int) {
        destroyed++;
        tovuDestroyWindow(window);
    });
    sendDpiChange(scaled, 192, {400, 200});
    pumpFor(50);
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(_tovu.windowListHead, nullptr);
    EXPECT_TRUE(reportedNothing());
}

}  // namespace

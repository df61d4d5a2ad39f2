// Win32 windows through the public API under Wine: class, styles, geometry, title, state
// changes and the callbacks they produce.
#include "win32/window_fixture.h"

#include <cstdlib>
#include <cwchar>

using namespace tovutest;

namespace {

constexpr DWORD kStyleBits = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
                             WS_THICKFRAME | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
// Win32 adds WS_EX_WINDOWEDGE to every captioned window itself, so the read-back ignores it; the
// styles the library chose are compared exactly through the window record.
constexpr DWORD kExStyleBits = WS_EX_APPWINDOW | WS_EX_TOPMOST;

struct StyleCase {
    const char* name;
    WindowHints hints;
    DWORD style;
    DWORD exStyle;
    bool zeroFrame;
};

const StyleCase kStyleCases[] = {
    {"decorated resizable",
     {1, 1, 1, 0, 1},
     WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
         WS_THICKFRAME,
     WS_EX_APPWINDOW | WS_EX_WINDOWEDGE,
     false},
    {"decorated fixed size",
     {1, 1, 0, 0, 1},
     WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
     WS_EX_APPWINDOW,
     false},
    {"undecorated, resizable ignored",
     {1, 0, 1, 0, 1},
     WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_POPUP,
     WS_EX_APPWINDOW,
     true},
    {"floating",
     {1, 1, 0, 1, 1},
     WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
     WS_EX_APPWINDOW | WS_EX_TOPMOST,
     false},
    {"hidden undecorated",
     {0, 0, 0, 0, 1},
     WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_POPUP,
     WS_EX_APPWINDOW,
     true},
};

HWND handleOf(TovuWindow* window) {
    return tovuGetWin32Window(window);
}

}  // namespace

TEST(Win32WindowUninitialized, NativeHandleNeedsInit) {
    watchErrors();
    EXPECT_EQ(tovuGetWin32Window(nullptr), nullptr);
    EXPECT_EQ(lastError().code, TOVU_NOT_INITIALIZED);
    tovuSetErrorCallback(nullptr);
}

TEST_F(WindowTest, ClassNameIconAndPointerSlot) {
    TovuWindow* window = create({0, 1, 1, 0, 1});
    ASSERT_NE(window, nullptr);
    HWND hwnd = handleOf(window);
    ASSERT_TRUE(IsWindow(hwnd));

    wchar_t name[32] = {};
    GetClassNameW(hwnd, name, 32);
    EXPECT_STREQ(name, L"TOVU30");
    EXPECT_EQ(GetClassLongW(hwnd, GCL_STYLE),
              static_cast<DWORD>(CS_HREDRAW | CS_VREDRAW | CS_OWNDC));
    // The test program has no TOVU_ICON resource: the system's default icon stands in.
    EXPECT_EQ(reinterpret_cast<HICON>(GetClassLongPtrW(hwnd, GCLP_HICON)),
              LoadIconW(nullptr, IDI_WINLOGO));
    EXPECT_EQ(reinterpret_cast<TovuWindow*>(GetWindowLongPtrW(hwnd, 0)), window);
}

// The slot must hold a whole pointer: a record placed at the top of the address space (above
// 4 GiB in a 64-bit process) has to come back from every message, not a truncated copy of it.
TEST_F(WindowTest, PointerSlotHoldsARecordAtTheTopOfTheAddressSpace) {
    void* memory = VirtualAlloc(nullptr, sizeof(TovuWindow),
                                MEM_RESERVE | MEM_COMMIT | MEM_TOP_DOWN, PAGE_READWRITE);
    ASSERT_NE(memory, nullptr);
    if (sizeof(void*) == 8) {
        EXPECT_GT(reinterpret_cast<uintptr_t>(memory), uintptr_t(0xFFFFFFFF));
    }
    auto* record = static_cast<TovuWindow*>(memory);  // zeroed by VirtualAlloc
    static TovuWindow* moved = nullptr;
    moved = nullptr;
    record->callbacks.pos = [](TovuWindow* w, int, int) { moved = w; };

    HWND hwnd = CreateWindowExW(0, L"TOVU30", L"high record", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64,
                                nullptr, nullptr, GetModuleHandleW(nullptr), record);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(reinterpret_cast<TovuWindow*>(GetWindowLongPtrW(hwnd, 0)), record);
    moved = nullptr;
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(12, 34));
    EXPECT_EQ(moved, record);
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(record->shouldClose);

    DestroyWindow(hwnd);
    VirtualFree(memory, 0, MEM_RELEASE);
}

TEST_F(WindowTest, StylesAndFrameFollowTheHints) {
    for (const StyleCase& c : kStyleCases) {
        SCOPED_TRACE(c.name);
        TovuWindow* window = create(c.hints, 320, 240);
        ASSERT_NE(window, nullptr);
        HWND hwnd = handleOf(window);

        EXPECT_EQ(window->win32.style, c.style);
        EXPECT_EQ(window->win32.exStyle, c.exStyle & ~static_cast<DWORD>(WS_EX_TOPMOST));
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & kStyleBits, c.style);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)) & kExStyleBits,
                  c.exStyle & kExStyleBits);
        EXPECT_EQ(IsWindowVisible(hwnd) != 0, c.hints.visible != 0);
        EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_VISIBLE), c.hints.visible);

        int left = -1, top = -1, right = -1, bottom = -1;
        tovuGetWindowFrameSize(window, &left, &top, &right, &bottom);
        if (c.zeroFrame) {
            EXPECT_EQ(left | top | right | bottom, 0);
        } else {
            EXPECT_GT(top, left);  // the caption is above the client area
            EXPECT_GT(left + right + bottom, 0);
        }
        tovuDestroyWindow(window);
    }
}

TEST_F(WindowTest, OuterSizeIsClientPlusFrame) {
    TovuWindow* window = create();
    ASSERT_NE(window, nullptr);
    HWND hwnd = handleOf(window);

    int width = 0, height = 0, fbWidth = 0, fbHeight = 0;
    tovuGetWindowSize(window, &width, &height);
    tovuGetFramebufferSize(window, &fbWidth, &fbHeight);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(fbWidth, 640);
    EXPECT_EQ(fbHeight, 480);

    int left = 0, top = 0, right = 0, bottom = 0;
    tovuGetWindowFrameSize(window, &left, &top, &right, &bottom);
    RECT outer = {};
    GetWindowRect(hwnd, &outer);
    EXPECT_EQ(outer.right - outer.left, 640 + left + right);
    EXPECT_EQ(outer.bottom - outer.top, 480 + top + bottom);

    // Null outputs are skipped.
    tovuGetWindowSize(window, nullptr, nullptr);
    tovuGetWindowFrameSize(window, nullptr, &top, nullptr, nullptr);
    tovuGetWindowPos(window, nullptr, nullptr);
}

TEST_F(WindowTest, TitleRoundTripsThroughUtf16) {
    const char* initial =
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE6\x97\xA5\xE6\x9C\xAC";                              // "Grüße 日本"
    const char* changed = "\xCE\xB1\xCE\xB2 \xF0\x9F\x98\x80 ok";  // "αβ 😀 ok"
    TovuWindow* window = create({0, 1, 1, 0, 1}, 200, 100, initial);
    ASSERT_NE(window, nullptr);

    wchar_t text[64] = {};
    GetWindowTextW(handleOf(window), text, 64);
    EXPECT_STREQ(text, L"Gr\u00FC\u00DFe \u65E5\u672C");

    tovuSetWindowTitle(window, changed);
    GetWindowTextW(handleOf(window), text, 64);
    EXPECT_STREQ(text, L"\u03B1\u03B2 \U0001F600 ok");

    tovuSetWindowTitle(window, "");
    EXPECT_EQ(GetWindowTextW(handleOf(window), text, 64), 0);
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

// A 16 MiB title (which stalls window creation under Wine for minutes) is cut at a character
// boundary to 32 KiB of UTF-8, at creation and when set.
TEST_F(WindowTest, LongTitlesAreCutAtACharacterBoundary) {
    std::string title = "a";
    while (title.size() < (16u << 20)) title += "\xC3\xA9";
    // Byte 32768 is the second byte of an e-acute: the cut keeps "a" and 16383 of them.
    constexpr int kKeptUnits = 1 + 16383;
    TovuWindow* window = create({0, 1, 1, 0, 1}, 200, 100, title.c_str());
    ASSERT_NE(window, nullptr);
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round == 0 ? "created" : "set");
        std::vector<wchar_t> text(kKeptUnits + 16);
        EXPECT_EQ(GetWindowTextW(handleOf(window), text.data(), static_cast<int>(text.size())),
                  kKeptUnits);
        EXPECT_EQ(text[0], L'a');
        EXPECT_EQ(text[kKeptUnits - 1], L'\u00E9');
        tovuSetWindowTitle(window, "short");
        tovuSetWindowTitle(window, title.c_str());
    }
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
}

TEST_F(WindowTest, PositionAndSizeChangesReachWindowAndCallbacks) {
    TovuWindow* window = create();
    ASSERT_NE(window, nullptr);
    pumpFor(100);

    tovuSetWindowPos(window, 150, 120);
    int x = 0, y = 0;
    EXPECT_TRUE(pumpUntil([&] {
        tovuGetWindowPos(window, &x, &y);
        return x == 150 && y == 120;
    })) << x
        << "," << y;
    POINT origin = {0, 0};
    ClientToScreen(handleOf(window), &origin);
    EXPECT_EQ(origin.x, 150);
    EXPECT_EQ(origin.y, 120);
    EXPECT_TRUE(pumpUntil([&] {
        const auto moves = eventsOf(Ev::Pos);
        return !moves.empty() && moves.back().a == 150 && moves.back().b == 120;
    }));

    gEvents.clear();
    tovuSetWindowSize(window, 300, 200);
    RECT client = {};
    GetClientRect(handleOf(window), &client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);
    // A late notice of the earlier size may come first under load: wait for the new one.
    EXPECT_TRUE(pumpUntil([&] {
        const auto sizes = eventsOf(Ev::Size);
        return !sizes.empty() && sizes.back().a == 300 && sizes.back().b == 200;
    }));
    // The framebuffer size is reported first, then the window size, with the same values.
    const auto fb = eventsOf(Ev::FbSize);
    const auto size = eventsOf(Ev::Size);
    ASSERT_FALSE(fb.empty());
    EXPECT_EQ(size.back().a, 300);
    EXPECT_EQ(size.back().b, 200);
    EXPECT_EQ(fb.back().a, 300);
    EXPECT_EQ(fb.back().b, 200);
    for (size_t i = 0; i < gEvents.size(); i++) {
        if (gEvents[i].type != Ev::Size) continue;
        ASSERT_GT(i, 0u);
        EXPECT_EQ(gEvents[i - 1].type, Ev::FbSize);
    }
}

// The same table as on X11: set, get, the position callback and the native client origin all
// speak the client area's upper-left corner in screen coordinates.
TEST_F(WindowTest, ClientAreaPositionEverywhere) {
    TovuWindow* window = create({}, 200, 150);
    ASSERT_NE(window, nullptr);
    pumpFor(100);
    for (const POINT target : {POINT{100, 120}, POINT{300, 45}, POINT{620, 400}}) {
        SCOPED_TRACE(std::to_string(target.x) + "," + std::to_string(target.y));
        gEvents.clear();
        tovuSetWindowPos(window, target.x, target.y);
        int x = 0, y = 0;
        EXPECT_TRUE(pumpUntil([&] {
            tovuGetWindowPos(window, &x, &y);
            const auto moves = eventsOf(Ev::Pos);
            return x == target.x && y == target.y && !moves.empty() && moves.back().a == target.x &&
                   moves.back().b == target.y;
        })) << x
            << "," << y;
        POINT origin = {0, 0};
        ClientToScreen(handleOf(window), &origin);
        EXPECT_EQ(origin.x, target.x);
        EXPECT_EQ(origin.y, target.y);
    }
}

namespace {

int after;
TovuWindow* destroyed;
void* reused;
constexpr auto late = [](TovuWindow*, auto...) { after++; };

// Destroys the window, then takes the freed record's memory back (the heap hands a block of
// the same size out again) with every callback slot naming `late`: a later use of the freed
// record then shows as a late callback instead of going unseen.
constexpr auto destroyIt = [](TovuWindow* w, auto...) {
    destroyed = w;
    tovuDestroyWindow(w);
    auto* record = static_cast<TovuWindow*>(calloc(1, sizeof(TovuWindow)));
    TovuWindowCallbacks& c = record->callbacks;
    c.pos = late, c.size = late, c.close = late, c.refresh = late, c.focus = late;
    c.iconify = late, c.fbsize = late, c.mouseButton = late, c.cursorPos = late;
    c.cursorEnter = late, c.scroll = late, c.key = late, c.character = late;
    c.charMods = late, c.drop = late;
    reused = record;
};

}  // namespace

// A callback may destroy its window in the middle of any message, also where one message
// makes several intake calls: nothing after it runs for the freed window.
TEST_F(WindowTest, CallbacksMayDestroyTheirWindowInAnyMessage) {
    struct Case {
        const char* name;
        void (*arm)(TovuWindow*);
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    const Case cases[] = {
        // Shift's release releases both Shift keys: two intake calls.
        {"key, both shifts released", [](TovuWindow* w) { tovuSetKeyCallback(w, destroyIt); },
         WM_KEYUP, VK_SHIFT, static_cast<LPARAM>(0xC02A0001)},
        {"key, Print Screen pressed and released",
         [](TovuWindow* w) { tovuSetKeyCallback(w, destroyIt); }, WM_KEYUP, VK_SNAPSHOT,
         static_cast<LPARAM>(0xC1370001)},
        // Framebuffer size, then window size.
        {"framebuffer size", [](TovuWindow* w) { tovuSetFramebufferSizeCallback(w, destroyIt); },
         WM_SIZE, SIZE_RESTORED, MAKELPARAM(123, 45)},
        // The first motion also reports the cursor entering.
        {"cursor position", [](TovuWindow* w) { tovuSetCursorPosCallback(w, destroyIt); },
         WM_MOUSEMOVE, 0, MAKELPARAM(10, 20)},
        {"character", [](TovuWindow* w) { tovuSetCharModsCallback(w, destroyIt); }, WM_CHAR, 'x',
         0},
        {"refresh", [](TovuWindow* w) { tovuSetWindowRefreshCallback(w, destroyIt); }, WM_PAINT, 0,
         0},
        {"close", [](TovuWindow* w) { tovuSetWindowCloseCallback(w, destroyIt); }, WM_CLOSE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TovuWindow* window = create({0, 1, 1, 0, 0}, 200, 150);
        ASSERT_NE(window, nullptr);
        const HWND handle = handleOf(window);
        // Both Shift keys down, so that their release has two reports to make.
        _tovuInputKey(window, TOVU_KEY_LEFT_SHIFT, 0x2A, TOVU_PRESS, 0);
        _tovuInputKey(window, TOVU_KEY_RIGHT_SHIFT, 0x36, TOVU_PRESS, 0);
        for (auto* set : {+[](TovuWindow* w) { tovuSetKeyCallback(w, late); },
                          +[](TovuWindow* w) { tovuSetCharCallback(w, late); },
                          +[](TovuWindow* w) { tovuSetCharModsCallback(w, late); },
                          +[](TovuWindow* w) { tovuSetWindowSizeCallback(w, late); },
                          +[](TovuWindow* w) { tovuSetFramebufferSizeCallback(w, late); },
                          +[](TovuWindow* w) { tovuSetCursorEnterCallback(w, late); },
                          +[](TovuWindow* w) { tovuSetCursorPosCallback(w, late); }})
            set(window);
        after = 0;
        destroyed = nullptr;
        c.arm(window);
        SendMessageW(handle, c.message, c.wParam, c.lParam);
        free(reused);
        EXPECT_EQ(destroyed, window);
        EXPECT_EQ(after, 0) << "a callback ran for the destroyed window";
        EXPECT_FALSE(IsWindow(handle));
        EXPECT_EQ(_tovu.windowListHead, nullptr);
        pumpFor(20);
    }
}

TEST_F(WindowTest, IconifyAndRestoreReportOnce) {
    TovuWindow* window = createFocused();
    ASSERT_NE(window, nullptr);

    tovuIconifyWindow(window);
    EXPECT_TRUE(pumpUntil([&] { return !eventsOf(Ev::Iconify).empty(); }));
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_ICONIFIED), 1);

    // Another minimise and an unrelated WM_SIZE kind change nothing.
    ShowWindow(handleOf(window), SW_MINIMIZE);
    SendMessageW(handleOf(window), WM_SIZE, SIZE_MAXHIDE, MAKELPARAM(0, 0));
    pumpFor(100);
    auto changes = eventsOf(Ev::Iconify);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].a, 1);

    tovuRestoreWindow(window);
    EXPECT_TRUE(pumpUntil([&] { return eventsOf(Ev::Iconify).size() == 2; }));
    pumpFor(100);
    changes = eventsOf(Ev::Iconify);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1].a, 0);
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_ICONIFIED), 0);

    // Restored by maximising: still one report per change.
    gEvents.clear();
    SendMessageW(handleOf(window), WM_SIZE, SIZE_MINIMIZED, 0);
    SendMessageW(handleOf(window), WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(640, 480));
    SendMessageW(handleOf(window), WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(640, 480));
    changes = eventsOf(Ev::Iconify);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].a, 1);
    EXPECT_EQ(changes[1].a, 0);
}

TEST_F(WindowTest, ShowHideAndUnhide) {
    TovuWindow* window = create({0, 1, 1, 0, 1});
    ASSERT_NE(window, nullptr);
    HWND hwnd = handleOf(window);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_VISIBLE), 0);

    tovuShowWindow(window);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    // Showing also takes the focus.
    EXPECT_TRUE(pumpUntil([&] { return tovuGetWindowAttrib(window, TOVU_FOCUSED) == 1; }));
    EXPECT_EQ(GetActiveWindow(), hwnd);

    tovuHideWindow(window);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_VISIBLE), 0);
    pumpFor(50);

    // A window created visible but not focused is unhidden (the window manager may still
    // give it the focus when it maps it).
    TovuWindow* second = create({1, 1, 1, 0, 0});
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(IsWindowVisible(handleOf(second)));
    EXPECT_EQ(tovuGetWindowAttrib(second, TOVU_VISIBLE), 1);
}

TEST_F(WindowTest, FocusMovesWithSyntheticReleases) {
    TovuWindow* first = createFocused();
    ASSERT_NE(first, nullptr);
    TovuWindow* second = create({1, 1, 1, 0, 0});
    ASSERT_NE(second, nullptr);
    // The window manager may focus the new window when it maps it; let that settle, then give
    // the focus back to the first one.
    pumpFor(300);
    const auto focusReported = [](TovuWindow* w, int focused) {
        for (const Event& e : gEvents)
            if (e.type == Ev::Focus && e.window == w && e.a == focused) return true;
        return false;
    };
    if (tovuGetWindowAttrib(first, TOVU_FOCUSED) != 1) {
        gEvents.clear();
        SetForegroundWindow(handleOf(first));
        SetFocus(handleOf(first));
        ASSERT_TRUE(pumpUntil([&] { return focusReported(first, 1); }));
    }
    pumpFor(100);
    gEvents.clear();

    // A key held in the first window is released for it when the focus leaves.
    SendMessageW(handleOf(first), WM_KEYDOWN, 'A', MAKELPARAM(1, 0x1E));
    ASSERT_EQ(tovuGetKey(first, TOVU_KEY_A), TOVU_PRESS);

    SetForegroundWindow(handleOf(second));
    SetFocus(handleOf(second));
    EXPECT_TRUE(pumpUntil([&] { return focusReported(second, 1); }));
    pumpFor(100);

    EXPECT_EQ(tovuGetKey(first, TOVU_KEY_A), TOVU_RELEASE);
    int lostAt = -1, gainedAt = -1, releasedAt = -1;
    for (int i = 0; i < static_cast<int>(gEvents.size()); i++) {
        const Event& e = gEvents[i];
        if (e.type == Ev::Focus && e.window == first && e.a == 0) lostAt = i;
        if (e.type == Ev::Focus && e.window == second && e.a == 1) gainedAt = i;
        if (e.type == Ev::Key && e.window == first && e.a == TOVU_KEY_A && e.c == TOVU_RELEASE)
            releasedAt = i;
    }
    // The loss is reported with the synthetic release right after it, then the gain.
    EXPECT_GE(lostAt, 0);
    EXPECT_GT(releasedAt, lostAt);
    EXPECT_GT(gainedAt, lostAt);
    EXPECT_EQ(tovuGetWindowAttrib(first, TOVU_FOCUSED), 0);
    EXPECT_EQ(tovuGetWindowAttrib(second, TOVU_FOCUSED), 1);
}

TEST_F(WindowTest, CloseRequestSetsFlagAndKeepsWindow) {
    TovuWindow* window = create({0, 1, 1, 0, 1});
    ASSERT_NE(window, nullptr);
    PostMessageW(handleOf(window), WM_CLOSE, 0, 0);
    EXPECT_TRUE(pumpUntil([&] { return tovuWindowShouldClose(window) == 1; }));
    EXPECT_EQ(eventsOf(Ev::Close).size(), 1u);
    EXPECT_TRUE(IsWindow(handleOf(window)));
}

TEST_F(WindowTest, DestroyedWindowLeavesNoNativeWindow) {
    TovuWindow* window = create();
    ASSERT_NE(window, nullptr);
    HWND hwnd = handleOf(window);
    tovuDestroyWindow(window);
    EXPECT_FALSE(IsWindow(hwnd));
    pumpFor(50);
}

TEST_F(WindowTest, ModernContextRequestStillGivesALibraryWindow) {
    // A versioned request goes through the WGL extensions, which may recreate the window.
    tovuDefaultWindowHints();
    tovuWindowHint(TOVU_VISIBLE, 0);
    tovuWindowHint(TOVU_CONTEXT_VERSION_MAJOR, 3);
    tovuWindowHint(TOVU_CONTEXT_VERSION_MINOR, 3);
    tovuWindowHint(TOVU_OPENGL_PROFILE, TOVU_OPENGL_CORE_PROFILE);
    TovuWindow* window = tovuCreateWindow(320, 240, "core", nullptr, nullptr);
    ASSERT_NE(window, nullptr) << describeErrors();
    HWND hwnd = handleOf(window);
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(reinterpret_cast<TovuWindow*>(GetWindowLongPtrW(hwnd, 0)), window);
    EXPECT_GE(tovuGetWindowAttrib(window, TOVU_CONTEXT_VERSION_MAJOR), 3);
    int width = 0, height = 0;
    tovuGetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
}

TEST_F(WindowTest, FullScreenWindowCoversItsMonitor) {
    TovuMonitor* monitor = tovuGetPrimaryMonitor();
    ASSERT_NE(monitor, nullptr);
    const TovuVidMode* mode = tovuGetVideoMode(monitor);
    ASSERT_NE(mode, nullptr);
    int monitorX = -1, monitorY = -1;
    tovuGetMonitorPos(monitor, &monitorX, &monitorY);

    tovuDefaultWindowHints();
    TovuWindow* window = tovuCreateWindow(mode->width, mode->height, "full", monitor, nullptr);
    ASSERT_NE(window, nullptr) << describeErrors();
    HWND hwnd = handleOf(window);

    EXPECT_EQ(window->win32.style,
              static_cast<DWORD>(WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    EXPECT_TRUE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    RECT outer = {};
    GetWindowRect(hwnd, &outer);
    EXPECT_EQ(outer.left, monitorX);
    EXPECT_EQ(outer.top, monitorY);
    EXPECT_EQ(outer.right - outer.left, mode->width);
    EXPECT_EQ(outer.bottom - outer.top, mode->height);
    int left = -1, top = -1, right = -1, bottom = -1;
    tovuGetWindowFrameSize(window, &left, &top, &right, &bottom);
    EXPECT_EQ(left | top | right | bottom, 0);

    tovuDestroyWindow(window);
    EXPECT_FALSE(IsWindow(hwnd));
}

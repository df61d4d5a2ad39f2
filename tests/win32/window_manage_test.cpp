// Win32 window management under Wine: styles changed after creation, the track sizes of
// WM_GETMINMAXINFO, the aspect ratio of WM_SIZING, the icon handles, the layered attributes of
// the opacity, and the focus moving between windows.
#include "win32/window_fixture.h"

#include <vector>

using namespace tovutest;

namespace {

// Acts on windows through the public API, then asks the system what came of it: style words, icon
// handles, layered attributes, the foreground window. Messages that carry a structure are sent
// synchronously to the window procedure, so the handler's edits can be read as soon as the call
// returns. Where it helps, the answer is also compared with the library's own record. The tests
// end by checking that no error was reported.
constexpr DWORD kStyleBits = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
                             WS_THICKFRAME | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

HWND handleOf(TovuWindow* window) {
    return tovuGetWin32Window(window);
}

void clientSize(TovuWindow* window, int* width, int* height) {
    RECT rect;
    GetClientRect(handleOf(window), &rect);
    *width = rect.right;
    *height = rect.bottom;
}

// A window changed through an attribute is compared with one created with the matching hint, so no
// style is spelled out here. The hints run visible, decorated, resizable, floating, focused: {1,
// 0, 1, 0, 1} is undecorated.
TEST_F(WindowTest, AttributesChangeTheStylesAsTheHintsWouldHaveAndKeepTheClientArea) {
    const struct {
        const char* name;
        int attrib;
        int value;
        WindowHints hints;  // a window created so
    } cases[] = {
        {"undecorated", TOVU_DECORATED, TOVU_FALSE, {1, 0, 1, 0, 1}},
        {"not resizable", TOVU_RESIZABLE, TOVU_FALSE, {1, 1, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TovuWindow* reference = create(c.hints, 320, 240);
        TovuWindow* window = create({}, 320, 240);
        ASSERT_NE(reference, nullptr);
        ASSERT_NE(window, nullptr);
        tovuSetWindowAttrib(window, c.attrib, c.value);
        EXPECT_EQ(tovuGetWindowAttrib(window, c.attrib), c.value);
        // The mask leaves out bits such as WS_VISIBLE, which say nothing about decoration;
        // visibility is checked on its own below.
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(handleOf(window), GWL_STYLE)) & kStyleBits,
                  static_cast<DWORD>(GetWindowLongW(handleOf(reference), GWL_STYLE)) & kStyleBits);
        EXPECT_TRUE(IsWindowVisible(handleOf(window)));
        int width = 0, height = 0;
        clientSize(window, &width, &height);
        EXPECT_EQ(width, 320);
        EXPECT_EQ(height, 240);
        // And back.
        tovuSetWindowAttrib(window, c.attrib, TOVU_TRUE);
        TovuWindow* plain = create({}, 320, 240);
        // A fresh default window is the measure for the way back: a bit lost or left over shows
        // here.
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(handleOf(window), GWL_STYLE)) & kStyleBits,
                  static_cast<DWORD>(GetWindowLongW(handleOf(plain), GWL_STYLE)) & kStyleBits);
        tovuDestroyWindow(plain);
        tovuDestroyWindow(window);
        tovuDestroyWindow(reference);
    }

    TovuWindow* window = create({}, 200, 100);
    ASSERT_NE(window, nullptr);
    tovuSetWindowAttrib(window, TOVU_FLOATING, TOVU_TRUE);
    // Floating lives in the extended style, outside kStyleBits, so it is tested apart from the
    // table.
    EXPECT_TRUE(GetWindowLongW(handleOf(window), GWL_EXSTYLE) & WS_EX_TOPMOST);
    tovuSetWindowAttrib(window, TOVU_FLOATING, TOVU_FALSE);
    EXPECT_FALSE(GetWindowLongW(handleOf(window), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(describeErrors(), "");
}

TEST_F(WindowTest, TrackSizesAreTheLimitsWithTheFrame) {
    TovuWindow* window = create({}, 320, 240);
    ASSERT_NE(window, nullptr);
    int left = 0, top = 0, right = 0, bottom = 0;
    tovuGetWindowFrameSize(window, &left, &top, &right, &bottom);
    // Without a frame, the sums below would equal the bare limits and could not show that the
    // frame was added.
    ASSERT_GT(top, 0);

    auto ask = [&] {
        MINMAXINFO info = {};
        info.ptMinTrackSize = {-7, -7};  // what the system would have put there
        info.ptMaxTrackSize = {-9, -9};
        SendMessageW(handleOf(window), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        return info;
    };
    // No limit is set yet, so the handler must leave the -7 and -9 markers as it found them.
    MINMAXINFO info = ask();
    EXPECT_EQ(info.ptMinTrackSize.x, -7);
    EXPECT_EQ(info.ptMaxTrackSize.y, -9);

    tovuSetWindowSizeLimits(window, 200, TOVU_DONT_CARE, 500, 400);
    info = ask();
    EXPECT_EQ(info.ptMinTrackSize.x, 200 + left + right);
    // The minimum height was given as TOVU_DONT_CARE, so its marker survives while the other three
    // become client limits plus the frame.
    EXPECT_EQ(info.ptMinTrackSize.y, -7);
    EXPECT_EQ(info.ptMaxTrackSize.x, 500 + left + right);
    EXPECT_EQ(info.ptMaxTrackSize.y, 400 + top + bottom);

    // The system keeps the window's own resizes inside them.
    tovuSetWindowSize(window, 900, 700);
    int width = 0, height = 0;
    EXPECT_TRUE(pumpUntil([&] {
        clientSize(window, &width, &height);
        return width == 500 && height == 400;
    })) << width
        << "x" << height;
    EXPECT_EQ(describeErrors(), "");
}

// WM_SIZING carries the outer rectangle being dragged, and the handler edits it in place. The 2:1
// ratio belongs to the client area, so the test adds the frame going in and takes it off coming
// out. The bottom edge keeps the height, 100 giving a width of 200; the right edge and the two
// corners keep the width, 400 giving a height of 200.
TEST_F(WindowTest, SizingKeepsTheAspectRatioOfTheClientArea) {
    TovuWindow* window = create({}, 320, 240);
    ASSERT_NE(window, nullptr);
    int left = 0, top = 0, right = 0, bottom = 0;
    tovuGetWindowFrameSize(window, &left, &top, &right, &bottom);
    tovuSetWindowAspectRatio(window, 2, 1);
    const int frameWidth = left + right, frameHeight = top + bottom;
    const struct {
        WPARAM edge;
        int width, height;  // the client area dragged to
        int expectedWidth, expectedHeight;
    } cases[] = {
        {WMSZ_RIGHT, 400, 123, 400, 200},
        {WMSZ_BOTTOMRIGHT, 300, 400, 300, 150},
        {WMSZ_BOTTOM, 500, 100, 200, 100},
        {WMSZ_TOPLEFT, 360, 10, 360, 180},
    };
    for (const auto& c : cases) {
        RECT area = {100, 100, 100 + c.width + frameWidth, 100 + c.height + frameHeight};
        SendMessageW(handleOf(window), WM_SIZING, c.edge, reinterpret_cast<LPARAM>(&area));
        EXPECT_EQ(area.right - area.left - frameWidth, c.expectedWidth) << c.edge;
        EXPECT_EQ(area.bottom - area.top - frameHeight, c.expectedHeight) << c.edge;
    }
    EXPECT_EQ(describeErrors(), "");
}

// GetIconInfo hands out bitmap copies that the caller must delete; the icon itself stays with its
// owner. A monochrome icon has no colour bitmap, and its mask is twice as high as the icon, so
// rely on the width. A null icon or failed query gives 0 by 0.
SIZE iconSize(HICON icon) {
    ICONINFO info = {};
    SIZE size = {0, 0};
    if (!icon || !GetIconInfo(icon, &info)) return size;
    BITMAP bitmap = {};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
    size.cx = bitmap.bmWidth;
    size.cy = bitmap.bmHeight;
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return size;
}

// Both system sizes are in the list, so each icon should be an exact match, not the first or the
// largest image. With sizes 32 and 16 the candidates are 16, 32, 64 and 8.
TEST_F(WindowTest, IconsAreTheImagesClosestToTheSystemSizes) {
    TovuWindow* window = create({}, 200, 100);
    ASSERT_NE(window, nullptr);
    const HWND hwnd = handleOf(window);
    const int big = GetSystemMetrics(SM_CXICON), small = GetSystemMetrics(SM_CXSMICON);
    // Equal sizes would let one image serve for both icons and hide a mix-up.
    ASSERT_NE(big, small);
    std::vector<unsigned char> pixels(4 * 64 * 64, 0x80);
    const TovuImage images[] = {{small, small, pixels.data()},
                                {big, big, pixels.data()},
                                {64, 64, pixels.data()},
                                {small / 2, small / 2, pixels.data()}};
    tovuSetWindowIcon(window, 4, images);
    const HICON bigIcon = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0));
    const HICON smallIcon = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0));
    EXPECT_EQ(bigIcon, window->win32.bigIcon);
    EXPECT_EQ(smallIcon, window->win32.smallIcon);
    EXPECT_EQ(iconSize(bigIcon).cx, big);
    EXPECT_EQ(iconSize(smallIcon).cx, small);

    // Back to the class's icon; the library's own are gone.
    tovuSetWindowIcon(window, 0, nullptr);
    EXPECT_EQ(window->win32.bigIcon, nullptr);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0)),
              reinterpret_cast<HICON>(GetClassLongPtrW(hwnd, GCLP_HICON)));
    EXPECT_EQ(describeErrors(), "");
}

TEST_F(WindowTest, OpacityMakesALayeredWindowUntilOpaqueAgain) {
    TovuWindow* window = create({}, 200, 100);
    ASSERT_NE(window, nullptr);
    const HWND hwnd = handleOf(window);
    EXPECT_FALSE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    for (const float opacity : {0.5f, 0.0f, 0.25f}) {
        tovuSetWindowOpacity(window, opacity);
        EXPECT_TRUE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
        BYTE alpha = 0;
        DWORD flags = 0;
        ASSERT_TRUE(GetLayeredWindowAttributes(hwnd, nullptr, &alpha, &flags));
        EXPECT_EQ(flags & LWA_ALPHA, static_cast<DWORD>(LWA_ALPHA));
        // The byte is rounded to nearest: 0.5 gives 128 and 0.25 gives 64. Zero gives 0 and still
        // needs the layered style.
        EXPECT_EQ(alpha, static_cast<BYTE>(opacity * 255.0f + 0.5f));
        // An exact match shows the opacity is not rebuilt from the byte, since 128 / 255 is not
        // 0.5.
        EXPECT_EQ(tovuGetWindowOpacity(window), opacity);
    }
    // A later style change keeps the layered window.
    tovuSetWindowAttrib(window, TOVU_DECORATED, TOVU_FALSE);
    EXPECT_TRUE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    tovuSetWindowOpacity(window, 1.0f);
    EXPECT_FALSE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_EQ(describeErrors(), "");
}

TEST_F(WindowTest, FocusMovesBetweenTwoWindows) {
    TovuWindow* first = createFocused();
    TovuWindow* second = createFocused();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Visiting both windows forces at least one real move, whichever of them had the focus at
    // first.
    for (TovuWindow* target : {first, second}) {
        tovuFocusWindow(target);
        EXPECT_TRUE(pumpUntil([&] { return tovuGetWindowAttrib(target, TOVU_FOCUSED) == 1; }));
        EXPECT_EQ(GetForegroundWindow(), handleOf(target));
    }
    tovuRequestWindowAttention(first);
    EXPECT_EQ(describeErrors(), "");
}

TEST_F(WindowTest, TransparencyNeedsDesktopComposition) {
    tovuDefaultWindowHints();
    tovuWindowHint(TOVU_TRANSPARENT_FRAMEBUFFER, TOVU_TRUE);
    TovuWindow* window = tovuCreateWindow(100, 100, "clear", nullptr, nullptr);
    ASSERT_NE(window, nullptr) << describeErrors();
    // Either outcome passes as long as the attribute agrees with the library's composition query,
    // so the test does not depend on the desktop's setup.
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_TRANSPARENT_FRAMEBUFFER) != 0,
              _tovuCompositionActiveWin32());
    EXPECT_EQ(describeErrors(), "");
}

}  // namespace

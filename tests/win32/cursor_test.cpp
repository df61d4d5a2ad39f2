// Cursors, cursor modes and the cursor position of the Windows backend, on a real window under
// Wine: cursors are read back with GetIconInfo, confinement with GetClipCursor, the shown cursor
// with GetCursor.
#include "win32/native_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Owns the bitmaps that GetIconInfo creates anew on each call, which the caller has to delete.
// Keep one object per query and do not copy it, since each copy would delete the same two bitmaps.
struct IconBitmaps {
    ICONINFO info{};
    // The info member is zeroed before this call, so after a failure the destructor finds null
    // handles and deletes nothing.
    IconBitmaps(HCURSOR cursor) { ok = GetIconInfo(cursor, &info); }
    ~IconBitmaps() {
        // A monochrome cursor has no colour bitmap: both of its masks are then stacked in hbmMask.
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
    }
    // To be checked before info is read; a failed query leaves the hot spot at 0, 0, which could
    // pass for a real one.
    BOOL ok = FALSE;
};

// The 32-bit pixels of a bitmap, top row first.
std::vector<uint32_t> readPixels(HBITMAP bitmap, int width, int height) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = width;
    // A negative height asks GetDIBits for top-down rows, so pixel (x, y) is at y * width + x.
    // With a positive height the bottom row would come first.
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    HDC dc = GetDC(nullptr);
    // GetDIBits returns the number of rows it copied. On a short count the result is emptied, so a
    // caller that checks the size stops before it compares zeros.
    const int rows = GetDIBits(dc, bitmap, 0, height, pixels.data(), &bmi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    if (rows != height) pixels.clear();
    return pixels;
}

POINT screenCursor() {
    POINT pos{};
    GetCursorPos(&pos);
    return pos;
}

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The rectangle GetClipCursor reports when nothing confines the pointer: the whole virtual screen.
// Its origin can be negative, for instance with a monitor left of the primary one: left -1920 and
// width 3840 give right 1920.
RECT desktopClip() {
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
            GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// Calls the platform functions directly on cursor records it makes itself, so the fixture and not
// the library owns and frees them.
class Win32Cursor : public ::testing::Test {
protected:
    // Lifts the confinement first, because the clip rectangle belongs to the whole desktop and
    // would carry over into the next test. Records whose creation failed are destroyed here too,
    // so the platform function has to accept a null handle.
    void TearDown() override {
        ClipCursor(nullptr);
        for (TovuCursor* cursor : made) {
            _tovuPlatformDestroyCursor(cursor);
            delete cursor;
        }
    }
    // The record is value-initialised and stored before the test uses it, so it is freed even when
    // an assertion ends the test early.
    TovuCursor* cursor() { return made.emplace_back(new TovuCursor{}); }

    ErrorWatch errorWatch;
    std::vector<TovuCursor*> made;
};

}  // namespace

TEST_F(Win32Cursor, ImageCursorKeepsPixelsAlphaAndHotSpot) {
    // Each pixel distinct; pixel (5, 2) fully transparent.
    constexpr int kSize = 16;
    std::vector<unsigned char> rgba(kSize * kSize * 4);
    for (int i = 0; i < kSize * kSize; ++i) {
        // Red counts up while green counts down. The 16 * 16 = 256 pixels just fit the range of a
        // byte; a larger kSize would repeat colours.
        rgba[i * 4 + 0] = static_cast<unsigned char>(i);
        rgba[i * 4 + 1] = static_cast<unsigned char>(255 - i);
        rgba[i * 4 + 2] = 0x40;
        rgba[i * 4 + 3] = 0xFF;
    }
    // Row 2, column 5: 2 * 16 + 5 = 37, an index that the colour loop below leaves out.
    const int transparent = 2 * kSize + 5;
    rgba[transparent * 4 + 0] = rgba[transparent * 4 + 1] = rgba[transparent * 4 + 2] = 0;
    rgba[transparent * 4 + 3] = 0;
    const TovuImage image = {kSize, kSize, rgba.data()};

    TovuCursor* made = cursor();
    // The hot spot is off the diagonal and off the centre line, so swapped or mirrored coordinates
    // would show.
    ASSERT_TRUE(_tovuPlatformCreateCursor(made, &image, 3, 11));
    ASSERT_NE(made->win32.handle, nullptr);

    IconBitmaps icon(made->win32.handle);
    ASSERT_TRUE(icon.ok);
    // FALSE marks a cursor. For an icon the system ignores the hot spot and puts it at the centre.
    EXPECT_FALSE(icon.info.fIcon);
    EXPECT_EQ(icon.info.xHotspot, 3u);
    EXPECT_EQ(icon.info.yHotspot, 11u);
    ASSERT_NE(icon.info.hbmColor, nullptr);
    // The RGBA bytes have to come back as 0xAARRGGBB. Pixel 200 has red 200 (0xC8), green 55
    // (0x37) and blue 0x40, so it reads 0xFFC83740.
    const std::vector<uint32_t> pixels = readPixels(icon.info.hbmColor, kSize, kSize);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));
    EXPECT_EQ(pixels[transparent] >> 24, 0u);
    // Top row first, red in bits 16-23 (BGRA in memory).
    for (int i : {0, 1, kSize, 200, kSize * kSize - 1})
        EXPECT_EQ(pixels[i], 0xFF000000u | static_cast<uint32_t>(i & 0xFF) << 16 |
                                 static_cast<uint32_t>((255 - i) & 0xFF) << 8 | 0x40u)
            << i;
    EXPECT_TRUE(reportedNothing());
}

TEST_F(Win32Cursor, ImagesWithoutPixelsFailQuietlyAndDestroySafely) {
    unsigned char pixel[4] = {1, 2, 3, 4};
    // Each image breaks one rule: zero width, zero height, negative width, null pixels. The buffer
    // holds a single pixel, so the sizes must be rejected before anything is read from it.
    const TovuImage images[] = {{0, 16, pixel}, {16, 0, pixel}, {-4, 4, pixel}, {1, 1, nullptr}};
    for (const TovuImage& image : images) {
        TovuCursor* made = cursor();
        EXPECT_FALSE(_tovuPlatformCreateCursor(made, &image, 0, 0));
        EXPECT_EQ(made->win32.handle, nullptr);
        // TearDown destroys the same record once more, so this also covers destroying twice.
        _tovuPlatformDestroyCursor(made);
    }
    EXPECT_TRUE(reportedNothing());
}

TEST_F(Win32Cursor, StandardShapesArePrivateCopiesOfTheSystemCursors) {
    struct Case {
        int shape;
        LPCWSTR resource;
    };
    const Case cases[] = {
        {TOVU_ARROW_CURSOR, IDC_ARROW},          {TOVU_IBEAM_CURSOR, IDC_IBEAM},
        {TOVU_CROSSHAIR_CURSOR, IDC_CROSS},      {TOVU_HAND_CURSOR, IDC_HAND},
        {TOVU_HRESIZE_CURSOR, IDC_SIZEWE},       {TOVU_VRESIZE_CURSOR, IDC_SIZENS},
        {TOVU_RESIZE_NWSE_CURSOR, IDC_SIZENWSE}, {TOVU_RESIZE_NESW_CURSOR, IDC_SIZENESW},
        {TOVU_RESIZE_ALL_CURSOR, IDC_SIZEALL},   {TOVU_NOT_ALLOWED_CURSOR, IDC_NO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        // The IDC_ names are small integers cast to pointers, so comparing the pointers compares
        // the resource ids.
        EXPECT_EQ(_tovuCursorResourceWin32(c.shape), c.resource);
        TovuCursor* made = cursor();
        ASSERT_TRUE(_tovuPlatformCreateStandardCursor(made, c.shape));
        const HCURSOR shared = LoadCursorW(nullptr, c.resource);
        ASSERT_NE(made->win32.handle, nullptr);
        // LoadCursorW hands out one handle shared by the system, which must not be destroyed. The
        // library destroys what it creates, so it needs a handle of its own.
        EXPECT_NE(made->win32.handle, shared);

        IconBitmaps copy(made->win32.handle), system(shared);
        ASSERT_TRUE(copy.ok);
        ASSERT_TRUE(system.ok);
        EXPECT_EQ(copy.info.xHotspot, system.info.xHotspot);
        EXPECT_EQ(copy.info.yHotspot, system.info.yHotspot);
    }
    // Destroying the copies leaves the shared cursor usable.
    TearDown();
    // The test framework runs TearDown again after the body. Without this the deleted records
    // would be destroyed and deleted a second time.
    made.clear();
    IconBitmaps arrow(LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_TRUE(arrow.ok);
    EXPECT_TRUE(reportedNothing());
}

TEST_F(Win32Cursor, UnknownShapeIsReported) {
    // One past the last shape and zero lie outside the table; the lookup answers null, and the
    // create call below turns that into an error.
    EXPECT_EQ(_tovuCursorResourceWin32(TOVU_NOT_ALLOWED_CURSOR + 1), nullptr);
    EXPECT_EQ(_tovuCursorResourceWin32(0), nullptr);
    TovuCursor* made = cursor();
    EXPECT_FALSE(_tovuPlatformCreateStandardCursor(made, TOVU_NOT_ALLOWED_CURSOR + 1));
    EXPECT_EQ(made->win32.handle, nullptr);
    EXPECT_TRUE(reportedOnly(TOVU_PLATFORM_ERROR, "Win32: Failed to create standard cursor"));
}

// Adds a real window whose library state is set by hand: focus, tracking and mode are written
// straight into the records that the platform functions read.
class Win32CursorOnWindow : public Win32Cursor {
protected:
    void SetUp() override {
        ASSERT_NE(window.handle(), nullptr);
        ASSERT_EQ(GetForegroundWindow(), window.handle());
        // Together with the normal mode, focus and tracking are what lets a cursor change show at
        // once. Tests clear them one at a time.
        _tovu.focusedWindow = window.record();
        window.record()->win32.cursorTracked = true;
        moveInside();
        ibeam = cursor();
        ASSERT_TRUE(_tovuPlatformCreateStandardCursor(ibeam, TOVU_IBEAM_CURSOR));
        cross = cursor();
        ASSERT_TRUE(_tovuPlatformCreateStandardCursor(cross, TOVU_CROSSHAIR_CURSOR));
    }
    // The check that the point belongs to the window catches another window lying on top. A
    // failure leaves just this helper, but when it happens in SetUp the framework still skips the
    // test body.
    void moveInside() {
        SetCursorPos(NativeWindow::kLeft + 50, NativeWindow::kTop + 40);
        ASSERT_EQ(WindowFromPoint(screenCursor()), window.handle());
    }
    void moveOutside() {
        SetCursorPos(NativeWindow::kLeft + NativeWindow::kWidth + 200, NativeWindow::kTop + 40);
        ASSERT_NE(WindowFromPoint(screenCursor()), window.handle());
    }
    // Computed from the creation constants, so it holds until a test moves or resizes the window.
    // The window has no frame, which makes its outer and client rectangles the same.
    RECT clientOnScreen() const {
        return {NativeWindow::kLeft, NativeWindow::kTop, NativeWindow::kLeft + NativeWindow::kWidth,
                NativeWindow::kTop + NativeWindow::kHeight};
    }

    NativeWindow window;
    // Both come from cursor(), so TearDown frees them.
    TovuCursor* ibeam = nullptr;
    TovuCursor* cross = nullptr;
};

TEST_F(Win32CursorOnWindow, SetCursorShowsOnlyOnTheFocusedNormalTrackedWindow) {
    TovuWindow* w = window.record();
    _tovuPlatformSetCursor(w, ibeam);
    EXPECT_EQ(GetCursor(), ibeam->win32.handle);
    // A null cursor stands for the arrow. Its handle is the shared one, so a second LoadCursorW
    // gives an equal value to compare with.
    _tovuPlatformSetCursor(w, nullptr);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));

    // Each condition alone keeps the shown cursor.
    SetCursor(ibeam->win32.handle);
    w->win32.cursorTracked = false;
    _tovuPlatformSetCursor(w, cross);
    EXPECT_EQ(GetCursor(), ibeam->win32.handle);
    // Restored before the next case, so that the missing focus is the sole reason for that one to
    // change nothing.
    w->win32.cursorTracked = true;

    _tovu.focusedWindow = nullptr;
    _tovuPlatformSetCursor(w, cross);
    EXPECT_EQ(GetCursor(), ibeam->win32.handle);
    _tovu.focusedWindow = w;

    for (int mode : {TOVU_CURSOR_HIDDEN, TOVU_CURSOR_DISABLED}) {
        // Left changed at the end, so these cases have to stay last in the test.
        w->cursorMode = mode;
        _tovuPlatformSetCursor(w, cross);
        EXPECT_EQ(GetCursor(), ibeam->win32.handle) << mode;
    }
}

TEST_F(Win32CursorOnWindow, ModesConfineHideAndShowTheCursor) {
    TovuWindow* w = window.record();
    w->cursor = cross;
    RECT clip;

    w->cursorMode = TOVU_CURSOR_DISABLED;
    _tovuPlatformApplyCursorMode(w);
    ASSERT_TRUE(GetClipCursor(&clip));
    EXPECT_TRUE(sameRect(clip, clientOnScreen()))
        << clip.left << "," << clip.top << " " << clip.right << "," << clip.bottom;
    // GetCursor returns null when no cursor is shown.
    EXPECT_EQ(GetCursor(), nullptr);

    w->cursorMode = TOVU_CURSOR_NORMAL;
    _tovuPlatformApplyCursorMode(w);
    ASSERT_TRUE(GetClipCursor(&clip));
    EXPECT_TRUE(sameRect(clip, desktopClip()));
    EXPECT_EQ(GetCursor(), cross->win32.handle);

    // Disabling again sets up a confinement for the hidden mode to lift. Coming straight from the
    // normal mode, the clip check below would pass even if hiding left the clip alone.
    w->cursorMode = TOVU_CURSOR_DISABLED;
    _tovuPlatformApplyCursorMode(w);
    w->cursorMode = TOVU_CURSOR_HIDDEN;
    _tovuPlatformApplyCursorMode(w);
    ASSERT_TRUE(GetClipCursor(&clip));
    EXPECT_TRUE(sameRect(clip, desktopClip()));
    EXPECT_EQ(GetCursor(), nullptr);

    // Without a cursor object the normal mode shows the arrow.
    w->cursor = nullptr;
    w->cursorMode = TOVU_CURSOR_NORMAL;
    _tovuPlatformApplyCursorMode(w);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
}

TEST_F(Win32CursorOnWindow, ModesLeaveTheShapeAloneWhileThePointerIsElsewhere) {
    TovuWindow* w = window.record();
    w->cursor = cross;
    moveOutside();
    SetCursor(ibeam->win32.handle);
    // (Disabling confines the pointer, which puts it over the window.)
    for (int mode : {TOVU_CURSOR_HIDDEN, TOVU_CURSOR_NORMAL}) {
        // The I-beam tells both possible mistakes apart: a hidden mode applied here would give
        // null, a normal one the crosshair.
        w->cursorMode = mode;
        _tovuPlatformApplyCursorMode(w);
        EXPECT_EQ(GetCursor(), ibeam->win32.handle) << mode;
    }
}

TEST_F(Win32CursorOnWindow, ClipFollowsTheClientArea) {
    TovuWindow* w = window.record();
    SetWindowPos(window.handle(), nullptr, 200, 300, 100, 80, SWP_NOZORDER | SWP_NOACTIVATE);
    // The clip is taken from where the window is now, so the move has to be visible to the system
    // first.
    pumpUntil([&] {
        RECT r;
        GetWindowRect(window.handle(), &r);
        return r.left == 200 && r.top == 300;
    });
    _tovuClipCursorToClientWin32(w);
    RECT clip;
    ASSERT_TRUE(GetClipCursor(&clip));
    // Without a frame the client area is the whole window: 200 + 100 = 300 and 300 + 80 = 380.
    EXPECT_TRUE(sameRect(clip, RECT{200, 300, 300, 380}))
        << clip.left << "," << clip.top << " " << clip.right << "," << clip.bottom;
}

TEST_F(Win32CursorOnWindow, PositionIsInClientCoordinatesAndTruncated) {
    TovuWindow* w = window.record();
    struct Case {
        double x, y;
        int clientX, clientY;
    };
    // The negative values separate truncation from rounding down: -0.5 becomes 0 and not -1, -3.7
    // becomes -3 and not -4. The value 10.9 becomes 10, where rounding to nearest would give 11.
    const Case cases[] = {
        {10.9, -0.5, 10, 0}, {0, 0, 0, 0}, {-3.7, 20.2, -3, 20}, {319.99, 239.5, 319, 239}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        _tovuPlatformSetCursorPos(w, c.x, c.y);
        EXPECT_EQ(w->win32.lastCursorPosX, c.clientX);
        EXPECT_EQ(w->win32.lastCursorPosY, c.clientY);
        const POINT screen = screenCursor();
        // The screen position is the client position plus the window's origin, so -3 lands three
        // pixels left of the window.
        EXPECT_EQ(screen.x, NativeWindow::kLeft + c.clientX);
        EXPECT_EQ(screen.y, NativeWindow::kTop + c.clientY);

        double x = -1, y = -1;
        _tovuPlatformGetCursorPos(w, &x, &y);
        EXPECT_EQ(x, c.clientX);
        EXPECT_EQ(y, c.clientY);
    }
    // Either output may be null. The pointer is still where the last case put it, hence 319.
    double x = -1;
    _tovuPlatformGetCursorPos(w, &x, nullptr);
    EXPECT_EQ(x, 319);
    _tovuPlatformGetCursorPos(w, nullptr, nullptr);
}

// ---- through the public API, on a library window -----------------------------------------

namespace {

// Runs the whole library from tovuInit to tovuTerminate. SetUp waits for focus, a steady position
// and a tracked pointer, and the tests rely on its numbers: client origin 150, 160 and size 320 by
// 240.
class Win32CursorApi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tovuInit()) << describeErrors();
        window = tovuCreateWindow(320, 240, "cursor", nullptr, nullptr);
        ASSERT_NE(window, nullptr) << describeErrors();
        ASSERT_TRUE(poll([&] { return tovuGetWindowAttrib(window, TOVU_FOCUSED) != 0; }));
        // The window manager may still place the new window after the move (it does under
        // load): move it until it stays where the tests expect it.
        int settled = 0;
        // Five matching reads in a row are needed. One read elsewhere sets the count back to zero
        // and asks for the move again, so four good reads and a late shift start over.
        ASSERT_TRUE(poll([&] {
            int x = 0, y = 0;
            tovuGetWindowPos(window, &x, &y);
            if (x == 150 && y == 160) return ++settled >= 5;
            settled = 0;
            tovuSetWindowPos(window, 150, 160);
            return false;
        }));
        // Point into the client area and let the window procedure notice.
        SetCursorPos(150 + 40, 160 + 30);
        ASSERT_TRUE(poll([&] { return window->win32.cursorTracked; }));
        // Drops what start-up reported, so that each test judges its own errors.
        reportedErrors().clear();
    }
    void TearDown() override { tovuTerminate(); }

    template <typename Condition>
    bool poll(Condition condition) {
        // Events are handled before each check, because the conditions read state that the window
        // procedure updates.
        return pumpUntil([&] {
            tovuPollEvents();
            return condition();
        });
    }

    ErrorWatch errorWatch;
    TovuWindow* window = nullptr;
};

}  // namespace

TEST_F(Win32CursorApi, CursorsAreCreatedShownAndDestroyed) {
    TovuCursor* shapes[10];
    for (int i = 0; i < 10; ++i) {
        // Relies on the ten shape constants being consecutive from the arrow up to the not-allowed
        // shape.
        shapes[i] = tovuCreateStandardCursor(TOVU_ARROW_CURSOR + i);
        ASSERT_NE(shapes[i], nullptr) << i;
    }
    // The public call rejects the shape as an invalid enum; the platform function, called
    // directly, reports a platform error instead.
    EXPECT_EQ(tovuCreateStandardCursor(TOVU_NOT_ALLOWED_CURSOR + 1), nullptr);
    EXPECT_TRUE(reportedOnly(TOVU_INVALID_ENUM, "Invalid standard cursor"));

    unsigned char pixels[8 * 8 * 4];
    std::memset(pixels, 0xFF, sizeof(pixels));
    const TovuImage image = {8, 8, pixels};
    // Column 7 is the last one of an image 8 pixels wide.
    TovuCursor* custom = tovuCreateCursor(&image, 7, 0);
    ASSERT_NE(custom, nullptr);

    tovuSetCursor(window, shapes[1]);
    EXPECT_EQ(GetCursor(), shapes[1]->win32.handle);
    tovuSetCursor(window, custom);
    EXPECT_EQ(GetCursor(), custom->win32.handle);
    // Destroying the window's cursor puts the arrow back first.
    tovuDestroyCursor(custom);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(window->cursor, nullptr);
    for (TovuCursor* shape : shapes) tovuDestroyCursor(shape);
}

TEST_F(Win32CursorApi, DisabledCursorIsConfinedAndGivenBack) {
    tovuSetCursorPos(window, 25.7, 33.2);
    double x = 0, y = 0;
    tovuGetCursorPos(window, &x, &y);
    EXPECT_EQ(x, 25);
    EXPECT_EQ(y, 33);

    tovuSetInputMode(window, TOVU_CURSOR, TOVU_CURSOR_DISABLED);
    RECT clip;
    ASSERT_TRUE(GetClipCursor(&clip));
    EXPECT_TRUE(sameRect(clip, RECT{150, 160, 150 + 320, 160 + 240}))
        << clip.left << "," << clip.top << " " << clip.right << "," << clip.bottom;
    // Disabling moves the pointer to the middle of the client area: 150 + 320 / 2 = 310 and 160 +
    // 240 / 2 = 280.
    POINT centre = screenCursor();
    EXPECT_EQ(centre.x, 150 + 160);
    EXPECT_EQ(centre.y, 160 + 120);
    EXPECT_EQ(GetCursor(), nullptr);

    tovuSetInputMode(window, TOVU_CURSOR, TOVU_CURSOR_NORMAL);
    ASSERT_TRUE(GetClipCursor(&clip));
    EXPECT_TRUE(sameRect(clip, desktopClip()));
    // The pointer returns to where it was before disabling, 150 + 25 = 175 and 160 + 33 = 193, and
    // does not stay at the centre.
    const POINT back = screenCursor();
    EXPECT_EQ(back.x, 150 + 25);
    EXPECT_EQ(back.y, 160 + 33);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_TRUE(reportedNothing());
}

// Cursor objects, a window's cursor across the cursor modes, and warping, on a real Xvfb. What
// the server shows is read back through XFixes.
#include "x11/event_log.h"

#include "support/error_log.h"

#include <X11/Xcursor/Xcursor.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <string>

namespace {

class CursorTest : public X11EventsTest {
protected:
    void SetUp() override {
        X11EventsTest::SetUp();
        if (HasFatalFailure()) return;
        startLibrary();
        if (HasFatalFailure()) return;
        window_ = openWindow();
        ASSERT_NE(window_, nullptr);
        movePointer(window_, 100, 100);
        pumpFor(100);
    }

    // What the server shows over the window once the library's requests have left.
    ShownCursor shown() {
        XSync(tovuGetX11Display(), False);
        pumpFor(50);
        return shownCursor(peer_);
    }

    TovuWindow* window_ = nullptr;
};

// A 2x2 image: pixel order (rows from the top) and the ARGB packing, colour not premultiplied.
TEST_F(CursorTest, ImagePixelsBecomeStraightArgb) {
    unsigned char pixels[] = {0x11, 0x22, 0x33, 0x44, 0xFF, 0x00, 0x00, 0xFF,
                              0x00, 0xFF, 0x00, 0x80, 0x01, 0x02, 0x03, 0x04};
    const TovuImage image{2, 2, pixels};
    TovuCursor* cursor = tovuCreateCursor(&image, 1, 0);
    ASSERT_NE(cursor, nullptr);
    tovuSetCursor(window_, cursor);
    const ShownCursor s = shown();
    ASSERT_TRUE(s.valid);
    ASSERT_EQ(s.width, 2);
    ASSERT_EQ(s.height, 2);
    EXPECT_EQ(s.pixels,
              (std::vector<uint32_t>{0x44112233u, 0xFFFF0000u, 0x8000FF00u, 0x04010203u}));
    tovuDestroyCursor(cursor);
}

// Images the server would refuse with an X error (which ends the process under Xlib's default
// handler) give no cursor, and the connection stays usable.
TEST_F(CursorTest, UnusableImagesGiveNoCursor) {
    unsigned char pixel[] = {1, 2, 3, 255};
    struct Case {
        const char* name;
        TovuImage image;
        int xhot, yhot;
    };
    const Case cases[] = {
        {"zero width", {0, 1, pixel}, 0, 0},
        {"negative height", {1, -3, pixel}, 0, 0},
        {"no pixels", {1, 1, nullptr}, 0, 0},
        {"hot spot far outside", {1, 1, pixel}, 50, 50},
        {"negative hot spot", {1, 1, pixel}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tovuCreateCursor(&c.image, c.xhot, c.yhot), nullptr);
        EXPECT_EQ(_tovu.cursorListHead, nullptr);
    }
    const TovuImage good{1, 1, pixel};
    TovuCursor* cursor = tovuCreateCursor(&good, 0, 0);
    EXPECT_NE(cursor, nullptr);
    tovuDestroyCursor(cursor);
}

// Xcursor takes at most 32767 pixels a side; what it refuses is reported, not silently lost.
TEST_F(CursorTest, ImagesXcursorRefusesAreReported) {
    struct Case {
        int width, height;
        bool created;
    };
    const Case cases[] = {{32768, 1, false}, {1, 32768, false}, {32767, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(strf("%dx%d", c.width, c.height));
        std::vector<unsigned char> pixels(static_cast<size_t>(c.width) * c.height * 4, 0xFF);
        const TovuImage image{c.width, c.height, pixels.data()};
        watchErrors();
        TovuCursor* cursor = tovuCreateCursor(&image, 0, 0);
        EXPECT_EQ(cursor != nullptr, c.created);
        if (c.created) {
            EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
        } else {
            ASSERT_EQ(reportedErrors().size(), 1u) << describeErrors();
            EXPECT_EQ(reportedErrors()[0].code, TOVU_PLATFORM_ERROR);
            EXPECT_EQ(reportedErrors()[0].description, "X11: Failed to create cursor image");
        }
        tovuDestroyCursor(cursor);
        tovuSetErrorCallback(nullptr);
    }
}

TEST_F(CursorTest, StandardShapesUseTheirFontGlyphs) {
    struct Case {
        int shape;
        unsigned int glyph;
    };
    const Case cases[] = {{TOVU_ARROW_CURSOR, 2},      {TOVU_IBEAM_CURSOR, 152},
                          {TOVU_CROSSHAIR_CURSOR, 34}, {TOVU_HAND_CURSOR, 58},
                          {TOVU_HRESIZE_CURSOR, 108},  {TOVU_VRESIZE_CURSOR, 116}};
    for (const Case& c : cases) EXPECT_EQ(_tovuX11CursorFontShape(c.shape), c.glyph) << c.shape;
    EXPECT_EQ(_tovuX11CursorFontShape(TOVU_RESIZE_ALL_CURSOR), 52u);  // XC_fleur
    // The font has no diagonal resize arrows and no "not allowed" sign.
    for (int shape : {TOVU_RESIZE_NWSE_CURSOR, TOVU_RESIZE_NESW_CURSOR, TOVU_NOT_ALLOWED_CURSOR})
        EXPECT_EQ(_tovuX11CursorFontShape(shape), 0u) << shape;
    EXPECT_EQ(_tovuX11CursorFontShape(0), 0u);
}

// Every shape shows the theme's own image under its freedesktop name, read back from the server.
class ThemedCursorTest : public CursorTest {
protected:
    void SetUp() override {
        setenv("XCURSOR_THEME", "Adwaita", 1);
        setenv("XCURSOR_SIZE", "24", 1);
        CursorTest::SetUp();
    }
    void TearDown() override {
        CursorTest::TearDown();
        unsetenv("XCURSOR_THEME");
        unsetenv("XCURSOR_SIZE");
    }
};

TEST_F(ThemedCursorTest, EveryShapeShowsTheThemesImage) {
    struct Case {
        int shape;
        const char* file;
    };
    const Case cases[] = {
        {TOVU_ARROW_CURSOR, "default"},           {TOVU_IBEAM_CURSOR, "text"},
        {TOVU_CROSSHAIR_CURSOR, "crosshair"},     {TOVU_HAND_CURSOR, "pointer"},
        {TOVU_HRESIZE_CURSOR, "ew-resize"},       {TOVU_VRESIZE_CURSOR, "ns-resize"},
        {TOVU_RESIZE_NWSE_CURSOR, "nwse-resize"}, {TOVU_RESIZE_NESW_CURSOR, "nesw-resize"},
        {TOVU_RESIZE_ALL_CURSOR, "all-scroll"},   {TOVU_NOT_ALLOWED_CURSOR, "not-allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = std::string("/usr/share/icons/Adwaita/cursors/") + c.file;
        XcursorImage* expected = XcursorFilenameLoadImage(path.c_str(), 24);
        ASSERT_NE(expected, nullptr) << path;
        TovuCursor* cursor = tovuCreateStandardCursor(c.shape);
        ASSERT_NE(cursor, nullptr);
        tovuSetCursor(window_, cursor);
        const ShownCursor s = shown();
        ASSERT_TRUE(s.valid);
        EXPECT_EQ(s.width, static_cast<int>(expected->width));
        EXPECT_EQ(s.height, static_cast<int>(expected->height));
        const std::vector<uint32_t> pixels(expected->pixels,
                                           expected->pixels + expected->width * expected->height);
        EXPECT_EQ(s.pixels, pixels);
        XcursorImageDestroy(expected);
        tovuSetCursor(window_, nullptr);
        tovuDestroyCursor(cursor);
    }
}

// A theme of the test's own that has no cursors at all: the shapes the cursor font has come from
// it, the others are reported as unavailable and give no cursor.
// libXcursor reads XCURSOR_PATH once a process, so CTest runs this case in a process of its own.
class EmptyThemeCursorTest : public CursorTest {
protected:
    void SetUp() override {
        char dir[] = "/tmp/tovu-cursors-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        themes_ = dir;
        const std::string theme = themes_ + "/empty";
        ASSERT_EQ(mkdir(theme.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((theme + "/cursors").c_str(), 0700), 0);
        FILE* index = fopen((theme + "/index.theme").c_str(), "w");
        ASSERT_NE(index, nullptr);
        fputs("[Icon Theme]\nName=empty\n", index);
        fclose(index);
        setenv("XCURSOR_PATH", themes_.c_str(), 1);
        setenv("XCURSOR_THEME", "empty", 1);
        CursorTest::SetUp();
    }
    void TearDown() override {
        CursorTest::TearDown();
        unsetenv("XCURSOR_PATH");
        unsetenv("XCURSOR_THEME");
        const std::string theme = themes_ + "/empty";
        unlink((theme + "/index.theme").c_str());
        rmdir((theme + "/cursors").c_str());
        rmdir(theme.c_str());
        rmdir(themes_.c_str());
    }
    std::string themes_;
};

TEST_F(EmptyThemeCursorTest, FontShapesFallBackOthersAreUnavailable) {
    struct Case {
        int shape;
        bool fromFont;
    };
    const Case cases[] = {
        {TOVU_ARROW_CURSOR, true},        {TOVU_IBEAM_CURSOR, true},
        {TOVU_CROSSHAIR_CURSOR, true},    {TOVU_HAND_CURSOR, true},
        {TOVU_HRESIZE_CURSOR, true},      {TOVU_VRESIZE_CURSOR, true},
        {TOVU_RESIZE_ALL_CURSOR, true},   {TOVU_RESIZE_NWSE_CURSOR, false},
        {TOVU_RESIZE_NESW_CURSOR, false}, {TOVU_NOT_ALLOWED_CURSOR, false},
    };
    const unsigned long defaultSerial = shown().serial;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        watchErrors();
        TovuCursor* cursor = tovuCreateStandardCursor(c.shape);
        if (c.fromFont) {
            ASSERT_NE(cursor, nullptr);
            EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
            tovuSetCursor(window_, cursor);
            EXPECT_NE(shown().serial, defaultSerial);
            tovuSetCursor(window_, nullptr);
            tovuDestroyCursor(cursor);
        } else {
            EXPECT_EQ(cursor, nullptr);
            EXPECT_EQ(_tovu.cursorListHead, nullptr);
            ASSERT_EQ(reportedErrors().size(), 1u) << describeErrors();
            EXPECT_EQ(reportedErrors()[0].code, TOVU_CURSOR_UNAVAILABLE);
            EXPECT_EQ(reportedErrors()[0].description,
                      "X11: Neither the cursor theme nor the cursor font has the shape");
        }
        tovuSetErrorCallback(nullptr);
    }
}

// Each shape is created and shown in turn; each looks different from the others and from the
// default, and destroying the one that is set brings the default back.
TEST_F(CursorTest, StandardCursorsAreCreatedSetReplacedAndDestroyed) {
    const unsigned long defaultSerial = shown().serial;
    std::vector<unsigned long> serials;
    std::vector<TovuCursor*> cursors;
    for (int shape = TOVU_ARROW_CURSOR; shape <= TOVU_NOT_ALLOWED_CURSOR; shape++) {
        TovuCursor* cursor = tovuCreateStandardCursor(shape);
        ASSERT_NE(cursor, nullptr) << shape;
        cursors.push_back(cursor);
        tovuSetCursor(window_, cursor);
        const ShownCursor s = shown();
        ASSERT_TRUE(s.valid);
        EXPECT_NE(s.serial, defaultSerial) << shape;
        for (unsigned long earlier : serials) EXPECT_NE(s.serial, earlier) << shape;
        serials.push_back(s.serial);
    }
    // The last one set is destroyed: the window goes back to the default cursor.
    tovuDestroyCursor(cursors.back());
    cursors.pop_back();
    EXPECT_EQ(window_->cursor, nullptr);
    EXPECT_EQ(shown().serial, defaultSerial);
    for (TovuCursor* cursor : cursors) tovuDestroyCursor(cursor);
}

TEST_F(CursorTest, NullCursorUndefinesTheWindowCursor) {
    const unsigned long defaultSerial = shown().serial;
    TovuCursor* cursor = tovuCreateStandardCursor(TOVU_HAND_CURSOR);
    ASSERT_NE(cursor, nullptr);
    tovuSetCursor(window_, cursor);
    EXPECT_NE(shown().serial, defaultSerial);
    tovuSetCursor(window_, nullptr);
    EXPECT_EQ(shown().serial, defaultSerial);
    tovuDestroyCursor(cursor);
}

// A cursor set while the cursor is hidden or disabled shows only once the mode is normal again.
TEST_F(CursorTest, CursorSetWhileHiddenShowsWhenNormalAgain) {
    unsigned char pixel[] = {0x10, 0x20, 0x30, 0xFF};
    const TovuImage image{1, 1, pixel};
    for (int mode : {TOVU_CURSOR_HIDDEN, TOVU_CURSOR_DISABLED}) {
        SCOPED_TRACE(mode == TOVU_CURSOR_HIDDEN ? "hidden" : "disabled");
        TovuCursor* cursor = tovuCreateCursor(&image, 0, 0);
        ASSERT_NE(cursor, nullptr);
        tovuSetInputMode(window_, TOVU_CURSOR, mode);
        EXPECT_TRUE(shown().invisible());
        tovuSetCursor(window_, cursor);
        EXPECT_TRUE(shown().invisible());
        tovuSetInputMode(window_, TOVU_CURSOR, TOVU_CURSOR_NORMAL);
        const ShownCursor s = shown();
        EXPECT_EQ(s.pixels, (std::vector<uint32_t>{0xFF102030u}));
        tovuDestroyCursor(cursor);
    }
}

// Warp targets are truncated toward zero and recorded; the warp's own motion is not reported.
TEST_F(CursorTest, SetCursorPosTruncatesAndRecordsTheTarget) {
    struct Case {
        double x, y;
        int targetX, targetY;
    };
    const Case cases[] = {{10.7, 20.2, 10, 20}, {-0.5, 3.9, 0, 3}, {150.0, 99.99, 150, 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(strf("%g %g", c.x, c.y));
        gLog.clear();
        tovuSetCursorPos(window_, c.x, c.y);
        EXPECT_EQ(window_->x11.warpTargetX, c.targetX);
        EXPECT_EQ(window_->x11.warpTargetY, c.targetY);
        XFlush(tovuGetX11Display());
        pumpFor(150);
        double x = -1, y = -1;
        tovuGetCursorPos(window_, &x, &y);
        EXPECT_EQ(x, c.targetX);
        EXPECT_EQ(y, c.targetY);
        EXPECT_TRUE(logOf({"cursor"}).empty());
    }
}

// Only the one motion a warp causes is swallowed: real motion to the window's origin, or to a
// point the library warped to earlier, is reported.
TEST_F(CursorTest, RealMotionToTheOriginAndToAnEarlierWarpTargetIsReported) {
    gLog.clear();
    movePointer(window_, 0, 0);
    EXPECT_EQ(collect({"cursor"}, 1), (std::vector<std::string>{cursorEv(0, 0)}));

    gLog.clear();
    tovuSetCursorPos(window_, 200, 150);
    XFlush(tovuGetX11Display());
    pumpFor(200);
    EXPECT_TRUE(logOf({"cursor"}).empty()) << "the warp's own motion";
    movePointer(window_, 10, 10);
    movePointer(window_, 200, 150);
    EXPECT_EQ(collect({"cursor"}, 2),
              (std::vector<std::string>{cursorEv(10, 10), cursorEv(200, 150)}));
    EXPECT_FALSE(window_->x11.warpPending);
}

// Values a plain conversion to int would make undefined are clamped; nothing crashes.
TEST_F(CursorTest, WarpCoordinatesOutsideTheIntRangeAreClamped) {
    EXPECT_EQ(_tovuX11WarpCoordinate(std::nan("")), 0);
    EXPECT_EQ(_tovuX11WarpCoordinate(1e20), INT_MAX);
    EXPECT_EQ(_tovuX11WarpCoordinate(-1e20), INT_MIN);
    EXPECT_EQ(_tovuX11WarpCoordinate(-7.9), -7);
    tovuSetCursorPos(window_, std::nan(""), 1e20);
    EXPECT_EQ(window_->x11.warpTargetX, 0);
    EXPECT_EQ(window_->x11.warpTargetY, INT_MAX);
    pumpFor(50);
}

TEST_F(CursorTest, GetCursorPosIsLiveAndWindowRelative) {
    movePointer(window_, 33, 44);
    double x = 0, y = 0;
    tovuGetCursorPos(window_, &x, &y);
    EXPECT_EQ(x, 33);
    EXPECT_EQ(y, 44);
    // Null outputs are skipped.
    tovuGetCursorPos(window_, nullptr, &y);
    EXPECT_EQ(y, 44);
}

}  // namespace

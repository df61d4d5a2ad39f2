// Cursor images and cursor modes on Wayland, read back from what the compositor draws: weston
// runs with its X11 backend on Xvfb and composites the pointer's sprite into its output (it has
// no cursor plane), so the sprite is in the pixels of weston's X window. xdotool moves the X
// pointer, which weston turns into pointer motion, relative motion included.
#include <gtest/gtest.h>
#include <tovu/tovu.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "support/error_log.h"
#include "support/servers.h"
#include "wayland/wayland_env.h"
// After gtest: Xlib's macros (None, Bool) would change its names.
#include <X11/Xcursor/Xcursor.h>

#include "core/internal.h"
#include "support/pixels.h"

namespace {

constexpr unsigned long kBlue = 0x0000FF;  // the window's colour
constexpr int kWindowWidth = 600, kWindowHeight = 400;
// Where the tests put the pointer, in the output's (and the X screen's) coordinates: weston's
// X window sits at the top left of the screen, and any placement of the window covers this.
constexpr int kPointerX = 320, kPointerY = 260;
constexpr int kRegion = 96;  // the read-back square around the pointer

struct Position {
    double x, y;
    bool operator==(const Position& other) const { return x == other.x && y == other.y; }
};
std::ostream& operator<<(std::ostream& out, const Position& p) {
    return out << "(" << p.x << ", " << p.y << ")";
}

std::vector<Position> positions;
bool pointerInside = false;
void onCursorPos(TovuWindow*, double x, double y) {
    positions.push_back({x, y});
}
void onEnter(TovuWindow*, int entered) {
    pointerInside = entered != 0;
}
int releases = 0;
void onButton(TovuWindow*, int, int action, int) {
    if (action == TOVU_RELEASE) releases++;
}

// A sprite as the compositor should draw it: premultiplied ARGB pixels and the hotspot.
struct Sprite {
    int width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<uint32_t> pixels;
};

// A cursor of an installed theme, read with libXcursor straight from the theme's files.
Sprite themeSprite(const char* name, const char* theme, int size) {
    Sprite sprite;
    XcursorImage* image = XcursorLibraryLoadImage(name, theme, size);
    if (!image) return sprite;
    sprite.width = static_cast<int>(image->width);
    sprite.height = static_cast<int>(image->height);
    sprite.xhot = static_cast<int>(image->xhot);
    sprite.yhot = static_cast<int>(image->yhot);
    sprite.pixels.assign(image->pixels, image->pixels + image->width * image->height);
    XcursorImageDestroy(image);
    return sprite;
}

// One premultiplied pixel over the window's blue, as the compositor blends it.
unsigned long overBlue(uint32_t pixel) {
    const unsigned alpha = pixel >> 24;
    auto channel = [&](int shift, unsigned background) {
        const unsigned source = (pixel >> shift) & 0xFF;
        const unsigned value = source + (background * (255 - alpha) + 127) / 255;
        return static_cast<unsigned long>(value > 255 ? 255 : value);
    };
    return channel(16, 0) << 16 | channel(8, 0) << 8 | channel(0, 0xFF);
}

bool nearly(unsigned long a, unsigned long b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > 2 || d < -2) return false;
    }
    return true;
}

class WaylandCursor : public ::testing::Test {
protected:
    void SetUp() override {
        // weston's X window has the output's pixels: its logical size times the scale.
        xvfb_ = XServer::xvfb(scale_ == 1 ? 1024 : 1600, scale_ == 1 ? 768 : 1200);
        ASSERT_TRUE(xvfb_.ok());
        ASSERT_TRUE(haveProgram("xdotool"));
        display_ = XOpenDisplay(xvfb_.display().c_str());
        ASSERT_NE(display_, nullptr);
        std::vector<std::string> arguments;
        if (scale_ != 1) arguments.push_back("--scale=" + std::to_string(scale_));
        weston_ = WaylandCompositor::westonOnX(xvfb_.display(), 640, 480, {}, arguments);
        ASSERT_TRUE(weston_.ok());
        weston_.makeDefault();
        setenv("TOVU_PLATFORM", "wayland", 1);
        startLibrary();
    }
    void TearDown() override {
        tovuTerminate();
        tovuSetErrorCallback(nullptr);
        if (display_) XCloseDisplay(display_);
    }

    // The library with one blue window that has the focus and the pointer.
    void startLibrary() {
        watchErrors();
        ASSERT_TRUE(tovuInit());
        tovuWindowHint(TOVU_RESIZABLE, TOVU_FALSE);
        pointerInside = false;
        window_ = tovuCreateWindow(kWindowWidth, kWindowHeight, "cursor", nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        tovuSetCursorPosCallback(window_, onCursorPos);
        tovuSetCursorEnterCallback(window_, onEnter);
        tovuSetMouseButtonCallback(window_, onButton);
        tovuMakeContextCurrent(window_);
        tovuSwapInterval(0);
        clearToColor(kBlue);
        tovuSwapBuffers(window_);
        ASSERT_TRUE(waitFor([&] { return tovuGetWindowAttrib(window_, TOVU_FOCUSED) != 0; }));
        ASSERT_TRUE(pointAtWindow()) << describeErrors();
    }

    template <typename Done>
    bool waitFor(Done done, int seconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            tovuPollEvents();
            // A bounded wait for weston or xdotool to act: look again shortly.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // A click on the window, which weston wants before it locks the pointer for a surface;
    // waited for, so that the pointer moves only after it.
    void clickWindow() {
        const int seen = releases;
        xdotool("click 1");
        ASSERT_TRUE(waitFor([&] { return releases > seen; }, 10));
    }

    void xdotool(const std::string& command) {
        ASSERT_EQ(runOn(xvfb_.display(), "xdotool " + command), 0) << command;
    }

    // Where the window's blue sits in weston's output (the shell places it), once it is there.
    bool findWindow() {
        return waitFor(
            [&] {
                const int width = 640 * scale_, height = 480 * scale_;
                XImage* image = XGetImage(display_, DefaultRootWindow(display_), 0, 0, width,
                                          height, AllPlanes, ZPixmap);
                if (!image) return false;
                int left = width, top = height, right = -1, bottom = -1;
                for (int y = 0; y < height; y++) {
                    for (int x = 0; x < width; x++) {
                        if ((XGetPixel(image, x, y) & 0xFFFFFF) != kBlue) continue;
                        left = std::min(left, x);
                        top = std::min(top, y);
                        right = std::max(right, x);
                        bottom = std::max(bottom, y);
                    }
                }
                XDestroyImage(image);
                originX_ = left;
                originY_ = top;
                return right - left + 1 == kWindowWidth * scale_ &&
                       bottom - top + 1 == kWindowHeight * scale_;
            },
            10);
    }

    // Puts the pointer at (kPointerX, kPointerY) over the window, once weston reports it there.
    bool pointAtWindow() {
        if (!findWindow()) return false;
        // The window's logical coordinates; the pointer and the window's corner sit on whole
        // units.
        const Position expected{static_cast<double>(kPointerX - originX_) / scale_,
                                static_cast<double>(kPointerY - originY_) / scale_};
        auto there = [&] {
            Position p{};
            tovuGetCursorPos(window_, &p.x, &p.y);
            return pointerInside && p == expected;
        };
        const std::string target = std::to_string(kPointerX) + " " + std::to_string(kPointerY);
        const std::string outside =
            std::to_string(640 * scale_ + 100) + " " + std::to_string(480 * scale_ + 100);
        for (int attempt = 0; attempt < 20 && !there(); attempt++) {
            // Out of weston's X window and back: weston follows the X server's crossings.
            if (runOn(xvfb_.display(),
                      "xdotool mousemove " + outside + " sleep 0.05 mousemove " + target) != 0)
                return false;
            waitFor(there, 2);
        }
        return there();
    }

    // The colours of the square around the pointer, row by row.
    std::vector<unsigned long> readRegion() {
        std::vector<unsigned long> colours;
        XImage* image = XGetImage(display_, DefaultRootWindow(display_), kPointerX - kRegion / 2,
                                  kPointerY - kRegion / 2, kRegion, kRegion, AllPlanes, ZPixmap);
        if (!image) return colours;
        for (int y = 0; y < kRegion; y++)
            for (int x = 0; x < kRegion; x++) colours.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
        XDestroyImage(image);
        return colours;
    }

    // How many pixels of the square differ from the sprite drawn with its hotspot at (hotX,
    // hotY) on the screen; an empty sprite stands for no sprite at all.
    int mismatches(const Sprite& sprite, int hotX = kPointerX, int hotY = kPointerY) {
        const std::vector<unsigned long> colours = readRegion();
        if (colours.empty()) return -1;
        const int left = hotX - sprite.xhot - (kPointerX - kRegion / 2);
        const int top = hotY - sprite.yhot - (kPointerY - kRegion / 2);
        int wrong = 0;
        for (int y = 0; y < kRegion; y++) {
            for (int x = 0; x < kRegion; x++) {
                const int sx = x - left, sy = y - top;
                const bool inside = sx >= 0 && sy >= 0 && sx < sprite.width && sy < sprite.height;
                const unsigned long expected =
                    inside ? overBlue(sprite.pixels[sy * sprite.width + sx]) : kBlue;
                if (!nearly(colours[y * kRegion + x], expected)) wrong++;
            }
        }
        return wrong;
    }

    // Waits until the compositor shows the sprite (weston repaints in its own time).
    bool shows(const Sprite& sprite, int hotX = kPointerX, int hotY = kPointerY) {
        return waitFor([&] { return mismatches(sprite, hotX, hotY) == 0; }, 10);
    }
    // Explains a mismatch: the square as seen, one character a pixel.
    std::string picture() {
        const std::vector<unsigned long> colours = readRegion();
        std::string text;
        for (int y = 0; y < kRegion && !colours.empty(); y += 2) {
            for (int x = 0; x < kRegion; x++) text += colours[y * kRegion + x] == kBlue ? '.' : '#';
            text += '\n';
        }
        return text;
    }

    // Moves the X pointer by (dx, dy) and waits for the disabled cursor's report of it.
    Position moveBy(int dx, int dy) {
        const size_t seen = positions.size();
        xdotool("mousemove_relative -- " + std::to_string(dx) + " " + std::to_string(dy));
        EXPECT_TRUE(waitFor([&] { return positions.size() > seen; }, 10)) << dx << " " << dy;
        tovuPollEvents();
        Position p{};
        tovuGetCursorPos(window_, &p.x, &p.y);
        // The callback and the query agree.
        if (!positions.empty()) {
            EXPECT_EQ(positions.back(), p);
        }
        return p;
    }

    int scale_ = 1;  // of weston's output
    BackendEnvironment environment_;
    XServer xvfb_;
    Display* display_ = nullptr;
    WaylandCompositor weston_;
    TovuWindow* window_ = nullptr;
    int originX_ = 0, originY_ = 0;  // the window's top left in the output
};

const Sprite& defaultArrow() {
    static const Sprite arrow = themeSprite("default", "default", 24);
    return arrow;
}

TEST_F(WaylandCursor, StandardShapesAreTheThemesCursors) {
    ASSERT_GT(defaultArrow().width, 0) << "no cursor theme installed";
    // Without a cursor of its own the window shows the theme's arrow.
    EXPECT_TRUE(shows(defaultArrow())) << picture();

    struct Case {
        int shape;
        const char* name;  // the cursor the default theme (Adwaita) shows for it
    };
    const Case cases[] = {
        {TOVU_ARROW_CURSOR, "default"},           {TOVU_IBEAM_CURSOR, "text"},
        {TOVU_CROSSHAIR_CURSOR, "crosshair"},     {TOVU_HAND_CURSOR, "pointer"},
        {TOVU_HRESIZE_CURSOR, "ew-resize"},       {TOVU_VRESIZE_CURSOR, "ns-resize"},
        {TOVU_RESIZE_NWSE_CURSOR, "nwse-resize"}, {TOVU_RESIZE_NESW_CURSOR, "nesw-resize"},
        {TOVU_RESIZE_ALL_CURSOR, "all-scroll"},   {TOVU_NOT_ALLOWED_CURSOR, "not-allowed"},
    };
    for (const Case& c : cases) {
        TovuCursor* cursor = tovuCreateStandardCursor(c.shape);
        ASSERT_NE(cursor, nullptr) << c.name << describeErrors();
        tovuSetCursor(window_, cursor);
        EXPECT_TRUE(shows(themeSprite(c.name, "default", 24))) << c.name << "\n" << picture();
        // Destroying the window's cursor leaves it with the arrow.
        tovuDestroyCursor(cursor);
        EXPECT_TRUE(shows(defaultArrow())) << c.name << "\n" << picture();
    }
    EXPECT_EQ(describeErrors(reportedErrorsStartingWith("Wayland")), "");
}

TEST_F(WaylandCursor, ThemeAndSizeComeFromTheEnvironment) {
    struct Case {
        const char* theme;
        const char* size;
        Sprite expected;
    };
    const Case cases[] = {
        {"Adwaita", "48", themeSprite("default", "Adwaita", 48)},
        {"Adwaita", "32", themeSprite("default", "Adwaita", 32)},
        // Nonsense sizes are ignored for the usual 24.
        {"Adwaita", "-5", themeSprite("default", "Adwaita", 24)},
        {"Adwaita", "huge", themeSprite("default", "Adwaita", 24)},
    };
    for (const Case& c : cases) {
        ASSERT_GT(c.expected.width, 0);
        tovuTerminate();
        setenv("XCURSOR_THEME", c.theme, 1);
        setenv("XCURSOR_SIZE", c.size, 1);
        startLibrary();
        unsetenv("XCURSOR_THEME");
        unsetenv("XCURSOR_SIZE");
        EXPECT_TRUE(shows(c.expected)) << c.theme << " " << c.size << "\n" << picture();
    }
}

// A theme of the test's own, in a folder named by XCURSOR_PATH, holding two cursors of one
// colour each under the X cursor font's names; removed with everything in it at the end.
class OwnTheme {
public:
    OwnTheme() {
        char templ[] = "/tmp/tovu-cursors-XXXXXX";
        if (!mkdtemp(templ)) return;
        dir_ = templ;
        const std::string cursors = dir_ + "/tovu-test/cursors";
        if (std::system(("mkdir -p '" + cursors + "'").c_str()) != 0) return;
        ok_ = save(cursors + "/left_ptr", arrow()) && save(cursors + "/xterm", ibeam());
    }
    ~OwnTheme() {
        if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    bool ok() const { return ok_; }
    const std::string& path() const { return dir_; }
    static Sprite arrow() { return solid(10, 12, 1, 2, 0xFFFFFF00u); }
    static Sprite ibeam() { return solid(6, 16, 3, 8, 0xFF00FFFFu); }

private:
    static Sprite solid(int width, int height, int xhot, int yhot, uint32_t argb) {
        Sprite sprite{width, height, xhot, yhot, {}};
        sprite.pixels.assign(static_cast<size_t>(width * height), argb);
        return sprite;
    }
    static bool save(const std::string& file, const Sprite& sprite) {
        XcursorImages* images = XcursorImagesCreate(1);
        XcursorImage* image = XcursorImageCreate(sprite.width, sprite.height);
        if (!images || !image) return false;
        image->size = 24;
        image->xhot = static_cast<XcursorDim>(sprite.xhot);
        image->yhot = static_cast<XcursorDim>(sprite.yhot);
        for (size_t i = 0; i < sprite.pixels.size(); i++) image->pixels[i] = sprite.pixels[i];
        images->images[0] = image;
        images->nimage = 1;
        const bool saved = XcursorFilenameSaveImages(file.c_str(), images);
        XcursorImagesDestroy(images);
        return saved;
    }
    std::string dir_;
    bool ok_ = false;
};

TEST_F(WaylandCursor, ShapesFallBackToOlderNamesAndFailWhereTheThemeHasNone) {
    OwnTheme theme;
    ASSERT_TRUE(theme.ok());
    tovuTerminate();
    setenv("XCURSOR_PATH", theme.path().c_str(), 1);
    setenv("XCURSOR_THEME", "tovu-test", 1);
    startLibrary();
    unsetenv("XCURSOR_PATH");
    unsetenv("XCURSOR_THEME");
    // The theme's arrow, found by its older name, for a window without a cursor.
    EXPECT_TRUE(shows(OwnTheme::arrow())) << picture();

    struct Case {
        int shape;
        Sprite shown;  // none: the theme has no such cursor
    };
    const Case cases[] = {
        {TOVU_ARROW_CURSOR, OwnTheme::arrow()},
        {TOVU_IBEAM_CURSOR, OwnTheme::ibeam()},
        {TOVU_CROSSHAIR_CURSOR, {}},
        {TOVU_HAND_CURSOR, {}},
        {TOVU_HRESIZE_CURSOR, {}},
        {TOVU_VRESIZE_CURSOR, {}},
        {TOVU_RESIZE_NWSE_CURSOR, {}},
        {TOVU_RESIZE_NESW_CURSOR, {}},
        {TOVU_RESIZE_ALL_CURSOR, {}},
        {TOVU_NOT_ALLOWED_CURSOR, {}},
    };
    for (const Case& c : cases) {
        watchErrors();
        TovuCursor* cursor = tovuCreateStandardCursor(c.shape);
        if (c.shown.width == 0) {
            EXPECT_EQ(cursor, nullptr) << c.shape;
            EXPECT_EQ(lastError().code, TOVU_CURSOR_UNAVAILABLE);
            EXPECT_EQ(lastError().description, "Wayland: The cursor theme lacks the shape");
            continue;
        }
        ASSERT_NE(cursor, nullptr) << c.shape << describeErrors();
        tovuSetCursor(window_, cursor);
        EXPECT_TRUE(shows(c.shown)) << c.shape << "\n" << picture();
        tovuDestroyCursor(cursor);
    }
}

// A 6x5 image of the three kinds of pixel a cursor image has: opaque, half transparent, and
// fully transparent (which shows nothing, whatever its colour), each with the premultiplied
// form a compositor takes.
struct ImagePixel {
    unsigned char rgba[4];
    uint32_t premultiplied;
};
constexpr ImagePixel kOpaqueGreen = {{0, 255, 0, 255}, 0xFF00FF00u};
constexpr ImagePixel kHalfRed = {{255, 0, 0, 128}, 0x80800000u};
constexpr ImagePixel kClearWhite = {{255, 255, 255, 0}, 0};

TEST_F(WaylandCursor, ImageCursorShowsItsPixelsAtItsHotspot) {
    constexpr int width = 6, height = 5, xhot = 4, yhot = 2;
    std::vector<unsigned char> pixels;
    Sprite expected;
    expected.width = width;
    expected.height = height;
    expected.xhot = xhot;
    expected.yhot = yhot;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const ImagePixel& p = y == 0 ? kClearWhite : x < 3 ? kOpaqueGreen : kHalfRed;
            pixels.insert(pixels.end(), p.rgba, p.rgba + 4);
            expected.pixels.push_back(p.premultiplied);
        }
    }
    const TovuImage image = {width, height, pixels.data()};
    TovuCursor* cursor = tovuCreateCursor(&image, xhot, yhot);
    ASSERT_NE(cursor, nullptr) << describeErrors();
    tovuSetCursor(window_, cursor);
    EXPECT_TRUE(shows(expected)) << picture();

    tovuSetCursor(window_, nullptr);
    EXPECT_TRUE(shows(defaultArrow())) << picture();
    tovuSetCursor(window_, cursor);
    EXPECT_TRUE(shows(expected)) << picture();
    // Destroyed while shown: the window goes back to the arrow.
    tovuDestroyCursor(cursor);
    EXPECT_TRUE(shows(defaultArrow())) << picture();
    EXPECT_EQ(describeErrors(reportedErrorsStartingWith("Wayland")), "");
}

// weston's output at scale 2: a window there has buffer scale 2, and so has its cursor.
class WaylandScaledCursor : public WaylandCursor {
protected:
    WaylandScaledCursor() { scale_ = 2; }
};

// A theme sprite as the compositor places it at scale 2: the hotspot goes in surface units,
// so it lands on the even pixel at or before the image's own.
Sprite atScale2(Sprite sprite) {
    sprite.xhot -= sprite.xhot % 2;
    sprite.yhot -= sprite.yhot % 2;
    return sprite;
}

TEST_F(WaylandScaledCursor, ThemeCursorsAreTheThemesDoubleSizeImagesAndImageCursorsAreDoubled) {
    const Sprite arrow = atScale2(themeSprite("default", "default", 48));
    ASSERT_EQ(arrow.width, 48) << "no 48-pixel cursors in the theme";
    // The same logical size as the 24-pixel arrow at scale 1, drawn from the sharper image.
    EXPECT_TRUE(shows(arrow)) << picture();
    TovuCursor* hand = tovuCreateStandardCursor(TOVU_HAND_CURSOR);
    ASSERT_NE(hand, nullptr) << describeErrors();
    tovuSetCursor(window_, hand);
    EXPECT_TRUE(shows(atScale2(themeSprite("pointer", "default", 48)))) << picture();

    // The application's pixels are one to a logical unit: each covers 2x2 output pixels.
    constexpr int size = 6, hot = 2;
    const std::vector<unsigned char> green = [] {
        std::vector<unsigned char> pixels;
        for (int i = 0; i < size * size; i++) pixels.insert(pixels.end(), {0, 255, 0, 255});
        return pixels;
    }();
    const TovuImage image = {size, size, const_cast<unsigned char*>(green.data())};
    TovuCursor* own = tovuCreateCursor(&image, hot, hot);
    ASSERT_NE(own, nullptr) << describeErrors();
    tovuSetCursor(window_, own);
    Sprite doubled{2 * size, 2 * size, 2 * hot, 2 * hot, {}};
    doubled.pixels.assign(4 * size * size, 0xFF00FF00u);
    EXPECT_TRUE(shows(doubled)) << picture();
    // And back to the theme's at scale 2.
    tovuSetCursor(window_, hand);
    EXPECT_TRUE(shows(atScale2(themeSprite("pointer", "default", 48)))) << picture();
    tovuDestroyCursor(own);
    tovuDestroyCursor(hand);
    EXPECT_TRUE(shows(arrow)) << picture();
    EXPECT_EQ(describeErrors(reportedErrorsStartingWith("Wayland")), "");
}

TEST_F(WaylandCursor, HiddenCursorShowsNothingUntilNormal) {
    std::vector<unsigned char> opaqueBlack(4 * 4 * 4, 0);
    for (size_t i = 3; i < opaqueBlack.size(); i += 4) opaqueBlack[i] = 255;
    const TovuImage image = {4, 4, opaqueBlack.data()};
    Sprite black;
    black.width = black.height = 4;
    black.pixels.assign(16, 0xFF000000u);

    EXPECT_TRUE(shows(defaultArrow())) << picture();
    tovuSetInputMode(window_, TOVU_CURSOR, TOVU_CURSOR_HIDDEN);
    EXPECT_TRUE(shows(Sprite{})) << picture();
    // A cursor set while hidden waits for the normal mode.
    TovuCursor* cursor = tovuCreateCursor(&image, 0, 0);
    ASSERT_NE(cursor, nullptr);
    tovuSetCursor(window_, cursor);
    for (int i = 0; i < 20; i++) tovuPollEvents();
    EXPECT_TRUE(shows(Sprite{})) << picture();
    tovuSetInputMode(window_, TOVU_CURSOR, TOVU_CURSOR_NORMAL);
    EXPECT_TRUE(shows(black)) << picture();
    EXPECT_EQ(tovuGetInputMode(window_, TOVU_CURSOR), TOVU_CURSOR_NORMAL);
    EXPECT_EQ(describeErrors(reportedErrorsStartingWith("Wayland")), "");
}

// Which of the two protocols the library is left with, and whether the pointer then stays where
// it was while the cursor is disabled. Without them the cursor is only hidden and its motion
// comes from the pointer's; the virtual positions are the same.
struct ProtocolCase {
    bool constraints, relative;
    bool held;
};

class WaylandDisabledCursor : public WaylandCursor,
                              public ::testing::WithParamInterface<ProtocolCase> {};

TEST_P(WaylandDisabledCursor, RelativeMotionMovesTheVirtualPosition) {
    const ProtocolCase& c = GetParam();
    clickWindow();
    ASSERT_TRUE(shows(defaultArrow())) << picture();
    // As if the compositor had not offered them (they are destroyed at termination).
    zwp_pointer_constraints_v1* constraints = _tovu.wl.pointerConstraints;
    zwp_relative_pointer_manager_v1* relative = _tovu.wl.relativePointerManager;
    if (!c.constraints) _tovu.wl.pointerConstraints = nullptr;
    if (!c.relative) _tovu.wl.relativePointerManager = nullptr;

    Position start{};
    tovuGetCursorPos(window_, &start.x, &start.y);
    positions.clear();
    tovuSetInputMode(window_, TOVU_CURSOR, TOVU_CURSOR_DISABLED);
    Position p{};
    tovuGetCursorPos(window_, &p.x, &p.y);
    EXPECT_EQ(p, start);
    EXPECT_TRUE(shows(Sprite{})) << picture();

    struct Step {
        int dx, dy;
    };
    const Step steps[] = {{10, 5}, {-3, 7}, {0, -20}};
    for (const Step& step : steps) {
        p = moveBy(step.dx, step.dy);
        start = {start.x + step.dx, start.y + step.dy};
        EXPECT_EQ(p, start) << step.dx << " " << step.dy;
    }
    // The application places the virtual cursor; motion goes on from there.
    tovuSetCursorPos(window_, 100, 100);
    tovuGetCursorPos(window_, &p.x, &p.y);
    EXPECT_EQ(p, (Position{100, 100}));
    EXPECT_EQ(moveBy(2, 3), (Position{102, 103}));

    // Normal again: the arrow is back, where the lock held the pointer, or where the pointer
    // went without one; positions are the pointer's again.
    tovuSetInputMode(window_, TOVU_CURSOR, TOVU_CURSOR_NORMAL);
    const int movedX = c.held ? 0 : 9, movedY = c.held ? 0 : -5;
    EXPECT_TRUE(shows(defaultArrow(), kPointerX + movedX, kPointerY + movedY)) << picture();
    positions.clear();
    xdotool("mousemove_relative 1 1");
    ASSERT_TRUE(waitFor([&] { return !positions.empty(); }, 10));
    EXPECT_EQ(positions.back(), (Position{static_cast<double>(kPointerX + movedX + 1 - originX_),
                                          static_cast<double>(kPointerY + movedY + 1 - originY_)}));
    EXPECT_EQ(describeErrors(reportedErrorsStartingWith("Wayland")), "");

    _tovu.wl.pointerConstraints = constraints;
    _tovu.wl.relativePointerManager = relative;
}

INSTANTIATE_TEST_SUITE_P(Protocols, WaylandDisabledCursor,
                         ::testing::Values(ProtocolCase{true, true, true},
                                           ProtocolCase{false, true, false},
                                           ProtocolCase{false, false, false}));

TEST_F(WaylandCursor, PointerEnteringADisabledWindowLeavesTheVirtualPosition) {
    clickWindow();
    // Off the window but on weston's output, above or below the window.
    const int outsideY = originY_ >= 3 ? originY_ - 2 : originY_ + kWindowHeight + 2;
    xdotool("mousemove " + std::to_string(kPointerX) + " " + std::to_string(outsideY));
    ASSERT_TRUE(waitFor([&] { return !pointerInside; }, 10));

    tovuSetInputMode(window_, TOVU_CURSOR, TOVU_CURSOR_DISABLED);
    Position start{};
    tovuGetCursorPos(window_, &start.x, &start.y);
    positions.clear();
    xdotool("mousemove " + std::to_string(kPointerX) + " " + std::to_string(kPointerY));
    ASSERT_TRUE(waitFor([&] { return pointerInside; }, 10));
    // Where the pointer came in is no motion of the virtual cursor. The motion that brought it
    // in may reach the window as relative motion (weston sends it when the crossing and the
    // motion come in one event), and the motion after it does.
    const Position crossed{start.x, start.y + (kPointerY - outsideY)};
    const Position end = moveBy(5, 5);
    EXPECT_TRUE(end == (Position{start.x + 5, start.y + 5}) ||
                end == (Position{crossed.x + 5, crossed.y + 5}))
        << end;
    for (const Position& p : positions)
        EXPECT_TRUE(p == crossed || p == end) << ::testing::PrintToString(positions);
    EXPECT_EQ(describeErrors(reportedErrorsStartingWith("Wayland")), "");
}

TEST_F(WaylandCursor, NormalModePutsThePointerBackWhereItWasDisabled) {
    clickWindow();
    const int outsideY = originY_ >= 3 ? originY_ - 2 : originY_ + kWindowHeight + 2;
    xdotool("mousemove " + std::to_string(kPointerX) + " " + std::to_string(outsideY));
    ASSERT_TRUE(waitFor([&] { return !pointerInside; }, 10));
    // Disabled with the pointer last seen at (kPointerX, kPointerY); it comes back elsewhere
    // and is locked there, and moves no more.
    tovuSetInputMode(window_, TOVU_CURSOR, TOVU_CURSOR_DISABLED);
    Position saved{};
    tovuGetCursorPos(window_, &saved.x, &saved.y);
    xdotool("mousemove " + std::to_string(originX_ + 180) + " " + std::to_string(originY_ + 140));
    ASSERT_TRUE(waitFor([&] { return pointerInside; }, 10));
    // weston takes up a lock made while the pointer was away at the next click on the window.
    clickWindow();
    moveBy(4, 4);

    // The lock's hint tells the compositor where the pointer goes when the lock ends, as a warp
    // does on X11.
    tovuSetInputMode(window_, TOVU_CURSOR, TOVU_CURSOR_NORMAL);
    EXPECT_TRUE(shows(defaultArrow())) << picture();
    Position p{};
    tovuGetCursorPos(window_, &p.x, &p.y);
    EXPECT_EQ(p, saved);
    EXPECT_EQ(describeErrors(reportedErrorsStartingWith("Wayland")), "");
}

}  // namespace

// Window decorations on Wayland against weston, which offers no xdg-decoration, so the library
// draws its own: read back from weston's screenshots (the content's own colour inside, the
// frame around it exactly as far as the frame size says), and driven with the pointer of
// weston's X11 backend on Xvfb through xdotool (close button, title bar, border).
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <tovu/tovu.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/error_log.h"
#include "support/eventually.h"
#include "core/internal.h"
#include "support/servers.h"
#include "support/weston_input.h"
#include "wayland/screenshot.h"
#include "wayland/wayland_env.h"

// The backend's round trip (wayland/wayland_internal.h needs the protocol headers): every request
// sent so far has reached the compositor.
bool _tovuWaylandRoundtrip(void);

namespace {

constexpr uint32_t kContent = 0xFF00FF;  // no decoration and no background is this colour

struct Frame {
    int left = -1, top = -1, right = -1, bottom = -1;
    bool none() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
};
Frame frameOf(TovuWindow* window) {
    Frame f;
    tovuGetWindowFrameSize(window, &f.left, &f.top, &f.right, &f.bottom);
    return f;
}

// Fills the window with the content colour and shows the frame.
void drawContent(TovuWindow* window) {
    tovuMakeContextCurrent(window);
    tovuSwapInterval(0);
    auto clearColor =
        reinterpret_cast<void (*)(float, float, float, float)>(tovuGetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<void (*)(unsigned int)>(tovuGetProcAddress("glClear"));
    ASSERT_TRUE(clearColor && clear);
    clearColor(((kContent >> 16) & 0xFF) / 255.0f, ((kContent >> 8) & 0xFF) / 255.0f,
               (kContent & 0xFF) / 255.0f, 1.0f);
    clear(0x4000);  // GL_COLOR_BUFFER_BIT
    tovuSwapBuffers(window);
    tovuPollEvents();
}

// A screenshot in which the content shows at the expected size.
Screenshot screenshotWithContent(int width, int height, Screenshot::Box* box) {
    Screenshot shot;
    eventually(
        [&] {
            shot = Screenshot::take();
            *box = shot.find(kContent);
            return box->width == width && box->height == height;
        },
        10.0);
    return shot;
}

// The colour of the desktop where no window is: a corner of the output outside the box.
uint32_t backgroundOutside(const Screenshot& shot, const Screenshot::Box& outer) {
    const int corners[4][2] = {
        {0, 0}, {shot.width - 1, 0}, {0, shot.height - 1}, {shot.width - 1, shot.height - 1}};
    for (const auto& c : corners)
        if (c[0] < outer.x || c[0] >= outer.x + outer.width || c[1] < outer.y ||
            c[1] >= outer.y + outer.height)
            return shot.at(c[0], c[1]);
    return 0xFFFFFFFFu;
}

// Where the frame is not as reported: every pixel between the content and the outer edge of
// the frame is decoration (neither content nor background), and the pixels just outside the
// outer edge are background. Empty when it is.
std::vector<std::string> frameFaults(const Screenshot& shot, const Screenshot::Box& content,
                                     const Frame& f) {
    const Screenshot::Box outer = {content.x - f.left, content.y - f.top,
                                   content.width + f.left + f.right,
                                   content.height + f.top + f.bottom};
    const uint32_t background = backgroundOutside(shot, outer);
    if (background == 0xFFFFFFFFu) return {"no background to compare with"};
    // Past the output's edge nothing is seen, and nothing is wrong.
    auto off = [&](int x, int y) { return x < 0 || y < 0 || x >= shot.width || y >= shot.height; };
    auto decoration = [&](int x, int y) {
        return off(x, y) || (shot.at(x, y) != kContent && shot.at(x, y) != background);
    };
    auto clear = [&](int x, int y) { return off(x, y) || shot.at(x, y) == background; };
    std::vector<std::string> faults;
    const int midX = content.x + content.width / 2, midY = content.y + content.height / 2;
    for (int d = 1; d <= f.left; d++)
        if (!decoration(content.x - d, midY)) faults.push_back("left " + std::to_string(d));
    for (int d = 0; d < f.right; d++)
        if (!decoration(content.x + content.width + d, midY))
            faults.push_back("right " + std::to_string(d));
    for (int d = 0; d < f.bottom; d++)
        if (!decoration(midX, content.y + content.height + d))
            faults.push_back("bottom " + std::to_string(d));
    for (int d = 1; d <= f.top; d++)
        if (!decoration(content.x + 2, content.y - d)) faults.push_back("top " + std::to_string(d));
    if (!clear(outer.x - 1, midY)) faults.push_back("beyond left");
    if (!clear(outer.x + outer.width, midY)) faults.push_back("beyond right");
    if (!clear(midX, outer.y - 1)) faults.push_back("beyond top");
    if (!clear(midX, outer.y + outer.height)) faults.push_back("beyond bottom");
    return faults;
}

void expectFrameDrawn(const Screenshot& shot, const Screenshot::Box& content, const Frame& f) {
    EXPECT_EQ(frameFaults(shot, content, f), std::vector<std::string>{});
}

// A screenshot in which the content shows at the expected size with the whole frame around it
// (the last one taken when that does not come).
Screenshot screenshotWithFrame(int width, int height, const Frame& f, Screenshot::Box* box) {
    Screenshot shot;
    eventually(
        [&] {
            shot = Screenshot::take();
            *box = shot.find(kContent);
            return box->width == width && box->height == height &&
                   frameFaults(shot, *box, f).empty();
        },
        10.0);
    return shot;
}

// The title bar's pixels: the rows between the top edge and the content, over the width of the
// content.
std::vector<uint32_t> titleBar(const Screenshot& shot, const Screenshot::Box& content,
                               const Frame& f) {
    std::vector<uint32_t> pixels;
    for (int y = content.y - f.top + f.left; y < content.y; y++)
        for (int x = content.x; x < content.x + content.width; x++) pixels.push_back(shot.at(x, y));
    return pixels;
}

std::vector<ReportedError> waylandErrors() {
    return reportedErrorsStartingWith("Wayland");
}

// weston headless, offering xdg-decoration through the project's module where it is built. The
// module refuses server-side decorations unless a test says otherwise, so the library draws its
// own as where xdg-decoration is missing.
class WaylandDecorations : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::vector<std::string> modules;
#ifdef TOVU_DECORATION_MODULE
        modules.push_back(TOVU_DECORATION_MODULE);
#endif
        weston_ = new WaylandCompositor(WaylandCompositor::westonHeadless(800, 600, {}, modules));
        answerDecorationRequests("client_side");
    }
    // What the module grants ("server_side", "client_side"; empty: what is asked for).
    static void answerDecorationRequests(const std::string& mode) {
        const std::string path = weston_->runtimeDir() + "/tovu-decoration-mode";
        std::remove(path.c_str());
        if (!mode.empty()) std::ofstream(path) << mode;
    }
    static std::string requestsPath() {
        return weston_->runtimeDir() + "/tovu-decoration-requests";
    }
    static void TearDownTestSuite() {
        delete weston_;
        weston_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(weston_->ok());
        ASSERT_TRUE(haveProgram("weston-screenshooter") && haveProgram("convert"));
        weston_->makeDefault();
        setenv("TOVU_PLATFORM", "wayland", 1);
        watchErrors();
        ASSERT_TRUE(tovuInit());
    }
    void TearDown() override {
        tovuTerminate();
        tovuSetErrorCallback(nullptr);
    }

    BackendEnvironment environment_;
    static WaylandCompositor* weston_;
};
WaylandCompositor* WaylandDecorations::weston_ = nullptr;

TEST_F(WaylandDecorations, TitleBarAndBordersFrameTheContentAndFollowTitleAndSize) {
    TovuWindow* window = tovuCreateWindow(240, 100, "Decorated window", nullptr, nullptr);
    ASSERT_NE(window, nullptr) << describeErrors();
    const Frame f = frameOf(window);
    // Borders on every side and a title bar above.
    EXPECT_GT(f.left, 0);
    EXPECT_GT(f.right, 0);
    EXPECT_GT(f.bottom, 0);
    EXPECT_GT(f.top, f.left);
    int width = 0, height = 0;
    tovuGetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 240);
    EXPECT_EQ(height, 100);

    drawContent(window);
    Screenshot::Box content;
    const Screenshot first = screenshotWithFrame(240, 100, f, &content);
    ASSERT_EQ(content.width, 240);
    ASSERT_EQ(content.height, 100);
    expectFrameDrawn(first, content, f);
    // The title is drawn: the bar has more than its own colour.
    const std::vector<uint32_t> bar = titleBar(first, content, f);
    EXPECT_GE(std::set<uint32_t>(bar.begin(), bar.end()).size(), 2u);

    // Another title redraws the bar, and nothing else moves.
    tovuSetWindowTitle(window, "Retitled");
    tovuPollEvents();
    Screenshot second;
    EXPECT_TRUE(eventually(
        [&] {
            second = Screenshot::take();
            return second.find(kContent).x == content.x && titleBar(second, content, f) != bar;
        },
        10.0));

    // A new size: the frame goes around it, as large as before.
    tovuSetWindowSize(window, 320, 150);
    drawContent(window);
    const Screenshot third = screenshotWithFrame(320, 150, frameOf(window), &content);
    ASSERT_EQ(content.width, 320);
    expectFrameDrawn(third, content, frameOf(window));
    EXPECT_EQ(frameOf(window).top, f.top);

    // Hidden and shown again (a new toplevel): the frame comes back with it.
    tovuHideWindow(window);
    tovuShowWindow(window);
    drawContent(window);
    const Screenshot fourth = screenshotWithFrame(320, 150, f, &content);
    ASSERT_EQ(content.width, 320);
    expectFrameDrawn(fourth, content, f);
    tovuDestroyWindow(window);
    EXPECT_EQ(describeErrors(waylandErrors()), "");
}

// The title's characters: each printable ASCII character has its own glyph, any other character
// is one box, however many bytes its UTF-8 takes; malformed bytes are boxes too.
TEST_F(WaylandDecorations, TitleCharactersOutsideTheFontAreOneBoxEach) {
    TovuWindow* window = tovuCreateWindow(240, 60, "", nullptr, nullptr);
    ASSERT_NE(window, nullptr) << describeErrors();
    const Frame f = frameOf(window);
    drawContent(window);
    auto barWithTitle = [&](const char* title) {
        tovuSetWindowTitle(window, title);
        // Drawn (not waiting for a buffer the compositor still holds) and with the compositor,
        // so the next screenshot shows it.
        EXPECT_TRUE(eventually([&] { return !window->wl.decorations.redrawPending; }));
        EXPECT_TRUE(_tovuWaylandRoundtrip());
        const Screenshot shot = Screenshot::take();
        const Screenshot::Box content = shot.find(kContent);
        return content.width == 240 ? titleBar(shot, content, f) : std::vector<uint32_t>{};
    };
    struct Case {
        const char* first;
        const char* second;
        bool same;
    };
    const Case cases[] = {
        {"ab\xC3\xA9", "ab\xE2\x82\xAC", true},      // two and three bytes: one box each
        {"ab\xF0\x9F\x98\x80", "ab\xC3\xA9", true},  // four bytes
        {"ab\xFF", "ab\xC3\xA9", true},              // a malformed byte
        {"ab\xC3\xA9", "abe", false},
        {"ab\xC3\xA9", "ab\xC3\xA9\xC3\xA9", false},  // one box, not two
        {"abc", "abd", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        const std::vector<uint32_t> first = barWithTitle(c.first);
        const std::vector<uint32_t> second = barWithTitle(c.second);
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first == second, c.same);
    }
    tovuDestroyWindow(window);
    EXPECT_EQ(describeErrors(waylandErrors()), "");
}

TEST_F(WaylandDecorations, UndecoratedAndFullScreenWindowsHaveNone) {
    struct Case {
        const char* name;
        bool decorated, fullScreen;
    };
    const Case cases[] = {{"undecorated", false, false}, {"full screen", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tovuDefaultWindowHints();
        tovuWindowHint(TOVU_DECORATED, c.decorated);
        TovuWindow* window = tovuCreateWindow(
            200, 120, c.name, c.fullScreen ? tovuGetPrimaryMonitor() : nullptr, nullptr);
        ASSERT_NE(window, nullptr) << describeErrors();
        EXPECT_TRUE(frameOf(window).none());
        drawContent(window);
        int width = 0, height = 0;
        tovuGetWindowSize(window, &width, &height);
        // Full screen: the whole output is content.
        if (c.fullScreen) {
            EXPECT_EQ(width, 800);
            EXPECT_EQ(height, 600);
        }
        Screenshot::Box content;
        const Screenshot shot = screenshotWithContent(width, height, &content);
        ASSERT_EQ(content.width, width);
        ASSERT_EQ(content.height, height);
        const uint32_t background = backgroundOutside(shot, content);
        if (!c.fullScreen) {
            EXPECT_EQ(shot.at(content.x - 1, content.y + 10), background);
            EXPECT_EQ(shot.at(content.x + 10, content.y - 1), background);
        }
        EXPECT_TRUE(frameOf(window).none());
        tovuDestroyWindow(window);
    }
    EXPECT_EQ(describeErrors(waylandErrors()), "");
}

#ifdef TOVU_DECORATION_MODULE
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(WaylandDecorations, ServerSideOnesAreAskedForAndTheCompositorsAnswerFollowed) {
    struct Case {
        const char* name;
        bool decorated;
        const char* answer;  // what the compositor grants, empty: what is asked
        const char* asked;   // the request it sees
        bool drawn;          // the library draws decorations
    };
    const Case cases[] = {
        {"decorated, granted", true, "", "set server_side", false},
        {"undecorated, granted", false, "", "set client_side", false},
        {"decorated, refused", true, "client_side", "set server_side", true},
        {"undecorated, decorated all the same", false, "server_side", "set client_side", false},
    };
    const std::string requestFile = requestsPath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(requestFile.c_str());
        answerDecorationRequests(c.answer);
        tovuDefaultWindowHints();
        tovuWindowHint(TOVU_DECORATED, c.decorated);
        TovuWindow* window = tovuCreateWindow(200, 120, c.name, nullptr, nullptr);
        ASSERT_NE(window, nullptr) << describeErrors();
        EXPECT_EQ(readFile(requestFile), std::string(c.asked) + "\n");
        drawContent(window);
        const Frame f = frameOf(window);
        EXPECT_EQ(f.none(), !c.drawn);
        Screenshot::Box content;
        const Screenshot shot = c.drawn ? screenshotWithFrame(200, 120, f, &content)
                                        : screenshotWithContent(200, 120, &content);
        ASSERT_EQ(content.width, 200);
        ASSERT_EQ(content.height, 120);
        if (c.drawn) {
            expectFrameDrawn(shot, content, f);
        } else {
            // Nothing of the library's around the content (weston draws none either).
            const uint32_t background = backgroundOutside(shot, content);
            EXPECT_EQ(shot.at(content.x - 1, content.y + 10), background);
            EXPECT_EQ(shot.at(content.x + 10, content.y - 1), background);
        }
        tovuDestroyWindow(window);
    }
    answerDecorationRequests("client_side");
    EXPECT_EQ(describeErrors(waylandErrors()), "");
}
#endif

// ---- with a seat: the project's weston input module drives the pointer ----

struct PointerLog {
    std::vector<std::string> events;
    int closes = 0;
};
PointerLog pointerLog;

class WaylandDecorationsWithSeat : public ::testing::Test {
protected:
    static constexpr const char* kTitle = "decorated";
    static constexpr int kWidth = 300, kHeight = 160;
    static constexpr int kPlace = 200;  // where the content's top left corner is put

    // One compositor for the suite (weston takes a while to shut down); every test starts and
    // ends the library on it.
    static void SetUpTestSuite() {
        weston_ = new WaylandCompositor(WaylandCompositor::westonHeadlessWithInput(800, 600));
        if (weston_->ok()) input_ = new WestonInput(*weston_);
    }
    static void TearDownTestSuite() {
        delete input_;
        delete weston_;
        input_ = nullptr;
        weston_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(weston_->ok()) << "weston with the input module did not start";
        ASSERT_TRUE(input_ && input_->ok());
        weston_->makeDefault();
        setenv("TOVU_PLATFORM", "wayland", 1);
        watchErrors();
        ASSERT_TRUE(tovuInit()) << describeErrors();
        pointerLog = PointerLog{};
        window_ = tovuCreateWindow(kWidth, kHeight, kTitle, nullptr, nullptr);
        ASSERT_NE(window_, nullptr) << describeErrors();
        tovuSetMouseButtonCallback(window_, [](TovuWindow*, int button, int action, int) {
            pointerLog.events.push_back("button " + std::to_string(button) + " " +
                                        std::to_string(action));
        });
        tovuSetCursorPosCallback(window_, [](TovuWindow*, double x, double y) {
            pointerLog.events.push_back("at " + std::to_string(static_cast<int>(x)) + "," +
                                        std::to_string(static_cast<int>(y)));
        });
        tovuSetCursorEnterCallback(window_, [](TovuWindow*, int entered) {
            pointerLog.events.push_back(entered ? "enter" : "leave");
        });
        tovuSetWindowCloseCallback(window_, [](TovuWindow*) { pointerLog.closes++; });
        drawContent(window_);
        ASSERT_TRUE(eventually([&] { return tovuGetWindowAttrib(window_, TOVU_FOCUSED) != 0; }, 20))
            << describeErrors();
        frame_ = frameOf(window_);
        ASSERT_GT(frame_.top, frame_.left);
        // weston places a window's surface on the output and its decorations may stick out:
        // put the whole frame on it.
        placeContentAt(kPlace, kPlace);
    }
    void TearDown() override {
        tovuTerminate();
        tovuSetErrorCallback(nullptr);
    }

    // The title bar's height: the top of the frame less the edge above it (as wide as the
    // others).
    int titleHeight() const { return frame_.top - frame_.left; }

    // Into the content and out onto a decoration, until the library has the pointer there:
    // weston finds the surfaces under the pointer as it last drew them, so a point that a
    // decoration has only just come to cover is tried again.
    void pointOverDecoration(double x, double y) {
        bool over = false;
        for (int attempt = 0; attempt < 40 && !over; attempt++) {
            input().moveOver(kTitle, kWidth / 2, kHeight / 2);
            input().moveOver(kTitle, x, y);
            over = eventually([&] { return _tovu.wl.decorationFocus == window_; }, 0.5);
        }
        ASSERT_TRUE(over) << input().lastError();
        pointerLog.events.clear();
    }

    // Moves the window with weston's own binding (Super and the left button anywhere on a
    // window), so that the content's top left corner is at the point of the output.
    void placeContentAt(int x, int y) {
        Screenshot::Box box;
        screenshotWithContent(kWidth, kHeight, &box);
        ASSERT_EQ(box.width, kWidth);
        ASSERT_TRUE(eventually([&] { return input().moveOver(kTitle, 10, 10); }));
        ASSERT_TRUE(input().key(KEY_LEFTMETA, true));
        ASSERT_TRUE(input().button(BTN_LEFT, true));
        ASSERT_TRUE(input().moveBy(x - box.x, y - box.y));
        ASSERT_TRUE(input().button(BTN_LEFT, false));
        ASSERT_TRUE(input().key(KEY_LEFTMETA, false));
        ASSERT_TRUE(eventually(
            [&] {
                box = Screenshot::take().find(kContent);
                return box.x == x && box.y == y;
            },
            10.0))
            << box.x << "," << box.y;
        pointerLog.events.clear();
    }

    // A press that starts a move or resize: weston takes the pointer for it once the library
    // has asked, and only then may the pointer move. weston has sent the press before it
    // answers the input module, so it reaches the library within the first round trip, which
    // sends the request; the second sees weston take it.
    void pressForGrab() {
        ASSERT_TRUE(input().button(BTN_LEFT, true));
        ASSERT_TRUE(_tovuWaylandRoundtrip());
        ASSERT_TRUE(_tovuWaylandRoundtrip());
    }

    WestonInput& input() { return *input_; }

    BackendEnvironment environment_;
    static WaylandCompositor* weston_;
    static WestonInput* input_;
    TovuWindow* window_ = nullptr;
    Frame frame_;
};
WaylandCompositor* WaylandDecorationsWithSeat::weston_ = nullptr;
WestonInput* WaylandDecorationsWithSeat::input_ = nullptr;

TEST_F(WaylandDecorationsWithSeat, CloseButtonClosesAsTheCompositorsRequestDoes) {
    const double x = kWidth - titleHeight() / 2.0, y = -titleHeight() / 2.0;
    // Let go elsewhere: no close.
    pointOverDecoration(x, y);
    ASSERT_TRUE(input().button(BTN_LEFT, true));
    ASSERT_TRUE(input().moveOver(kTitle, x - 3 * titleHeight(), y));
    ASSERT_TRUE(input().button(BTN_LEFT, false));
    ASSERT_TRUE(input().moveOver(kTitle, x, y));
    // Another button: no close.
    ASSERT_TRUE(input().click(BTN_MIDDLE));
    tovuPollEvents();
    ASSERT_TRUE(_tovuWaylandRoundtrip());
    EXPECT_FALSE(tovuWindowShouldClose(window_));
    EXPECT_EQ(pointerLog.closes, 0);

    // Pressed and let go on the button.
    ASSERT_TRUE(input().click(BTN_LEFT));
    EXPECT_TRUE(eventually([&] { return tovuWindowShouldClose(window_) != 0; }));
    EXPECT_EQ(pointerLog.closes, 1);
    // Nothing over the decorations reached the application.
    EXPECT_EQ(pointerLog.events, std::vector<std::string>{});
    EXPECT_EQ(describeErrors(waylandErrors()), "");
}

TEST_F(WaylandDecorationsWithSeat, TitleBarDragMovesTheWindow) {
    pointOverDecoration(40, -titleHeight() / 2.0);
    pressForGrab();
    const int dx = 70, dy = -50;
    ASSERT_TRUE(input().moveBy(dx, dy));
    ASSERT_TRUE(input().button(BTN_LEFT, false));
    Screenshot::Box after;
    EXPECT_TRUE(eventually(
        [&] {
            after = Screenshot::take().find(kContent);
            return after.x == kPlace + dx && after.y == kPlace + dy;
        },
        10.0))
        << "at " << after.x << "," << after.y;
    int width = 0, height = 0;
    tovuGetWindowSize(window_, &width, &height);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    EXPECT_EQ(pointerLog.events, std::vector<std::string>{});
    EXPECT_EQ(describeErrors(waylandErrors()), "");
}

TEST_F(WaylandDecorationsWithSeat, BorderDragResizesTheContentByThePointersTravel) {
    struct Case {
        const char* name;
        double x, y;  // where the press is, in content coordinates
        int dx, dy;   // how far the pointer goes
        int dw, dh;   // how the content's size changes
    };
    const int b = frame_.left;
    const Case cases[] = {
        {"bottom right corner", kWidth + b / 2.0, kHeight + b / 2.0, -20, -10, -20, -10},
        {"right", kWidth + b / 2.0, kHeight / 2.0, -40, 0, -40, 0},
        {"bottom", kWidth / 2.0, kHeight + b / 2.0, 0, -30, 0, -30},
        {"left", -b / 2.0, kHeight / 2.0, 25, 0, -25, 0},
        {"top", kWidth / 2.0, -frame_.top + b / 2.0, 0, 20, 0, -20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int width = 0, height = 0;
        tovuGetWindowSize(window_, &width, &height);
        const int right = static_cast<int>(c.x) >= kWidth ? width - kWidth : 0;
        const int below = static_cast<int>(c.y) >= kHeight ? height - kHeight : 0;
        pointOverDecoration(c.x + right, c.y + below);
        pressForGrab();
        ASSERT_TRUE(input().moveBy(c.dx, c.dy));
        ASSERT_TRUE(input().button(BTN_LEFT, false));
        int newWidth = 0, newHeight = 0;
        EXPECT_TRUE(eventually([&] {
            tovuGetWindowSize(window_, &newWidth, &newHeight);
            return newWidth == width + c.dw && newHeight == height + c.dh;
        })) << newWidth
            << "x" << newHeight << " from " << width << "x" << height;
        // The frame stays as it was, drawn around the new size.
        const Frame f = frameOf(window_);
        EXPECT_EQ(f.top, frame_.top);
        EXPECT_EQ(f.left, frame_.left);
        drawContent(window_);
        Screenshot::Box content;
        const Screenshot shot = screenshotWithFrame(newWidth, newHeight, f, &content);
        ASSERT_EQ(content.width, newWidth);
        ASSERT_EQ(content.height, newHeight);
        expectFrameDrawn(shot, content, f);
    }
    EXPECT_EQ(pointerLog.events, std::vector<std::string>{});
    EXPECT_EQ(describeErrors(waylandErrors()), "");
}

// ---- a compositor that offers xdg-decoration (the project's weston module) ----

TEST_F(WaylandDecorationsWithSeat, FocusChangesRedrawTheTitleBar) {
    Screenshot::Box content;
    const Screenshot focused = screenshotWithFrame(kWidth, kHeight, frame_, &content);
    const std::vector<uint32_t> focusedBar = titleBar(focused, content, frame_);
    ASSERT_TRUE(input().clearFocus());
    ASSERT_TRUE(eventually([&] { return tovuGetWindowAttrib(window_, TOVU_FOCUSED) == 0; }));
    EXPECT_TRUE(eventually(
        [&] { return titleBar(Screenshot::take(), content, frame_) != focusedBar; }, 10.0));
    ASSERT_TRUE(input().moveOver(kTitle, 10, 10));
    ASSERT_TRUE(input().focusUnderPointer());
    ASSERT_TRUE(eventually([&] { return tovuGetWindowAttrib(window_, TOVU_FOCUSED) != 0; }));
    EXPECT_TRUE(eventually(
        [&] { return titleBar(Screenshot::take(), content, frame_) == focusedBar; }, 10.0));
    EXPECT_EQ(describeErrors(waylandErrors()), "");
}

TEST_F(WaylandDecorationsWithSeat, PointerShowsTheArrowOverDecorationsWhateverTheContentHides) {
    tovuSetInputMode(window_, TOVU_CURSOR, TOVU_CURSOR_HIDDEN);
    // Left in the title bar, away from the title and the button.
    const int x = 40, y = -titleHeight() / 2;
    pointOverDecoration(x, y);
    ASSERT_TRUE(_tovuWaylandRoundtrip());
    // Pixels around the pointer that are not the title bar's own colour (taken a little to the
    // left) belong to the pointer's image; the square stays inside the title bar.
    auto pointerPixels = [](const Screenshot& shot, int gx, int gy, uint32_t plain) {
        int count = 0;
        for (int dy = -4; dy < 8; dy++)
            for (int dx = -4; dx < 12; dx++)
                if (shot.at(gx + dx, gy + dy) != plain) count++;
        return count;
    };
    const int gx = kPlace + x, gy = kPlace + y;
    Screenshot shot = Screenshot::take();
    EXPECT_GT(pointerPixels(shot, gx, gy, shot.at(gx - 30, gy)), 10);
    // Back over the content, the hidden cursor shows nothing.
    ASSERT_TRUE(input().moveOver(kTitle, kWidth / 2, kHeight / 2));
    ASSERT_TRUE(eventually(
        [] { return !pointerLog.events.empty() && pointerLog.events.front() == "enter"; }));
    ASSERT_TRUE(_tovuWaylandRoundtrip());
    shot = Screenshot::take();
    EXPECT_EQ(pointerPixels(shot, kPlace + kWidth / 2, kPlace + kHeight / 2, kContent), 0);
}

// Over the borders and corners the pointer shows the resize arrow of that edge, over the title
// bar the arrow: one theme image a shape, attached to the cursor surface as the pointer moves.
TEST_F(WaylandDecorationsWithSeat, BordersShowTheResizeArrows) {
    const int b = frame_.left;
    struct Case {
        const char* name;
        double x, y;
        int shape;
    };
    const Case cases[] = {
        {"left", -b / 2.0, kHeight / 2.0, TOVU_HRESIZE_CURSOR},
        {"right", kWidth + b / 2.0, kHeight / 2.0, TOVU_HRESIZE_CURSOR},
        {"bottom", kWidth / 2.0, kHeight + b / 2.0, TOVU_VRESIZE_CURSOR},
        {"top", kWidth / 2.0, -frame_.top + b / 2.0, TOVU_VRESIZE_CURSOR},
        {"bottom right", kWidth + b / 2.0, kHeight + b / 2.0, TOVU_RESIZE_NWSE_CURSOR},
        {"top left", -b / 2.0, -frame_.top + b / 2.0, TOVU_RESIZE_NWSE_CURSOR},
        {"bottom left", -b / 2.0, kHeight + b / 2.0, TOVU_RESIZE_NESW_CURSOR},
        {"top right", kWidth + b / 2.0, -frame_.top + b / 2.0, TOVU_RESIZE_NESW_CURSOR},
        {"title bar", 40, -titleHeight() / 2.0, TOVU_ARROW_CURSOR},
    };
    std::map<int, const void*> bufferOf;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pointOverDecoration(c.x, c.y);
        ASSERT_TRUE(_tovuWaylandRoundtrip());
        EXPECT_EQ(_tovu.wl.decorationShape, c.shape);
        const void* shown = _tovu.wl.cursorSurfaceBuffer;
        ASSERT_NE(shown, nullptr);
        const auto known = bufferOf.find(c.shape);
        if (known != bufferOf.end()) {
            EXPECT_EQ(shown, known->second) << "another image for the same shape";
        } else {
            for (const auto& [shape, buffer] : bufferOf) EXPECT_NE(shown, buffer) << shape;
            bufferOf[c.shape] = shown;
        }
    }
    EXPECT_EQ(bufferOf.size(), 5u);
    EXPECT_EQ(pointerLog.events, std::vector<std::string>{});
}

}  // namespace

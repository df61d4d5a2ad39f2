// Maximising on Wayland against a real weston (headless, no panel, so the work area is the
// output): set_maximized and unset_maximized, the compositor's configure states reported by
// the callback and the attribute, the window with its drawn frame filling the output, the
// earlier size given back on restore, and the hint and a hidden window's request applied when
// it is shown.
#include <gtest/gtest.h>
#include <tovu/tovu.h>

#include <string>
#include <vector>

#include "support/error_log.h"
#include "support/eventually.h"
#include "wayland/headless_suite.h"

namespace {

// Each test creates a window, asks for a state change and keeps drawing frames until the window
// reports the expected state and size. The maximise callback appends its argument to one static
// list, so a test can check both that a change was reported and that it was reported once.
// create() makes the windowed cases, drawnUntil() drives the frames, and fillsOutput() and
// hasSize() are the conditions to wait for. These two constants size the compositor's output as
// well as the expected result, so they must stay the values passed to the suite.
constexpr int kOutputWidth = 800, kOutputHeight = 600;

std::vector<ReportedError> backendErrors() {
    return reportedErrorsStartingWith("Linux: Failed to", false);
}

class WaylandMaximize : public HeadlessWestonSuite<kOutputWidth, kOutputHeight> {
protected:
    // The callback is a plain function pointer and its lambda can capture nothing, so the values
    // go into a static that all windows and tests in the process share. It has to be cleared
    // wherever a count starts afresh.
    static std::vector<int>& seen() {
        static std::vector<int> values;
        return values;
    }
    void SetUp() override {
        HeadlessWestonSuite::SetUp();
        seen().clear();
    }
    // Resets the hints first so that none set by an earlier test carries over. The callback can
    // only be attached once the window exists, so a change reported during creation would not be
    // in seen(). Returns null when creation fails; callers assert on that.
    static TovuWindow* create(int width, int height, bool visible, bool maximized) {
        tovuDefaultWindowHints();
        tovuWindowHint(TOVU_VISIBLE, visible);
        tovuWindowHint(TOVU_MAXIMIZED, maximized);
        TovuWindow* window = tovuCreateWindow(width, height, "maximize", nullptr, nullptr);
        if (window)
            tovuSetWindowMaximizeCallback(window, [](TovuWindow*, int m) { seen().push_back(m); });
        return window;
    }
    // Draws a frame at each poll, as an application does, until the condition holds.
    static bool drawnUntil(TovuWindow* window, const std::function<bool()>& condition) {
        tovuMakeContextCurrent(window);
        using Clear = void (*)(unsigned int);
        // Looked up only after the context is made current, since the function pointer belongs to
        // a context. Without it the loop still swaps buffers.
        const auto clear = reinterpret_cast<Clear>(tovuGetProcAddress("glClear"));
        return eventually([&] {
            if (clear) clear(0x4000);
            // The swap comes before the check because a Wayland surface takes on a new size only
            // when a buffer of that size is committed.
            tovuSwapBuffers(window);
            return condition();
        });
    }
    // The window size excludes the drawn frame, so the borders are added back: a title bar 24 high
    // over content 576 high gives 24 + 576 + 0 = 600.
    static bool fillsOutput(TovuWindow* window) {
        int width = 0, height = 0, left = 0, top = 0, right = 0, bottom = 0;
        tovuGetWindowSize(window, &width, &height);
        tovuGetWindowFrameSize(window, &left, &top, &right, &bottom);
        return left + width + right == kOutputWidth && top + height + bottom == kOutputHeight;
    }
    // Also compares the framebuffer, so a window whose size changed but whose buffer did not is
    // not accepted. The equality assumes an output scale of 1.
    static bool hasSize(TovuWindow* window, int width, int height) {
        int w = 0, h = 0, fbw = 0, fbh = 0;
        tovuGetWindowSize(window, &w, &h);
        tovuGetFramebufferSize(window, &fbw, &fbh);
        return w == width && h == height && fbw == width && fbh == height;
    }
};

TEST_F(WaylandMaximize, FillsTheOutputAndRestoreGivesTheSizeBack) {
    TovuWindow* window = create(300, 200, true, false);
    ASSERT_NE(window, nullptr) << describeErrors(backendErrors());
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_MAXIMIZED), TOVU_FALSE);

    tovuMaximizeWindow(window);
    EXPECT_TRUE(drawnUntil(window, [&] {
        return tovuGetWindowAttrib(window, TOVU_MAXIMIZED) == TOVU_TRUE && fillsOutput(window);
    })) << "weston did not maximise the window";
    // Exactly one entry: further configure events that repeat the maximised state must not call
    // the callback again.
    EXPECT_EQ(seen(), (std::vector<int>{1}));
    int width = 0, height = 0;
    // fillsOutput() looks at the window size alone; this checks that the framebuffer has grown
    // too.
    tovuGetFramebufferSize(window, &width, &height);
    EXPECT_GT(width, 300);
    EXPECT_GT(height, 200);

    tovuRestoreWindow(window);
    EXPECT_TRUE(drawnUntil(window, [&] {
        return tovuGetWindowAttrib(window, TOVU_MAXIMIZED) == TOVU_FALSE &&
               hasSize(window, 300, 200);
    })) << "the window did not get its earlier size back";
    EXPECT_EQ(seen(), (std::vector<int>{1, 0}));
    // Restoring a window that is not maximised changes nothing.
    tovuRestoreWindow(window);
    // Two reports are in the list already, so a third would make the size 3 and end the wait
    // early. Passing means drawing for the whole waiting time.
    EXPECT_FALSE(drawnUntil(window, [&] { return seen().size() > 2; }));
    EXPECT_TRUE(hasSize(window, 300, 200));
    EXPECT_EQ(describeErrors(backendErrors()), "");
}

// Both ways of asking before the window is visible go through the same steps: the creation hint,
// and a maximise call on a window created without it.
TEST_F(WaylandMaximize, HintHiddenRequestAndHidingKeepTheStateForTheNextShow) {
    struct Case {
        const char* name;
        bool hint;
    };
    for (const Case& c : {Case{"hint", true}, Case{"request while hidden", false}}) {
        SCOPED_TRACE(c.name);
        // SetUp() clears the list once per test, not per case, so the second case would otherwise
        // start with the first one's {1, 0}.
        seen().clear();
        TovuWindow* window = create(260, 180, false, c.hint);
        ASSERT_NE(window, nullptr) << describeErrors(backendErrors());
        if (!c.hint) tovuMaximizeWindow(window);
        // The pending request must not touch the size while hidden; this is also the size the
        // restore below has to give back.
        EXPECT_TRUE(hasSize(window, 260, 180));
        tovuShowWindow(window);
        EXPECT_TRUE(drawnUntil(window, [&] {
            return tovuGetWindowAttrib(window, TOVU_MAXIMIZED) == TOVU_TRUE && fillsOutput(window);
        }));
        EXPECT_EQ(seen(), (std::vector<int>{1}));

        // Hidden and shown again, the new toplevel asks to be maximised again: no change.
        tovuHideWindow(window);
        tovuShowWindow(window);
        EXPECT_TRUE(drawnUntil(window, [&] { return fillsOutput(window); }));
        EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_MAXIMIZED), TOVU_TRUE);
        EXPECT_EQ(seen(), (std::vector<int>{1}));

        tovuRestoreWindow(window);
        EXPECT_TRUE(drawnUntil(window, [&] {
            return tovuGetWindowAttrib(window, TOVU_MAXIMIZED) == TOVU_FALSE &&
                   hasSize(window, 260, 180);
        }));
        EXPECT_EQ(seen(), (std::vector<int>{1, 0}));
        tovuDestroyWindow(window);
    }
    EXPECT_EQ(describeErrors(backendErrors()), "");
}

// Asks twice, by hint and by call, and expects neither to take effect. The window is made directly
// because create() passes no monitor, so the callback is attached here as well.
TEST_F(WaylandMaximize, FullScreenWindowIsNotMaximised) {
    tovuWindowHint(TOVU_MAXIMIZED, TOVU_TRUE);
    TovuWindow* window =
        tovuCreateWindow(kOutputWidth, kOutputHeight, "full", tovuGetPrimaryMonitor(), nullptr);
    ASSERT_NE(window, nullptr) << describeErrors(backendErrors());
    tovuSetWindowMaximizeCallback(window, [](TovuWindow*, int m) { seen().push_back(m); });
    tovuMaximizeWindow(window);
    // Succeeds only when no report of either value arrives during the whole wait.
    EXPECT_FALSE(drawnUntil(window, [&] { return !seen().empty(); }));
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_MAXIMIZED), TOVU_FALSE);
    EXPECT_EQ(describeErrors(backendErrors()), "");
}

}  // namespace

// Content scale on X11: the desktop's Xft.dpi resource as xrdb writes it into RESOURCE_MANAGER,
// read at start and followed while windows exist (one callback per window whose scale changes),
// malformed values, and windows that follow the scale in size.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/error_log.h"
#include "support/eventually.h"
#include "support/servers.h"
#include "support/x11_peer.h"
#include "x11/x11_internal.h"

namespace {

// The scale of resource-manager text, checked without a display.
TEST(ResourceScale, XftDpiEntriesAndWhatCountsAsMalformed) {
    const struct {
        const char* text;
        float scale;
    } cases[] = {
        {"Xft.dpi:\t96\n", 1.f},
        {"Xft.dpi:\t144\n", 1.5f},
        {"Xft.dpi:\t192\n", 2.f},
        {"Xft.dpi: 120.0", 1.25f},
        {"*customization:\t-color\nXft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", 2.f},
        {"  Xft.dpi  :  168  \r\n", 1.75f},
        {"Xft.dpi:\t96\nXft.dpi:\t192\n", 2.f},  // the last entry wins
        {"", 1.f},
        {"Xft.antialias:\t1\n", 1.f},
        {"Xft.dpi:\n", 1.f},
        {"Xft.dpi:\tabc\n", 1.f},
        {"Xft.dpi:\t-96\n", 1.f},
        {"Xft.dpi:\t0\n", 1.f},
        {"Xft.dpi:\t1e3\n", 1.f},
        {"Xft.dpi:\t192 dpi\n", 1.f},
        {"Xft.dpi:\t99999999999999999999\n", 1.f},
        {"Xft.dpi:\t192\nXft.dpi:\tbroken\n", 1.f},  // a malformed last entry is not skipped
        {"Xft.dpix:\t192\n", 1.f},
        {"MyXft.dpi:\t192\n", 1.f},
        {"Xft.dpi\t192\n", 1.f},
        {"Xft.dpi:\t.\n", 1.f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(_tovuScaleFromResources(c.text, std::strlen(c.text)), c.scale) << c.text;
    // Text that is not terminated: nothing past the given length is read.
    const char cut[] = {'X', 'f', 't', '.', 'd', 'p', 'i', ':', '1', '9', '2'};
    EXPECT_EQ(_tovuScaleFromResources(cut, sizeof(cut)), 2.f);
    EXPECT_FLOAT_EQ(_tovuScaleFromResources(cut, sizeof(cut) - 1), 19.f / 96.f);  // "19"
}

// Sets the desktop's resources the way a desktop does: with xrdb.
void xrdb(const XServer& server, const std::string& resources) {
    ASSERT_EQ(runOn(server.display(), "printf '" + resources + "\\n' | xrdb -nocpp -merge"), 0);
}

struct Scale {
    float x, y;
};
Scale windowScale(TovuWindow* window) {
    Scale s{0, 0};
    tovuGetWindowContentScale(window, &s.x, &s.y);
    return s;
}

// The callbacks each window received, in order.
struct Seen {
    TovuWindow* window;
    float x, y;
};
std::vector<Seen> seen;
void recordScale(TovuWindow* window, float x, float y) {
    seen.push_back({window, x, y});
}
int callbacksOf(TovuWindow* window) {
    int count = 0;
    for (const Seen& s : seen) count += s.window == window;
    return count;
}

std::pair<int, int> windowSize(TovuWindow* window) {
    int width = 0, height = 0;
    tovuGetWindowSize(window, &width, &height);
    return {width, height};
}

// Lets the library take whatever the server still has to say.
void settle() {
    for (int i = 0; i < 20; i++) {
        tovuPollEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

class ContentScaleX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveProgram("xrdb")) GTEST_SKIP() << "xrdb is not installed";
        server = XServer::xvfb();
        ASSERT_TRUE(server.ok());
        server.makeDefault();
        watchErrors();
        seen.clear();
    }
    void TearDown() override {
        tovuTerminate();
        server.stop();
    }
    void init() {
        ASSERT_TRUE(tovuInit());
        reportedErrors().clear();
    }
    XServer server;
};

TEST_F(ContentScaleX11, StartsAtTheDesktopsDpiForWindowsMonitorsAndScaledSizes) {
    const struct {
        const char* resources;
        float scale;
    } cases[] = {
        {"Xft.dpi:\t96", 1.f},
        {"Xft.dpi:\t144", 1.5f},
        {"Xft.dpi:\t192", 2.f},
        {"Xft.dpi:\tlarge", 1.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resources);
        xrdb(server, c.resources);
        init();
        TovuWindow* plain = tovuCreateWindow(200, 100, "plain", nullptr, nullptr);
        tovuWindowHint(TOVU_SCALE_TO_MONITOR, TOVU_TRUE);
        TovuWindow* scaled = tovuCreateWindow(200, 100, "scaled", nullptr, nullptr);
        ASSERT_TRUE(plain && scaled);
        EXPECT_EQ(windowScale(plain).x, c.scale);
        EXPECT_EQ(windowScale(plain).y, c.scale);
        EXPECT_EQ(windowScale(scaled).x, c.scale);
        int count = 0;
        TovuMonitor** monitors = tovuGetMonitors(&count);
        ASSERT_GE(count, 1);
        float mx = 0, my = 0;
        tovuGetMonitorContentScale(monitors[0], &mx, &my);
        EXPECT_EQ(mx, c.scale);
        EXPECT_EQ(my, c.scale);
        EXPECT_EQ(windowSize(plain), std::make_pair(200, 100));
        const std::pair<int, int> expected{static_cast<int>(200 * c.scale),
                                           static_cast<int>(100 * c.scale)};
        EXPECT_EQ(windowSize(scaled), expected);
        EXPECT_TRUE(eventually([&] { return windowSize(scaled) == expected; }, 1.0));
        EXPECT_TRUE(reportedNothing());
        tovuTerminate();
    }
}

TEST_F(ContentScaleX11, MissingMisshapenOrOversizedPropertyIsScaleOne) {
    X11Peer peer(server.display());
    ASSERT_NE(peer.display(), nullptr);
    // Of another type and format than xrdb writes: a list of numbers.
    const long numbers[] = {192, 192};
    XChangeProperty(peer.display(), peer.root(), XA_RESOURCE_MANAGER, XA_INTEGER, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(numbers), 2);
    XSync(peer.display(), False);
    init();
    TovuWindow* window = tovuCreateWindow(64, 64, "t", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(windowScale(window).x, 1.f);
    tovuTerminate();

    // Larger than the library reads (1 MiB), though it starts with a good entry.
    std::string huge = "Xft.dpi:\t192\n";
    huge.resize(2 << 20, ' ');
    XChangeProperty(peer.display(), peer.root(), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(huge.data()),
                    static_cast<int>(huge.size()));
    XSync(peer.display(), False);
    init();
    window = tovuCreateWindow(64, 64, "t", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(windowScale(window).x, 1.f);
    tovuTerminate();

    XDeleteProperty(peer.display(), peer.root(), XA_RESOURCE_MANAGER);
    XSync(peer.display(), False);
    init();
    window = tovuCreateWindow(64, 64, "t", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(windowScale(window).x, 1.f);
    EXPECT_TRUE(reportedNothing());
}

TEST_F(ContentScaleX11, ChangesWhileRunningGiveOneCallbackPerWindowAndResizeScaledWindows) {
    xrdb(server, "Xft.dpi:\t96");
    init();
    TovuWindow* plain = tovuCreateWindow(200, 100, "plain", nullptr, nullptr);
    tovuWindowHint(TOVU_SCALE_TO_MONITOR, TOVU_TRUE);
    TovuWindow* scaled = tovuCreateWindow(200, 100, "scaled", nullptr, nullptr);
    ASSERT_TRUE(plain && scaled);
    tovuSetWindowContentScaleCallback(plain, recordScale);
    tovuSetWindowContentScaleCallback(scaled, recordScale);
    TovuMonitor* monitor = tovuGetPrimaryMonitor();

    const struct {
        const char* resources;
        float scale;
        int callbacks;  // for each window, in all so far
    } steps[] = {
        {"Xft.dpi:\t144", 1.5f, 1},
        {"Xft.dpi:\t144\\nXft.antialias:\t1", 1.5f, 1},  // the property changed, the scale not
        {"Xft.dpi:\t192", 2.f, 2},
        {"Xft.dpi:\t192.0", 2.f, 2},
        {"Xft.dpi:\tbroken", 1.f, 3},
        {"Xft.dpi:\t144", 1.5f, 4},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.resources);
        xrdb(server, step.resources);
        const std::pair<int, int> size{static_cast<int>(200 * step.scale),
                                       static_cast<int>(100 * step.scale)};
        EXPECT_TRUE(eventually([&] {
            return callbacksOf(plain) == step.callbacks && callbacksOf(scaled) == step.callbacks &&
                   windowSize(scaled) == size;
        }));
        settle();
        EXPECT_EQ(callbacksOf(plain), step.callbacks);
        EXPECT_EQ(callbacksOf(scaled), step.callbacks);
        EXPECT_EQ(seen.back().x, step.scale);
        EXPECT_EQ(seen.back().y, step.scale);
        EXPECT_EQ(windowScale(plain).x, step.scale);
        float mx = 0;
        tovuGetMonitorContentScale(monitor, &mx, nullptr);
        EXPECT_EQ(mx, step.scale);
        EXPECT_EQ(windowSize(plain), std::make_pair(200, 100));
        EXPECT_EQ(windowSize(scaled), size);
    }
    // A window made after the changes starts at the scale in force, with nothing to report.
    TovuWindow* late = tovuCreateWindow(100, 100, "late", nullptr, nullptr);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(windowScale(late).x, 1.5f);
    EXPECT_EQ(windowSize(late), std::make_pair(150, 150));
    EXPECT_TRUE(reportedNothing());
}

// X has one setting for the desktop: every monitor has its scale.
TEST(ContentScaleX11Monitors, EveryMonitorHasTheDesktopsScale) {
    if (!haveProgram("xrdb")) GTEST_SKIP() << "xrdb is not installed";
    XServer server = XServer::xorgTwoMonitors();
    if (!server.ok()) GTEST_SKIP() << "no Xorg with the dummy driver";
    server.makeDefault();
    watchErrors();
    xrdb(server, "Xft.dpi:\t144");
    ASSERT_TRUE(tovuInit());
    int count = 0;
    TovuMonitor** monitors = tovuGetMonitors(&count);
    EXPECT_EQ(count, 2);
    for (int i = 0; i < count; i++) {
        float x = 0, y = 0;
        tovuGetMonitorContentScale(monitors[i], &x, &y);
        EXPECT_EQ(x, 1.5f) << tovuGetMonitorName(monitors[i]);
        EXPECT_EQ(y, 1.5f) << tovuGetMonitorName(monitors[i]);
    }
    tovuTerminate();
}

// The first window to hear of a change destroys all three: the others hear nothing, and the
// library touches none of them afterwards (the sanitizer build checks it).
TEST_F(ContentScaleX11, CallbackDestroyingWindowsEndsTheRound) {
    xrdb(server, "Xft.dpi:\t96");
    init();
    static TovuWindow* windows[3];
    for (auto& window : windows) {
        window = tovuCreateWindow(64, 64, "t", nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        tovuSetWindowContentScaleCallback(window, [](TovuWindow* w, float x, float y) {
            recordScale(w, x, y);
            // Whichever hears first takes the other two along with itself.
            for (auto& other : windows) {
                if (other && other != w) tovuDestroyWindow(other);
                other = nullptr;
            }
            tovuDestroyWindow(w);
        });
    }
    xrdb(server, "Xft.dpi:\t192");
    EXPECT_TRUE(eventually([] { return !seen.empty(); }));
    settle();
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].x, 2.f);
    // A later change finds no window and asks nothing of one.
    xrdb(server, "Xft.dpi:\t96");
    settle();
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_TRUE(reportedNothing());
}

}  // namespace

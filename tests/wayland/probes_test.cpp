// Bad input and a compositor that goes away, probed from outside as on X11: titles of every
// length around the protocol's message limit, and the calls an application goes on making once
// weston has been killed (noticed by the library already, or not yet): a new window, and reads of
// the clipboard while another client's offer is there. The connection survives every title, each
// call after the loss fails cleanly, and nothing is left open.
#include <signal.h>
#include <string.h>

#include <functional>

#include "wayland/data_device.h"
#include "wayland/data_fixture.h"
#include "wayland/loss_reports.h"

namespace {

std::string repeated(const char* piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; i++) text += piece;
    return text;
}

class WaylandProbes : public WaylandData {
protected:
    // The title the library keeps (and sends) for a window.
    static size_t keptTitleLength(TovuWindow* window) { return strlen(window->wl.title); }

    // weston and everything it started are killed; the library hears of it only when `notice`.
    void killCompositor(bool notice) {
        const pid_t weston = weston_.process().pid();
        ASSERT_GT(weston, 0);
        kill(-weston, SIGKILL);
        ASSERT_TRUE(waitForExit());
        if (notice) {
            ASSERT_TRUE(waitFor([] { return lossReports() > 0; }, 10));
        }
    }
    bool waitForExit() {
        const auto start = std::chrono::steady_clock::now();
        while (weston_.process().running()) {
            if (secondsSince(start) > 20) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

// Every length from none to past the limit, in characters of one to four bytes: each title is
// cut at the last character boundary that fits one request, at creation and when set.
TEST_F(WaylandProbes, TitlesOfEveryLengthKeepTheConnection) {
    startCompositor();
    showFocusedWindow();
    struct Family {
        const char* character;
        size_t kept;  // the longest title of these characters one request carries
    };
    const Family families[] = {
        {"t", 4083}, {"\xC3\xA9", 4082}, {"\xE2\x82\xAC", 4083}, {"\xF0\x9D\x84\x9E", 4080}};
    for (const Family& family : families) {
        const size_t width = strlen(family.character);
        SCOPED_TRACE(family.character);
        for (size_t bytes = 0; bytes <= 4200; bytes += width) {
            const std::string title = repeated(family.character, bytes / width);
            tovuSetWindowTitle(window_, title.c_str());
            ASSERT_EQ(keptTitleLength(window_), std::min(bytes, family.kept)) << bytes;
        }
    }
    for (size_t bytes : {size_t{65536}, size_t{1} << 20}) {
        const std::string title(bytes, 'x');
        tovuSetWindowTitle(window_, title.c_str());
        TovuWindow* another = tovuCreateWindow(100, 100, title.c_str(), nullptr, nullptr);
        ASSERT_NE(another, nullptr) << describeErrors();
        EXPECT_EQ(keptTitleLength(another), 4083u);
        tovuDestroyWindow(another);
    }
    EXPECT_TRUE(_tovuWaylandRoundtrip());
    EXPECT_FALSE(_tovu.wl.connectionLost);
    EXPECT_TRUE(reportedNothing());
}

// What an application does after its compositor went away: every call fails as a failed call
// does, with the loss reported once, and leaves no descriptor open.
TEST_F(WaylandProbes, CallsAfterTheCompositorIsKilled) {
    struct Probe {
        const char* what;
        bool offer;  // another client's clipboard offer is there when weston dies
        std::function<void()> call;
    };
    const Probe probes[] = {
        {"a new shown window is null", false,
         [] { EXPECT_EQ(tovuCreateWindow(200, 100, "too late", nullptr, nullptr), nullptr); }},
        {"a new hidden window is null", false,
         [] {
             tovuWindowHint(TOVU_VISIBLE, TOVU_FALSE);
             EXPECT_EQ(tovuCreateWindow(200, 100, "too late", nullptr, nullptr), nullptr);
         }},
        {"clipboard reads fail and close their pipes", true,
         [] {
             for (int read = 0; read < 5; read++)
                 EXPECT_EQ(tovuGetClipboardString(nullptr), nullptr);
         }},
    };
    for (const Probe& probe : probes) {
        for (const bool noticed : {true, false}) {
            SCOPED_TRACE(std::string(probe.what) +
                         (noticed ? ", the loss noticed" : ", unnoticed"));
            startCompositor();
            showFocusedWindow();
            DataPeer owner = startPeer({"owner", "silent"});
            if (probe.offer) {
                ASSERT_TRUE(waitFor([&] {
                    return owner.has("selection set") && offeredTypes() == kTypeUtf8String;
                }));
            }
            killCompositor(noticed);
            const int fds = openFdCount();
            reportedErrors().clear();
            probe.call();
            EXPECT_EQ(openFdCount(), fds);
            // Each call that failed said so, and the loss itself is told once.
            EXPECT_FALSE(reportedErrors().empty());
            EXPECT_LE(lossReports(), noticed ? 0 : 1) << describeErrors();
            for (const ReportedError& error : reportedErrors())
                EXPECT_TRUE(error.code == TOVU_PLATFORM_ERROR ||
                            error.code == TOVU_FORMAT_UNAVAILABLE)
                    << error.description;
            tovuTerminate();
            initialized_ = false;
            weston_.stop();
            xvfb_.stop();
        }
    }
}

}  // namespace

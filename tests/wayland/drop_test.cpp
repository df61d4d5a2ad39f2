// Drops on Wayland from a real drag source: the project's data peer, full screen under the
// library's window, starts a drag offering text/uri-list when xdotool presses the button on it;
// the pointer is then carried over the library's window and let go. The paths arrive through
// the drop callback, the drag's positions through the cursor-position callback, and the source
// hears that the drop was finished. A source that never sends its list is given up within the
// bounds, without holding up the event loop.
#include <algorithm>
#include <cmath>

#include "linux/transfer_limits.h"
#include "wayland/data_fixture.h"

namespace {

std::vector<std::vector<std::string>> drops;
void onDrop(TovuWindow*, int count, const char** paths) {
    drops.emplace_back(paths, paths + count);
}
std::vector<std::pair<double, double>> positions;
void onCursorPos(TovuWindow*, double x, double y) {
    positions.emplace_back(x, y);
}
bool entered = false;
void onEnter(TovuWindow*, int inside) {
    entered = inside != 0;
}

class WaylandDrop : public WaylandData {
protected:
    void SetUp() override {
        drops.clear();
        positions.clear();
        entered = false;
    }
    // Starts the peer full screen, presses the button on it (which starts its drag and raises
    // it), then shows the library's window above it, carries the pointer to the middle of the
    // output (always within the window, which is half the output's size) in steps, and lets go
    // about there. True once the library took the drag over its window.
    bool dragFromPeer(const std::vector<std::string>& peerArguments) {
        startCompositor();
        if (HasFatalFailure()) return false;
        peer_.emplace(startPeer(peerArguments));
        if (!waitFor([&] { return peer_->has("mapped 800x600"); })) return false;
        // Out of weston's X window and back (weston follows the X server's crossings) until
        // the peer has the pointer where it is pressed: a crossing weston has yet to take in
        // would end the drag.
        for (int attempt = 0; attempt < 20 && !peer_->has("pointer 10 10"); attempt++) {
            if (xdotool("mousemove 1000 740 sleep 0.05 mousemove 10 10") != 0) return false;
            waitFor([&] { return peer_->has("pointer 10 10"); }, 1);
        }
        if (xdotool("mousedown 1") != 0) return false;
        if (!waitFor([&] { return peer_->has("drag started"); })) return false;

        showFocusedWindow();
        if (HasFatalFailure()) return false;
        tovuSetDropCallback(window_, onDrop);
        tovuSetCursorPosCallback(window_, onCursorPos);
        tovuSetCursorEnterCallback(window_, onEnter);
        // In steps to the middle.
        const int midX = kOutputWidth / 2, midY = kOutputHeight / 2;
        for (int step = 1; step <= 4; step++) {
            const int x = 10 + (midX - 10) * step / 4, y = 10 + (midY - 10) * step / 4;
            if (xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y)) != 0)
                return false;
        }
        // Then a little to and fro until the window has seen the drag enter and move on. The
        // compositor drops only where the target has accepted the offer.
        auto seen = [] { return _tovu.wl.data.dragAccepted && positions.size() >= 2; };
        for (int attempt = 0; attempt < 20 && !seen(); attempt++) {
            const int dx = attempt % 2 ? 3 : 7, dy = attempt % 2 ? 2 : 5;
            if (xdotool("mousemove " + std::to_string(midX + dx) + " " +
                        std::to_string(midY + dy)) != 0)
                return false;
            waitFor(seen, 1);
        }
        if (!seen()) return false;
        return xdotool("mouseup 1") == 0;
    }

    std::optional<DataPeer> peer_;
};

TEST_F(WaylandDrop, PathsArriveAndTheSourceSeesTheDropFinished) {
    // Escapes, a comment and CR LF line ends, as file managers send them.
    ASSERT_TRUE(dragFromPeer({"drag", "file:///tmp/a%20b.txt|# comment|file:///home/c%C3%BC|"}))
        << ::testing::PrintToString(peer_->lines());
    ASSERT_TRUE(waitFor([] { return !drops.empty(); }));
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0], (std::vector<std::string>{"/tmp/a b.txt", "/home/c\xC3\xBC"}));
    // The drag's positions over the window came to the cursor-position callback: the last is
    // where the pointer is, as the pointer reports it once the drag is over.
    const std::pair<double, double> dropped = positions.back();
    ASSERT_TRUE(waitFor([] { return entered; }));
    double x = -1, y = -1;
    tovuGetCursorPos(window_, &x, &y);
    EXPECT_EQ(dropped, std::make_pair(x, y));
    EXPECT_GT(positions.size(), 1u);
    ASSERT_TRUE(waitFor([&] { return peer_->has("finished"); }))
        << ::testing::PrintToString(peer_->lines());
    EXPECT_TRUE(peer_->has("target text/uri-list"));
    EXPECT_TRUE(peer_->has("action 1"));  // copy
    EXPECT_TRUE(peer_->has("dropped"));
    EXPECT_FALSE(peer_->has("cancelled"));
    EXPECT_TRUE(reportedNothing());
}

// Line ends alone and another machine's file name no local path: no drop reaches the
// application, and the source hears that the drop came to nothing.
TEST_F(WaylandDrop, ADropThatNamesNoLocalFileCallsNothing) {
    ASSERT_TRUE(dragFromPeer({"drag", "|file://elsewhere.example/tmp/x|"}))
        << ::testing::PrintToString(peer_->lines());
    ASSERT_TRUE(waitFor([&] { return peer_->has("send text/uri-list"); }));
    ASSERT_TRUE(waitFor([&] { return peer_->has("cancelled"); }))
        << ::testing::PrintToString(peer_->lines());
    EXPECT_FALSE(peer_->has("finished"));
    EXPECT_TRUE(drops.empty()) << ::testing::PrintToString(drops);
    EXPECT_TRUE(reportedNothing());
}

TEST_F(WaylandDrop, ASilentSourceIsGivenUpWithoutHoldingUpEvents) {
    ASSERT_TRUE(dragFromPeer({"drag-silent"})) << ::testing::PrintToString(peer_->lines());
    const int fds = openFdCount();
    ASSERT_TRUE(waitFor([&] { return peer_->has("send text/uri-list"); }));
    const auto start = std::chrono::steady_clock::now();
    double longestPoll = 0;
    while (!peer_->has("cancelled") && secondsSince(start) < 20) {
        const auto before = std::chrono::steady_clock::now();
        tovuPollEvents();
        longestPoll = std::max(longestPoll, secondsSince(before));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Not finished: the source hears that the drop came to nothing.
    EXPECT_TRUE(peer_->has("cancelled"));
    EXPECT_FALSE(peer_->has("finished"));
    EXPECT_LT(secondsSince(start), kConvertTimeout + 2.0);
    EXPECT_LT(longestPoll, 0.5);
    EXPECT_TRUE(drops.empty());
    EXPECT_EQ(openFdCount(), fds);
    EXPECT_TRUE(reportedNothing());
}

}  // namespace

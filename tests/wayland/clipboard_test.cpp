// The clipboard on Wayland against real clients: wl-copy and wl-paste, weston's own clipboard
// manager (which keeps the text once its source is gone), an X client through Xwayland (xclip),
// and the project's data peer as a reader of every offered type, as hostile owners (silent,
// stopping half-way, dying half-way, endless) and as hostile readers (never reading, closing at
// once). Each ends within the library's bounds.
#include <stdio.h>

#include <atomic>
#include <thread>

#include "linux/transfer_limits.h"
#include "wayland/data_device.h"
#include "wayland/data_fixture.h"

namespace {

// "tovu → Wayland ✓": the bytes must arrive as they are, in every type.
const std::string kText = "tovu \xE2\x86\x92 Wayland \xE2\x9C\x93";

class WaylandClipboard : public WaylandData {
protected:
    // Polls until the clipboard reads as the text (the offer may still be on its way).
    bool clipboardBecomes(const std::string& text, double seconds = 20) {
        const bool became = waitFor(
            [&] {
                const char* current = tovuGetClipboardString(window_);
                return current && text == current;
            },
            seconds);
        reportedErrors().clear();
        return became;
    }
    // A file in the compositor's folder (removed with it).
    std::string writeFile(const std::string& name, const std::string& text) {
        const std::string path = weston_.runtimeDir() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Waits, without handling the library's events, until the peer has written the line.
    static bool peerSays(const DataPeer& peer, const std::string& prefix) {
        const auto start = std::chrono::steady_clock::now();
        while (!peer.has(prefix)) {
            if (secondsSince(start) > 20) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

TEST_F(WaylandClipboard, ServesTheTextInEveryOfferedTypeAndAnswersItselfLocally) {
    startCompositor();
    showFocusedWindow();
    DataPeer reader = startPeer({"reader", "read"});
    ASSERT_TRUE(peerSays(reader, "focused"));

    // Set while the peer has the keyboard, so that it sees the library's own offer at once
    // (weston's clipboard manager takes the selection over as soon as it has copied the text).
    tovuSetClipboardString(window_, kText.c_str());
    EXPECT_TRUE(reportedNothing());
    // The peer's five requests reach the compositor before the library writes anything.
    ASSERT_TRUE(peerSays(reader, "requested"));
    ASSERT_TRUE(waitFor([&] {
        int got = 0;
        for (const std::string& line : reader.lines()) got += line.rfind("got ", 0) == 0;
        return got == 5;
    })) << ::testing::PrintToString(reader.lines());
    for (const DataType& type : kTextTypes)
        EXPECT_EQ(reader.line(std::string("got ") + type.name + " "),
                  std::string("got ") + type.name + " " + kText);

    // Held by the library: answered from its own copy.
    const char* own = tovuGetClipboardString(window_);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(std::string(own), kText);
    EXPECT_TRUE(reportedNothing());

    // wl-paste reads it from the library while it runs.
    ASSERT_TRUE(haveProgram("wl-paste"));
    const std::string pasted = weston_.runtimeDir() + "/pasted.txt";
    ChildProcess paste = ChildProcess::spawn({"wl-paste", "--no-newline"}, {}, {}, pasted);
    ASSERT_TRUE(waitFor([&] { return !paste.running(); }));
    std::ifstream in(pasted, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kText);
}

TEST_F(WaylandClipboard, ReadsWhatWlCopySetsAndWhatWestonKeepsAfterIt) {
    ASSERT_TRUE(haveProgram("wl-copy"));
    startCompositor();
    showFocusedWindow();
    // Short text and text many times a pipe's buffer.
    std::string large;
    while (large.size() < (3u << 20)) large += "line " + std::to_string(large.size()) + " ü\n";
    for (const std::string& text : {std::string("from wl-copy: \xC3\xBC\xC3\xB1\xC3\xAF"), large}) {
        SCOPED_TRACE(text.size());
        const std::string file = writeFile("copied.txt", text);
        // wl-copy --foreground stays the process started here, serving until it is stopped.
        ChildProcess copy =
            ChildProcess::spawn({"sh", "-c", "exec wl-copy --foreground < '" + file + "'"});
        EXPECT_TRUE(clipboardBecomes(text));
        copy.stop();
        // weston's clipboard manager copied it when it was set, and offers it once its source
        // is gone.
        EXPECT_TRUE(clipboardBecomes(text));
    }
}

TEST_F(WaylandClipboard, WestonKeepsTheLibrarysTextAfterTermination) {
    ASSERT_TRUE(haveProgram("wl-paste"));
    startCompositor();
    showFocusedWindow();
    tovuSetClipboardString(window_, kText.c_str());
    // weston's clipboard manager asks for a copy as soon as the selection is set; once the
    // compositor has answered a round trip, the library has served that request.
    ASSERT_TRUE(_tovuWaylandRoundtrip());
    EXPECT_TRUE(reportedNothing());
    tovuTerminate();
    initialized_ = false;
    EXPECT_EQ(outputOn(xvfb_.display(), "wl-paste --no-newline"), kText);
}

TEST_F(WaylandClipboard, ExchangesTextWithAnXClientThroughXwayland) {
    ASSERT_TRUE(haveProgram("xclip"));
    ASSERT_TRUE(haveProgram("Xwayland"));
    startCompositor({"--xwayland"});
    showFocusedWindow();
    ASSERT_TRUE(waitFor([&] { return !weston_.xwaylandDisplay().empty(); }));
    const std::string xdisplay = weston_.xwaylandDisplay();

    // To the X client: xclip's request goes through weston's X window manager to the library.
    tovuSetClipboardString(window_, kText.c_str());
    const std::string pasted = weston_.runtimeDir() + "/pasted.txt";
    ChildProcess paste =
        ChildProcess::spawn({"xclip", "-o", "-selection", "clipboard"}, xdisplay, {}, pasted);
    ASSERT_TRUE(waitFor([&] { return !paste.running(); }, 30));
    std::ifstream in(pasted, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kText);

    // From the X client: xclip owns CLIPBOARD, and weston offers it to Wayland clients.
    const std::string fromX = "from xclip \xE2\x82\xAC";
    const std::string file = writeFile("fromx.txt", fromX);
    ChildProcess copy =
        ChildProcess::spawn({"xclip", "-quiet", "-selection", "clipboard", "-i", file}, xdisplay);
    EXPECT_TRUE(clipboardBecomes(fromX, 30));
}

TEST_F(WaylandClipboard, WithoutADataDeviceTheClipboardIsTheLibrarysOwn) {
    // weston's headless backend has no seat, so no data device.
    weston_ = WaylandCompositor::westonHeadless();
    ASSERT_TRUE(weston_.ok());
    weston_.makeDefault();
    setenv("TOVU_PLATFORM", "wayland", 1);
    watchErrors();
    ASSERT_TRUE(tovuInit());
    initialized_ = true;
    reportedErrors().clear();
    window_ = tovuCreateWindow(200, 100, "no seat", nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    EXPECT_EQ(tovuGetClipboardString(window_), nullptr);
    EXPECT_TRUE(
        reportedOnly(TOVU_FORMAT_UNAVAILABLE, "Wayland: Failed to convert clipboard to string"));
    tovuSetClipboardString(window_, kText.c_str());
    const char* text = tovuGetClipboardString(window_);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), kText);
    EXPECT_TRUE(reportedNothing());
}

TEST_F(WaylandClipboard, SettingBeforeAnyInputEventIsReported) {
    startCompositor();
    // A hidden window: no surface has been shown, so no input event has come.
    tovuWindowHint(TOVU_VISIBLE, TOVU_FALSE);
    window_ = tovuCreateWindow(200, 100, "hidden", nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    reportedErrors().clear();
    tovuSetClipboardString(window_, kText.c_str());
    EXPECT_TRUE(reportedOnly(TOVU_PLATFORM_ERROR,
                             "Wayland: Failed to become owner of the clipboard: no input event "
                             "has reached the library yet"));
}

TEST_F(WaylandClipboard, HostileOwnersEndWithinTheirBounds) {
    startCompositor();
    showFocusedWindow();
    const std::string half(32 * 1024, 'h');
    struct Case {
        const char* mode;
        const std::string* text;  // what the read returns; null: nothing
        double bound;             // seconds the read may take
    };
    const Case cases[] = {
        {"silent", nullptr, kConvertTimeout + 1.0},
        {"stall", nullptr, kChunkTimeout + 1.0},
        // A pipe cannot tell an owner that died from one that finished: what came is the text.
        {"die", &half, kConvertTimeout},
        {"endless", nullptr, kTransferTimeout + 1.0},
    };
    const int fds = openFdCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The peer's offer is a new one.
        wl_data_offer* before = _tovu.wl.data.selection;
        DataPeer owner = startPeer({"owner", c.mode});
        ASSERT_TRUE(waitFor([&] {
            return owner.has("selection set") && _tovu.wl.data.selection != before &&
                   offeredTypes() == kTypeUtf8String && tovuGetWindowAttrib(window_, TOVU_FOCUSED);
        }));
        reportedErrors().clear();
        wl_data_offer* offer = _tovu.wl.data.selection;
        const auto start = std::chrono::steady_clock::now();
        const char* text = tovuGetClipboardString(window_);
        EXPECT_LT(secondsSince(start), c.bound);
        if (c.text) {
            ASSERT_NE(text, nullptr) << describeErrors();
            EXPECT_EQ(std::string(text), *c.text);
            EXPECT_TRUE(reportedNothing());
        } else {
            EXPECT_EQ(text, nullptr);
            EXPECT_TRUE(reportedOnly(TOVU_FORMAT_UNAVAILABLE,
                                     "Wayland: Failed to convert clipboard to string"));
        }
        // Nothing of the transfer stays open.
        EXPECT_EQ(openFdCount(), fds);
        owner.process().stop();
        // weston offers its copy of the gone owner's text (nothing) in its place.
        ASSERT_TRUE(waitFor([&] { return _tovu.wl.data.selection != offer; }));
    }
}

TEST_F(WaylandClipboard, HostileReadersNeitherStallTheLibraryNorKeepItsPipes) {
    startCompositor();
    showFocusedWindow();
    // Far more than a pipe holds, so that a reader that never reads leaves the library waiting.
    const std::string text(1u << 20, 'r');
    const int fds = openFdCount();
    for (const char* mode : {"hold", "close"}) {
        SCOPED_TRACE(mode);
        // Set first: the reader asks for the selection the compositor offers it with the focus,
        // which is then the library's newest source (an older one refuses the request).
        ASSERT_TRUE(waitFor([&] { return tovuGetWindowAttrib(window_, TOVU_FOCUSED) != 0; }));
        tovuSetClipboardString(window_, text.c_str());
        DataPeer reader = startPeer({"reader", mode});
        ASSERT_TRUE(peerSays(reader, std::string(mode) == "hold" ? "holding" : "closed"));

        // The library goes on handling events while the pipe is full (or its reader gone: a
        // write into a closed pipe must not end the process with SIGPIPE).
        double longestPoll = 0;
        const auto start = std::chrono::steady_clock::now();
        auto poll = [&] {
            const auto before = std::chrono::steady_clock::now();
            tovuPollEvents();
            longestPoll = std::max(longestPoll, secondsSince(before));
        };
        if (std::string(mode) == "hold") {
            // Given up after the idle bound: the peer sees the library hang up on a full pipe.
            while (!reader.has("hangup") && secondsSince(start) < 20) {
                poll();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            EXPECT_TRUE(reader.has("hangup"));
            EXPECT_NE(reader.line("hangup"), "hangup 0");
            EXPECT_LT(secondsSince(start), kServeIdleTimeout + 2.0);
        }
        // The compositor has passed the reader's request on (it came before this round trip's),
        // and the library has written into the closed pipe.
        ASSERT_TRUE(_tovuWaylandRoundtrip());
        poll();
        // Every pipe of the library's (weston's clipboard manager reads one too) is closed again.
        while (openFdCount() != fds && secondsSince(start) < 20) {
            poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(openFdCount(), fds);
        EXPECT_LT(longestPoll, 0.5);
        reader.process().stop();
    }
    EXPECT_TRUE(reportedNothing());
}

TEST_F(WaylandClipboard, WaitingForEventsCarriesOnWithThePipesButWaitsForAnEvent) {
    startCompositor();
    showFocusedWindow();
    const std::string text(1u << 20, 'w');
    DataPeer reader = startPeer({"reader", "hold"});
    ASSERT_TRUE(peerSays(reader, "focused"));
    // Until the compositor has nothing more to say (the focus change, the buffer's release):
    // a wait then ends only with what the clipboard brings.
    for (int attempt = 0; attempt < 100; attempt++) {
        const auto before = std::chrono::steady_clock::now();
        _tovuWaylandHandleEvents(0.3);
        if (secondsSince(before) >= 0.29) break;
    }
    tovuSetClipboardString(window_, text.c_str());
    ASSERT_TRUE(peerSays(reader, "holding"));

    // The reader is given up while the application waits; that is no event, so the wait ends
    // only with the empty event posted once the peer has seen the library hang up.
    std::atomic<bool> posted{false};
    std::thread poster([&] {
        peerSays(reader, "hangup");
        posted = true;
        tovuPostEmptyEvent();
    });
    // Events of the compositor's (the requests for the text) may end a wait; once every pipe
    // is closed, nothing but the posted event may.
    auto pipesOpen = [] {
        for (const TovuOutgoingWayland& outgoing : _tovu.wl.data.outgoing)
            if (outgoing.open) return true;
        return false;
    };
    const auto start = std::chrono::steady_clock::now();
    while (!posted && secondsSince(start) < 20) {
        tovuWaitEvents();
        EXPECT_TRUE(posted || pipesOpen());
    }
    poster.join();
    EXPECT_TRUE(reader.has("hangup"));
}

}  // namespace

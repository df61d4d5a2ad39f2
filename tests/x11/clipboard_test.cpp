// The CLIPBOARD selection against real peers on Xvfb: xclip and xsel reading the library's text
// and serving their own in every format they offer, small to many megabytes (INCR both ways);
// the owner's answers to TARGETS, SAVE_TARGETS and MULTIPLE as raw requests see them; and the
// hand-over to csd-clipboard and to a clipboard manager that never answers.
#include "x11/selection_fixture.h"

#include <cstring>

namespace {

class ClipboardTest : public SelectionTest {};

const std::string kNonAscii = "Grüße, €, 日本語, 𝄞 and a tab\tend";

TEST_F(ClipboardTest, SetThenGetReturnsTheTextWithoutAConversionRequest) {
    tovuSetClipboardString(window_, kNonAscii.c_str());
    const char* text = tovuGetClipboardString(window_);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text, kNonAscii);
    // A conversion request would have come back to the library's own window.
    XSync(tovuGetX11Display(), False);
    XEvent event;
    EXPECT_FALSE(XCheckTypedEvent(tovuGetX11Display(), SelectionRequest, &event));
    EXPECT_TRUE(reportedErrors().empty());

    // Handing the returned pointer back in copies before the old text is freed.
    tovuSetClipboardString(window_, text);
    EXPECT_EQ(std::string(tovuGetClipboardString(window_)), kNonAscii);
}

// Every format each peer can ask for, with texts around the interesting sizes; the 20 MiB text
// is more than one request can carry even with BIG-REQUESTS, so it goes out incrementally.
TEST_F(ClipboardTest, PeersReadTheLibraryTextExactly) {
    struct Reader {
        const char* name;
        const char* command;
    };
    const Reader readers[] = {
        {"xclip UTF8_STRING", "xclip -selection clipboard -o"},
        {"xclip STRING", "xclip -selection clipboard -t STRING -o"},
        {"xclip COMPOUND_STRING", "xclip -selection clipboard -t COMPOUND_STRING -o"},
        {"xsel", "xsel --clipboard --output"},
    };
    for (size_t size : {kNonAscii.size(), size_t(4097), size_t(2u << 20), size_t(20u << 20)}) {
        const std::string text = size == kNonAscii.size() ? kNonAscii : makeText(size);
        tovuSetClipboardString(window_, text.c_str());
        for (const Reader& reader : readers) {
            // One huge read is enough to show the incremental transfer.
            if (size > (4u << 20) && reader.name != readers[0].name) continue;
            SCOPED_TRACE(std::string(reader.name) + ", " + std::to_string(size) + " bytes");
            int status = -1;
            const std::string got = runPumping(reader.command, &status);
            EXPECT_EQ(status, 0);
            EXPECT_EQ(got.size(), text.size());
            EXPECT_TRUE(got == text);
        }
    }
    EXPECT_TRUE(reportedErrors().empty());
}

TEST_F(ClipboardTest, TextLargerThanOneRequestIsOfferedIncrementally) {
    const std::string text = makeText(20u << 20);
    tovuSetClipboardString(window_, text.c_str());
    const Window requestor = peerWindow();
    const Atom property = atom("PEER_DATA");
    Atom answered = None;
    ASSERT_TRUE(convertFromPeer(requestor, atom("UTF8_STRING"), property, &answered));
    ASSERT_EQ(answered, property);
    PeerProperty incr = peerProperty(requestor, property);
    EXPECT_EQ(atomName(incr.type), "INCR");
    ASSERT_EQ(incr.items.size(), 1u);
    EXPECT_EQ(incr.items[0], static_cast<long>(text.size()));

    // ICCCM 2.7.2 as a requestor does it: delete, then take each chunk until an empty one.
    std::string received;
    size_t chunks = 0;
    XDeleteProperty(peer_, requestor, property);
    XFlush(peer_);
    for (;;) {
        XEvent event;
        ASSERT_TRUE(peerEvent(&event,
                              [](Display*, XEvent* e, XPointer) -> Bool {
                                  return e->type == PropertyNotify &&
                                         e->xproperty.state == PropertyNewValue;
                              }))
            << "no chunk after " << received.size() << " bytes";
        // Read and deleted in one request: a delete of its own after the read would remove a
        // chunk written in between, unread.
        PeerProperty chunk = peerProperty(requestor, property, true);
        if (chunk.type == None) continue;
        EXPECT_EQ(atomName(chunk.type), "UTF8_STRING");
        if (chunk.count == 0) break;
        chunks++;
        received += chunk.bytes;
        // A new text mid-way does not change what this transfer sends.
        if (chunks == 1) tovuSetClipboardString(window_, "replaced");
    }
    EXPECT_GT(chunks, 1u);
    EXPECT_TRUE(received == text) << received.size() << " of " << text.size() << " bytes";
    EXPECT_EQ(std::string(tovuGetClipboardString(window_)), "replaced");
}

// Texts offered by the peers in each format they answer: xclip with -t offers that target
// only (so STRING is found after two refusals), xsel answers STRING with raw UTF-8. The large
// ones come incrementally.
TEST_F(ClipboardTest, ReadsPeerTextExactly) {
    struct Owner {
        const char* name;
        const char* command;  // %s: the file with the text
    };
    const Owner owners[] = {
        {"xclip", "xclip -selection clipboard -quiet -i '%s'"},
        {"xclip STRING only", "xclip -selection clipboard -t STRING -quiet -i '%s'"},
        {"xsel", "xsel --clipboard --input --nodetach < '%s'"},
    };
    for (size_t size : {kNonAscii.size(), size_t(4097), size_t(2u << 20)}) {
        const std::string text = size == kNonAscii.size() ? kNonAscii : makeText(size);
        writeFile(path("text"), text);
        for (const Owner& owner : owners) {
            SCOPED_TRACE(std::string(owner.name) + ", " + std::to_string(size) + " bytes");
            char command[512];
            std::snprintf(command, sizeof(command), owner.command, path("text").c_str());
            ChildProcess process = startOwner(command);
            reportedErrors().clear();
            const char* got = tovuGetClipboardString(window_);
            ASSERT_NE(got, nullptr)
                << (reportedErrors().empty() ? "" : reportedErrors()[0].description);
            EXPECT_EQ(std::strlen(got), text.size());
            EXPECT_TRUE(got == text);
            EXPECT_TRUE(reportedErrors().empty());
        }
    }
}

TEST_F(ClipboardTest, ReadWithoutOwnerFails) {
    // Whoever owned the clipboard before is gone with its window.
    Window owner = peerWindow();
    XSetSelectionOwner(peer_, atom("CLIPBOARD"), owner, CurrentTime);
    XDestroyWindow(peer_, owner);
    XSync(peer_, False);
    ASSERT_EQ(XGetSelectionOwner(peer_, atom("CLIPBOARD")), static_cast<Window>(None));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(tovuGetClipboardString(window_), nullptr);
    EXPECT_LT(secondsSince(start), 0.5) << "the server's refusals come at once";
    ASSERT_EQ(reportedErrors().size(), 1u);
    EXPECT_EQ(reportedErrors()[0].code, TOVU_FORMAT_UNAVAILABLE);
    EXPECT_EQ(reportedErrors()[0].description, "X11: Failed to convert clipboard to string");
}

TEST_F(ClipboardTest, AnotherOwnerTakesOverAndIsAskedForItsText) {
    tovuSetClipboardString(window_, "ours");
    writeFile(path("text"), "theirs");
    ChildProcess xclip = startOwner("xclip -selection clipboard -quiet -i '" + path("text") + "'");
    // The SelectionClear frees the copy; the next read asks xclip.
    ASSERT_TRUE(pumpUntil([] { return _tovu.x11.clipboardString == nullptr; }));
    const char* text = tovuGetClipboardString(window_);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), "theirs");
}

TEST_F(ClipboardTest, MovingTheSelectionBetweenLibraryWindowsKeepsTheText) {
    TovuWindow* second = tovuCreateWindow(100, 100, "second", nullptr, nullptr);
    ASSERT_NE(second, nullptr);
    tovuSetClipboardString(window_, "first");
    tovuSetClipboardString(second, "second");
    // The first window gets a SelectionClear for the move; it must not free the new text.
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(std::string(tovuGetClipboardString(window_)), "second");
    EXPECT_EQ(runPumping("xclip -selection clipboard -o"), "second");
}

TEST_F(ClipboardTest, OwnerAnswersRawRequests) {
    tovuSetClipboardString(window_, kNonAscii.c_str());
    const Window requestor = peerWindow();
    const Atom property = atom("PEER_DATA");
    Atom answered = None;

    // TARGETS: exactly five atoms, in this order.
    ASSERT_TRUE(convertFromPeer(requestor, atom("TARGETS"), property, &answered));
    ASSERT_EQ(answered, property);
    PeerProperty targets = peerProperty(requestor, property);
    EXPECT_EQ(targets.type, XA_ATOM);
    EXPECT_EQ(targets.format, 32);
    std::vector<std::string> names;
    for (long item : targets.items) names.push_back(atomName(static_cast<Atom>(item)));
    EXPECT_EQ(names, (std::vector<std::string>{"TARGETS", "MULTIPLE", "UTF8_STRING",
                                               "COMPOUND_STRING", "STRING"}));

    // SAVE_TARGETS: an empty value of type NULL.
    XDeleteProperty(peer_, requestor, property);
    ASSERT_TRUE(convertFromPeer(requestor, atom("SAVE_TARGETS"), property, &answered));
    ASSERT_EQ(answered, property);
    PeerProperty save = peerProperty(requestor, property);
    EXPECT_EQ(atomName(save.type), "NULL");
    EXPECT_EQ(save.format, 32);
    EXPECT_EQ(save.count, 0u);

    // Each text format gets the same bytes, typed as asked.
    for (const char* format : {"UTF8_STRING", "COMPOUND_STRING", "STRING"}) {
        SCOPED_TRACE(format);
        ASSERT_TRUE(convertFromPeer(requestor, atom(format), property, &answered));
        ASSERT_EQ(answered, property);
        PeerProperty text = peerProperty(requestor, property);
        EXPECT_EQ(atomName(text.type), format);
        EXPECT_EQ(text.format, 8);
        EXPECT_EQ(text.bytes, kNonAscii);
    }

    // Refused: an unsupported target, and a request without a property.
    ASSERT_TRUE(convertFromPeer(requestor, atom("image/png"), property, &answered));
    EXPECT_EQ(answered, static_cast<Atom>(None));
    ASSERT_TRUE(convertFromPeer(requestor, atom("UTF8_STRING"), None, &answered));
    EXPECT_EQ(answered, static_cast<Atom>(None));
}

TEST_F(ClipboardTest, MultipleAnswersTextTargetsAndSetsOthersToNone) {
    tovuSetClipboardString(window_, kNonAscii.c_str());
    const Window requestor = peerWindow();
    const Atom list = atom("PEER_LIST"), a = atom("PEER_A"), b = atom("PEER_B"), c = atom("PEER_C");
    const long pairs[] = {static_cast<long>(atom("UTF8_STRING")), static_cast<long>(a),
                          static_cast<long>(atom("image/png")),   static_cast<long>(b),
                          static_cast<long>(XA_STRING),           static_cast<long>(c)};
    XChangeProperty(peer_, requestor, list, atom("ATOM_PAIR"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(pairs), 6);
    Atom answered = None;
    ASSERT_TRUE(convertFromPeer(requestor, atom("MULTIPLE"), list, &answered));
    ASSERT_EQ(answered, list);

    PeerProperty back = peerProperty(requestor, list);
    EXPECT_EQ(atomName(back.type), "ATOM_PAIR");
    EXPECT_EQ(back.format, 32);
    EXPECT_EQ(back.items,
              (std::vector<long>{pairs[0], pairs[1], pairs[2], None, pairs[4], pairs[5]}));
    EXPECT_EQ(peerProperty(requestor, a).bytes, kNonAscii);
    EXPECT_EQ(atomName(peerProperty(requestor, a).type), "UTF8_STRING");
    EXPECT_EQ(peerProperty(requestor, b).type, static_cast<Atom>(None));
    EXPECT_EQ(peerProperty(requestor, c).bytes, kNonAscii);
}

TEST_F(ClipboardTest, TextRequestWithoutHeldTextIsRefused) {
    tovuSetClipboardString(window_, "soon gone");
    const Window requestor = peerWindow();
    // The request is queued while the text goes away, as when the selection was lost with a
    // request under way; the library is still the owner the request names.
    XConvertSelection(peer_, atom("CLIPBOARD"), atom("UTF8_STRING"), atom("PEER_DATA"), requestor,
                      CurrentTime);
    XSync(peer_, False);
    _tovuX11ReleaseClipboardString();
    XEvent event;
    ASSERT_TRUE(peerEventOfType(&event, SelectionNotify));
    EXPECT_EQ(event.xselection.property, static_cast<Atom>(None));
}

// csd-clipboard fetches the text through MULTIPLE when the owning window goes and serves it
// afterwards; the sizes include one that the hand-over must send incrementally.
TEST_F(ClipboardTest, DestroyingTheOwnerHandsTheTextToTheClipboardManager) {
    const char* manager = "/usr/lib/x86_64-linux-gnu/cinnamon-settings-daemon/csd-clipboard";
    if (access(manager, X_OK) != 0) manager = "/usr/bin/csd-clipboard";
    ASSERT_EQ(access(manager, X_OK), 0) << "csd-clipboard is not installed";
    ChildProcess csd = ChildProcess::spawn({manager}, display());
    ASSERT_TRUE(
        pumpUntil([&] { return XGetSelectionOwner(peer_, atom("CLIPBOARD_MANAGER")) != None; }));

    for (size_t size : {kNonAscii.size(), size_t(2u << 20), size_t(20u << 20)}) {
        SCOPED_TRACE(size);
        const std::string text = size == kNonAscii.size() ? kNonAscii : makeText(size);
        TovuWindow* owner = tovuCreateWindow(100, 100, "owner", nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        tovuSetClipboardString(owner, text.c_str());
        const auto start = std::chrono::steady_clock::now();
        tovuDestroyWindow(owner);
        EXPECT_LT(secondsSince(start), kHandOverTimeout + 0.25);
        int status = -1;
        const std::string got = runPumping("xclip -selection clipboard -o", &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(got.size(), text.size());
        EXPECT_TRUE(got == text);
    }
    EXPECT_TRUE(csd.running());
}

TEST_F(ClipboardTest, SilentClipboardManagerDoesNotHoldUpDestruction) {
    // A manager that owns CLIPBOARD_MANAGER and never reads its events.
    Display* silent = XOpenDisplay(display().c_str());
    ASSERT_NE(silent, nullptr);
    const Window managerWindow =
        XCreateSimpleWindow(silent, DefaultRootWindow(silent), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(silent, XInternAtom(silent, "CLIPBOARD_MANAGER", False), managerWindow,
                       CurrentTime);
    XSync(silent, False);

    TovuWindow* owner = tovuCreateWindow(100, 100, "owner", nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    tovuSetClipboardString(owner, "nobody keeps this");
    const auto start = std::chrono::steady_clock::now();
    tovuDestroyWindow(owner);
    const double took = secondsSince(start);
    EXPECT_GE(took, kHandOverIdleTimeout - 0.05) << "it did wait for the manager";
    EXPECT_LT(took, kHandOverIdleTimeout + 0.5);

    // The library carries on.
    tovuSetClipboardString(window_, "still working");
    EXPECT_EQ(runPumping("xclip -selection clipboard -o"), "still working");
    XCloseDisplay(silent);
}

}  // namespace

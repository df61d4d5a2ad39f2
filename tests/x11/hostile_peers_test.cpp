// Peers that break the rules: requestors that vanish, malformed MULTIPLE lists, XDND messages
// that name windows which do not exist, owners that never answer or stop half-way. The process
// survives each one, no X error reaches the application's handler (the fixture counts them),
// every wait ends within its bound, and a normal copy and paste works right afterwards.
#include "x11/selection_fixture.h"

#include <atomic>
#include <cstring>

namespace {

// A clipboard owner on its own connection and thread, answering requests as told (or not).
class ScriptedOwner {
public:
    using Answer = void (*)(Display*, const XSelectionRequestEvent&);

    ScriptedOwner(const std::string& display, Answer answer) : answer_(answer) {
        thread_ = std::thread([this, display] { run(display); });
        while (!ready_) sleepFor(1);
    }
    ~ScriptedOwner() {
        stop_ = true;
        thread_.join();
    }
    int requests() const { return requests_; }

private:
    void run(const std::string& name) {
        Display* display = XOpenDisplay(name.c_str());
        const Window window =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False), window, CurrentTime);
        XSync(display, False);
        ready_ = true;
        while (!stop_) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type != SelectionRequest) continue;
                requests_++;
                if (answer_) answer_(display, event.xselectionrequest);
                XSync(display, False);
            }
            sleepFor(1);
        }
        XCloseDisplay(display);
    }

    Answer answer_;
    std::thread thread_;
    std::atomic<bool> ready_{false}, stop_{false};
    std::atomic<int> requests_{0};
};

void notify(Display* display, const XSelectionRequestEvent& request, Atom property) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = property;
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
}

class HostilePeersTest : public SelectionTest {
protected:
    // The library keeps working with well-behaved peers in both directions.
    void expectCopyAndPasteWork() {
        SCOPED_TRACE("copy and paste afterwards");
        tovuSetClipboardString(window_, "after the storm");
        EXPECT_EQ(runPumping("xclip -selection clipboard -o"), "after the storm");
        writeFile(path("peer"), "peer text ✓");
        ChildProcess xclip =
            startOwner("xclip -selection clipboard -quiet -i '" + path("peer") + "'");
        reportedErrors().clear();
        const char* text = tovuGetClipboardString(window_);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), "peer text ✓");
        EXPECT_TRUE(reportedErrors().empty());
    }

    // A peer window that is gone by the time the library answers.
    Window vanishedWindow() {
        const Window window = peerWindow();
        XDestroyWindow(peer_, window);
        XSync(peer_, False);
        return window;
    }
};

TEST_F(HostilePeersTest, RequestorDestroysItsWindowAtOnce) {
    for (size_t size : {size_t(100), size_t(20u << 20)}) {
        const std::string text = makeText(size);
        tovuSetClipboardString(window_, text.c_str());
        for (const char* target : {"UTF8_STRING", "TARGETS", "SAVE_TARGETS", "MULTIPLE"}) {
            SCOPED_TRACE(std::string(target) + ", " + std::to_string(size) + " bytes");
            const Window requestor = peerWindow();
            XConvertSelection(peer_, atom("CLIPBOARD"), atom(target), atom("PEER_DATA"), requestor,
                              CurrentTime);
            XDestroyWindow(peer_, requestor);
            XSync(peer_, False);
            pumpUntil([] { return false; }, 50);
        }
    }
    // Half-way through an incremental transfer.
    const Window requestor = peerWindow();
    Atom answered = None;
    ASSERT_TRUE(convertFromPeer(requestor, atom("UTF8_STRING"), atom("PEER_DATA"), &answered));
    EXPECT_EQ(atomName(peerProperty(requestor, answered).type), "INCR");
    XDeleteProperty(peer_, requestor, answered);
    XSync(peer_, False);
    pumpUntil([] { return false; }, 50);
    XDestroyWindow(peer_, requestor);
    XSync(peer_, False);
    pumpUntil([] { return false; }, 50);
    expectCopyAndPasteWork();
}

TEST_F(HostilePeersTest, MalformedMultipleIsRefusedOrAnsweredPairByPair) {
    tovuSetClipboardString(window_, "multiple");
    const Atom list = atom("PEER_LIST"), a = atom("PEER_A");
    const long utf8 = static_cast<long>(atom("UTF8_STRING"));
    struct Case {
        const char* name;
        Atom type;
        int format;
        std::vector<long> items;  // none: no property at all
        bool answered;            // false: the request is refused
        std::vector<long> back;   // the list written back
    };
    const Case cases[] = {
        {"missing", None, 0, {}, false, {}},
        {"a single item", atom("ATOM_PAIR"), 32, {utf8}, false, {}},
        {"odd count: the last item stays",
         atom("ATOM_PAIR"),
         32,
         {utf8, long(a), utf8},
         true,
         {utf8, long(a), utf8}},
        {"type ATOM instead of ATOM_PAIR", XA_ATOM, 32, {utf8, long(a)}, false, {}},
        {"pair naming no property",
         atom("ATOM_PAIR"),
         32,
         {utf8, long(None)},
         true,
         {utf8, long(None)}},
        {"bogus atoms",
         atom("ATOM_PAIR"),
         32,
         {0x7ffffff0, 0x7ffffff1},
         true,
         {0x7ffffff0, long(None)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Window requestor = peerWindow();
        if (!c.items.empty())
            XChangeProperty(peer_, requestor, list, c.type, c.format, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(c.items.data()),
                            static_cast<int>(c.items.size()));
        Atom answered = None;
        ASSERT_TRUE(convertFromPeer(requestor, atom("MULTIPLE"), list, &answered));
        if (!c.answered) {
            EXPECT_EQ(answered, static_cast<Atom>(None));
            continue;
        }
        ASSERT_EQ(answered, list);
        EXPECT_EQ(peerProperty(requestor, list).items, c.back);
        if (c.back[0] == utf8 && c.back[1] == long(a)) {
            EXPECT_EQ(peerProperty(requestor, a).bytes, "multiple");
        }
    }

    // Bytes labelled as atom pairs would be read past their end as longs.
    const Window requestor = peerWindow();
    const char bytes[] = "abc";
    XChangeProperty(peer_, requestor, list, atom("ATOM_PAIR"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes), 3);
    Atom answered = list;
    ASSERT_TRUE(convertFromPeer(requestor, atom("MULTIPLE"), list, &answered));
    EXPECT_EQ(answered, static_cast<Atom>(None));

    // The pair list on a window that is gone.
    const Window gone = peerWindow();
    const long pairs[] = {utf8, static_cast<long>(a)};
    XChangeProperty(peer_, gone, list, atom("ATOM_PAIR"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(pairs), 2);
    XConvertSelection(peer_, atom("CLIPBOARD"), atom("MULTIPLE"), list, gone, CurrentTime);
    XDestroyWindow(peer_, gone);
    XSync(peer_, False);
    pumpUntil([] { return false; }, 50);
    expectCopyAndPasteWork();
}

TEST_F(HostilePeersTest, XdndMessagesNamingWindowsThatDoNotExist) {
    int drops = 0;
    tovuSetWindowUserPointer(window_, &drops);
    tovuSetDropCallback(window_, [](TovuWindow* window, int, const char**) {
        (*static_cast<int*>(tovuGetWindowUserPointer(window)))++;
    });
    const Window ghost = vanishedWindow();
    auto send = [&](const char* type, long l0, long l1 = 0, long l2 = 0, int format = 32) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = handle();
        event.xclient.format = format;
        event.xclient.message_type = atom(type);
        event.xclient.data.l[0] = l0;
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        XSendEvent(peer_, handle(), False, NoEventMask, &event);
        XSync(peer_, False);
        pumpUntil([] { return false; }, 30);
    };
    for (long source : {long(ghost), 0x1fffffffL, 0L}) {
        SCOPED_TRACE(source);
        // Bit 0: the type list is in the source's XdndTypeList property.
        send("XdndEnter", source, (5L << 24) | 1);
        send("XdndPosition", source, 0, (320L << 16) | 120);
        send("XdndDrop", source, 0, 0);
        send("XdndLeave", source);
    }
    send("XdndPosition", long(ghost), 0, 0, 8);

    // A notice of dropped data that no drop asked for delivers nothing.
    XChangeProperty(peer_, handle(), atom("XdndSelection"), atom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>("file:///x"), 9);
    XEvent fake{};
    fake.xselection.type = SelectionNotify;
    fake.xselection.requestor = handle();
    fake.xselection.selection = atom("XdndSelection");
    fake.xselection.target = atom("UTF8_STRING");
    fake.xselection.property = atom("XdndSelection");
    XSendEvent(peer_, handle(), False, NoEventMask, &fake);
    XSync(peer_, False);
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(drops, 0);
    expectCopyAndPasteWork();
}

// Owners that do not answer, stop half-way or answer nonsense: each read gives up within its
// bound and reports the clipboard as unavailable; other events wait for the next poll.
TEST_F(HostilePeersTest, OwnersThatMisbehave) {
    struct Case {
        const char* name;
        ScriptedOwner::Answer answer;
        double bound;  // seconds the read may take
    };
    const Case cases[] = {
        {"never answers", nullptr, kConvertTimeout + 0.5},
        {"announces INCR and sends nothing",
         [](Display* d, const XSelectionRequestEvent& r) {
             const long size = 1 << 20;
             XChangeProperty(d, r.requestor, r.property, XInternAtom(d, "INCR", False), 32,
                             PropModeReplace, reinterpret_cast<const unsigned char*>(&size), 1);
             notify(d, r, r.property);
         },
         kChunkTimeout + 0.5},
        {"stops after the first chunk",
         [](Display* d, const XSelectionRequestEvent& r) {
             const long size = 1 << 20;
             XSelectInput(d, r.requestor, PropertyChangeMask);
             XChangeProperty(d, r.requestor, r.property, XInternAtom(d, "INCR", False), 32,
                             PropModeReplace, reinterpret_cast<const unsigned char*>(&size), 1);
             notify(d, r, r.property);
             // The first chunk once the requestor deleted the INCR value, then silence.
             for (int i = 0; i < 500; i++) {
                 XEvent e;
                 if (XCheckTypedWindowEvent(d, r.requestor, PropertyNotify, &e) &&
                     e.xproperty.state == PropertyDelete) {
                     XChangeProperty(d, r.requestor, r.property, r.target, 8, PropModeReplace,
                                     reinterpret_cast<const unsigned char*>("part"), 4);
                     break;
                 }
                 sleepFor(2);
             }
             XSelectInput(d, r.requestor, NoEventMask);
         },
         kChunkTimeout + 0.5},
        {"text as 32-bit items",
         [](Display* d, const XSelectionRequestEvent& r) {
             const long items[] = {0x41414141, 0x42424242};
             XChangeProperty(d, r.requestor, r.property, r.target, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*>(items), 2);
             notify(d, r, r.property);
         },
         0.5},
        {"names a property it never wrote",
         [](Display* d, const XSelectionRequestEvent& r) {
             notify(d, r, XInternAtom(d, "NEVER_WRITTEN", False));
         },
         0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedOwner owner(display(), c.answer);
        // An event for the application that arrives while the read waits (after the server's
        // own exposures are through).
        pumpUntil([] { return false; }, 100);
        int refreshes = 0;
        tovuSetWindowUserPointer(window_, &refreshes);
        tovuSetWindowRefreshCallback(window_, [](TovuWindow* window) {
            (*static_cast<int*>(tovuGetWindowUserPointer(window)))++;
        });
        XEvent expose{};
        expose.xexpose.type = Expose;
        expose.xexpose.window = handle();
        XSendEvent(peer_, handle(), False, ExposureMask, &expose);
        XSync(peer_, False);

        reportedErrors().clear();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(tovuGetClipboardString(window_), nullptr);
        EXPECT_LT(secondsSince(start), c.bound);
        EXPECT_GE(owner.requests(), 1);
        ASSERT_EQ(reportedErrors().size(), 1u);
        EXPECT_EQ(reportedErrors()[0].code, TOVU_FORMAT_UNAVAILABLE);
        EXPECT_EQ(reportedErrors()[0].description, "X11: Failed to convert clipboard to string");
        EXPECT_EQ(refreshes, 0);
        tovuPollEvents();
        EXPECT_EQ(refreshes, 1) << "the event waited for the next poll";
        tovuSetWindowRefreshCallback(window_, nullptr);
    }
    expectCopyAndPasteWork();
}

}  // namespace

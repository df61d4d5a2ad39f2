// Peers that break the rules: requestors that vanish or never read, malformed or huge
// MULTIPLE lists, XDND messages that name windows which do not exist, owners and drop sources
// that never answer, stop half-way, trickle or never stop, answers that name another property,
// properties of the wrong shape on the root and on the library's window. The process survives
// each one, no X error reaches the application's handler (the fixture counts them), every wait
// ends within its bound, and a normal copy and paste works right afterwards.
#include "x11/selection_fixture.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace {

// A clipboard owner on its own connection and thread, answering requests as told (or not).
class ScriptedOwner {
public:
    using Answer = void (*)(Display*, const XSelectionRequestEvent&);

    ScriptedOwner(const std::string& display, Answer answer, const char* selection = "CLIPBOARD")
        : answer_(answer), selection_(selection) {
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
        XSetSelectionOwner(display, XInternAtom(display, selection_, False), window, CurrentTime);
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
    const char* selection_;
    std::thread thread_;
    std::atomic<bool> ready_{false}, stop_{false};
    std::atomic<int> requests_{0};
};

// Sends a value incrementally (ICCCM 2.7.2) as the owner answering the request: INCR, then a
// chunk of chunkBytes after each delete of the requestor, delayMs after it, until totalBytes
// went out (then the zero-length end). Stops when the requestor has not deleted for a second
// (it gave up) or after maxSeconds. Returns the bytes sent.
size_t serveIncrementally(Display* d, const XSelectionRequestEvent& r, int delayMs,
                          size_t chunkBytes, size_t totalBytes, double maxSeconds) {
    const long announced = static_cast<long>(std::min<size_t>(totalBytes, 1 << 30));
    XSelectInput(d, r.requestor, PropertyChangeMask);
    XChangeProperty(d, r.requestor, r.property, XInternAtom(d, "INCR", False), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&announced), 1);
    sendSelectionNotify(d, r, r.property);
    XFlush(d);
    const std::string chunk = makeText(chunkBytes);
    const auto start = std::chrono::steady_clock::now();
    auto lastDelete = start;
    size_t sent = 0;
    bool ended = false;
    while (!ended && secondsSince(start) < maxSeconds && secondsSince(lastDelete) < 1.0) {
        XEvent e;
        if (!XCheckTypedWindowEvent(d, r.requestor, PropertyNotify, &e)) {
            sleepFor(1);
            continue;
        }
        if (e.xproperty.atom != r.property || e.xproperty.state != PropertyDelete) continue;
        lastDelete = std::chrono::steady_clock::now();
        if (delayMs) sleepFor(delayMs);
        const size_t length = std::min(chunk.size(), totalBytes - sent);
        XChangeProperty(d, r.requestor, r.property, r.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(chunk.data()),
                        static_cast<int>(length));
        XFlush(d);
        sent += length;
        ended = length == 0;
    }
    XSelectInput(d, r.requestor, NoEventMask);
    XSync(d, False);
    return sent;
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
             sendSelectionNotify(d, r, r.property);
         },
         kChunkTimeout + 0.5},
        {"stops after the first chunk",
         [](Display* d, const XSelectionRequestEvent& r) {
             const long size = 1 << 20;
             XSelectInput(d, r.requestor, PropertyChangeMask);
             XChangeProperty(d, r.requestor, r.property, XInternAtom(d, "INCR", False), 32,
                             PropModeReplace, reinterpret_cast<const unsigned char*>(&size), 1);
             sendSelectionNotify(d, r, r.property);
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
             sendSelectionNotify(d, r, r.property);
         },
         0.5},
        {"names a property it never wrote",
         [](Display* d, const XSelectionRequestEvent& r) {
             sendSelectionNotify(d, r, XInternAtom(d, "NEVER_WRITTEN", False));
         },
         0.5},
        // Each chunk well within its own bound, the whole never ending.
        {"trickles a byte at a time",
         [](Display* d, const XSelectionRequestEvent& r) {
             serveIncrementally(d, r, 100, 1, SIZE_MAX / 2, 20.0);
         },
         kTransferTimeout + 1.0},
        // More than the library takes in: 256 MiB, then the end.
        {"streams chunks far past the size limit",
         [](Display* d, const XSelectionRequestEvent& r) {
             serveIncrementally(d, r, 0, 1 << 20, size_t(256) << 20, 60.0);
         },
         kTransferTimeout + 1.0},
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

// Properties of the right type but another format or length, set by any client: on the root
// as a window manager would, and on the library's window. Each counts as absent; before,
// their bytes were read as longs past the end of what the server sent.
TEST_F(HostilePeersTest, PropertiesOfTheWrongShapeCountAsAbsent) {
    X11Peer& p = *peerClient_;
    // A pretend window manager whose check window names itself.
    const Window check = p.createWindow();
    struct RootCleanup {
        X11Peer& peer;
        Window check;
        ~RootCleanup() {
            for (const char* name : {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED"})
                XDeleteProperty(peer.display(), peer.root(), peer.atom(name));
            XDestroyWindow(peer.display(), check);
            XSync(peer.display(), False);
        }
    } cleanup{p, check};
    p.setWindows(check, "_NET_SUPPORTING_WM_CHECK", check);
    auto restart = [&] {
        p.sync();
        tovuTerminate();
        ASSERT_TRUE(tovuInit());
    };
    auto setBytes = [&](Window window, const char* property, Atom type, int format,
                        const void* data, int count) {
        XChangeProperty(peer_, window, atom(property), type, format, PropModeReplace,
                        static_cast<const unsigned char*>(data), count);
    };

    // A one-byte check property: no window manager.
    const unsigned char one = 1;
    setBytes(p.root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 8, &one, 1);
    p.setAtoms(p.root(), "_NET_SUPPORTED", {"_NET_FRAME_EXTENTS"});
    restart();
    EXPECT_FALSE(_tovu.x11.ewmhSupported);

    // A list of atoms as bytes that spell the atom as a long: supports nothing.
    p.setWindows(p.root(), "_NET_SUPPORTING_WM_CHECK", check);
    const long extentsAtom = static_cast<long>(atom("_NET_FRAME_EXTENTS"));
    setBytes(p.root(), "_NET_SUPPORTED", XA_ATOM, 8, &extentsAtom, sizeof(long));
    restart();
    EXPECT_TRUE(_tovu.x11.ewmhSupported);
    EXPECT_EQ(_tovu.x11.NET_FRAME_EXTENTS, static_cast<Atom>(None));

    // Frame extents: only four 32-bit cardinals are extents.
    p.setAtoms(p.root(), "_NET_SUPPORTED", {"_NET_FRAME_EXTENTS"});
    restart();
    ASSERT_NE(_tovu.x11.NET_FRAME_EXTENTS, static_cast<Atom>(None));
    tovuWindowHint(TOVU_VISIBLE, 1);
    window_ = tovuCreateWindow(200, 150, "shapes", nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    const short shorts[4] = {1, 2, 3, 4};
    const unsigned char bytes[4] = {1, 2, 3, 4};
    const long three[3] = {1, 2, 3}, four[4] = {1, 2, 3, 4};
    struct Extents {
        const char* name;
        int format;
        const void* data;
        int count;
        std::vector<int> expected;  // left, top, right, bottom
    };
    const Extents extents[] = {
        {"four longs", 32, four, 4, {1, 3, 2, 4}},
        {"four shorts", 16, shorts, 4, {0, 0, 0, 0}},
        {"four bytes", 8, bytes, 4, {0, 0, 0, 0}},
        {"three longs", 32, three, 3, {0, 0, 0, 0}},
    };
    for (const Extents& e : extents) {
        SCOPED_TRACE(e.name);
        setBytes(handle(), "_NET_FRAME_EXTENTS", XA_CARDINAL, e.format, e.data, e.count);
        p.sync();
        std::vector<int> got(4, -1);
        tovuGetWindowFrameSize(window_, &got[0], &got[1], &got[2], &got[3]);
        EXPECT_EQ(got, e.expected);
    }

    // WM_STATE as bytes that spell {IconicState, None} as longs: no state at all.
    int iconified = 0;
    tovuSetWindowUserPointer(window_, &iconified);
    tovuSetWindowIconifyCallback(window_, [](TovuWindow* window, int) {
        (*static_cast<int*>(tovuGetWindowUserPointer(window)))++;
    });
    const long state[2] = {IconicState, None};
    setBytes(handle(), "WM_STATE", atom("WM_STATE"), 8, state, sizeof(state));
    p.sync();
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(iconified, 0);
    EXPECT_EQ(tovuGetWindowAttrib(window_, TOVU_ICONIFIED), 0);
    setBytes(handle(), "WM_STATE", atom("WM_STATE"), 32, state, 2);
    p.sync();
    EXPECT_TRUE(pumpUntil([&] { return iconified == 1; }, 2000)) << "the real thing is seen";
}

// A conversion answer naming another property than the one asked for: one the library keeps
// on its window, or an atom that does not exist. It is neither read nor deleted, the read or
// the drop fails, and the window keeps its protocols and its drop support.
TEST_F(HostilePeersTest, AnswersNamingAnotherPropertyLeaveTheWindowAlone) {
    static std::atomic<Atom> named{None};
    const Atom bogus = 0x7ffffff0;
    const Atom names[] = {atom("WM_PROTOCOLS"), atom("XdndAware"), bogus};
    auto intact = [&] {
        const std::vector<long> protocols = peerClient_->longs(handle(), "WM_PROTOCOLS", XA_ATOM);
        EXPECT_NE(std::find(protocols.begin(), protocols.end(), long(atom("WM_DELETE_WINDOW"))),
                  protocols.end());
        EXPECT_FALSE(peerClient_->longs(handle(), "XdndAware", XA_ATOM).empty());
    };
    for (const Atom name : names) {
        SCOPED_TRACE(name == bogus ? "an atom that does not exist" : atomName(name));
        named = name;
        {
            SCOPED_TRACE("clipboard");
            ScriptedOwner owner(display(), [](Display* d, const XSelectionRequestEvent& r) {
                sendSelectionNotify(d, r, named);
            });
            reportedErrors().clear();
            EXPECT_EQ(tovuGetClipboardString(window_), nullptr);
            ASSERT_EQ(reportedErrors().size(), 1u);
            EXPECT_EQ(reportedErrors()[0].code, TOVU_FORMAT_UNAVAILABLE);
            intact();
        }
        {
            SCOPED_TRACE("drop");
            int drops = 0;
            tovuSetWindowUserPointer(window_, &drops);
            tovuSetDropCallback(window_, [](TovuWindow* window, int, const char**) {
                (*static_cast<int*>(tovuGetWindowUserPointer(window)))++;
            });
            const Window source = peerWindow();
            XSetSelectionOwner(peer_, atom("XdndSelection"), source, CurrentTime);
            auto send = [&](const char* type, long l1, long l2) {
                XEvent event{};
                event.xclient.type = ClientMessage;
                event.xclient.window = handle();
                event.xclient.format = 32;
                event.xclient.message_type = atom(type);
                event.xclient.data.l[0] = static_cast<long>(source);
                event.xclient.data.l[1] = l1;
                event.xclient.data.l[2] = l2;
                XSendEvent(peer_, handle(), False, NoEventMask, &event);
                XFlush(peer_);
            };
            send("XdndEnter", 5L << 24, long(atom("text/uri-list")));
            send("XdndDrop", 0, CurrentTime);
            XEvent request;
            ASSERT_TRUE(peerEventOfType(&request, SelectionRequest));
            // The data goes where it was asked for; the answer names another property.
            const XSelectionRequestEvent& r = request.xselectionrequest;
            XChangeProperty(peer_, r.requestor, r.property, r.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>("file:///x"), 9);
            sendSelectionNotify(peer_, r, name);
            XFlush(peer_);
            // No Xlib call inside a predicate: it runs with the connection locked.
            static Atom finishedType;
            finishedType = atom("XdndFinished");
            XEvent finished;
            ASSERT_TRUE(peerEvent(&finished, [](Display*, XEvent* e, XPointer) -> Bool {
                return e->type == ClientMessage && e->xclient.message_type == finishedType;
            }));
            EXPECT_EQ(finished.xclient.data.l[1], 0) << "nothing was delivered";
            EXPECT_EQ(drops, 0);
            intact();
            tovuSetDropCallback(window_, nullptr);
        }
    }
    expectCopyAndPasteWork();
}

// Any client can leave a value of any type and format in the property the library converts
// into, as can an owner answering after the library stopped waiting; the next read works.
TEST_F(HostilePeersTest, PlantedSelectionPropertyDoesNotBreakTheNextRead) {
    const long items[2] = {1, 2};
    const short shorts[2] = {1, 2};
    struct Planted {
        const char* name;
        Atom type;
        int format;
        const void* data;
    };
    const Planted planted[] = {
        {"atoms", XA_ATOM, 32, items},
        {"INCR", atom("INCR"), 32, items},
        {"16-bit", atom("UTF8_STRING"), 16, shorts},
    };
    for (const Planted& p : planted) {
        SCOPED_TRACE(p.name);
        XChangeProperty(peer_, handle(), atom("TOVU_SELECTION"), p.type, p.format, PropModeReplace,
                        static_cast<const unsigned char*>(p.data), 2);
        XSync(peer_, False);
        expectCopyAndPasteWork();
    }
}

// A drop source sending its data slowly, in chunks: event processing carries on between them,
// and a source that never finishes is given up within the bound of the whole transfer.
TEST_F(HostilePeersTest, SlowDropDataDoesNotHoldUpEventProcessing) {
    struct Source {
        std::string uriList;  // sent in pieces of chunkBytes, 40 ms apart
        size_t chunkBytes;
        size_t totalBytes;  // more than the list: the rest is padding that never ends
        bool delivered;
    };
    std::string uriList;
    for (int i = 0; i < 20; i++) uriList += "file:///tmp/slow%20" + std::to_string(i) + "\r\n";
    const Source sources[] = {
        {uriList, 16, uriList.size(), true},
        {uriList, 1, SIZE_MAX / 2, false},
    };
    static std::vector<std::string> drops;
    tovuSetDropCallback(window_, [](TovuWindow*, int count, const char** paths) {
        drops.assign(paths, paths + count);
    });
    for (const Source& source : sources) {
        SCOPED_TRACE(source.delivered ? "finishes" : "never finishes");
        drops.clear();
        std::atomic<Window> sourceWindow{None};
        std::atomic<size_t> sent{0};
        std::atomic<long> finished{-1};
        std::atomic<bool> stop{false};
        std::thread thread([&] {
            Display* d = XOpenDisplay(display().c_str());
            const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
            XSetSelectionOwner(d, XInternAtom(d, "XdndSelection", False), w, CurrentTime);
            XSync(d, False);
            sourceWindow = w;
            const Atom finishedType = XInternAtom(d, "XdndFinished", False);
            while (!stop) {
                XEvent e;
                if (!XPending(d)) {
                    sleepFor(1);
                    continue;
                }
                XNextEvent(d, &e);
                if (e.type == ClientMessage && e.xclient.message_type == finishedType)
                    finished = e.xclient.data.l[1];
                if (e.type != SelectionRequest) continue;
                const XSelectionRequestEvent r = e.xselectionrequest;
                const long announced = static_cast<long>(source.uriList.size());
                XSelectInput(d, r.requestor, PropertyChangeMask);
                XChangeProperty(d, r.requestor, r.property, XInternAtom(d, "INCR", False), 32,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(&announced),
                                1);
                sendSelectionNotify(d, r, r.property);
                XFlush(d);
                auto lastDelete = std::chrono::steady_clock::now();
                while (!stop && secondsSince(lastDelete) < 1.0 && sent <= source.totalBytes) {
                    XEvent p;
                    // The library gives up by saying so.
                    if (XCheckTypedWindowEvent(d, w, ClientMessage, &p) &&
                        p.xclient.message_type == finishedType) {
                        finished = p.xclient.data.l[1];
                        break;
                    }
                    if (!XCheckTypedWindowEvent(d, r.requestor, PropertyNotify, &p)) {
                        sleepFor(1);
                        continue;
                    }
                    if (p.xproperty.atom != r.property || p.xproperty.state != PropertyDelete)
                        continue;
                    lastDelete = std::chrono::steady_clock::now();
                    sleepFor(40);
                    const size_t offset = std::min<size_t>(sent, source.uriList.size());
                    std::string piece = source.uriList.substr(offset, source.chunkBytes);
                    if (sent >= source.uriList.size() && sent < source.totalBytes)
                        piece = std::string(source.chunkBytes, '#');
                    XChangeProperty(d, r.requestor, r.property, r.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(piece.data()),
                                    static_cast<int>(piece.size()));
                    XFlush(d);
                    sent += piece.empty() ? 1 : piece.size();
                }
                XSelectInput(d, r.requestor, NoEventMask);
                XSync(d, False);
            }
            XCloseDisplay(d);
        });
        ASSERT_TRUE(pumpUntil([&] { return sourceWindow != None; }));
        auto send = [&](const char* type, long l1, long l2) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = handle();
            event.xclient.format = 32;
            event.xclient.message_type = atom(type);
            event.xclient.data.l[0] = static_cast<long>(sourceWindow.load());
            event.xclient.data.l[1] = l1;
            event.xclient.data.l[2] = l2;
            XSendEvent(peer_, handle(), False, NoEventMask, &event);
            XFlush(peer_);
        };
        send("XdndEnter", 5L << 24, long(atom("text/uri-list")));
        send("XdndDrop", 0, CurrentTime);

        // Between two polls the source is seen half-way: no poll waited for the whole.
        bool seenHalfWay = false;
        const auto start = std::chrono::steady_clock::now();
        const bool done = pumpUntil(
            [&] {
                const size_t now = sent;
                if (now > 0 && now < source.uriList.size()) seenHalfWay = true;
                return finished != -1;
            },
            int((kTransferTimeout + 5.0) * 1000));
        const double took = secondsSince(start);
        stop = true;
        thread.join();
        ASSERT_TRUE(done) << "no XdndFinished";
        EXPECT_TRUE(seenHalfWay);
        if (source.delivered) {
            EXPECT_EQ(finished, 1);
            ASSERT_EQ(drops.size(), 20u);
            EXPECT_EQ(drops[19], "/tmp/slow 19");
        } else {
            EXPECT_EQ(finished, 0);
            EXPECT_TRUE(drops.empty());
            EXPECT_LT(took, kTransferTimeout + 1.0);
        }
    }
    expectCopyAndPasteWork();
}

// MULTIPLE lists of any length against a large text: the work per request is bounded (pairs
// read, texts written), also when the clipboard manager asks such lists during the hand-over.
TEST_F(HostilePeersTest, MultipleRequestsAreBoundedWhateverTheyList) {
    const long utf8 = static_cast<long>(atom("UTF8_STRING"));
    std::vector<Atom> properties;
    for (int i = 0; i < 50; i++) properties.push_back(atom(("PEER_M" + std::to_string(i)).c_str()));
    auto pairList = [&](size_t pairs) {
        std::vector<long> items;
        for (size_t i = 0; i < pairs; i++) {
            items.push_back(utf8);
            items.push_back(static_cast<long>(properties[i % properties.size()]));
        }
        return items;
    };
    const std::string text = makeText(1 << 20);
    tovuSetClipboardString(window_, text.c_str());
    const Atom list = atom("PEER_LIST");

    // 20,000 pairs: more than any requestor needs; refused without being copied.
    Window requestor = peerWindow();
    std::vector<long> huge = pairList(20000);
    XChangeProperty(peer_, requestor, list, atom("ATOM_PAIR"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(huge.data()),
                    static_cast<int>(huge.size()));
    Atom answered = list;
    ASSERT_TRUE(convertFromPeer(requestor, atom("MULTIPLE"), list, &answered));
    EXPECT_EQ(answered, static_cast<Atom>(None));

    // 50 pairs naming the text: a few are answered, the rest set to None.
    requestor = peerWindow();
    std::vector<long> many = pairList(50);
    XChangeProperty(peer_, requestor, list, atom("ATOM_PAIR"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(many.data()),
                    static_cast<int>(many.size()));
    ASSERT_TRUE(convertFromPeer(requestor, atom("MULTIPLE"), list, &answered));
    ASSERT_EQ(answered, list);
    const std::vector<long> back = peerProperty(requestor, list).items;
    ASSERT_EQ(back.size(), many.size());
    int withText = 0;
    for (size_t i = 0; i < 50; i++) {
        const bool answeredPair = back[2 * i + 1] != long(None);
        EXPECT_EQ(peerProperty(requestor, properties[i]).type != None, answeredPair) << i;
        if (answeredPair) {
            withText++;
            EXPECT_TRUE(peerProperty(requestor, properties[i]).bytes == text) << i;
        }
    }
    EXPECT_GE(withText, 1);
    EXPECT_LE(withText, kMultipleTextAnswers);

    // A clipboard manager answering SAVE_TARGETS with one such request after another.
    ScriptedOwner manager(
        display(),
        [](Display* d, const XSelectionRequestEvent& r) {
            if (r.target != XInternAtom(d, "SAVE_TARGETS", False)) return;
            const Window own = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
            const Atom pairs = XInternAtom(d, "MANAGER_LIST", False);
            // Lists above the pair limit and lists just below it, by turns.
            const long utf8 = static_cast<long>(XInternAtom(d, "UTF8_STRING", False));
            const long text = static_cast<long>(XInternAtom(d, "MANAGER_TEXT", False));
            std::vector<long> items;
            for (int i = 0; i < 20000; i++) items.insert(items.end(), {utf8, text});
            for (int round = 0; round < 20; round++) {
                const int count = round % 2 ? 2000 : 40000;
                XChangeProperty(d, own, pairs, XInternAtom(d, "ATOM_PAIR", False), 32,
                                PropModeReplace,
                                reinterpret_cast<const unsigned char*>(items.data()), count);
                XConvertSelection(d, XInternAtom(d, "CLIPBOARD", False),
                                  XInternAtom(d, "MULTIPLE", False), pairs, own, CurrentTime);
                XFlush(d);
                XEvent answer;
                const auto start = std::chrono::steady_clock::now();
                while (!XCheckTypedWindowEvent(d, own, SelectionNotify, &answer) &&
                       secondsSince(start) < 5.0)
                    sleepFor(1);
            }
            sendSelectionNotify(d, r, None);
        },
        "CLIPBOARD_MANAGER");
    TovuWindow* owner = tovuCreateWindow(100, 100, "owner", nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    tovuSetClipboardString(owner, text.c_str());
    const auto start = std::chrono::steady_clock::now();
    tovuDestroyWindow(owner);
    EXPECT_LT(secondsSince(start), kHandOverTimeout + 0.5);
    EXPECT_GE(manager.requests(), 1);
    expectCopyAndPasteWork();
}

// Requestors that start incremental transfers and never take a chunk hold the serving slots;
// once they have been idle for the stall bound, another client gets large text again, and a
// requestor that keeps taking its chunks keeps its transfer all the while.
TEST_F(HostilePeersTest, IdleIncrementalRequestorsDoNotShutOthersOut) {
    const std::string text = makeText(20u << 20);
    tovuSetClipboardString(window_, text.c_str());
    const Atom property = atom("PEER_DATA");
    auto startTransfer = [&](Window requestor) {
        Atom answered = None;
        ASSERT_TRUE(convertFromPeer(requestor, atom("UTF8_STRING"), property, &answered));
        ASSERT_EQ(answered, property);
        EXPECT_EQ(atomName(peerProperty(requestor, answered).type), "INCR");
    };
    for (int i = 0; i < 7; i++) startTransfer(peerWindow());
    const Window active = peerWindow();
    startTransfer(active);
    XDeleteProperty(peer_, active, property);
    XFlush(peer_);
    // The active requestor takes one chunk at a time, when asked to.
    std::string received;
    bool ended = false;
    auto takeChunk = [&] {
        XEvent e;
        while (XCheckTypedWindowEvent(peer_, active, PropertyNotify, &e)) {
            if (e.xproperty.state != PropertyNewValue) continue;
            const PeerProperty chunk = peerProperty(active, property, true);
            XFlush(peer_);
            if (chunk.type == None) continue;
            ended = chunk.count == 0;
            received += chunk.bytes;
            return;
        }
    };

    // What is under test is the bound itself: the idle ones must have stalled that long.
    const auto idle = std::chrono::steady_clock::now();
    auto lastTaken = idle;
    pumpUntil(
        [&] {
            if (secondsSince(lastTaken) > 0.25) {
                takeChunk();
                lastTaken = std::chrono::steady_clock::now();
            }
            return secondsSince(idle) > kServeStallTimeout + 0.1;
        },
        int((kServeStallTimeout + 1.0) * 1000));
    EXPECT_FALSE(ended);
    int status = -1;
    const std::string got = runPumping("xclip -selection clipboard -o", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(got.size(), text.size());
    EXPECT_TRUE(got == text);

    EXPECT_TRUE(pumpUntil(
        [&] {
            takeChunk();
            return ended;
        },
        15000))
        << "the active transfer stopped after " << received.size() << " bytes";
    EXPECT_TRUE(received == text) << received.size() << " of " << text.size() << " bytes";
}

}  // namespace

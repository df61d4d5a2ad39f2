// XDND as drop target: the URI-list decoding on its own, a scripted XDND source on a second
// connection that checks every message the library sends, and a real GTK 3 drag source driven
// by xdotool over the library's window.
#include "x11/selection_fixture.h"

#include <cstring>

namespace {

// ---- drops on a real server ----

std::vector<std::string> gLog;
std::vector<std::vector<std::string>> gDrops;

class DndTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        if (HasFatalFailure()) return;
        gLog.clear();
        gDrops.clear();
        // Away from the top-left corner, where the GTK source sits.
        tovuSetWindowPos(window_, 300, 100);
        XSync(tovuGetX11Display(), False);
        pumpUntil([&] {
            int x = 0, y = 0;
            tovuGetWindowPos(window_, &x, &y);
            return x == 300 && y == 100;
        });
        tovuSetCursorPosCallback(window_, [](TovuWindow*, double x, double y) {
            gLog.push_back("cursor " + std::to_string(int(x)) + " " + std::to_string(int(y)));
        });
        tovuSetDropCallback(window_, [](TovuWindow*, int count, const char** paths) {
            gLog.push_back("drop " + std::to_string(count));
            gDrops.emplace_back(paths, paths + count);
        });
    }

    XEvent xdndMessage(Window source, const char* type, long l1 = 0, long l2 = 0, long l3 = 0,
                       long l4 = 0) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = handle();
        event.xclient.format = 32;
        event.xclient.message_type = atom(type);
        event.xclient.data.l[0] = static_cast<long>(source);
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        return event;
    }

    void sendToLibrary(XEvent event) {
        XSendEvent(peer_, handle(), False, NoEventMask, &event);
        XFlush(peer_);
    }

    // The next client message of the given type that reached the peer's window.
    bool peerMessage(const char* type, XClientMessageEvent* message) {
        const Atom wanted = atom(type);
        XEvent event;
        const bool got = peerEvent(
            &event,
            [](Display*, XEvent* e, XPointer arg) -> Bool {
                return e->type == ClientMessage &&
                       e->xclient.message_type == *reinterpret_cast<const Atom*>(arg);
            },
            reinterpret_cast<XPointer>(const_cast<Atom*>(&wanted)));
        if (got) *message = event.xclient;
        return got;
    }

    // A scripted XDND 5 source offering one type: enter, one position, drop, then it answers
    // the conversion with the text (or refuses when the text is null) and collects
    // XdndFinished. The library asks for text/uri-list when offered, else for UTF8_STRING.
    void dropFromPeer(const char* uriList, XClientMessageEvent* finished,
                      const char* offered = "text/uri-list") {
        const Window source = peerWindow();
        XSetSelectionOwner(peer_, atom("XdndSelection"), source, CurrentTime);
        sendToLibrary(xdndMessage(source, "XdndEnter", 5L << 24, atom(offered)));
        sendToLibrary(xdndMessage(source, "XdndPosition", 0, (350L << 16) | 130, CurrentTime,
                                  atom("XdndActionCopy")));
        XClientMessageEvent status{};
        ASSERT_TRUE(peerMessage("XdndStatus", &status));
        EXPECT_EQ(status.window, source);
        EXPECT_EQ(static_cast<Window>(status.data.l[0]), handle());
        EXPECT_EQ(status.data.l[1], 1);
        EXPECT_EQ(status.data.l[2], 0);
        EXPECT_EQ(status.data.l[3], 0);
        EXPECT_EQ(static_cast<Atom>(status.data.l[4]), atom("XdndActionCopy"));

        sendToLibrary(xdndMessage(source, "XdndDrop", 0, CurrentTime));
        XEvent request;
        ASSERT_TRUE(peerEventOfType(&request, SelectionRequest));
        const XSelectionRequestEvent& r = request.xselectionrequest;
        EXPECT_EQ(r.selection, atom("XdndSelection"));
        EXPECT_EQ(r.requestor, handle());
        EXPECT_EQ(atomName(r.target),
                  std::string(offered) == "text/uri-list" ? "text/uri-list" : "UTF8_STRING");
        if (uriList)
            XChangeProperty(peer_, r.requestor, r.property, r.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(uriList),
                            static_cast<int>(std::strlen(uriList)));
        sendSelectionNotify(peer_, r, uriList ? r.property : None);
        XFlush(peer_);
        ASSERT_TRUE(peerMessage("XdndFinished", finished));
        EXPECT_EQ(finished->window, source);
        EXPECT_EQ(static_cast<Window>(finished->data.l[0]), handle());
        EXPECT_EQ(static_cast<Atom>(finished->data.l[2]), atom("XdndActionCopy"));
    }
};

TEST_F(DndTest, ScriptedSourceIsAnsweredAndDropDelivered) {
    XClientMessageEvent finished{};
    dropFromPeer("# from the test\r\nfile:///tmp/a%20b.txt\r\nfile:///home/c\r\n", &finished);
    EXPECT_EQ(finished.data.l[1], 1);
    // The position is reported relative to the window, before the drop.
    EXPECT_EQ(gLog, (std::vector<std::string>{"cursor 50 30", "drop 2"}));
    ASSERT_EQ(gDrops.size(), 1u);
    EXPECT_EQ(gDrops[0], (std::vector<std::string>{"/tmp/a b.txt", "/home/c"}));
}

TEST_F(DndTest, SourceWithoutUriListIsAskedForUtf8String) {
    XClientMessageEvent finished{};
    dropFromPeer("file:///only/text", &finished, "text/plain");
    EXPECT_EQ(finished.data.l[1], 1);
    ASSERT_EQ(gDrops.size(), 1u);
    EXPECT_EQ(gDrops[0], (std::vector<std::string>{"/only/text"}));
}

TEST_F(DndTest, DropOfThousandsOfEntries) {
    std::string text;
    for (int i = 0; i < 5000; i++) text += "file:///data/f%C3%BCnf%20" + std::to_string(i) + "\r\n";
    XClientMessageEvent finished{};
    dropFromPeer(text.c_str(), &finished);
    EXPECT_EQ(finished.data.l[1], 1);
    ASSERT_EQ(gDrops.size(), 1u);
    ASSERT_EQ(gDrops[0].size(), 5000u);
    EXPECT_EQ(gDrops[0][4999], "/data/f\xC3\xBCnf 4999");
}

// A disabled cursor moves by deltas only; a drag position is absolute and is not fed into it.
// The drop itself still arrives.
TEST_F(DndTest, DragPositionWithDisabledCursorIsNotMotion) {
    tovuSetInputMode(window_, TOVU_CURSOR, TOVU_CURSOR_DISABLED);
    double before[2] = {0, 0};
    tovuGetCursorPos(window_, &before[0], &before[1]);
    XClientMessageEvent finished{};
    dropFromPeer("file:///tmp/disabled\r\n", &finished);
    EXPECT_EQ(finished.data.l[1], 1);
    EXPECT_EQ(gLog, (std::vector<std::string>{"drop 1"}));
    double after[2] = {-1, -1};
    tovuGetCursorPos(window_, &after[0], &after[1]);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
}

TEST_F(DndTest, RefusedConversionDeliversNothingAndFinishesWithFailure) {
    XClientMessageEvent finished{};
    dropFromPeer(nullptr, &finished);
    EXPECT_EQ(finished.data.l[1], 0);
    EXPECT_TRUE(gDrops.empty());
}

// GTK 3 as the drag source, driven by the pointer: the drop brings the decoded paths, the
// pointer moves are reported while dragging, and GTK sees the drop succeed.
TEST_F(DndTest, DropFromGtkSource) {
    const std::string script = path("source.py");
    writeFile(script, R"(import sys, gi
gi.require_version('Gtk', '3.0')
from gi.repository import Gtk, Gdk, GLib
uris = [GLib.filename_to_uri(p, None) for p in sys.argv[1:]]
window = Gtk.Window()
window.set_default_size(120, 120)
window.move(0, 0)
box = Gtk.EventBox()
box.add(Gtk.Label(label='drag me'))
box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
box.drag_source_add_uri_targets()
box.connect('drag-data-get', lambda w, ctx, data, info, time: data.set_uris(uris))
def end(widget, ctx):
    print('finished', 'success' if Gdk.drag_drop_succeeded(ctx) else 'failure', flush=True)
box.connect('drag-end', end)
window.add(box)
window.connect('destroy', Gtk.main_quit)
window.show_all()
def ready():
    print('ready', flush=True)
    return False
GLib.timeout_add(300, ready)
Gtk.main()
)");
    const std::string first = path("a file.txt"), second = path("grün ü.txt");
    const std::string log = path("source.log");
    ChildProcess source =
        ChildProcess::spawn({"/usr/bin/python3", script, first, second}, display(),
                            {"GDK_BACKEND=x11", "NO_AT_BRIDGE=1"}, log);
    ASSERT_TRUE(pumpUntil([&] { return readFile(log).find("ready") != std::string::npos; }, 10000))
        << readFile(log);

    auto pointer = [&](const std::string& command) {
        runOn(display(), "xdotool " + command);
        pumpUntil([] { return false; }, 60);
    };
    pointer("mousemove 60 60");
    pointer("mousedown 1");
    for (int x = 70; x <= 350; x += 20) pointer("mousemove " + std::to_string(x) + " 140");
    pointer("mousemove 360 150");
    pointer("mouseup 1");
    std::string events;
    for (const std::string& line : gLog) events += line + "; ";
    ASSERT_TRUE(pumpUntil([] { return !gDrops.empty(); }, 5000)) << readFile(log) << events;
    ASSERT_TRUE(pumpUntil([&] { return readFile(log).find("finished") != std::string::npos; }))
        << readFile(log);

    EXPECT_EQ(gDrops[0], (std::vector<std::string>{first, second}));
    // Motion during the drag came first; the last report is where the button went up.
    ASSERT_GE(gLog.size(), 2u);
    EXPECT_EQ(gLog.back(), "drop 2");
    EXPECT_EQ(gLog[gLog.size() - 2], "cursor 60 50");
    EXPECT_NE(readFile(log).find("finished success"), std::string::npos) << readFile(log);
}

}  // namespace

// What the clipboard, drag-and-drop and hostile-peer tests share: one Xvfb for the program, the
// library with one window per test, a second client on the same server, peers run in the
// background while the library pumps its events, and every error that reached the application.
#pragma once

// GoogleTest before the X headers, whose macros (None, Bool, Status) clash with its names.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/error_log.h"
#include "support/servers.h"
#include "support/x11_peer.h"
#include "x11/selection.h"

#include <tovu/tovu_native.h>

// X protocol errors that reached the application's own handler instead of the library's trap.
inline int gStrayXErrors = 0;

inline void sleepFor(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// UTF-8 text of exactly the given length with one-, two-, three- and four-byte characters and
// line breaks, cut only at character boundaries (padded with ASCII).
inline std::string makeText(size_t bytes) {
    static const char* const pieces[] = {"Grüße ", "€ ", "日本語 ", "𝄞 ", "ascii ", "\n"};
    std::string text;
    for (size_t i = 0; text.size() < bytes; i++) {
        const std::string piece = pieces[i % 6];
        if (text.size() + piece.size() > bytes) {
            text.append(bytes - text.size(), 'x');
            break;
        }
        text += piece;
    }
    return text;
}

// Answers a selection request (as its owner) with the property that now holds the value, or
// None to refuse.
inline void sendSelectionNotify(Display* display, const XSelectionRequestEvent& request,
                                Atom property) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = property;
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
}

class SelectionTest : public testing::Test {
public:
    static void SetUpTestSuite() {
        server_ = new XServer(XServer::xvfb(640, 480));
        if (server_->ok()) server_->makeDefault();
        char pattern[] = "/tmp/tovu-selection-XXXXXX";
        if (mkdtemp(pattern)) dir_ = pattern;
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
        if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
    }

protected:
    void SetUp() override {
        ASSERT_TRUE(server_ && server_->ok()) << "Xvfb did not start";
        gStrayXErrors = 0;
        XSetErrorHandler([](Display*, XErrorEvent*) {
            gStrayXErrors++;
            return 0;
        });
        peerClient_.emplace(server_->display());
        peer_ = peerClient_->display();
        ASSERT_NE(peer_, nullptr);
        // As on a desktop where an XDND client has run: the library only looks these up.
        for (const char* name :
             {"XdndAware", "XdndEnter", "XdndPosition", "XdndStatus", "XdndActionCopy", "XdndDrop",
              "XdndLeave", "XdndFinished", "XdndSelection", "XdndTypeList"})
            XInternAtom(peer_, name, False);
        XSync(peer_, False);
        watchErrors();
        ASSERT_TRUE(tovuInit());
        tovuWindowHint(TOVU_VISIBLE, 1);
        window_ = tovuCreateWindow(200, 150, "selection", nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        reportedErrors().clear();
    }
    void TearDown() override {
        if (_tovuInitialized) tovuTerminate();
        peerClient_.reset();
        peer_ = nullptr;
        XSetErrorHandler(nullptr);
        EXPECT_EQ(gStrayXErrors, 0) << "an X error escaped the library's trap";
    }

    const std::string& display() const { return server_->display(); }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    Window handle(TovuWindow* window = nullptr) const {
        return tovuGetX11Window(window ? window : window_);
    }
    Atom atom(const char* name) const { return peerClient_->atom(name); }

    // Polls the library's events until the condition holds or the time is up.
    bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            tovuPollEvents();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            sleepFor(2);
        }
    }

    // Runs a shell command in the background while the library answers selection requests;
    // returns its standard output. exitStatus gets the command's status (-1: still running at
    // the time-out, then stopped).
    std::string runPumping(const std::string& command, int* exitStatus = nullptr,
                           int timeoutMs = 15000) {
        const std::string out = path("out"), status = path("status");
        std::remove(out.c_str());
        std::remove(status.c_str());
        ChildProcess child = ChildProcess::spawn(
            {"sh", "-c", "(" + command + ") > '" + out + "'; echo $? > '" + status + "'"},
            display());
        const bool ended = pumpUntil([&] { return !child.running(); }, timeoutMs);
        if (exitStatus) *exitStatus = ended ? std::atoi(readFile(status).c_str()) : -1;
        EXPECT_TRUE(ended) << "still running: " << command;
        return readFile(out);
    }

    // Starts a clipboard owner (xclip, xsel) in the foreground of its own process and waits
    // until it owns CLIPBOARD.
    ChildProcess startOwner(const std::string& command) {
        const Window before = XGetSelectionOwner(peer_, atom("CLIPBOARD"));
        ChildProcess owner = ChildProcess::spawn({"sh", "-c", "exec " + command}, display());
        for (int i = 0; i < 1000; i++) {
            const Window now = XGetSelectionOwner(peer_, atom("CLIPBOARD"));
            if (now != None && now != before) return owner;
            sleepFor(5);
        }
        ADD_FAILURE() << "did not take the clipboard: " << command;
        return owner;
    }

    // A window of the second client, for raw requests and answers.
    Window peerWindow() {
        const Window window =
            XCreateSimpleWindow(peer_, DefaultRootWindow(peer_), 0, 0, 10, 10, 0, 0, 0);
        XSelectInput(peer_, window, PropertyChangeMask);
        XSync(peer_, False);
        return window;
    }

    // Waits for an event on the second client while the library pumps.
    bool peerEvent(XEvent* event, Bool (*predicate)(Display*, XEvent*, XPointer),
                   XPointer arg = nullptr, int timeoutMs = 5000) {
        return pumpUntil([&] { return XCheckIfEvent(peer_, event, predicate, arg) == True; },
                         timeoutMs);
    }

    bool peerEventOfType(XEvent* event, int type, int timeoutMs = 5000) {
        return pumpUntil([&] { return XCheckTypedEvent(peer_, type, event) == True; }, timeoutMs);
    }

    // Asks the library (as owner) to convert CLIPBOARD from the second client; returns the
    // answer's property (None: refused) and false when no answer came.
    bool convertFromPeer(Window requestor, Atom target, Atom property, Atom* answered) {
        XConvertSelection(peer_, atom("CLIPBOARD"), target, property, requestor, CurrentTime);
        XFlush(peer_);
        XEvent event;
        if (!peerEventOfType(&event, SelectionNotify)) return false;
        EXPECT_EQ(event.xselection.requestor, requestor);
        EXPECT_EQ(event.xselection.target, target);
        *answered = event.xselection.property;
        return true;
    }

    // A property of a peer window as the raw bytes and its type and format.
    using PeerProperty = X11Peer::Property;
    PeerProperty peerProperty(Window window, Atom property, bool remove = false) {
        return peerClient_->property(window, property, remove);
    }
    std::string atomName(Atom value) { return peerClient_->atomName(value); }

    std::optional<X11Peer> peerClient_;
    Display* peer_ = nullptr;
    TovuWindow* window_ = nullptr;
    static inline XServer* server_ = nullptr;
    static inline std::string dir_;
};

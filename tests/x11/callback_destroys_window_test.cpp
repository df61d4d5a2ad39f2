// A callback may destroy its own window in the middle of any X event: the rest of the event
// leaves the freed record alone (run under AddressSanitizer, any later touch is a failure).
#include "x11/event_log.h"
#include "support/every_callback.h"

#include <X11/keysym.h>

namespace {

// The order in which callbacks ran, shared by destroyIt and note. It sits at namespace scope
// because those lambdas must capture nothing to convert to the plain function pointers the setters
// take.
std::vector<std::string> seen;
TovuWindow* destroyed = nullptr;

// The trailing auto... lets this one lambda convert to each callback signature used below,
// whatever arguments follow the window.
constexpr auto destroyIt = [](TovuWindow* window, auto...) {
    seen.push_back("destroying");
    // Kept only for the comparison with null that ends the wait; once the next line has run, the
    // pointer must not be dereferenced.
    destroyed = window;
    tovuDestroyWindow(window);
};
// Counts as an expected entry when it runs before the destroying callback; one run after it adds
// an entry behind "destroying" and fails the comparison.
constexpr auto note = [](TovuWindow*, auto...) { seen.push_back("late callback"); };

class CallbackDestroysWindowTest : public X11EventsTest {
protected:
    void SetUp() override {
        X11EventsTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so this check keeps
        // the library from starting on a broken fixture.
        if (HasFatalFailure()) return;
        startLibrary();
    }

    XEvent keyEvent(TovuWindow* window, int type) {
        XEvent event{};
        event.xkey.type = type;
        event.xkey.root = DefaultRootWindow(peer_);
        event.xkey.window = xid(window);
        // The keycode is looked up in the peer's keyboard mapping, since the number for a given
        // key depends on the server's layout.
        event.xkey.keycode = XKeysymToKeycode(peer_, XK_a);
        event.xkey.same_screen = True;
        event.xkey.time = 1000;
        return event;
    }
};

TEST_F(CallbackDestroysWindowTest, EveryCallbackMayDestroyItsWindow) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because arming needs only the window, while send
        // captures the fixture and the helpers and so needs std::function.
        void (*arm)(TovuWindow*);
        // What the other client sends; the key callback's press is already in when it runs.
        std::function<void(TovuWindow*)> send;
        int earlier;  // callbacks that run before the destroying one
    };
    // Offsets are relative to the position and size the library has recorded, so a zero offset
    // repeats the known value. The two size cases also move the window by 15, which leaves a
    // position change still to be reported after the size callbacks.
    auto configure = [this](TovuWindow* w, int dx, int dw) {
        XEvent event{};
        event.xconfigure.type = ConfigureNotify;
        event.xconfigure.event = xid(w);
        event.xconfigure.x = w->x11.xpos + dx;
        event.xconfigure.y = w->x11.ypos;
        event.xconfigure.width = w->x11.width + dw;
        event.xconfigure.height = w->x11.height;
        sendToWindow(w, event);
    };
    auto focus = [this](TovuWindow* w, int type) {
        XEvent event{};
        event.xfocus.type = type;
        event.xfocus.mode = NotifyNormal;
        event.xfocus.detail = NotifyNonlinear;
        sendToWindow(w, event);
    };
    // Serves both the button and the scroll cases, as X delivers wheel steps as presses of button
    // 4 and up.
    auto pointer = [this](TovuWindow* w, int type, unsigned int button) {
        XEvent event{};
        event.xbutton.type = type;
        event.xbutton.root = DefaultRootWindow(peer_);
        event.xbutton.x = event.xbutton.y = 10;
        event.xbutton.button = button;
        event.xbutton.same_screen = True;
        sendToWindow(w, event);
    };
    auto press = [this](TovuWindow* w) { sendToWindow(w, keyEvent(w, KeyPress)); };
    const Case cases[] = {
        {"position", [](TovuWindow* w) { tovuSetWindowPosCallback(w, destroyIt); },
         [&](TovuWindow* w) { configure(w, 15, 0); }, 0},
        {"framebuffer size", [](TovuWindow* w) { tovuSetFramebufferSizeCallback(w, destroyIt); },
         [&](TovuWindow* w) { configure(w, 15, 10); }, 0},
        {"size", [](TovuWindow* w) { tovuSetWindowSizeCallback(w, destroyIt); },
         [&](TovuWindow* w) { configure(w, 15, 10); }, 1},
        {"close", [](TovuWindow* w) { tovuSetWindowCloseCallback(w, destroyIt); },
         [&](TovuWindow* w) {
             XEvent event{};
             event.xclient.type = ClientMessage;
             event.xclient.message_type = XInternAtom(peer_, "WM_PROTOCOLS", False);
             // Format 32 makes the message data an array of longs, which is why the protocol atom
             // goes into l[0].
             event.xclient.format = 32;
             event.xclient.data.l[0] =
                 static_cast<long>(XInternAtom(peer_, "WM_DELETE_WINDOW", False));
             sendToWindow(w, event);
         },
         0},
        {"refresh", [](TovuWindow* w) { tovuSetWindowRefreshCallback(w, destroyIt); },
         [&](TovuWindow* w) {
             // Zero width and height extend the area to the window's edges, and True asks the
             // server to generate the Expose events itself.
             XClearArea(peer_, xid(w), 0, 0, 0, 0, True);
             XSync(peer_, False);
         },
         0},
        {"focus gained", [](TovuWindow* w) { tovuSetWindowFocusCallback(w, destroyIt); },
         [&](TovuWindow* w) { focus(w, FocusIn); }, 0},
        // Focus loss would go on to release the key and button held down first (their press
        // runs the key, char mods, char and button callbacks).
        {"focus lost with a key and a button held",
         [](TovuWindow* w) { tovuSetWindowFocusCallback(w, destroyIt); },
         [&](TovuWindow* w) {
             // Both presses must come before FocusOut, or nothing would be held when focus is
             // lost.
             press(w);
             pointer(w, ButtonPress, Button1);
             focus(w, FocusOut);
         },
         4},
        {"iconify", [](TovuWindow* w) { tovuSetWindowIconifyCallback(w, destroyIt); },
         [&](TovuWindow* w) {
             const Atom wmState = XInternAtom(peer_, "WM_STATE", False);
             // Xlib takes format 32 property data as an array of long, even where long is 64 bits
             // wide. The two items are the state and the icon window, here none.
             const long iconic[2] = {IconicState, None};
             XChangeProperty(peer_, xid(w), wmState, wmState, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*>(iconic), 2);
             XSync(peer_, False);
         },
         0},
        {"mouse button", [](TovuWindow* w) { tovuSetMouseButtonCallback(w, destroyIt); },
         [&](TovuWindow* w) { pointer(w, ButtonPress, Button1); }, 0},
        {"scroll", [](TovuWindow* w) { tovuSetScrollCallback(w, destroyIt); },
         [&](TovuWindow* w) { pointer(w, ButtonPress, Button4); }, 0},
        {"cursor position", [](TovuWindow* w) { tovuSetCursorPosCallback(w, destroyIt); },
         [&](TovuWindow* w) {
             XEvent event{};
             event.xmotion.type = MotionNotify;
             event.xmotion.root = DefaultRootWindow(peer_);
             event.xmotion.x = 33;
             event.xmotion.y = 44;
             event.xmotion.same_screen = True;
             sendToWindow(w, event);
         },
         0},
        {"cursor enter", [](TovuWindow* w) { tovuSetCursorEnterCallback(w, destroyIt); },
         [&](TovuWindow* w) {
             XEvent event{};
             event.xcrossing.type = EnterNotify;
             event.xcrossing.root = DefaultRootWindow(peer_);
             event.xcrossing.same_screen = True;
             sendToWindow(w, event);
         },
         0},
        // The key press goes on to its character: char mods, then char.
        {"key", [](TovuWindow* w) { tovuSetKeyCallback(w, destroyIt); }, press, 0},
        {"char mods", [](TovuWindow* w) { tovuSetCharModsCallback(w, destroyIt); }, press, 1},
        {"char", [](TovuWindow* w) { tovuSetCharCallback(w, destroyIt); }, press, 2},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TovuWindow* window = openWindow();
        ASSERT_NE(window, nullptr);
        // Lets the events from opening the window drain while no callback is recording, so they
        // cannot appear in seen.
        pumpFor(100);
        // Must come before arm, which replaces one of these callbacks; the other way round, note
        // would overwrite destroyIt.
        setEveryCallback(window, note);
        seen.clear();
        destroyed = nullptr;
        c.arm(window);

        c.send(window);
        EXPECT_TRUE(pumpUntil([] { return destroyed != nullptr; })) << "the callback never ran";
        // The wait above stops as soon as the window is destroyed, so this extra time lets any
        // later callback show up in seen.
        pumpFor(50);
        // For "char", earlier is 2 (key, then char mods), giving "late callback", "late callback",
        // "destroying".
        std::vector<std::string> expected(c.earlier, "late callback");
        expected.push_back("destroying");
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(_tovu.windowListHead, nullptr);
        // Reached with a window only if the list is not empty, as when the callback never ran;
        // after a successful destroy, window dangles and must not be passed on.
        if (_tovu.windowListHead) tovuDestroyWindow(window);
    }
}

}  // namespace

// Event processing on a real Xvfb with openbox: keys and auto-repeat, mouse buttons, wheel,
// motion, window events, the disabled cursor, waiting and the empty event.
#include "x11/event_log.h"

#include "support/event_times.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <thread>

namespace {

// Each test opens its windows, causes input either with run() commands or with events sent over
// peer_, a client connection separate from the library's, and then compares the lines that the
// callbacks left in gLog. The separate connection matters: what the server holds can be read
// without asking the library.
class EventsTest : public X11EventsTest {
protected:
    void SetUp() override {
        X11EventsTest::SetUp();
        // A fatal assertion in the base class ends just that SetUp(), not this one, so the failure
        // has to be tested before the library is started.
        if (HasFatalFailure()) return;
        startLibrary();
    }

    // Makes the server send a fake release before each repeated press, as servers without
    // detectable auto-repeat do, and makes the library treat it so.
    void useFakeRepeatReleases() {
        // The setting is kept per client, so it has to go through the library's own connection.
        // Sent over peer_, it would leave the key events of the library unchanged.
        Bool supported = False;
        XkbSetDetectableAutoRepeat(tovuGetX11Display(), False, &supported);
        XSync(tovuGetX11Display(), False);
        // The call above stores its answer in a local variable, so the library's own flag has to
        // be brought in line by hand. With the flag still true, the filter would stay off and the
        // fake releases would be reported.
        _tovu.x11.xkb.detectable = false;
    }

    // Fields not set here stay zero, so the event carries no modifiers. The caller picks the time
    // stamp because that is what the auto-repeat filter compares.
    XEvent keyEvent(TovuWindow* window, int type, KeyCode code, unsigned long time) {
        XEvent event{};
        event.xkey.type = type;
        event.xkey.window = xid(window);
        event.xkey.root = DefaultRootWindow(peer_);
        event.xkey.keycode = code;
        event.xkey.time = time;
        event.xkey.same_screen = True;
        return event;
    }
};

TEST_F(EventsTest, KeyPressAndReleaseReachTheWindow) {
    TovuWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    run("xdotool key a");
    EXPECT_EQ(collect({"key"}, 2), (std::vector<std::string>{keyEv(TOVU_KEY_A, TOVU_PRESS),
                                                             keyEv(TOVU_KEY_A, TOVU_RELEASE)}));
    EXPECT_EQ(tovuGetKey(window, TOVU_KEY_A), TOVU_RELEASE);
}

// One press, repeats, one release: with the server reporting repeats itself and with fake
// release/press pairs that the 20 ms filter has to join.
// Keys and clicks injected at known times and dispatched late: each callback's event time lies
// within its injection (the server's stamp, on this machine's monotonic clock), before its
// dispatch, and the times never decrease. The errors are printed for the record.
TEST_F(EventsTest, EventTimesAreWhenTheServerStampedTheInput) {
    TovuWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    movePointer(window, 100, 100);
    pumpFor(100);
    static EventTimeLog times;
    times = EventTimeLog{};
    tovuSetKeyCallback(window, [](TovuWindow*, int, int, int, int) { times.record(); });
    tovuSetMouseButtonCallback(window, [](TovuWindow*, int, int, int) { times.record(); });
    EXPECT_EQ(tovuGetEventTime(), 0.0);
    for (int i = 0; i < 10; i++) {
        SCOPED_TRACE(i);
        times.clear();
        const double before = tovuGetTime();
        run(i % 2 ? "xdotool click 1" : "xdotool key a");
        XSync(peer_, False);
        const double after = tovuGetTime();
        // Dispatched well after the input happened.
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        ASSERT_TRUE(pumpUntil([] { return times.size() >= 2; }));
        times.check(before, after, 0.002, 0.1);
    }
    times.print("X11");
    EXPECT_EQ(tovuGetEventTime(), 0.0);
}

// One press, repeats, one release: with the server reporting repeats itself and with fake
// release/press pairs that the 20 ms filter has to join.
TEST_F(EventsTest, HeldKeyGivesRepeatsAndOneRelease) {
    // The order of the passes matters: useFakeRepeatReleases() changes the library's connection
    // and is not undone, so the detectable pass has to come first.
    for (bool fakeReleases : {false, true}) {
        SCOPED_TRACE(fakeReleases ? "fake releases, filter on" : "detectable auto-repeat");
        TovuWindow* window = openWindow();
        ASSERT_NE(window, nullptr);
        if (fakeReleases)
            useFakeRepeatReleases();
        else
            ASSERT_TRUE(_tovu.x11.xkb.detectable) << "Xvfb grants detectable auto-repeat";
        // The delay is 150 ms and the rate 40 per second. A key held for 700 ms can thus repeat
        // about (700 - 150) / 25 = 22 times, while the check below asks for just three repeats,
        // which leaves room for a slow machine.
        run("xset r rate 150 40");

        run("xdotool keydown a");
        pumpFor(700);
        run("xdotool keyup a");
        std::vector<std::string> keys = collect({"key"}, 3);

        // Five lines are the press, three repeats and the release. The check is fatal because
        // front() and back() need a vector that is not empty.
        ASSERT_GE(keys.size(), 5u);
        EXPECT_EQ(keys.front(), keyEv(TOVU_KEY_A, TOVU_PRESS));
        EXPECT_EQ(keys.back(), keyEv(TOVU_KEY_A, TOVU_RELEASE));
        // Everything between the first and last line has to be a repeat. A fake pair that was not
        // joined would show up here as a release followed by a press.
        for (size_t i = 1; i + 1 < keys.size(); i++)
            EXPECT_EQ(keys[i], keyEv(TOVU_KEY_A, TOVU_REPEAT)) << "line " << i;

        // The second pass needs a fresh window with no key held and an empty log, or lines of the
        // first pass would be counted again.
        tovuDestroyWindow(window);
        gLog.clear();
    }
}

// A real release and a press 60 ms later stay two key strokes, also with the filter on.
TEST_F(EventsTest, ReleaseFollowedLaterByPressIsNotARepeat) {
    TovuWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    useFakeRepeatReleases();
    // 60 ms is three times the filter's limit of 20 ms, so a small delay on the way does not bring
    // the pair near the limit.
    run("xdotool key --delay 60 a a");
    EXPECT_EQ(
        collect({"key"}, 4),
        (std::vector<std::string>{keyEv(TOVU_KEY_A, TOVU_PRESS), keyEv(TOVU_KEY_A, TOVU_RELEASE),
                                  keyEv(TOVU_KEY_A, TOVU_PRESS), keyEv(TOVU_KEY_A, TOVU_RELEASE)}));
}

// The filter's time rule, with server time stamps chosen by the test (synthetic events).
TEST_F(EventsTest, AutoRepeatFilterJoinsOnlyCloseSameKeyPairs) {
    // The two times are the server time stamps of the release and of the press after it. joined
    // says whether the pair has to come out as one repeat.
    struct Case {
        const char* name;
        bool detectable;
        unsigned long releaseTime, pressTime;
        bool joined;
    };
    // With the filter on, the results match an unsigned 32-bit difference that is strictly below
    // 20. 1005 - 1000 = 5 joins and 1020 - 1000 = 20 does not. 0xFFFFFFF6 is 10 before the wrap,
    // so a press at 3 is 13 ms later and joins. 990 - 1000 wraps to 4294967286 and stays apart.
    // The last case repeats the first one's times with the filter off.
    const Case cases[] = {
        {"5 ms apart", false, 1000, 1005, true},
        {"exactly 20 ms apart", false, 1000, 1020, false},
        {"across the 32-bit wrap of server time", false, 0xFFFFFFF6ul, 3, true},
        {"press before release", false, 1000, 990, false},
        {"detectable auto-repeat: no filter", true, 1000, 1005, false},
    };
    TovuWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    const KeyCode code = XKeysymToKeycode(peer_, XK_a);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _tovu.x11.xkb.detectable = c.detectable;
        // The key has to be down before the pair arrives, since a joined pair counts as a repeat
        // of a key that is already held.
        sendToWindow(window, keyEvent(window, KeyPress, code, 500));
        ASSERT_TRUE(pumpUntil([] { return logOf({"key"}).size() == 1; }));
        // Both halves leave together, so the release finds the press queued behind it.
        XEvent release = keyEvent(window, KeyRelease, code, c.releaseTime);
        XEvent press = keyEvent(window, KeyPress, code, c.pressTime);
        XSendEvent(peer_, xid(window), False, NoEventMask, &release);
        XSendEvent(peer_, xid(window), False, NoEventMask, &press);
        // XSendEvent leaves its request in Xlib's output buffer. The sync sends both and waits
        // until the server has handled them, so the pair is complete before the library is pumped
        // again.
        XSync(peer_, False);

        // The first press is logged in both outcomes. A joined pair adds one line, a separate one
        // adds two.
        std::vector<std::string> expected{keyEv(TOVU_KEY_A, TOVU_PRESS)};
        if (c.joined) {
            expected.push_back(keyEv(TOVU_KEY_A, TOVU_REPEAT));
        } else {
            expected.push_back(keyEv(TOVU_KEY_A, TOVU_RELEASE));
            expected.push_back(keyEv(TOVU_KEY_A, TOVU_PRESS));
        }
        EXPECT_EQ(collect({"key"}, expected.size()), expected);

        // Both outcomes leave the key down. This release has no press behind it, so it counts as
        // real and puts the key up; without it the next case's first press would come as a repeat.
        sendToWindow(window, keyEvent(window, KeyRelease, code, 5000));
        pumpUntil([&] { return tovuGetKey(window, TOVU_KEY_A) == TOVU_RELEASE; });
        gLog.clear();
    }
}

TEST_F(EventsTest, MouseButtonsMapToCoreIndices) {
    TovuWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    // xdotool clicks wherever the pointer is, so it has to be over the window first.
    movePointer(window, 100, 100);
    // One command line keeps the clicks in order. X counts the middle button as 2 and the right
    // one as 3, while the library has them as 2 and 1, so these two come out swapped. X buttons 4
    // to 7 are the wheel, which is why 8 becomes 3 and 10 becomes 5. The last click is made with
    // shift held, to see the modifier in both of its lines.
    run("xdotool click 1 click 2 click 3 click 8 click 10 keydown shift click 1 keyup shift");
    EXPECT_EQ(collect({"mouse"}, 12),
              (std::vector<std::string>{
                  mouseEv(0, TOVU_PRESS), mouseEv(0, TOVU_RELEASE), mouseEv(2, TOVU_PRESS),
                  mouseEv(2, TOVU_RELEASE), mouseEv(1, TOVU_PRESS), mouseEv(1, TOVU_RELEASE),
                  mouseEv(3, TOVU_PRESS), mouseEv(3, TOVU_RELEASE), mouseEv(5, TOVU_PRESS),
                  mouseEv(5, TOVU_RELEASE), mouseEv(0, TOVU_PRESS, TOVU_MOD_SHIFT),
                  mouseEv(0, TOVU_RELEASE, TOVU_MOD_SHIFT)}));
    EXPECT_TRUE(logOf({"scroll"}).empty());
}

// Caps Lock and Num Lock toggled by real key events: their bits reach the key, character and
// button callbacks only while the window has asked for them, and go again when they are off.
TEST_F(EventsTest, LockKeyBitsOnlyWithTheMode) {
    TovuWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    movePointer(window, 100, 100);
    constexpr int kLocks = TOVU_MOD_CAPS_LOCK | TOVU_MOD_NUM_LOCK;
    EXPECT_EQ(tovuGetInputMode(window, TOVU_LOCK_KEY_MODS), TOVU_FALSE);
    run("xdotool key Caps_Lock key Num_Lock");
    collect({"key"}, 4);
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "mode on" : "mode off");
        tovuSetInputMode(window, TOVU_LOCK_KEY_MODS, on);
        EXPECT_EQ(tovuGetInputMode(window, TOVU_LOCK_KEY_MODS), on ? TOVU_TRUE : TOVU_FALSE);
        gLog.clear();
        run("xdotool key x click 1");
        const int mods = on ? kLocks : 0;
        // Caps Lock makes the letter upper case.
        EXPECT_EQ(collect({"key", "charmods", "mouse"}, 5),
                  (std::vector<std::string>{
                      keyEv(TOVU_KEY_X, TOVU_PRESS, mods), charModsEv('X', mods),
                      keyEv(TOVU_KEY_X, TOVU_RELEASE, mods), mouseEv(0, TOVU_PRESS, mods),
                      mouseEv(0, TOVU_RELEASE, mods)}));
    }
    // Both locks off again: no bits even with the mode on.
    run("xdotool key Caps_Lock key Num_Lock");
    collect({"key"}, 4);
    gLog.clear();
    run("xdotool key x");
    EXPECT_EQ(collect({"key"}, 2), (std::vector<std::string>{keyEv(TOVU_KEY_X, TOVU_PRESS),
                                                             keyEv(TOVU_KEY_X, TOVU_RELEASE)}));
}

TEST_F(EventsTest, ButtonBeyondTheCoreRangeIsDropped) {
    TovuWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    // Xvfb has ten buttons; 13 can only come as a synthetic event. Button 9 behind it shows
    // that the events were processed.
    for (unsigned int button : {13u, 9u}) {
        XEvent event{};
        event.xbutton.type = ButtonPress;
        event.xbutton.button = button;
        event.xbutton.same_screen = True;
        sendToWindow(window, event);
    }
    EXPECT_EQ(collect({"mouse"}, 1), (std::vector<std::string>{mouseEv(4, TOVU_PRESS)}));
}

TEST_F(EventsTest, WheelButtonsGiveUnitScrollStepsOnly) {
    TovuWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    movePointer(window, 100, 100);
    // A click is a press and a release, but a wheel step may be counted once. If releases scrolled
    // too, the second line would repeat the first. Buttons 4 and 5 give y steps of 1 and -1,
    // buttons 6 and 7 give x steps of 1 and -1.
    run("xdotool click 4 click 5 click 6 click 7");
    EXPECT_EQ(collect({"scroll"}, 4), (std::vector<std::string>{scrollEv(0, 1), scrollEv(0, -1),
                                                                scrollEv(1, 0), scrollEv(-1, 0)}));
    EXPECT_TRUE(logOf({"mouse"}).empty());
}

TEST_F(EventsTest, MotionEnterAndLeave) {
    TovuWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    // The pointer is parked outside the window so that the move below really enters it. The short
    // pump then takes in what this move still causes, before the log is cleared.
    run("xdotool mousemove --sync 1200 1000");
    pumpFor(100);
    gLog.clear();

    movePointer(window, 10, 20);
    // Waiting for one position before moving on keeps the two moves apart, so both have to be seen
    // and their order is fixed.
    ASSERT_TRUE(pumpUntil([] { return logOf({"cursor 10 20"}).size() == 1; }));
    movePointer(window, 37, 41);
    ASSERT_TRUE(pumpUntil([] { return logOf({"cursor 37 41"}).size() == 1; }));
    run("xdotool mousemove --sync 1200 1000");
    ASSERT_TRUE(pumpUntil([] { return logOf({"enter 0"}).size() == 1; }));

    EXPECT_EQ(logOf({"enter"}), (std::vector<std::string>{"enter 1", "enter 0"}));
    // Positions are window coordinates, reported once per event and in order.
    std::vector<std::string> motion = logOf({"cursor"});
    // The positions after the first two are left open. The fatal check protects the indexing
    // below.
    ASSERT_GE(motion.size(), 2u);
    EXPECT_EQ(motion[0], cursorEv(10, 20));
    EXPECT_EQ(motion[1], cursorEv(37, 41));
}

TEST_F(EventsTest, FocusChangesOfNormalModeOnly) {
    TovuWindow* first = openWindow(320, 240, "first");
    ASSERT_NE(first, nullptr);
    // The user pointer puts a name into the focus lines, which tells the two windows apart in one
    // shared log. The cast is needed because the user pointer is not const.
    tovuSetWindowUserPointer(first, const_cast<char*>("first"));
    TovuWindow* second = openWindow(320, 240, "second");
    ASSERT_NE(second, nullptr);
    tovuSetWindowUserPointer(second, const_cast<char*>("second"));

    focusWindow(first);
    // The gain is logged after the loss, so once it is there both lines are complete.
    ASSERT_TRUE(pumpUntil([] { return logOf({"focus 1 first"}).size() == 1; }));
    EXPECT_EQ(logOf({"focus"}), (std::vector<std::string>{"focus 0 second", "focus 1 first"}));

    // A focus change caused by a grab (a window manager's keyboard grab) changes nothing.
    gLog.clear();
    XEvent grab{};
    grab.xfocus.type = FocusOut;
    grab.xfocus.mode = NotifyGrab;
    grab.xfocus.detail = NotifyNonlinear;
    sendToWindow(first, grab);
    // That nothing happens can only be shown by waiting a fixed time, since there is no line to
    // wait for.
    pumpFor(200);
    EXPECT_TRUE(logOf({"focus"}).empty());
    EXPECT_EQ(_tovu.focusedWindow, first);

    // The same event in normal mode does count.
    grab.xfocus.mode = NotifyNormal;
    // The server's input focus has not moved; the library goes by the event alone. That is why
    // focusedWindow becomes null below although the window still has the real focus.
    sendToWindow(first, grab);
    EXPECT_EQ(collect({"focus"}, 1), (std::vector<std::string>{"focus 0 first"}));
    EXPECT_EQ(_tovu.focusedWindow, nullptr);
}

TEST_F(EventsTest, FocusLossReleasesHeldKeysOnce) {
    TovuWindow* first = openWindow(320, 240, "first");
    ASSERT_NE(first, nullptr);
    TovuWindow* second = openWindow(320, 240, "second");
    ASSERT_NE(second, nullptr);
    focusWindow(first);
    gLog.clear();

    // The focus change may take longer than the repeat delay on a loaded machine (an earlier
    // test shortens it to 150 ms), and a repeat would send the held key to the other window.
    run("xset r off");
    // The setting is the server's and outlives the test. A destructor turns repeat back on even
    // when a fatal assertion leaves the test early, and the display name is stored because the
    // destructor cannot call the fixture's display().
    struct RepeatBack {
        std::string display;
        ~RepeatBack() { runOn(display, "xset r on"); }
    } repeatBack{display()};

    run("xdotool keydown a");
    // The press has to be processed before the focus moves, or there would be no held key to
    // release.
    ASSERT_TRUE(pumpUntil([&] { return tovuGetKey(first, TOVU_KEY_A) == TOVU_PRESS; }));
    focusWindow(second);
    EXPECT_EQ(tovuGetKey(first, TOVU_KEY_A), TOVU_RELEASE);
    // The real release reaches the other window, for which the key was never down.
    run("xdotool keyup a");
    pumpFor(200);
    // Two lines in all: the press, and the release made up at the focus loss. The later real
    // release must not add a third.
    EXPECT_EQ(logOf({"key"}), (std::vector<std::string>{keyEv(TOVU_KEY_A, TOVU_PRESS),
                                                        keyEv(TOVU_KEY_A, TOVU_RELEASE)}));
}

// Only what changed is reported: a move gives a position, a resize a framebuffer size and then
// a window size.
TEST_F(EventsTest, ConfigureNotifyReportsWhatChanged) {
    TovuWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    // Events from mapping and placing the window have to be through before its record is read,
    // because the cases start from these values.
    pumpFor(200);
    gLog.clear();
    const int x = window->x11.xpos, y = window->x11.ypos;
    const int w = window->x11.width, h = window->x11.height;
    struct Case {
        const char* name;
        int x, y, width, height;
        std::vector<std::string> expected;
    };
    // The cases build on each other and their order counts: each is compared with what the one
    // before left in the library's record. The third repeats the second's values and so expects no
    // lines.
    const Case cases[] = {
        {"move only", x + 15, y + 7, w, h, {strf("pos %d %d", x + 15, y + 7)}},
        {"resize only",
         x + 15,
         y + 7,
         w + 10,
         h + 20,
         {strf("fbsize %d %d", w + 10, h + 20), strf("size %d %d", w + 10, h + 20)}},
        {"nothing changed", x + 15, y + 7, w + 10, h + 20, {}},
        {"both",
         x,
         y,
         w,
         h,
         {strf("fbsize %d %d", w, h), strf("size %d %d", w, h), strf("pos %d %d", x, y)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XEvent event{};
        event.xconfigure.type = ConfigureNotify;
        event.xconfigure.event = xid(window);
        event.xconfigure.x = c.x;
        event.xconfigure.y = c.y;
        event.xconfigure.width = c.width;
        event.xconfigure.height = c.height;
        sendToWindow(window, event);
        EXPECT_EQ(collect({"pos", "size", "fbsize"}, c.expected.size()), c.expected);
        gLog.clear();
    }

    // A real resize through the window manager.
    run(strf("xdotool windowsize --sync %lu 400 300", xid(window)));
    std::vector<std::string> sizes = collect({"size", "fbsize"}, 2);
    EXPECT_EQ(sizes, (std::vector<std::string>{"fbsize 400 300", "size 400 300"}));
}

TEST_F(EventsTest, IconifyAndRestoreThroughTheWindowManager) {
    TovuWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    run(strf("xdotool windowminimize --sync %lu", xid(window)));
    ASSERT_TRUE(pumpUntil([] { return logOf({"iconify"}).size() == 1; }));
    // Activating a minimized window makes the window manager restore it; -i says that the window
    // is given by number.
    run(strf("wmctrl -i -a %lu", xid(window)));
    ASSERT_TRUE(pumpUntil([] { return logOf({"iconify"}).size() == 2; }));
    EXPECT_EQ(logOf({"iconify"}), (std::vector<std::string>{"iconify 1", "iconify 0"}));
}

TEST_F(EventsTest, ExposeAsksForARefresh) {
    TovuWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    // The window's first exposures have to be processed before the log is cleared, or one of them
    // could pass for the refresh asked for below.
    pumpFor(200);
    gLog.clear();
    // A width and height of zero reach to the window's far edges, and True asks the server for
    // Expose events on the cleared area.
    XClearArea(peer_, xid(window), 0, 0, 0, 0, True);
    XSync(peer_, False);
    EXPECT_EQ(collect({"refresh"}, 1), (std::vector<std::string>{"refresh"}));
}

TEST_F(EventsTest, DeleteWindowRequestSetsTheCloseFlag) {
    TovuWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(tovuWindowShouldClose(window), 0);
    // This asks the window manager for a polite close, so the window gets a request and is not
    // destroyed. It can still be queried afterwards.
    run(strf("wmctrl -i -c %lu", xid(window)));
    EXPECT_EQ(collect({"close"}, 1), (std::vector<std::string>{"close"}));
    EXPECT_EQ(tovuWindowShouldClose(window), 1);
}

TEST_F(EventsTest, PingIsAnsweredOnTheRootWindow) {
    TovuWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(_tovu.x11.NET_WM_PING, None) << "openbox lists _NET_WM_PING";
    const Window root = DefaultRootWindow(peer_);
    // The answer is sent to the root window, and the server passes it on to clients that selected
    // a matching mask there. Without this line peer_ would wait in vain.
    XSelectInput(peer_, root, SubstructureNotifyMask);

    XEvent ping{};
    ping.xclient.type = ClientMessage;
    ping.xclient.message_type = XInternAtom(peer_, "WM_PROTOCOLS", False);
    ping.xclient.format = 32;
    ping.xclient.data.l[0] = static_cast<long>(XInternAtom(peer_, "_NET_WM_PING", False));
    // An arbitrary value that has to come back unchanged, so the answer can be told from other
    // messages on the root window.
    ping.xclient.data.l[1] = 4242;
    ping.xclient.data.l[2] = static_cast<long>(xid(window));
    sendToWindow(window, ping);

    // One poll is enough: the answer leaves from inside event processing.
    bool answered = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!answered && std::chrono::steady_clock::now() < end) {
        tovuPollEvents();
        // The mask also brings events about other windows, so the queue is emptied and each event
        // compared. XPending is asked first because XNextEvent blocks on an empty queue.
        while (XPending(peer_)) {
            XEvent event;
            XNextEvent(peer_, &event);
            if (event.type == ClientMessage && event.xclient.window == root &&
                event.xclient.data.l[0] == ping.xclient.data.l[0] &&
                event.xclient.data.l[1] == 4242 &&
                event.xclient.data.l[2] == static_cast<long>(xid(window)))
                answered = true;
        }
        sleepMs(5);
    }
    EXPECT_TRUE(answered);
    // The ping is settled inside the library; no callback may hear of it.
    EXPECT_TRUE(gLog.empty());
}

TEST_F(EventsTest, DisabledCursorIsRecentredAndGivesDeltas) {
    TovuWindow* window = openWindow(320, 240);
    ASSERT_NE(window, nullptr);
    // This is the start of the virtual position and also the place the pointer has to return to at
    // the end.
    movePointer(window, 50, 60);
    pumpFor(100);
    gLog.clear();

    tovuSetInputMode(window, TOVU_CURSOR, TOVU_CURSOR_DISABLED);
    // Asks the server for the real pointer position in window coordinates, over peer_. The
    // library's own answer would be the virtual position while the cursor is disabled.
    auto pointer = [&] {
        Window root, child;
        int rx, ry, x = -1, y = -1;
        unsigned int mask;
        XQueryPointer(peer_, xid(window), &root, &child, &rx, &ry, &x, &y, &mask);
        return std::pair<int, int>(x, y);
    };
    pumpFor(200);
    // Half of 320 by 240.
    EXPECT_EQ(pointer(), (std::pair<int, int>(160, 120)));
    // The motion caused by the library's own warps is not reported.
    EXPECT_TRUE(logOf({"cursor"}).empty());

    // The real pointer goes from 160,120 to 170,125, and the difference is added to the virtual
    // position: 50 + 10 and 60 + 5 give 60,65. The second move starts from the centre again and
    // gives 70,70.
    run("xdotool mousemove_relative --sync 10 5");
    ASSERT_TRUE(pumpUntil([] { return !logOf({"cursor"}).empty(); }));
    // The library needs a poll to warp the pointer back before the next move starts.
    pumpFor(150);
    EXPECT_EQ(pointer(), (std::pair<int, int>(160, 120))) << "re-centred after the poll";
    run("xdotool mousemove_relative --sync 10 5");
    ASSERT_TRUE(pumpUntil([] { return logOf({"cursor"}).size() >= 2; }));
    pumpFor(150);
    EXPECT_EQ(logOf({"cursor"}), (std::vector<std::string>{cursorEv(60, 65), cursorEv(70, 70)}));
    double vx = 0, vy = 0;
    tovuGetCursorPos(window, &vx, &vy);
    EXPECT_EQ(vx, 70);
    EXPECT_EQ(vy, 70);

    // Back to normal: the pointer returns to where it was before.
    tovuSetInputMode(window, TOVU_CURSOR, TOVU_CURSOR_NORMAL);
    pumpFor(150);
    EXPECT_EQ(pointer(), (std::pair<int, int>(50, 60)));
    tovuGetCursorPos(window, &vx, &vy);
    EXPECT_EQ(vx, 50);
    EXPECT_EQ(vy, 60);
}

// In raw mode a disabled cursor moves by the device's motion (XInput 2 raw events, selected on
// the root only while needed), not by where the pointer went: a warp by another client moves the
// pointer without any device motion, and moves the virtual position only outside raw mode.
TEST_F(EventsTest, RawMotionMovesTheDisabledCursorByTheDevicesMotion) {
    ASSERT_TRUE(tovuRawMouseMotionSupported());
    TovuWindow* window = openWindow(320, 240);
    ASSERT_NE(window, nullptr);
    movePointer(window, 50, 60);
    pumpFor(100);
    tovuSetInputMode(window, TOVU_RAW_MOUSE_MOTION, TOVU_TRUE);
    EXPECT_FALSE(_tovu.x11.xi.rawMotionSelected) << "selected before the cursor is disabled";
    tovuSetInputMode(window, TOVU_CURSOR, TOVU_CURSOR_DISABLED);
    EXPECT_TRUE(_tovu.x11.xi.rawMotionSelected);
    pumpFor(200);
    gLog.clear();

    run("xdotool mousemove_relative --sync 10 5");
    ASSERT_TRUE(pumpUntil([] { return !logOf({"cursor"}).empty(); }));
    pumpFor(150);
    run("xdotool mousemove_relative --sync -- -4 7");
    ASSERT_TRUE(pumpUntil([] { return logOf({"cursor"}).size() >= 2; }));
    pumpFor(150);
    EXPECT_EQ(logOf({"cursor"}), (std::vector<std::string>{cursorEv(60, 65), cursorEv(56, 72)}));

    for (bool raw : {true, false}) {
        SCOPED_TRACE(raw ? "raw" : "not raw");
        tovuSetInputMode(window, TOVU_RAW_MOUSE_MOTION, raw);
        pumpFor(100);
        gLog.clear();
        XWarpPointer(peer_, None, xid(window), 0, 0, 0, 0, 200, 150);
        XSync(peer_, False);
        pumpFor(300);
        EXPECT_EQ(logOf({"cursor"}).empty(), raw);
    }

    tovuSetInputMode(window, TOVU_RAW_MOUSE_MOTION, TOVU_TRUE);
    tovuSetInputMode(window, TOVU_CURSOR, TOVU_CURSOR_NORMAL);
    EXPECT_FALSE(_tovu.x11.xi.rawMotionSelected) << "still selected in the normal mode";
}

TEST_F(EventsTest, DisabledCursorWithoutFocusReportsNoMotion) {
    TovuWindow* first = openWindow(320, 240, "first");
    ASSERT_NE(first, nullptr);
    TovuWindow* second = openWindow(320, 240, "second");
    ASSERT_NE(second, nullptr);
    // Mode stored while the window has no focus; nothing is grabbed.
    tovuSetInputMode(first, TOVU_CURSOR, TOVU_CURSOR_DISABLED);
    // The windows are moved apart so that the pointer is over the first one and not over the
    // second, which has the focus.
    run(strf("xdotool windowmove --sync %lu 0 0 windowmove --sync %lu 600 0", xid(first),
             xid(second)));
    pumpFor(200);
    gLog.clear();
    movePointer(first, 30, 30);
    movePointer(first, 60, 70);
    pumpFor(200);
    EXPECT_TRUE(logOf({"cursor"}).empty());
    // Shows that moving the pointer did not move the focus, so the missing motion is tested under
    // the right condition.
    EXPECT_EQ(_tovu.focusedWindow, second);
}

TEST_F(EventsTest, HiddenCursorIsDefinedAgainOnEnter) {
    TovuWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    movePointer(window, 100, 100);
    tovuSetInputMode(window, TOVU_CURSOR, TOVU_CURSOR_HIDDEN);
    pumpFor(150);
    EXPECT_TRUE(shownCursor(peer_).invisible());

    // Another client puts the default back while the pointer is outside.
    run("xdotool mousemove --sync 1200 1000");
    // The cursor is an attribute of the window on the server and any client may change it. The
    // library is not told, so it has to set the cursor again at the next enter event.
    XUndefineCursor(peer_, xid(window));
    XSync(peer_, False);
    pumpFor(100);
    EXPECT_FALSE(shownCursor(peer_).invisible());
    movePointer(window, 100, 100);
    pumpFor(150);
    EXPECT_TRUE(shownCursor(peer_).invisible());
}

TEST_F(EventsTest, WaitEventsBlocksUntilAnEventArrives) {
    TovuWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    // Events left over from opening the window would make tovuWaitEvents() return at once.
    pumpFor(300);
    gLog.clear();

    // The thread uses peer_ while the main thread waits on the library's connection. The main
    // thread leaves peer_ alone until join(), so no connection is used by two threads at once.
    std::thread sender([&] {
        sleepMs(300);
        XClearArea(peer_, xid(window), 0, 0, 0, 0, True);
        XSync(peer_, False);
    });
    const auto start = std::chrono::steady_clock::now();
    tovuWaitEvents();
    const auto waited = std::chrono::steady_clock::now() - start;
    sender.join();
    // The thread may start its 300 ms sleep before the start time is taken, so 50 ms are allowed
    // for that.
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    EXPECT_LT(waited, std::chrono::seconds(3));
    // The wait may return for an event that logs nothing, so pumping goes on until there is a
    // line.
    pumpUntil([] { return !gLog.empty(); }, 1000);
    EXPECT_EQ(gLog, (std::vector<std::string>{"refresh"}));
}

TEST_F(EventsTest, EmptyEventFromAnotherThreadWakesWaitEvents) {
    TovuWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    pumpFor(300);
    gLog.clear();

    std::thread poster([] {
        sleepMs(300);
        tovuPostEmptyEvent();
    });
    const auto start = std::chrono::steady_clock::now();
    tovuWaitEvents();
    const auto waited = std::chrono::steady_clock::now() - start;
    poster.join();
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    EXPECT_LT(waited, std::chrono::seconds(3));
    pumpFor(100);
    // The empty event ends the wait without calling any of the logging callbacks.
    EXPECT_TRUE(gLog.empty());
}

// A callback that destroys its window in the middle of an event leaves the rest of the event
// alone (no use of the freed record).
TEST_F(EventsTest, CallbackMayDestroyItsWindow) {
    TovuWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    // A lambda passed as a plain function pointer cannot capture, so the callback reaches this
    // variable through static storage.
    static TovuWindow* doomed;
    doomed = window;
    tovuSetKeyCallback(window, [](TovuWindow* w, int, int, int, int) {
        logLine("destroying");
        tovuDestroyWindow(w);
        doomed = nullptr;
    });
    // The key's release is still to come when the press destroys the window. It must find no
    // window and log nothing, so one line is left.
    run("xdotool key a");
    ASSERT_TRUE(pumpUntil([] { return doomed == nullptr; }));
    pumpFor(100);
    EXPECT_EQ(gLog, (std::vector<std::string>{"destroying"}));
}

}  // namespace

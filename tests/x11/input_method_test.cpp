// Text input through a real input method server: ibus-daemon with its XIM front end (ibus-x11)
// in a D-Bus session of its own, on Xvfb with openbox. Xlib talks to it over the XIM protocol,
// so key presses travel to the server and come back, forwarded or committed.
#include "support/error_log.h"
#include "x11/event_log.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The pids that a process started directly (Linux lists them per thread).
std::vector<pid_t> childrenOf(pid_t pid) {
    std::vector<pid_t> out;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir) return out;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::istringstream list(readFile(tasks + "/" + entry->d_name + "/children"));
        pid_t child;
        while (list >> child) out.push_back(child);
    }
    closedir(dir);
    return out;
}

// ibus with its XIM server on one display: dbus-run-session starts the bus and ibus-daemon, which
// starts ibus-x11. ibus-daemon makes itself a process group of its own, so that group is
// stopped as well as the launcher's.
class Ibus {
public:
    // Empty when ibus runs and has claimed its XIM server selection; otherwise why not.
    std::string start(const std::string& display, Display* peer) {
        char dir[] = "/tmp/tovu-ibus-XXXXXX";
        if (!mkdtemp(dir)) return "no temporary directory";
        dir_ = dir;
        log_ = dir_ + "/ibus.log";
        // Configuration and caches in the test's own directory, no accessibility bus, and
        // neither panel nor emoji helper: only the daemon and its XIM server.
        session_ =
            ChildProcess::spawn({"dbus-run-session", "--", "ibus-daemon", "--xim", "--replace",
                                 "--single", "--panel=disable", "--emoji-extension=disable"},
                                display,
                                {"XDG_CONFIG_HOME=" + dir_, "XDG_CACHE_HOME=" + dir_,
                                 "NO_AT_BRIDGE=1", "GTK_A11Y=none", "GSETTINGS_BACKEND=memory"},
                                log_);

        // Xlib finds the server through the owner of its selection, "@server=" and the name.
        const Atom server = XInternAtom(peer, "@server=ibus", False);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            if (XGetSelectionOwner(peer, server) != None) return {};
            if (!session_.running()) break;
            sleepMs(20);
        }
        return session_.running()
                   ? "ibus-x11 claimed no XIM server selection within 15 s; log:\n" + readFile(log_)
                   : "dbus-run-session ibus-daemon --xim ended; log:\n" + readFile(log_);
    }

    // Switches the server's engine (ibus keeps one for all input contexts); the command finds
    // the daemon through the bus address it wrote under XDG_CONFIG_HOME.
    bool setEngine(const std::string& display, const std::string& name) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        const std::string command = "XDG_CONFIG_HOME='" + dir_ + "' ibus engine " + name;
        while (std::chrono::steady_clock::now() < deadline) {
            if (runOn(display, command) == 0 &&
                outputOn(display, "XDG_CONFIG_HOME='" + dir_ + "' ibus engine") == name + "\n")
                return true;
            sleepMs(50);
        }
        return false;
    }

    void stop() {
        if (session_.pid() > 0) {
            const std::vector<pid_t> daemons = childrenOf(session_.pid());
            for (pid_t daemon : daemons)
                if (getpgid(daemon) == daemon) kill(-daemon, SIGTERM);
            session_.stopGroup();
            for (pid_t daemon : daemons)
                if (getpgid(daemon) == daemon) kill(-daemon, SIGKILL);
        }
        if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
        dir_.clear();
    }
    ~Ibus() { stop(); }

private:
    ChildProcess session_;
    std::string dir_, log_;
};

class InputMethodTest : public X11EventsTest {
public:
    static void SetUpTestSuite() {
        X11EventsTest::SetUpTestSuite();
        if (!server_ || !server_->ok() || !haveProgram("ibus-daemon") ||
            !haveProgram("dbus-run-session"))
            return;
        X11Peer peer(server_->display());
        if (!peer.display()) {
            whyNot_ = "no connection to " + server_->display();
            return;
        }
        ibus_ = new Ibus;
        whyNot_ = ibus_->start(server_->display(), peer.display());
    }
    static void TearDownTestSuite() {
        delete ibus_;
        ibus_ = nullptr;
        X11EventsTest::TearDownTestSuite();
    }

protected:
    void SetUp() override {
        X11EventsTest::SetUp();
        if (HasFatalFailure()) return;
        if (!haveProgram("ibus-daemon") || !haveProgram("dbus-run-session"))
            GTEST_SKIP() << "ibus-daemon or dbus-run-session is not installed (tools/deps test)";
        if (!whyNot_.empty()) GTEST_SKIP() << "ibus does not run here: " << whyNot_;
        // Xlib picks the server from the locale modifiers, read when the library starts.
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("XMODIFIERS", "@im=ibus", 1);
    }
    void TearDown() override {
        X11EventsTest::TearDown();
        unsetenv("XMODIFIERS");
        run("setxkbmap us");
    }

    // The library's input method is the ibus server and not Xlib's built-in one, which
    // XOpenIM quietly returns when the named server cannot be reached: only the server offers
    // pre-edit through callbacks.
    static bool usesIbus() {
        XIMStyles* styles = nullptr;
        if (!_tovu.x11.inputMethod ||
            XGetIMValues(_tovu.x11.inputMethod, XNQueryInputStyle, &styles, nullptr) != nullptr ||
            !styles)
            return false;
        bool callbacks = false;
        for (unsigned short i = 0; i < styles->count_styles; i++)
            if (styles->supported_styles[i] & XIMPreeditCallbacks) callbacks = true;
        XFree(styles);
        return callbacks;
    }

    static inline Ibus* ibus_ = nullptr;
    static inline std::string whyNot_;
};

// What a test checks on the log of its typing: every press has one key event (a press that
// travels to the server and back is not a second press, nor a repeat), every character comes
// once and after the press of its key, and at the end no key is left down.
void expectTypedOnce(TovuWindow* window, const std::vector<unsigned int>& expected) {
    size_t keysDown = 0;
    std::vector<unsigned int> chars;
    for (const std::string& line : gLog) {
        EXPECT_EQ(line.find("repeat"), std::string::npos) << line;
        int key = 0, mods = 0;
        unsigned int cp = 0;
        char action[16] = {};
        if (std::sscanf(line.c_str(), "key %d %15s %d", &key, action, &mods) == 3 &&
            std::string(action) == "press" && key != TOVU_KEY_LEFT_SHIFT &&
            key != TOVU_KEY_RIGHT_SHIFT && key != TOVU_KEY_RIGHT_ALT)
            keysDown++;
        if (std::sscanf(line.c_str(), "char U+%X", &cp) == 1) {
            chars.push_back(cp);
            EXPECT_LE(chars.size(), keysDown)
                << "character U+" << std::hex << cp << " came before the press of its key";
        }
    }
    EXPECT_EQ(chars, expected);
    for (int key = TOVU_KEY_SPACE; key <= TOVU_KEY_LAST; key++) {
        EXPECT_NE(tovuGetKey(window, key), TOVU_PRESS) << "key " << key << " is still down";
    }
}

// Waits until every press has its release and the characters number count, then a little
// longer for anything that should not come.
void waitForTyping(size_t count) {
    pumpUntil([&] {
        size_t presses = 0, releases = 0;
        for (const std::string& line : logOf({"key"}))
            (line.find("release") != std::string::npos ? releases : presses)++;
        return presses > 0 && presses == releases && logOf({"char "}).size() >= count;
    });
    pumpFor(200);
}

// One typed key: what xdotool sends and what must come of it.
struct TypedKey {
    const char* keys;
    int key;  // token of the first key pressed
    std::vector<unsigned int> chars;
};

// ibus's German keyboard engine uses no key press itself: each one goes to the server and
// comes back to the client.
TEST_F(InputMethodTest, KeysHandedBackByTheServerGiveOneKeyEventAndTheirCharacters) {
    // ü and ö are on the German layout, so they reach the server as ordinary key presses.
    ASSERT_EQ(run("setxkbmap de"), 0);
    ASSERT_TRUE(ibus_->setEngine(display(), "xkb:de::deu"));
    startLibrary();
    TovuWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(usesIbus()) << "Xlib fell back to its built-in input method";
    ASSERT_NE(window->x11.inputContext, nullptr);

    const TypedKey cases[] = {
        {"a", TOVU_KEY_A, {'a'}},
        {"shift+a", TOVU_KEY_LEFT_SHIFT, {'A'}},
        {"Return", TOVU_KEY_ENTER, {}},
        {"udiaeresis", TOVU_KEY_LEFT_BRACKET, {0xFC}},
        {"odiaeresis", TOVU_KEY_SEMICOLON, {0xF6}},
        {"space", TOVU_KEY_SPACE, {' '}},
    };
    for (const TypedKey& c : cases) {
        SCOPED_TRACE(c.keys);
        gLog.clear();
        run(std::string("xdotool key ") + c.keys);
        waitForTyping(c.chars.size());
        std::vector<std::string> keys = logOf({"key"});
        ASSERT_FALSE(keys.empty());
        EXPECT_EQ(keys.front(), keyEv(c.key, TOVU_PRESS));
        expectTypedOnce(window, c.chars);
    }

    // Typed without pause, several presses are on their way to the server at once.
    gLog.clear();
    run("xdotool type --delay 1 'Grüße aus Köln'");
    const std::u32string text = U"Grüße aus Köln";
    waitForTyping(text.size());
    expectTypedOnce(window, std::vector<unsigned int>(text.begin(), text.end()));
}

// The server's compose engine takes the dead key and the next press and commits é itself: the
// text arrives only if the library passes the server's messages to Xlib.
TEST_F(InputMethodTest, TextCommittedByTheServerArrivesOnce) {
    ASSERT_EQ(run("setxkbmap us -variant intl"), 0);
    ASSERT_TRUE(ibus_->setEngine(display(), "xkb:us:intl:eng"));
    startLibrary();
    TovuWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    // A server named by the modifiers is opened with the first window, so that it knows the
    // window's input context before the first key press (a dead key here) reaches it.
    ASSERT_TRUE(usesIbus()) << "Xlib fell back to its built-in input method";
    ASSERT_NE(window->x11.inputContext, nullptr);

    run("xdotool key dead_acute");
    waitForTyping(0);
    EXPECT_EQ(logOf({"key"}), (std::vector<std::string>{keyEv(TOVU_KEY_APOSTROPHE, TOVU_PRESS),
                                                        keyEv(TOVU_KEY_APOSTROPHE, TOVU_RELEASE)}));
    expectTypedOnce(window, {});

    gLog.clear();
    run("xdotool key e");
    waitForTyping(1);
    EXPECT_EQ(logOf({"key"}), (std::vector<std::string>{keyEv(TOVU_KEY_E, TOVU_PRESS),
                                                        keyEv(TOVU_KEY_E, TOVU_RELEASE)}));
    EXPECT_EQ(logOf({"char"}), (std::vector<std::string>{charModsEv(0xE9), charEv(0xE9)}));
    expectTypedOnce(window, {0xE9});

    // A plain letter afterwards still comes back from the engine.
    gLog.clear();
    run("xdotool key a");
    waitForTyping(1);
    expectTypedOnce(window, {'a'});
}

}  // namespace

namespace {

// On-the-spot composition with ibus's XIM server: its compose engine shows a dead key as the
// composition ("preedit") until the next key commits the composed character.
class PreeditTest : public InputMethodTest {
protected:
    TovuWindow* openComposingWindow(bool withCallback) {
        if (run("setxkbmap us -variant intl") != 0) return nullptr;
        if (!ibus_->setEngine(display(), "xkb:us:intl:eng")) return nullptr;
        startLibrary();
        TovuWindow* window = openWindow();
        if (!window || !usesIbus()) return nullptr;
        if (withCallback) {
            tovuSetPreeditCallback(
                window, [](TovuWindow*, const char* text, int caret, int start, int length) {
                    logLine(strf("preedit '%s' %d %d %d", text, caret, start, length));
                });
        }
        return window;
    }
    static unsigned long styleOf(const TovuWindow* window) { return window->x11.inputStyle; }

    // Waits for the next composition call and answers its text ("" when none came).
    static std::string nextPreedit(size_t already) {
        pumpUntil([&] { return logOf({"preedit"}).size() > already; });
        const auto lines = logOf({"preedit"});
        return lines.size() > already ? lines[already] : "";
    }
};

TEST_F(PreeditTest, ADeadKeyIsShownAsTheCompositionUntilTheCharacterIsCommitted) {
    TovuWindow* window = openComposingWindow(true);
    ASSERT_NE(window, nullptr) << "ibus with its us intl engine is not the input method";
    EXPECT_EQ(styleOf(window), static_cast<unsigned long>(XIMPreeditCallbacks | XIMStatusNothing));

    run("xdotool key dead_acute");
    const std::string shown = nextPreedit(0);
    ASSERT_FALSE(shown.empty()) << "no composition shown";
    // ibus shows the dead key itself (U+00B4) with the caret after it and no segment.
    EXPECT_EQ(shown, "preedit '\xC2\xB4' 1 0 0");
    // Nothing is committed while the composition is shown.
    pumpFor(200);
    EXPECT_TRUE(logOf({"char"}).empty());

    run("xdotool key e");
    waitForTyping(1);
    // The composition ends (its empty call) before the committed text arrives, once.
    std::vector<std::string> order;
    for (const std::string& line : gLog)
        if (line.rfind("preedit", 0) == 0 || line.rfind("char ", 0) == 0) order.push_back(line);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[order.size() - 2], "preedit '' 0 0 0");
    EXPECT_EQ(order.back(), charEv(0xE9));
    expectTypedOnce(window, {0xE9});
}

TEST_F(PreeditTest, ResetAndFocusLossEndTheCompositionWithoutCommitting) {
    TovuWindow* window = openComposingWindow(true);
    ASSERT_NE(window, nullptr) << "ibus with its us intl engine is not the input method";

    run("xdotool key dead_acute");
    ASSERT_FALSE(nextPreedit(0).empty());
    tovuResetPreedit(window);
    EXPECT_EQ(logOf({"preedit"}).back(), "preedit '' 0 0 0");
    // The server dropped the dead key: the next letter is a plain one.
    gLog.clear();
    run("xdotool key e");
    waitForTyping(1);
    expectTypedOnce(window, {'e'});

    gLog.clear();
    run("xdotool key dead_acute");
    ASSERT_FALSE(nextPreedit(0).empty());
    TovuWindow* other = tovuCreateWindow(100, 100, "other", nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    focusWindow(other);
    const auto preedits = logOf({"preedit"});
    ASSERT_FALSE(preedits.empty());
    EXPECT_EQ(preedits.back(), "preedit '' 0 0 0");
    EXPECT_TRUE(logOf({"char"}).empty());
    tovuDestroyWindow(other);
}

TEST_F(PreeditTest, TextInputOffGivesPlainKeysAndNoComposition) {
    TovuWindow* window = openComposingWindow(true);
    ASSERT_NE(window, nullptr) << "ibus with its us intl engine is not the input method";

    tovuSetInputMode(window, TOVU_TEXT_INPUT, TOVU_FALSE);
    run("xdotool key dead_acute e a");
    waitForTyping(0);
    pumpFor(200);
    EXPECT_TRUE(logOf({"preedit"}).empty());
    EXPECT_TRUE(logOf({"char"}).empty());
    EXPECT_EQ(logOf({"key"}).size(), 6u);

    tovuSetInputMode(window, TOVU_TEXT_INPUT, TOVU_TRUE);
    gLog.clear();
    run("xdotool key dead_acute e");
    waitForTyping(1);
    expectTypedOnce(window, {0xE9});
    EXPECT_FALSE(logOf({"preedit"}).empty());
}

TEST_F(PreeditTest, WithoutACallbackTheServerComposesOverTheSpot) {
    TovuWindow* window = openComposingWindow(false);
    ASSERT_NE(window, nullptr) << "ibus with its us intl engine is not the input method";
    EXPECT_EQ(styleOf(window), static_cast<unsigned long>(XIMPreeditPosition | XIMStatusNothing));
    const ErrorWatch errors;
    tovuSetPreeditCursorRectangle(window, 40, 50, 2, 16);
    // ibus-x11 answers no request for the spot it holds, and without its panel it opens no
    // candidate window whose place the X server could tell: the rectangle is checked to reach
    // the context without an error and without disturbing the composition.
    EXPECT_TRUE(reportedNothing()) << describeErrors();

    run("xdotool key dead_acute e");
    waitForTyping(1);
    expectTypedOnce(window, {0xE9});

    // Gaining a callback turns the same window on-the-spot.
    tovuSetPreeditCallback(window, [](TovuWindow*, const char* text, int, int, int) {
        logLine(strf("preedit '%s'", text));
    });
    EXPECT_EQ(styleOf(window), static_cast<unsigned long>(XIMPreeditCallbacks | XIMStatusNothing));
    gLog.clear();
    run("xdotool key dead_acute e");
    waitForTyping(1);
    expectTypedOnce(window, {0xE9});
    EXPECT_FALSE(logOf({"preedit"}).empty());
}

}  // namespace

namespace {

// A preedit callback that destroys its window: the composition is handed out after Xlib's
// callback returned, so the input context goes while nothing of Xlib's refers to it.
TEST_F(PreeditTest, ACallbackMayDestroyItsWindow) {
    TovuWindow* window = openComposingWindow(false);
    ASSERT_NE(window, nullptr) << "ibus with its us intl engine is not the input method";
    static TovuWindow* destroyed;
    destroyed = nullptr;
    tovuSetPreeditCallback(window, [](TovuWindow* w, const char*, int, int, int) {
        destroyed = w;
        tovuDestroyWindow(w);
    });
    run("xdotool key dead_acute");
    EXPECT_TRUE(pumpUntil([] { return destroyed != nullptr; }));
    EXPECT_EQ(destroyed, window);
    EXPECT_EQ(_tovu.windowListHead, nullptr);
    // The connection and the input method still work for a new window.
    TovuWindow* next = openWindow();
    ASSERT_NE(next, nullptr);
    gLog.clear();
    run("xdotool key a");
    waitForTyping(1);
    expectTypedOnce(next, {'a'});
}

}  // namespace

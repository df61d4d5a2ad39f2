// The same API-level checks on both Linux backends, each case run once on X11 (Xvfb with
// openbox) and once on Wayland (weston as a client of its own Xvfb: its X11 backend gives it a
// seat). xdotool drives the X server's keyboard and pointer in both, so the same physical input
// reaches the application through either backend and must come out as the same callbacks.
// What differs by design is left out: Wayland never tells a window's position and no client can
// read another's title. Where only the way to cause an event differs (the close request, the
// restore of an iconified window), the fixture's helper says how on each backend.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <tovu/tovu.h>
#include <tovu/tovu_native.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "support/error_log.h"
#include "support/eventually.h"
#include "support/servers.h"
#include "wayland/wayland_env.h"

namespace {

enum class Backend { X11, Wayland };

// The servers one backend's cases run on, started for its first case and kept for the rest.
struct Desk {
    XServer xvfb;              // the keyboard and pointer xdotool drives, for both backends
    ChildProcess manager;      // X11: openbox
    WaylandCompositor weston;  // Wayland: weston on xvfb, with the close binding loaded
    bool ok = false;
};

struct DeskRow {
    Backend backend;
    const char* name;
    const char* platform;  // TOVU_PLATFORM
};
constexpr DeskRow kDesks[] = {
    {Backend::X11, "X11", "x11"},
    {Backend::Wayland, "Wayland", "wayland"},
};

Desk* desks[2];

Desk* deskFor(Backend backend) {
    Desk*& desk = desks[static_cast<int>(backend)];
    if (desk) return desk;
    desk = new Desk;
    desk->xvfb = XServer::xvfb(1024, 768);
    if (!desk->xvfb.ok() || !haveProgram("xdotool")) return desk;
    if (backend == Backend::X11) {
        desk->manager = startWindowManager(desk->xvfb.display());
        desk->ok = desk->manager.running();
    } else {
        desk->weston =
            WaylandCompositor::westonOnX(desk->xvfb.display(), 640, 480, {TOVU_CLOSE_BINDING});
        desk->ok = desk->weston.ok();
    }
    return desk;
}

class DeskEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        for (Desk*& desk : desks) {
            delete desk;
            desk = nullptr;
        }
    }
};
::testing::Environment* const kDeskEnvironment =
    ::testing::AddGlobalTestEnvironment(new DeskEnvironment);

// Every callback, one line each, ending with the name of the window it was for.
std::vector<std::string> gLog;
// The window the library last reported the pointer entering, until it reports it leaving.
TovuWindow* gHovered;

std::string line(TovuWindow* window, const char* format, ...) __attribute__((format(printf, 2, 3)));
std::string line(TovuWindow* window, const char* format, ...) {
    char text[160];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    const char* name = static_cast<const char*>(tovuGetWindowUserPointer(window));
    return std::string(text) + " " + (name ? name : "?");
}

const char* actionName(int action) {
    return action == TOVU_PRESS ? "press" : action == TOVU_RELEASE ? "release" : "repeat";
}

void attachLog(TovuWindow* window, const char* name) {
    tovuSetWindowUserPointer(window, const_cast<char*>(name));
    tovuSetWindowSizeCallback(window, [](TovuWindow* w, int width, int height) {
        gLog.push_back(line(w, "size %dx%d", width, height));
    });
    tovuSetFramebufferSizeCallback(window, [](TovuWindow* w, int width, int height) {
        gLog.push_back(line(w, "fb %dx%d", width, height));
    });
    tovuSetWindowCloseCallback(window, [](TovuWindow* w) { gLog.push_back(line(w, "close")); });
    tovuSetWindowFocusCallback(
        window, [](TovuWindow* w, int focused) { gLog.push_back(line(w, "focus %d", focused)); });
    tovuSetKeyCallback(window, [](TovuWindow* w, int key, int scancode, int action, int mods) {
        // A release the library makes up on focus loss has no scancode.
        gLog.push_back(line(w, "key %d %s %d%s", key, actionName(action), mods,
                            scancode == 0 ? " made-up" : ""));
    });
    tovuSetCharCallback(
        window, [](TovuWindow* w, unsigned int cp) { gLog.push_back(line(w, "char %u", cp)); });
    tovuSetMouseButtonCallback(window, [](TovuWindow* w, int button, int action, int mods) {
        gLog.push_back(line(w, "button %d %s %d", button, actionName(action), mods));
    });
    tovuSetScrollCallback(window, [](TovuWindow* w, double x, double y) {
        gLog.push_back(line(w, "scroll %g %g", x, y));
    });
    tovuSetWindowIconifyCallback(window, [](TovuWindow* w, int iconified) {
        gLog.push_back(line(w, "iconify %d", iconified));
    });
    tovuSetCursorEnterCallback(window, [](TovuWindow* w, int entered) {
        if (entered)
            gHovered = w;
        else if (gHovered == w)
            gHovered = nullptr;
        gLog.push_back(line(w, "enter %d", entered));
    });
}

// The log lines that start with one of the words.
std::vector<std::string> logOf(std::initializer_list<const char*> words) {
    std::vector<std::string> kept;
    for (const std::string& entry : gLog)
        for (const char* word : words)
            if (entry.rfind(std::string(word) + " ", 0) == 0) {
                kept.push_back(entry);
                break;
            }
    return kept;
}

// The expected key line for the window "w".
std::string keyLine(int key, int action, int mods) {
    return "key " + std::to_string(key) + " " + actionName(action) + " " + std::to_string(mods) +
           " w";
}

std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return kDesks[static_cast<int>(info.param)].name;
}

class SharedApi : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        desk_ = deskFor(GetParam());
        ASSERT_TRUE(desk_->ok) << "the servers did not start";
        if (GetParam() == Backend::X11)
            desk_->xvfb.makeDefault();
        else
            desk_->weston.makeDefault();
        setenv("TOVU_PLATFORM", kDesks[static_cast<int>(GetParam())].platform, 1);
        gLog.clear();
        gHovered = nullptr;
        watchErrors();
        ASSERT_TRUE(tovuInit()) << describeErrors();
        // A machine without joysticks reports that at initialisation; that is not these cases'.
        reportedErrors().clear();
    }
    void TearDown() override {
        tovuTerminate();
        tovuSetErrorCallback(nullptr);
        // Leave nothing held for the next case.
        run("xdotool keyup a keyup shift mouseup 1");
    }

    bool wayland() const { return GetParam() == Backend::Wayland; }
    int run(const std::string& command) { return runOn(desk_->xvfb.display(), command); }

    // A window of nearly the whole Wayland output (so that the middle of weston's X window is
    // over it wherever the shell places it), shown and focused, with no frame of the
    // application's: a new window appears with the frame of its creation. The log starts afresh
    // unless `keepLog`.
    TovuWindow* openWindow(const char* name, bool keepLog = false) {
        tovuDefaultWindowHints();
        tovuWindowHint(TOVU_RESIZABLE, TOVU_FALSE);
        TovuWindow* window = tovuCreateWindow(600, 400, name, nullptr, nullptr);
        EXPECT_NE(window, nullptr) << describeErrors();
        if (!window) return nullptr;
        attachLog(window, name);
        tovuMakeContextCurrent(window);
        tovuSwapInterval(0);
        if (!wayland())
            run("xdotool windowactivate --sync " + std::to_string(tovuGetX11Window(window)));
        EXPECT_TRUE(eventually([&] { return tovuGetWindowAttrib(window, TOVU_FOCUSED) != 0; }, 20))
            << name << " did not get the focus";
        if (!keepLog) gLog.clear();
        return window;
    }

    // Moves the pointer over the window until the library reports it there. On Wayland weston
    // follows the pointer from the X server's crossing events: out of its X window and back in.
    bool pointAt(TovuWindow* window) {
        auto inside = [&] { return gHovered == window; };
        for (int attempt = 0; attempt < 40 && !inside(); attempt++) {
            const std::string back =
                wayland()
                    ? "mousemove 320 260"
                    : "mousemove --window " + std::to_string(tovuGetX11Window(window)) + " 300 200";
            if (run("xdotool mousemove 1000 760 sleep 0.05 " + back) != 0) return false;
            eventually(inside, 1);
        }
        gLog.clear();
        return inside();
    }

    // Runs xdotool and collects the lines of the words until `count` have arrived, then a little
    // longer, so that lines which should not come have their chance to show.
    std::vector<std::string> drive(const std::string& command, size_t count,
                                   std::initializer_list<const char*> words) {
        gLog.clear();
        EXPECT_EQ(run("xdotool " + command), 0) << command;
        EXPECT_TRUE(eventually([&] { return logOf(words).size() >= count; }, 20)) << command;
        eventually([] { return false; }, 0.15);
        return logOf(words);
    }

    // What a user does to close the window: the window manager's close (WM_DELETE_WINDOW) on
    // X11, the compositor's close binding (xdg_toplevel.close) on Wayland.
    void requestClose(TovuWindow* window) {
        if (wayland())
            EXPECT_EQ(run("xdotool key F12"), 0);
        else
            EXPECT_EQ(run("wmctrl -i -c " + std::to_string(tovuGetX11Window(window))), 0);
    }

    // What brings an iconified window back: tovuRestoreWindow on X11; on Wayland, where
    // xdg-shell has no such request, the compositor's window switcher (Super+Tab in weston).
    void restore(TovuWindow* window) {
        if (wayland())
            EXPECT_EQ(run("xdotool keydown super key Tab sleep 0.2 keyup super"), 0);
        else
            tovuRestoreWindow(window);
    }

    BackendEnvironment environment_;
    Desk* desk_ = nullptr;
};

TEST_P(SharedApi, WindowLifeFromHiddenToDestroyed) {
    tovuWindowHint(TOVU_VISIBLE, TOVU_FALSE);
    TovuWindow* window = tovuCreateWindow(320, 200, "life", nullptr, nullptr);
    ASSERT_NE(window, nullptr) << describeErrors();
    attachLog(window, "w");
    EXPECT_FALSE(tovuGetWindowAttrib(window, TOVU_VISIBLE));
    EXPECT_TRUE(tovuGetWindowAttrib(window, TOVU_RESIZABLE));
    int width = 0, height = 0;
    tovuGetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);

    tovuShowWindow(window);
    EXPECT_TRUE(eventually([&] { return tovuGetWindowAttrib(window, TOVU_VISIBLE) != 0; }));
    tovuSetWindowTitle(window, "life, retitled: \xc3\xa9t\xc3\xa9");

    // The framebuffer's size first, then the window's, once each.
    tovuSetWindowSize(window, 400, 300);
    EXPECT_TRUE(eventually([] { return logOf({"size"}).size() == 1; }));
    EXPECT_EQ(logOf({"fb", "size"}), (std::vector<std::string>{"fb 400x300 w", "size 400x300 w"}));
    tovuGetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
    tovuGetFramebufferSize(window, &width, &height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);

    tovuHideWindow(window);
    EXPECT_TRUE(eventually([&] { return tovuGetWindowAttrib(window, TOVU_VISIBLE) == 0; }));
    tovuShowWindow(window);
    EXPECT_TRUE(eventually([&] { return tovuGetWindowAttrib(window, TOVU_VISIBLE) != 0; }));

    EXPECT_FALSE(tovuWindowShouldClose(window));
    tovuSetWindowShouldClose(window, TOVU_TRUE);
    EXPECT_TRUE(tovuWindowShouldClose(window));
    tovuSetWindowShouldClose(window, TOVU_FALSE);
    EXPECT_FALSE(tovuWindowShouldClose(window));
    tovuDestroyWindow(window);
    tovuPollEvents();

    tovuWindowHint(TOVU_RESIZABLE, TOVU_FALSE);
    TovuWindow* fixed = tovuCreateWindow(100, 100, "fixed", nullptr, nullptr);
    ASSERT_NE(fixed, nullptr);
    EXPECT_FALSE(tovuGetWindowAttrib(fixed, TOVU_RESIZABLE));
    tovuDestroyWindow(fixed);
    EXPECT_EQ(describeErrors(), "");
}

TEST_P(SharedApi, CloseRequestSetsTheFlagThenCallsBack) {
    TovuWindow* window = openWindow("w");
    ASSERT_NE(window, nullptr);
    requestClose(window);
    ASSERT_TRUE(eventually([] { return !logOf({"close"}).empty(); }, 10));
    EXPECT_TRUE(tovuWindowShouldClose(window));
    EXPECT_TRUE(tovuGetWindowAttrib(window, TOVU_VISIBLE)) << "the request only asks";

    // The flag is set before the callback runs, so the callback can take it back.
    tovuSetWindowShouldClose(window, TOVU_FALSE);
    tovuSetWindowCloseCallback(window, [](TovuWindow* w) {
        gLog.push_back(line(w, "close"));
        tovuSetWindowShouldClose(w, TOVU_FALSE);
    });
    gLog.clear();
    requestClose(window);
    ASSERT_TRUE(eventually([] { return !logOf({"close"}).empty(); }, 10));
    EXPECT_FALSE(tovuWindowShouldClose(window));
    eventually([] { return false; }, 0.15);
    EXPECT_EQ(logOf({"close"}), std::vector<std::string>{"close w"});
    EXPECT_EQ(describeErrors(), "");
}

// Iconified from the window manager's or compositor's handling of the request until the window
// is restored, with one callback each way; swaps go on meanwhile and do not wait for frames.
TEST_P(SharedApi, IconifiedUntilRestored) {
    TovuWindow* window = openWindow("w");
    ASSERT_NE(window, nullptr);
    tovuSwapInterval(1);
    tovuIconifyWindow(window);
    ASSERT_TRUE(eventually([&] { return tovuGetWindowAttrib(window, TOVU_ICONIFIED) != 0; }, 10));
    for (int frame = 0; frame < 3; frame++) tovuSwapBuffers(window);
    eventually([] { return false; }, 0.15);
    EXPECT_EQ(logOf({"iconify"}), std::vector<std::string>{"iconify 1 w"});

    restore(window);
    EXPECT_TRUE(eventually([&] { return tovuGetWindowAttrib(window, TOVU_ICONIFIED) == 0; }, 10));
    for (int frame = 0; frame < 3; frame++) {
        tovuSwapBuffers(window);
        tovuPollEvents();
    }
    EXPECT_EQ(logOf({"iconify"}), (std::vector<std::string>{"iconify 1 w", "iconify 0 w"}));
    EXPECT_TRUE(tovuGetWindowAttrib(window, TOVU_VISIBLE));
    EXPECT_EQ(describeErrors(), "");
}

struct Hint {
    int hint, value;
};

TEST_P(SharedApi, ContextsReadBackWhatTheDriverMade) {
    struct Case {
        const char* what;
        std::vector<Hint> hints;
        int api, minMajor, minMinor, profile, forward, debug;
    };
    const Case kCases[] = {
        {"OpenGL by default", {}, TOVU_OPENGL_API, 1, 0, TOVU_OPENGL_COMPAT_PROFILE, 0, 0},
        {"OpenGL 2.1",
         {{TOVU_CONTEXT_VERSION_MAJOR, 2}, {TOVU_CONTEXT_VERSION_MINOR, 1}},
         TOVU_OPENGL_API,
         2,
         1,
         TOVU_OPENGL_COMPAT_PROFILE,
         0,
         0},
        {"OpenGL 3.3 core forward-compatible",
         {{TOVU_CONTEXT_VERSION_MAJOR, 3},
          {TOVU_CONTEXT_VERSION_MINOR, 3},
          {TOVU_OPENGL_PROFILE, TOVU_OPENGL_CORE_PROFILE},
          {TOVU_OPENGL_FORWARD_COMPAT, 1}},
         TOVU_OPENGL_API,
         3,
         3,
         TOVU_OPENGL_CORE_PROFILE,
         1,
         0},
        {"OpenGL 4.1 core debug",
         {{TOVU_CONTEXT_VERSION_MAJOR, 4},
          {TOVU_CONTEXT_VERSION_MINOR, 1},
          {TOVU_OPENGL_PROFILE, TOVU_OPENGL_CORE_PROFILE},
          {TOVU_OPENGL_DEBUG_CONTEXT, 1}},
         TOVU_OPENGL_API,
         4,
         1,
         TOVU_OPENGL_CORE_PROFILE,
         0,
         1},
        {"OpenGL 4.5 compatibility",
         {{TOVU_CONTEXT_VERSION_MAJOR, 4},
          {TOVU_CONTEXT_VERSION_MINOR, 5},
          {TOVU_OPENGL_PROFILE, TOVU_OPENGL_COMPAT_PROFILE}},
         TOVU_OPENGL_API,
         4,
         5,
         TOVU_OPENGL_COMPAT_PROFILE,
         0,
         0},
        {"OpenGL ES 2.0",
         {{TOVU_CLIENT_API, TOVU_OPENGL_ES_API},
          {TOVU_CONTEXT_VERSION_MAJOR, 2},
          {TOVU_CONTEXT_VERSION_MINOR, 0}},
         TOVU_OPENGL_ES_API,
         2,
         0,
         0,
         0,
         0},
        {"OpenGL ES 3.0",
         {{TOVU_CLIENT_API, TOVU_OPENGL_ES_API},
          {TOVU_CONTEXT_VERSION_MAJOR, 3},
          {TOVU_CONTEXT_VERSION_MINOR, 0}},
         TOVU_OPENGL_ES_API,
         3,
         0,
         0,
         0,
         0},
    };
    constexpr unsigned int kVersion = 0x1F02;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        tovuDefaultWindowHints();
        tovuWindowHint(TOVU_VISIBLE, TOVU_FALSE);
        for (const Hint& h : c.hints) tovuWindowHint(h.hint, h.value);
        TovuWindow* window = tovuCreateWindow(64, 64, c.what, nullptr, nullptr);
        ASSERT_NE(window, nullptr) << describeErrors();
        EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_CLIENT_API), c.api);
        const int major = tovuGetWindowAttrib(window, TOVU_CONTEXT_VERSION_MAJOR);
        const int minor = tovuGetWindowAttrib(window, TOVU_CONTEXT_VERSION_MINOR);
        EXPECT_TRUE(major > c.minMajor || (major == c.minMajor && minor >= c.minMinor))
            << major << "." << minor;
        EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_OPENGL_PROFILE), c.profile);
        EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_OPENGL_FORWARD_COMPAT), c.forward);
        EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_OPENGL_DEBUG_CONTEXT), c.debug);

        // The version the attributes answer is the one the context states itself.
        tovuMakeContextCurrent(window);
        using GetString = const unsigned char* (*)(unsigned int);
        auto getString = reinterpret_cast<GetString>(tovuGetProcAddress("glGetString"));
        ASSERT_NE(getString, nullptr);
        const char* version = reinterpret_cast<const char*>(getString(kVersion));
        ASSERT_NE(version, nullptr);
        const std::string prefix = c.api == TOVU_OPENGL_ES_API ? "OpenGL ES " : "";
        EXPECT_EQ(std::string(version).rfind(
                      prefix + std::to_string(major) + "." + std::to_string(minor), 0),
                  0u)
            << version;
        tovuDestroyWindow(window);
    }
    EXPECT_EQ(describeErrors(), "");
}

TEST_P(SharedApi, TypedStringGivesKeyTokensAndCharacters) {
    TovuWindow* window = openWindow("w");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(pointAt(window));
    const int P = TOVU_PRESS, R = TOVU_RELEASE, S = TOVU_MOD_SHIFT;
    // xdotool lets go of Shift first; Tab, BackSpace and Return give no character (the core
    // drops control characters).
    const std::vector<std::string> expected = {
        keyLine(TOVU_KEY_LEFT_SHIFT, P, 0),
        keyLine(TOVU_KEY_H, P, S),
        "char 72 w",
        keyLine(TOVU_KEY_LEFT_SHIFT, R, S),
        keyLine(TOVU_KEY_H, R, 0),
        keyLine(TOVU_KEY_I, P, 0),
        "char 105 w",
        keyLine(TOVU_KEY_I, R, 0),
        keyLine(TOVU_KEY_SPACE, P, 0),
        "char 32 w",
        keyLine(TOVU_KEY_SPACE, R, 0),
        keyLine(TOVU_KEY_LEFT_SHIFT, P, 0),
        keyLine(TOVU_KEY_1, P, S),
        "char 33 w",
        keyLine(TOVU_KEY_LEFT_SHIFT, R, S),
        keyLine(TOVU_KEY_1, R, 0),
        keyLine(TOVU_KEY_MINUS, P, 0),
        "char 45 w",
        keyLine(TOVU_KEY_MINUS, R, 0),
        keyLine(TOVU_KEY_TAB, P, 0),
        keyLine(TOVU_KEY_TAB, R, 0),
        keyLine(TOVU_KEY_BACKSPACE, P, 0),
        keyLine(TOVU_KEY_BACKSPACE, R, 0),
        keyLine(TOVU_KEY_ENTER, P, 0),
        keyLine(TOVU_KEY_ENTER, R, 0),
    };
    EXPECT_EQ(drive("key --delay 20 shift+h i space shift+1 minus Tab BackSpace Return",
                    expected.size(), {"key", "char"}),
              expected);
    EXPECT_EQ(tovuGetKey(window, TOVU_KEY_H), TOVU_RELEASE);
    EXPECT_EQ(describeErrors(), "");
}

TEST_P(SharedApi, MouseButtonsAndScrollSteps) {
    TovuWindow* window = openWindow("w");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(pointAt(window));
    struct Case {
        const char* command;
        std::vector<std::string> expected;
    };
    const Case kCases[] = {
        {"click 1", {"button 0 press 0 w", "button 0 release 0 w"}},
        {"click 3", {"button 1 press 0 w", "button 1 release 0 w"}},
        {"click 2", {"button 2 press 0 w", "button 2 release 0 w"}},
        {"click 8", {"button 3 press 0 w", "button 3 release 0 w"}},
        {"click 9", {"button 4 press 0 w", "button 4 release 0 w"}},
        {"keydown shift click 1 keyup shift", {"button 0 press 1 w", "button 0 release 1 w"}},
        // One wheel step: up and left are positive.
        {"click 4", {"scroll 0 1 w"}},
        {"click 5", {"scroll 0 -1 w"}},
        {"click 6", {"scroll 1 0 w"}},
        {"click 7", {"scroll -1 0 w"}},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(drive(c.command, c.expected.size(), {"button", "scroll"}), c.expected)
            << c.command;
    EXPECT_EQ(tovuGetMouseButton(window, TOVU_MOUSE_BUTTON_LEFT), TOVU_RELEASE);
    EXPECT_EQ(describeErrors(), "");
}

// A new window takes the focus from the first, which sees the key still held released.
TEST_P(SharedApi, FocusMovesToANewWindowAndHeldKeysAreReleased) {
    TovuWindow* first = openWindow("first");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(pointAt(first));
    EXPECT_EQ(drive("keydown a", 1, {"key"}),
              std::vector<std::string>{"key " + std::to_string(TOVU_KEY_A) + " press 0 first"});

    gLog.clear();
    TovuWindow* second = openWindow("second", true);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(eventually([&] { return !tovuGetWindowAttrib(first, TOVU_FOCUSED); }));
    EXPECT_TRUE(tovuGetWindowAttrib(second, TOVU_FOCUSED));
    EXPECT_EQ(tovuGetKey(first, TOVU_KEY_A), TOVU_RELEASE);
    // Per window, in order; the two windows' lines may interleave either way.
    auto linesOf = [](const std::string& name) {
        std::vector<std::string> kept;
        for (const std::string& entry : logOf({"focus", "key"}))
            if (entry.size() > name.size() &&
                entry.compare(entry.size() - name.size() - 1, std::string::npos, " " + name) == 0)
                kept.push_back(entry);
        return kept;
    };
    const std::string a = std::to_string(TOVU_KEY_A);
    EXPECT_EQ(linesOf("first"),
              (std::vector<std::string>{"focus 0 first", "key " + a + " release 0 made-up first"}));
    EXPECT_EQ(linesOf("second"), std::vector<std::string>{"focus 1 second"});
    EXPECT_EQ(describeErrors(), "");
}

INSTANTIATE_TEST_SUITE_P(Backends, SharedApi, ::testing::Values(Backend::X11, Backend::Wayland),
                         backendName);

}  // namespace

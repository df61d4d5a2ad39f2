/*
 * Starts X servers, window managers and weston for tests, waits for a sign that they are up, and
 * tears them down again. Processes are launched through one fork-and-exec helper. X servers then
 * report their display number through a pipe, weston is probed through its socket, and a window
 * manager through a property on the root window. The server classes pair a process with a
 * temporary folder and the name clients connect by. That name is set only after a successful
 * start, and ok() rests on it. The folder goes after the process has been stopped, and moving an
 * object hands over both duties.
 */
#include "support/servers.h"

#include <sstream>
#include <utility>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

extern char** environ;

// Two objects must not hold the same id, so the source is reset to -1 and its destructor then
// stops nothing.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_) {
    other.pid_ = -1;
}

// The child held so far is stopped first, which can take about two seconds if it ignores SIGTERM.
// Without the self-check, a self-assignment would stop the very child it should keep.
ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        stop();
        pid_ = other.pid_;
        other.pid_ = -1;
    }
    return *this;
}

static ChildProcess spawnWithFd(const std::vector<std::string>& argv, const std::string& display,
                                const std::vector<std::string>& env, const std::string& logFile,
                                int keepFd);

ChildProcess ChildProcess::spawn(const std::vector<std::string>& argv, const std::string& display,
                                 const std::vector<std::string>& env, const std::string& logFile) {
    return spawnWithFd(argv, display, env, logFile, -1);
}

// keepFd is the one descriptor above 2 that stays open in the child, under the same number; -1
// matches none. The parent gets an owner for the new id at once, without knowing whether the exec
// worked: a failed exec shows up later as a child that has ended.
static ChildProcess spawnWithFd(const std::vector<std::string>& argv, const std::string& display,
                                const std::vector<std::string>& env, const std::string& logFile,
                                int keepFd) {
    pid_t pid = fork();
    if (pid == 0) {
        // A group of its own lets stopGroup() signal the child together with its descendants
        // without hitting the test itself.
        setpgid(0, 0);
        int devnull = open("/dev/null", O_RDWR);
        // O_TRUNC starts the log empty, so text from an earlier run cannot be mistaken for this
        // one's.
        int out =
            logFile.empty() ? devnull : open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The standard streams are duplicated before the loop below closes the originals, which
        // lie at 3 or above when 0 to 2 were already open.
        dup2(devnull, 0);
        dup2(out, 1);
        dup2(out, 2);
        // Close everything else, so the child holds no pipe of ours open.
        for (int fd = 3; fd < 1024; fd++)
            if (fd != keepFd) close(fd);
        // These changes touch only the child's copy of the environment. DISPLAY is set before the
        // extra entries, so a "DISPLAY=..." among them would win.
        if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
        // putenv keeps the pointer it is given instead of copying the text, so each entry needs
        // storage of its own. It is never freed, because exec replaces the whole memory image.
        for (const auto& e : env) putenv(strdup(e.c_str()));
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        // execvp finds the end of the argument list by this null pointer.
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers
        // inherited from the test, which would otherwise run or be written twice. 127 is the
        // shell's status for a command that was not found.
        _exit(127);
    }
    return ChildProcess::adopt(pid);
}

// This also reaps: once the child has ended, waitpid collects it and its exit status is dropped.
// The id is then forgotten, because the system may give it to another process, and a later stop()
// must not signal that one.
bool ChildProcess::running() {
    if (pid_ <= 0) return false;
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

// Asks with SIGTERM, then polls 100 times at 20 ms, about two seconds, before using SIGKILL.
// Either way the child is reaped and pid_ becomes -1, so a second call, such as the destructor's,
// does nothing.
void ChildProcess::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 100; i++) {
        int status;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // SIGKILL cannot be caught or ignored, so the wait that follows may block.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void ChildProcess::stopGroup() {
    if (pid_ <= 0) return;
    // The child made itself the leader of its group at fork (setpgid), so its id is the group's.
    const pid_t group = pid_;
    // A negative id addresses the whole process group.
    kill(-group, SIGTERM);
    stop();
    // stop() has reaped only the leader. Signal 0 delivers nothing and merely tests whether the
    // group still has members, which get up to about two more seconds to finish.
    for (int i = 0; i < 100 && kill(-group, 0) == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(-group, SIGKILL);
}

// Returns an empty string when the folder cannot be made. The template is a local array because
// mkdtemp writes the chosen name over the X characters.
static std::string makeTempDir() {
    char templ[] = "/tmp/tovu-test-XXXXXX";
    const char* dir = mkdtemp(templ);
    return dir ? dir : "";
}

// Starts an X server that writes its display number to the pipe given with -displayfd.
static bool startWithDisplayFd(std::vector<std::string> argv, ChildProcess& process,
                               std::string& display, const std::string& logFile) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    for (auto& a : argv)
        if (a == "@FD@") a = std::to_string(fds[1]);
    // The child keeps the pipe's write end under the same number, so the number put in place of
    // @FD@ is valid there too.
    process = spawnWithFd(argv, {}, {}, logFile, fds[1]);
    // The parent's copy must go, or the read below would never see end of file after the server
    // dies.
    close(fds[1]);

    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Reads one character at a time up to the newline: for "7\n" number becomes "7" and the
    // display ":7". The short poll of 100 ms lets the loop notice a server that has exited long
    // before the 20 seconds are over.
    while (std::chrono::steady_clock::now() < deadline) {
        if (poll(&pfd, 1, 100) > 0) {
            char c;
            ssize_t n = read(fds[0], &c, 1);
            if (n <= 0) break;
            if (c == '\n') break;
            number += c;
        }
        if (!process.running()) break;
    }
    close(fds[0]);
    // Nothing was received, so the server is stopped and display stays as it was, which leaves the
    // caller's ok() false.
    if (number.empty()) {
        process.stop();
        return false;
    }
    display = ":" + number;
    return true;
}

// For 1280 by 1024 the screen argument becomes "1280x1024x24", the last part being the colour
// depth. -noreset keeps the server's state when its last client disconnects. The start's result is
// not returned: callers learn of a failure from ok().
XServer XServer::xvfb(int width, int height, const std::vector<std::string>& extraArguments) {
    XServer server;
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> argv = {"Xvfb", "-displayfd", "@FD@", "-screen", "0",
                                     screen, "-nolisten",  "tcp",  "-noreset"};
    argv.insert(argv.end(), extraArguments.begin(), extraArguments.end());
    startWithDisplayFd(argv, server.process_, server.display_, {});
    return server;
}

// Xorg only needs to be told of both monitors here; the layout itself is made afterwards with
// xrandr. An early return gives a server whose ok() is false, and its destructor still removes a
// folder already made.
XServer XServer::xorgTwoMonitors() {
    XServer server;
    if (!haveProgram("Xorg")) return server;
    server.dir_ = makeTempDir();
    const std::string config = server.dir_ + "/xorg.conf";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before Xorg reads it. The virtual screen of 4096 by 2160 leaves room for both monitors side
    // by side, which need 1024 + 800 = 1824 pixels in width.
    std::ofstream(config) << R"(Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 256000
EndSection
Section "Monitor"
    Identifier "DUMMY0"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
    Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
    Modeline "800x600" 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync
    Modeline "640x480" 25.18 640 656 752 800 480 490 492 525 -hsync -vsync
    Option "PreferredMode" "1024x768"
EndSection
Section "Monitor"
    Identifier "DUMMY1"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
    Modeline "800x600" 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync
    Modeline "640x480" 25.18 640 656 752 800 480 490 492 525 -hsync -vsync
    Option "PreferredMode" "800x600"
    Option "Primary" "true"
    Option "RightOf" "DUMMY0"
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "DUMMY0"
    Option "Monitor-DUMMY0" "DUMMY0"
    Option "Monitor-DUMMY1" "DUMMY1"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 4096 2160
    EndSubSection
EndSection
)";
    const std::string log = server.dir_ + "/xorg.log";
    // -noreset matters for the commands below: each one connects and disconnects, and a server
    // that reset after its last client would lose their settings.
    if (!startWithDisplayFd({"Xorg", "-displayfd", "@FD@", "-config", config, "-noreset",
                             "-nolisten", "tcp", "-logfile", log, "-novtswitch", "-sharevts"},
                            server.process_, server.display_, {})) {
        return server;
    }
    // The dummy driver starts with xfree86 key codes; tests expect the evdev ones.
    runOn(server.display_, "setxkbmap -rules evdev -model pc105 -layout us");
    // The second output comes up disconnected and without modes: it is connected by giving it
    // the 800x600 mode (which DUMMY0 already has) and switching it on.
    runOn(server.display_, "xrandr --addmode DUMMY1 800x600");
    // This has to follow --addmode, since xrandr refuses a mode the output does not list. DUMMY1
    // ends up at 800x600+1024+0.
    runOn(server.display_,
          "xrandr --output DUMMY0 --mode 1024x768 --pos 0x0 --output DUMMY1 --mode 800x600 "
          "--right-of DUMMY0 --primary");
    return server;
}

// The mouse driver is looked for at one fixed path, so a system that keeps its Xorg modules
// elsewhere counts as lacking it. The device path is written into the configuration between quotes
// and must exist by the time Xorg opens it.
XServer XServer::xorgWithMouse(const std::string& device) {
    XServer server;
    if (!haveProgram("Xorg") || access("/usr/lib/xorg/modules/input/mouse_drv.so", R_OK) != 0)
        return server;
    server.dir_ = makeTempDir();
    const std::string config = server.dir_ + "/xorg.conf";
    std::ofstream(config) << R"(Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "InputDevice"
    Identifier "mouse"
    Driver "mouse"
    Option "Device" ")" << device
                          << R"("
    Option "Protocol" "MouseSystems"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 64000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
    Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "1024x768"
    EndSubSection
EndSection
Section "ServerLayout"
    Identifier "layout"
    Screen "screen"
    InputDevice "mouse" "CorePointer"
EndSection
)";
    const std::string log = server.dir_ + "/xorg.log";
    if (!startWithDisplayFd({"Xorg", "-displayfd", "@FD@", "-config", config, "-noreset",
                             "-nolisten", "tcp", "-logfile", log, "-novtswitch", "-sharevts"},
                            server.process_, server.display_, {})) {
        return server;
    }
    runOn(server.display_, "setxkbmap -rules evdev -model pc105 -layout us");
    return server;
}

// A moved-from string has no guaranteed content, so both are cleared explicitly. Otherwise the
// source could still report ok(), or remove the folder the new object now owns.
XServer::XServer(XServer&& other) noexcept
    : process_(std::move(other.process_)),
      display_(std::move(other.display_)),
      dir_(std::move(other.dir_)) {
    other.display_.clear();
    other.dir_.clear();
}

// The server held so far is stopped, and its folder removed, before dir_ is overwritten and the
// path lost.
XServer& XServer::operator=(XServer&& other) noexcept {
    if (this != &other) {
        stop();
        process_ = std::move(other.process_);
        display_ = std::move(other.display_);
        dir_ = std::move(other.dir_);
        other.display_.clear();
        other.dir_.clear();
    }
    return *this;
}

void XServer::makeDefault() const {
    setenv("DISPLAY", display_.c_str(), 1);
}

// The process ends before its folder is removed, so it cannot write there any more. All state is
// cleared, which makes a repeated call harmless and ok() false.
void XServer::stop() {
    process_.stop();
    display_.clear();
    if (!dir_.empty()) {
        std::system(("rm -rf '" + dir_ + "'").c_str());
        dir_.clear();
    }
}

// Readiness is read from _NET_SUPPORTING_WM_CHECK, which window managers following the EWMH
// convention set on the root window. The wait ends early if the manager exits, and lasts at most
// about ten seconds otherwise.
ChildProcess startWindowManager(const std::string& display, const std::string& name) {
    ChildProcess wm = ChildProcess::spawn({name}, display);
    Display* dpy = XOpenDisplay(display.c_str());
    if (!dpy) return wm;
    Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool ready = false;
    while (!ready && std::chrono::steady_clock::now() < deadline && wm.running()) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        // The call also returns Success when the property is missing or has another type, but then
        // with no items, hence the test for exactly one.
        if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type,
                               &format, &count, &after, &data) == Success &&
            count == 1)
            ready = true;
        // Xlib can allocate a buffer even when no item was returned, so it is freed on each round.
        if (data) XFree(data);
        if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XCloseDisplay(dpy);
    // Give the manager a moment to finish its own start-up after announcing itself.
    if (ready) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return wm;
}

// The assignment stands in front of the command, as in "DISPLAY=:7 xrandr", so the shell applies
// it to one simple command and not to later ones in a list. The result is -1 if the shell could
// not be run or was ended by a signal.
int runOn(const std::string& display, const std::string& command) {
    std::string line = "DISPLAY=" + display + " " + command + " >/dev/null 2>&1";
    int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The exit status is dropped, so a command that fails and one that prints nothing look alike to
// the caller. Trailing newlines are kept.
std::string outputOn(const std::string& display, const std::string& command) {
    std::string line = "DISPLAY=" + display + " " + command + " 2>/dev/null";
    std::string result;
    if (FILE* pipe = popen(line.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) result.append(buffer, n);
        pclose(pipe);
    }
    return result;
}

// For "DUMMY1 connected primary 800x600+1024+0" the first word with both an x and a plus is the
// geometry. An output that is off has no such word.
std::string outputGeometry(const std::string& display, const std::string& output) {
    std::istringstream lines(outputOn(display, "xrandr"));
    std::string line;
    while (std::getline(lines, line)) {
        // Only a match at position 0 counts, and the added space keeps DUMMY1 from matching
        // DUMMY10.
        if (line.rfind(output + " ", 0) != 0) continue;
        std::istringstream words(line);
        std::string word;
        while (words >> word)
            if (word.find('x') != std::string::npos && word.find('+') != std::string::npos)
                return word;
    }
    return {};
}

bool haveProgram(const std::string& name) {
    return std::system(("command -v '" + name + "' >/dev/null 2>&1").c_str()) == 0;
}

WaylandCompositor WaylandCompositor::westonHeadless(int width, int height,
                                                    const std::vector<std::string>& extraArguments,
                                                    const std::vector<std::string>& modules) {
    return start("headless-backend.so", {}, width, height, modules, {}, extraArguments);
}

WaylandCompositor WaylandCompositor::westonOnX(const std::string& display, int width, int height,
                                               const std::vector<std::string>& modules,
                                               const std::vector<std::string>& extraArguments,
                                               const std::string& configuration) {
    return start("x11-backend.so", display, width, height, modules, configuration, extraArguments);
}

// The log is read afresh on each call, so callers can poll until the result is no longer empty.
std::string WaylandCompositor::xwaylandDisplay() const {
    std::ifstream log(dir_ + "/weston.log");
    const std::string marker = "xserver listening on display ";
    std::string line;
    while (std::getline(log, line)) {
        const size_t at = line.find(marker);
        if (at != std::string::npos) return line.substr(at + marker.size());
    }
    return {};
}

// The module's path is fixed at build time by the macro. Without it the result is an empty
// compositor whose ok() is false, which a test can check in order to skip.
WaylandCompositor WaylandCompositor::westonHeadlessWithInput(int width, int height,
                                                             const std::string& configuration) {
#ifdef TOVU_WESTON_INPUT_MODULE
    return start("headless-backend.so", {}, width, height, {TOVU_WESTON_INPUT_MODULE},
                 configuration);
#else
    (void)width, (void)height, (void)configuration;
    return {};  // built without libweston's development files
#endif
}

// Common path of the public factories: make a private folder, write weston.ini, launch weston,
// then probe its socket. An empty display leaves DISPLAY as inherited.
WaylandCompositor WaylandCompositor::start(const std::string& backend, const std::string& display,
                                           int width, int height,
                                           const std::vector<std::string>& modules,
                                           const std::string& configuration,
                                           const std::vector<std::string>& extraArguments) {
    WaylandCompositor compositor;
    if (!haveProgram("weston")) return compositor;
    char templ[] = "/tmp/tovu-wayland-XXXXXX";
    const char* dir = mkdtemp(templ);  // mkdtemp makes it 0700, as a runtime folder must be
    if (!dir) return compositor;
    // Stored at once, so that the folder is removed on whichever path the function leaves.
    compositor.dir_ = dir;
    // Unique within the process too: a test may run two compositors.
    static int started = 0;
    const std::string socket =
        "tovu-test-" + std::to_string(getpid()) + "-" + std::to_string(started++);
    // No panel (its launchers would start terminals, in process groups of their own, where a
    // click misses the test's window), no on-screen keyboard, a plain background, and no fading
    // or zooming, so that a screenshot shows what the clients drew.
    const std::string config = compositor.dir_ + "/weston.ini";
    // The caller's lines land after the [input-method] section, so they must begin with a section
    // header of their own, or they would be read as part of it.
    std::ofstream(config) << "[shell]\npanel-position=none\nbackground-image=\n"
                             "background-color=0xff336699\nstartup-animation=none\n"
                             "animation=none\nclose-animation=none\n[input-method]\npath=\n"
                          << configuration;
    std::vector<std::string> argv = {"weston",
                                     "--backend=" + backend,
                                     "--use-pixman",
                                     "--config=" + config,
                                     "--socket=" + socket,
                                     "--idle-time=0",
                                     "--width=" + std::to_string(width),
                                     "--height=" + std::to_string(height),
                                     "--debug"};
    argv.insert(argv.end(), extraArguments.begin(), extraArguments.end());
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + compositor.dir_};
    bool withInput = false;
    if (!modules.empty()) {
        std::string list;
        for (const std::string& module : modules) {
            // Weston takes the modules as one comma-separated argument: two paths become
            // "a.so,b.so".
            list += (list.empty() ? "" : ",") + module;
#ifdef TOVU_WESTON_INPUT_MODULE
            // The path is compared as text, so the input socket is set up only if the caller
            // passes the same spelling as the macro.
            withInput = withInput || module == TOVU_WESTON_INPUT_MODULE;
#endif
        }
        argv.push_back("--modules=" + list);
    }
    if (withInput) env.push_back("TOVU_WESTON_INPUT_SOCKET=" + compositor.dir_ + "/input");
    compositor.process_ = ChildProcess::spawn(argv, display, env, compositor.dir_ + "/weston.log");

    // Ready once its socket accepts a connection.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Weston creates its socket in XDG_RUNTIME_DIR, which is the private folder here, under the
    // name given with --socket.
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s/%s", dir, socket.c_str());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Each attempt uses a new socket and closes it again, as only the answer matters. The loop
    // also ends as soon as weston exits.
    while (std::chrono::steady_clock::now() < deadline && compositor.process_.running()) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool answered =
            connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        close(fd);
        if (answered) {
            // Setting the name is what turns ok() true.
            compositor.socket_ = socket;
            if (withInput) compositor.inputSocket_ = compositor.dir_ + "/input";
            return compositor;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Weston died or did not answer in time. This removes the folder and weston.log with it, so
    // the log cannot be read after a failed start.
    compositor.stop();
    return compositor;
}

// Both variables are needed, because clients look up the socket name inside the runtime folder.
// Processes spawned later inherit them.
void WaylandCompositor::makeDefault() const {
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    setenv("WAYLAND_DISPLAY", socket_.c_str(), 1);
}

// The move constructor goes through here as well, with an empty object whose stop() has nothing to
// do. Exchanging the strings for empty ones keeps the source from removing the folder it gave
// away.
WaylandCompositor& WaylandCompositor::operator=(WaylandCompositor&& other) noexcept {
    if (this != &other) {
        stop();
        process_ = std::move(other.process_);
        socket_ = std::exchange(other.socket_, {});
        dir_ = std::exchange(other.dir_, {});
        inputSocket_ = std::exchange(other.inputSocket_, {});
    }
    return *this;
}

void WaylandCompositor::stop() {
    // weston's own helper clients (the desktop shell's) are in its process group.
    process_.stopGroup();
    socket_.clear();
    inputSocket_.clear();
    // The folder goes last, once the processes using it have been told to end.
    if (!dir_.empty()) {
        std::system(("rm -rf '" + dir_ + "'").c_str());
        dir_.clear();
    }
}

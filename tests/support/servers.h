// Real servers for the backend tests: each test starts what it needs on a display number the
// server picks itself (-displayfd) and stops exactly the processes it started, by their id.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

// A child process owned by the test; stopped (SIGTERM, then SIGKILL) when it goes out of scope.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ~ChildProcess() { stop(); }

    // Starts argv[0] from PATH with the given extra environment ("NAME=value") and the given
    // display (empty: DISPLAY as inherited). Output goes to /dev/null unless a log file is named.
    static ChildProcess spawn(const std::vector<std::string>& argv, const std::string& display = {},
                              const std::vector<std::string>& env = {},
                              const std::string& logFile = {});
    // Takes ownership of a child this process forked itself.
    static ChildProcess adopt(pid_t pid) {
        ChildProcess p;
        p.pid_ = pid;
        return p;
    }
    void stop();
    // Stops the child and whatever it started in its process group (SIGTERM to the group, then
    // SIGKILL to what is left of it): for launchers such as dbus-run-session.
    void stopGroup();
    bool running();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// An X server started for the test. display() is ":N". The server is stopped, and the folder
// of its files removed, when the object goes, whatever way the test ends.
class XServer {
public:
    XServer() = default;
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    XServer(XServer&& other) noexcept;
    XServer& operator=(XServer&& other) noexcept;
    ~XServer() { stop(); }

    // Xvfb with one screen of the given size (GLX through Mesa), and any further arguments
    // (such as "-extension", "RANDR" for a server without RandR).
    static XServer xvfb(int width = 1280, int height = 1024,
                        const std::vector<std::string>& extraArguments = {});
    // Xorg with the dummy driver: two monitors DUMMY0 (1024x768) and DUMMY1 (800x600, primary,
    // right of DUMMY0), each on its own CRTC, with US evdev key codes. Skips if Xorg is absent.
    static XServer xorgTwoMonitors();
    // Xorg with the dummy driver (one 1024x768 monitor) and a real pointing device: the mouse
    // driver reading MouseSystems packets from `device` (a pseudo-terminal the test writes
    // into), so that the server treats its motion as a device's, acceleration and raw events
    // included. Skips if Xorg or its mouse driver is absent.
    static XServer xorgWithMouse(const std::string& device);

    bool ok() const { return !display_.empty(); }
    const std::string& display() const { return display_; }
    // Makes this server the one Xlib opens by default (sets DISPLAY for this process).
    void makeDefault() const;
    void stop();
    // The folder of the server's configuration and log (empty for Xvfb, which needs none).
    const std::string& directory() const { return dir_; }

private:
    ChildProcess process_;
    std::string display_;
    std::string dir_;  // temporary files (config, log) removed at stop
};

// A Wayland compositor started for the test: weston with its headless backend and the pixman
// renderer (one output of the given size), listening on its own socket in a private runtime
// folder (0700, under /tmp) that stop() removes with everything in it.
class WaylandCompositor {
public:
    // Further arguments go to weston; `modules` are weston modules (absolute paths) loaded at
    // its start. Every weston runs with --debug, which lets weston-screenshooter take
    // screenshots.
    static WaylandCompositor westonHeadless(int width = 1024, int height = 640,
                                            const std::vector<std::string>& extraArguments = {},
                                            const std::vector<std::string>& modules = {});
    // weston as a client of the X server (its X11 backend): one output in an X window at the
    // top left, and a seat whose keyboard and pointer are the X server's (xdotool drives them).
    // `modules` are weston modules (absolute paths) loaded at its start. Further arguments go to
    // weston ("--xwayland": an X server for X clients, whose display
    // xwaylandDisplay() names; "--output-count=2": more outputs, one X window each, side by side in
    // the compositor's space; "--scale=2": outputs of that scale, the X windows scaled up by it),
    // and the configuration lines to weston.ini.
    static WaylandCompositor westonOnX(const std::string& display, int width, int height,
                                       const std::vector<std::string>& modules = {},
                                       const std::vector<std::string>& extraArguments = {},
                                       const std::string& configuration = {});
    // weston headless with the project's input module (tests/wayland/peers/weston_input): a seat
    // with keyboard and pointer that a WestonInput (support/weston_input.h) drives. The
    // configuration lines are added to weston.ini (e.g. "[keyboard]\nkeymap_layout=fr\n").
    static WaylandCompositor westonHeadlessWithInput(int width = 1024, int height = 640,
                                                     const std::string& configuration = {});

    bool ok() const { return !socket_.empty(); }
    const std::string& socket() const { return socket_; }
    const std::string& runtimeDir() const { return dir_; }
    // The input module's command socket (empty without the module).
    const std::string& inputSocket() const { return inputSocket_; }
    // The compositor process, for tests that end it themselves.
    ChildProcess& process() { return process_; }
    // The display weston's Xwayland listens on (":N"), once weston has logged it; empty before.
    std::string xwaylandDisplay() const;
    // Makes this compositor the one Wayland clients of this process reach (sets XDG_RUNTIME_DIR
    // and WAYLAND_DISPLAY).
    void makeDefault() const;
    void stop();
    WaylandCompositor() = default;
    WaylandCompositor(WaylandCompositor&& other) noexcept { *this = std::move(other); }
    // The compositor this one held is stopped and its folder removed first.
    WaylandCompositor& operator=(WaylandCompositor&& other) noexcept;
    ~WaylandCompositor() { stop(); }

private:
    static WaylandCompositor start(const std::string& backend, const std::string& display,
                                   int width, int height,
                                   const std::vector<std::string>& modules = {},
                                   const std::string& configuration = {},
                                   const std::vector<std::string>& extraArguments = {});
    ChildProcess process_;
    std::string socket_;
    std::string dir_;
    std::string inputSocket_;
};

// Starts a window manager ("openbox", "icewm", ...) on the display and waits until it has
// announced itself on the root window. Returns a process that is not running on failure.
ChildProcess startWindowManager(const std::string& display, const std::string& name = "openbox");

// Runs a shell command with DISPLAY set to the display; returns its exit status.
int runOn(const std::string& display, const std::string& command);
// Runs a shell command with DISPLAY set and returns its standard output.
std::string outputOn(const std::string& display, const std::string& command);
// The geometry xrandr reports for an output ("800x600+1024+0"), empty when it is off.
std::string outputGeometry(const std::string& display, const std::string& output);
// True when the program is on PATH.
bool haveProgram(const std::string& name);

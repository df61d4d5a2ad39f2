// What the clipboard and drop tests share: weston on Xvfb (its X11 backend, for a seat that
// xdotool drives), the library started on it with a window that has the keyboard, and the
// project's data peer (peers/data_peer.cpp) run as a child whose lines are followed.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <tovu/tovu.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/internal.h"
#include "support/error_log.h"
#include "support/servers.h"
#include "wayland/wayland_env.h"

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The file descriptors this process has open.
inline int openFdCount() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) count++;
        closedir(dir);
    }
    return count;
}

// The data peer, started with arguments, its output in a file of the compositor's folder.
class DataPeer {
public:
    DataPeer(const std::string& folder, const std::vector<std::string>& arguments) {
        static int started = 0;
        log_ = folder + "/peer-" + std::to_string(started++) + ".log";
        std::vector<std::string> argv = {TOVU_DATA_PEER};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        process_ = ChildProcess::spawn(argv, {}, {}, log_);
    }
    std::vector<std::string> lines() const {
        std::ifstream in(log_);
        std::vector<std::string> result;
        std::string line;
        while (std::getline(in, line)) result.push_back(line);
        return result;
    }
    // The first line starting with the prefix, empty when there is none yet.
    std::string line(const std::string& prefix) const {
        for (const std::string& l : lines())
            if (l.rfind(prefix, 0) == 0) return l;
        return {};
    }
    bool has(const std::string& prefix) const { return !line(prefix).empty(); }
    ChildProcess& process() { return process_; }

private:
    std::string log_;
    ChildProcess process_;
};

class WaylandData : public ::testing::Test {
protected:
    static constexpr int kOutputWidth = 800, kOutputHeight = 600;

    void startCompositor(const std::vector<std::string>& westonArguments = {}) {
        xvfb_ = XServer::xvfb(1024, 768);
        ASSERT_TRUE(xvfb_.ok());
        ASSERT_TRUE(haveProgram("xdotool"));
        weston_ = WaylandCompositor::westonOnX(xvfb_.display(), kOutputWidth, kOutputHeight, {},
                                               westonArguments);
        ASSERT_TRUE(weston_.ok());
        weston_.makeDefault();
        setenv("TOVU_PLATFORM", "wayland", 1);
        watchErrors();
        ASSERT_TRUE(tovuInit()) << describeErrors();
        initialized_ = true;
        // (Joysticks have no /dev/input here.)
        reportedErrorsStartingWith("Wayland").swap(reportedErrors());
    }
    // A window of half the output's size: wherever the shell places it, it covers the
    // output's middle and leaves its corners free.
    void showFocusedWindow() {
        tovuWindowHint(TOVU_RESIZABLE, TOVU_FALSE);
        // Without drawn decorations: their buffers' releases are compositor events that may end
        // a wait at any time, and a test of what ends a wait needs a quiet compositor.
        tovuWindowHint(TOVU_DECORATED, TOVU_FALSE);
        window_ = tovuCreateWindow(kOutputWidth / 2, kOutputHeight / 2, "data", nullptr, nullptr);
        ASSERT_NE(window_, nullptr) << describeErrors();
        // A Wayland window appears with its first frame; the shell then gives it the keyboard.
        tovuMakeContextCurrent(window_);
        tovuSwapInterval(0);
        tovuSwapBuffers(window_);
        ASSERT_TRUE(waitFor([&] { return tovuGetWindowAttrib(window_, TOVU_FOCUSED) != 0; }));
    }
    void TearDown() override {
        if (initialized_) tovuTerminate();
        tovuSetErrorCallback(nullptr);
    }

    // Polls the library's events until the condition holds; false when the time ran out.
    bool waitFor(const std::function<bool()>& done, double seconds = 20) {
        const auto start = std::chrono::steady_clock::now();
        while (!done()) {
            if (secondsSince(start) > seconds) return false;
            tovuPollEvents();
            // A bounded wait for another process (weston, a peer, xdotool) to act.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    DataPeer startPeer(const std::vector<std::string>& arguments) {
        return DataPeer(weston_.runtimeDir(), arguments);
    }
    int xdotool(const std::string& command) { return runOn(xvfb_.display(), "xdotool " + command); }
    // The clipboard offer the library holds carries a text type.
    static bool clipboardOffered() { return offeredTypes() != 0; }
    static unsigned offeredTypes() {
        for (const TovuOfferWayland& slot : _tovu.wl.data.offers)
            if (slot.offer && slot.offer == _tovu.wl.data.selection) return slot.types;
        return 0;
    }

    BackendEnvironment environment_;
    XServer xvfb_;
    WaylandCompositor weston_;
    TovuWindow* window_ = nullptr;
    bool initialized_ = false;
};

/*
 * Controls weston's input module over a Unix socket with a line protocol: one command line out,
 * one answer line back. The constructor connects, and the input methods merely format text and
 * hand it to command(), which sends it and blocks until the answer arrives. Pointer actions send a
 * second command, "frame", but only if the first succeeded. A failure leaves its reason in error_,
 * which the next command clears.
 */
#include "support/weston_input.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "support/servers.h"

WestonInput::WestonInput(const WaylandCompositor& compositor) {
    const std::string& path = compositor.inputSocket();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit together with its terminating zero, hence >= and not >. On this return fd_
    // stays -1 and ok() is false.
    if (path.empty() || path.size() >= sizeof(address.sun_path)) return;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // The module listens from its start, which may come a moment after weston's own socket.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Retries every 10 ms with a new socket. If nothing ever listens, the constructor blocks for
    // the full 20 seconds and leaves the object unconnected.
    while (std::chrono::steady_clock::now() < deadline) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
            fd_ = fd;
            return;
        }
        close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

WestonInput::~WestonInput() {
    if (fd_ >= 0) close(fd_);
}

// The line must not contain a newline, since that ends a command and the module would see two.
bool WestonInput::command(const std::string& line) {
    error_.clear();
    if (fd_ < 0) {
        error_ = "not connected";
        return false;
    }
    const std::string text = line + "\n";
    // MSG_NOSIGNAL turns a closed connection into an error return, where SIGPIPE would end the
    // whole test program. A partial send counts as failure too.
    if (send(fd_, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size())) {
        error_ = "the module is gone";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    size_t end;
    while ((end = pending_.find('\n')) == std::string::npos) {
        // The time left is worked out anew each round, so 20 seconds bound the whole wait and not
        // each poll.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        char buffer[256];
        ssize_t got = 0;
        // The order matters: read is tried only once poll reports something, so it does not block
        // past the deadline. A read of 0 means the module closed the connection.
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0 ||
            (got = read(fd_, buffer, sizeof(buffer))) <= 0) {
            error_ = "no answer to \"" + line + "\"";
            return false;
        }
        pending_.append(buffer, static_cast<size_t>(got));
    }
    const std::string answer = pending_.substr(0, end);
    // For "ok\n" end is 2, and three characters go, newline included. Text after it stays for the
    // next call.
    pending_.erase(0, end + 1);
    if (answer == "ok") return true;
    error_ = answer + " (\"" + line + "\")";
    return false;
}

bool WestonInput::key(int code, bool pressed) {
    return command("key " + std::to_string(code) + (pressed ? " 1" : " 0"));
}

// Fields are told apart by position, so an empty variant is sent as "-" when options follow:
// "keymap us - compose:ralt". Without options it is simply left out, as in "keymap fr".
bool WestonInput::keymap(const std::string& layout, const std::string& variant,
                         const std::string& options) {
    if (!options.empty())
        return command("keymap " + layout + " " + (variant.empty() ? "-" : variant) + " " +
                       options);
    return command("keymap " + layout + (variant.empty() ? "" : " " + variant));
}

bool WestonInput::repeat(int rate, int delay) {
    return command("repeat " + std::to_string(rate) + " " + std::to_string(delay));
}

// Seventeen significant digits are enough to carry a double through text unchanged; std::to_string
// would cut it to six decimals.
static std::string number(double value) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.17g", value);
    return text;
}

bool WestonInput::moveTo(double x, double y) {
    return command("motion " + number(x) + " " + number(y)) && command("frame");
}

bool WestonInput::moveBy(double dx, double dy) {
    return command("relative " + number(dx) + " " + number(dy)) && command("frame");
}

bool WestonInput::moveBy(double dx, double dy, double dxUnaccel, double dyUnaccel) {
    return command("relative " + number(dx) + " " + number(dy) + " " + number(dxUnaccel) + " " +
                   number(dyUnaccel)) &&
           command("frame");
}

// The title goes last, so spaces in it cannot shift the two numbers.
bool WestonInput::moveOver(const std::string& title, double x, double y) {
    return command("over " + number(x) + " " + number(y) + " " + title) && command("frame");
}

bool WestonInput::button(int code, bool pressed) {
    return command("button " + std::to_string(code) + (pressed ? " 1" : " 0")) && command("frame");
}

// A step count of 0 is left out, which marks the scroll as continuous: scroll(true, 2.5) sends
// "axis vertical 2.5", and scroll(true, 15, 1) sends "axis vertical 15 1".
bool WestonInput::scroll(bool vertical, double value, int steps) {
    return command(std::string("axis ") + (vertical ? "vertical " : "horizontal ") + number(value) +
                   (steps ? " " + std::to_string(steps) : "")) &&
           command("frame");
}

// Keyboard focus is not a pointer event, so no frame follows here or in clearFocus().
bool WestonInput::focusUnderPointer() {
    return command("focus pointer");
}
bool WestonInput::clearFocus() {
    return command("focus none");
}
bool WestonInput::addOutput(const std::string& name) {
    return command("output add " + name);
}
bool WestonInput::removeOutput(const std::string& name) {
    return command("output remove " + name);
}

// Drives the seat of the project's weston input module (tests/wayland/peers/weston_input) from a
// test: keys by evdev code, keymaps by layout and variant, repeat information, absolute and
// relative pointer motion, buttons, scroll, keyboard focus and outputs. Each call returns once
// weston has handled the event and the events it sent at once are in the clients' sockets, so
// the next read of a client sees them.
#pragma once

#include <string>

class WaylandCompositor;

class WestonInput {
public:
    // Connects to the module of a compositor started with westonHeadlessWithInput.
    explicit WestonInput(const WaylandCompositor& compositor);
    ~WestonInput();
    WestonInput(const WestonInput&) = delete;
    WestonInput& operator=(const WestonInput&) = delete;

    bool ok() const { return fd_ >= 0; }
    // The module's complaint about the last command that failed (empty after success).
    const std::string& lastError() const { return error_; }

    bool key(int code, bool pressed);
    bool tap(int code) { return key(code, true) && key(code, false); }
    bool keymap(const std::string& layout, const std::string& variant = {},
                const std::string& options = {});
    bool repeat(int rate, int delay);
    // Pointer motion in the compositor's global space, each followed by a frame.
    bool moveTo(double x, double y);
    bool moveBy(double dx, double dy);
    // Relative motion whose unaccelerated form differs, as a device with acceleration gives.
    bool moveBy(double dx, double dy, double dxUnaccel, double dyUnaccel);
    // To a point of the window with this title, in its surface's coordinates.
    bool moveOver(const std::string& title, double x, double y);
    bool button(int code, bool pressed);
    bool click(int code) { return button(code, true) && button(code, false); }
    // Scroll along one axis: continuous (value in surface units), or in wheel steps.
    bool scroll(bool vertical, double value, int steps = 0);
    // Keyboard focus to the surface under the pointer, or to none.
    bool focusUnderPointer();
    bool clearFocus();
    // A headless output with the given name appears, or goes away (a removal completes a
    // moment later: the output is announced gone at once, destroyed a second afterwards).
    bool addOutput(const std::string& name);
    bool removeOutput(const std::string& name);
    // Sends one command line and waits for its answer (bounded); true on "ok".
    bool command(const std::string& line);

private:
    int fd_ = -1;
    std::string error_;
    std::string pending_;  // received text not yet consumed
};

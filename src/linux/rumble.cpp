// Rumble through the joystick's event node: one FF_RUMBLE effect per device, uploaded with
// EVIOCSFF, updated in place, played and stopped by writing EV_FF events.
#include <errno.h>
#include <fcntl.h>
#include <linux/input.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "linux/joystick_gamepad.h"

namespace {

bool writeEffectEvent(const TovuLinuxGamepad* pad, int value) {
    input_event event{};
    event.type = EV_FF;
    event.code = static_cast<uint16_t>(pad->effectId);
    event.value = value;
    return write(pad->eventFd, &event, sizeof(event)) == static_cast<ssize_t>(sizeof(event));
}

// Opens the node and reads its force-feedback bits the first time only.
bool openRumble(TovuLinuxGamepad* pad) {
    if (pad->rumbleChecked) {
        if (!pad->rumbleAvailable) {
            _tovuInputError(TOVU_FEATURE_UNAVAILABLE, "Linux: The joystick has no rumble");
        }
        return pad->rumbleAvailable;
    }
    if (!pad->eventPath[0]) {
        _tovuInputError(TOVU_FEATURE_UNAVAILABLE, "Linux: The joystick has no event node");
        return false;
    }
    // Tried again next time: udev may grant the access a moment after the device appears.
    const int fd = open(pad->eventPath, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd == -1) {
        _tovuInputError(TOVU_FEATURE_UNAVAILABLE, "Linux: Failed to open %s for rumble: %s",
                        pad->eventPath, strerror(errno));
        return false;
    }
    pad->rumbleChecked = true;
    uint8_t bits[FF_MAX / 8 + 1] = {};
    if (ioctl(fd, EVIOCGBIT(EV_FF, sizeof(bits)), bits) < 0 ||
        !(bits[FF_RUMBLE / 8] & (1u << (FF_RUMBLE % 8)))) {
        close(fd);
        _tovuInputError(TOVU_FEATURE_UNAVAILABLE, "Linux: The joystick has no rumble");
        return false;
    }
    pad->eventFd = fd;
    pad->eventOpened = true;
    pad->rumbleAvailable = true;
    return true;
}

}  // namespace

bool _tovuLinuxSetRumble(TovuLinuxGamepad* pad, float low, float high) {
    if (!openRumble(pad)) return false;
    if (low == 0.f && high == 0.f) {
        if (pad->effectPlaying && !writeEffectEvent(pad, 0)) {
            _tovuInputError(TOVU_PLATFORM_ERROR, "Linux: Failed to stop the rumble: %s",
                            strerror(errno));
            return false;
        }
        pad->effectPlaying = false;
        return true;
    }

    ff_effect effect{};
    effect.type = FF_RUMBLE;
    effect.id = pad->effectUploaded ? pad->effectId : -1;
    effect.u.rumble.strong_magnitude = static_cast<uint16_t>(low * 65535.f + 0.5f);
    effect.u.rumble.weak_magnitude = static_cast<uint16_t>(high * 65535.f + 0.5f);
    // A length of 0 plays until stopped.
    effect.replay.length = 0;
    if (ioctl(pad->eventFd, EVIOCSFF, &effect) < 0) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Linux: The joystick refused the rumble effect: %s",
                        strerror(errno));
        return false;
    }
    pad->effectId = effect.id;
    pad->effectUploaded = true;
    if (!pad->effectPlaying) {
        if (!writeEffectEvent(pad, 1)) {
            _tovuInputError(TOVU_PLATFORM_ERROR, "Linux: Failed to start the rumble: %s",
                            strerror(errno));
            return false;
        }
        pad->effectPlaying = true;
    }
    return true;
}

void _tovuLinuxStopRumble(TovuLinuxGamepad* pad) {
    if (!pad->eventOpened) return;
    // A device already gone refuses both; closing the node drops its effects anyway.
    if (pad->effectPlaying) writeEffectEvent(pad, 0);
    if (pad->effectUploaded) ioctl(pad->eventFd, EVIOCRMFF, static_cast<long>(pad->effectId));
    close(pad->eventFd);
    pad->eventOpened = false;
    pad->effectPlaying = false;
    pad->effectUploaded = false;
}

// Joysticks through the kernel's joystick interface (/dev/input/jsN), with hot-plugging through
// inotify. Devices are taken in and drained only while a joystick query runs.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/joystick.h>
#include <regex.h>
#include <stdio.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "linux/joystick_gamepad.h"
#include "linux/linux_services.h"

namespace {

constexpr const char* kJoystickDirectory = "/dev/input";
constexpr int kJoystickSlots =
    static_cast<int>(sizeof(_tovu.joysticks) / sizeof(_tovu.joysticks[0]));
static_assert(kJoystickSlots == TOVU_JOYSTICK_LAST + 1);

// The request numbers and record layout the interface has had since driver version 1.0.
static_assert(JSIOCGVERSION == 0x80046a01);
static_assert(JSIOCGAXES == 0x80016a11);
static_assert(JSIOCGBUTTONS == 0x80016a12);
static_assert(JSIOCGNAME(256) == 0x81006a13);
static_assert(sizeof(js_event) == 8);

// Device paths are short ("/dev/input/js15"); a name that does not fit is not a joystick we can
// address safely, since a cut path could name a different device.
constexpr size_t kPathSize = 20;
constexpr size_t kNameSize = 256;

char* copyString(const char* text) {
    const size_t length = strlen(text);
    char* copy = static_cast<char*>(_tovuCalloc(length + 1, 1));
    if (copy) {
        memcpy(copy, text, length);
    }
    return copy;
}

void closeJoystick(TovuLinuxJoystick* js) {
    // Only a slot's record is ever present; a record being filled is not one yet.
    if (js->present) _tovuInputJoystickConnection(static_cast<int>(js - _tovu.joysticks), false);
    _tovuLinuxCloseGamepad(js->gamepad);
    close(js->fd);
    _tovuFree(js->axes);
    _tovuFree(js->buttons);
    _tovuFree(js->name);
    _tovuFree(js->path);
    *js = TovuLinuxJoystick{};
}

bool isJoystickName(const char* name) {
    return regexec(&_tovu.joystickWatch.regex, name, 0, nullptr, 0) == 0;
}

void openJoystickNode(const char* path) {
    // Walks down so that the free slot kept is the lowest; every slot is checked for the path.
    TovuLinuxJoystick* slot = nullptr;
    for (int i = kJoystickSlots - 1; i >= 0; i--) {
        TovuLinuxJoystick* js = &_tovu.joysticks[i];
        if (!js->present) {
            slot = js;
        } else if (strcmp(js->path, path) == 0) {
            return;
        }
    }
    if (!slot) {
        return;
    }

    // A node that can't be opened yet (permissions not set) comes back with IN_ATTRIB.
    const int fd = open(path, O_RDONLY | O_NONBLOCK);
    if (fd == -1) {
        return;
    }

    // Drivers older than 1.0.0 speak an incompatible event format.
    uint32_t version = 0;
    if (ioctl(fd, JSIOCGVERSION, &version) < 0 || version <= 0xffff) {
        close(fd);
        return;
    }

    // The kernel copies at most the buffer's size and leaves a name that fills it unterminated.
    char name[kNameSize] = {};
    if (ioctl(fd, JSIOCGNAME(kNameSize), name) < 0) {
        strcpy(name, "Unknown");
    }
    name[kNameSize - 1] = '\0';

    uint8_t axisCount = 0, buttonCount = 0;
    if (ioctl(fd, JSIOCGAXES, &axisCount) < 0) {
        axisCount = 0;
    }
    if (ioctl(fd, JSIOCGBUTTONS, &buttonCount) < 0) {
        buttonCount = 0;
    }

    TovuLinuxJoystick js{};
    js.fd = fd;
    js.name = copyString(name);
    js.path = copyString(path);
    js.buttonCount = buttonCount;
    // Hat axes leave the axis array (unless asked to stay) and become hats.
    js.gamepad = _tovuLinuxOpenGamepad(fd, path, name, axisCount, buttonCount, &js.axisCount);
    // One spare element keeps a zero count from meaning "no array" to the allocator.
    js.axes = static_cast<float*>(_tovuCalloc(axisCount + 1u, sizeof(float)));
    js.buttons = static_cast<unsigned char*>(_tovuCalloc(buttonCount + 1u, 1));
    if (!js.name || !js.path || !js.axes || !js.buttons || !js.gamepad) {
        closeJoystick(&js);
        return;
    }
    js.present = 1;
    *slot = js;
    _tovuInputJoystickConnection(static_cast<int>(slot - _tovu.joysticks), true);
}

void takeInNewDevices() {
    if (_tovu.joystickWatch.inotify <= 0) {
        return;
    }

    alignas(inotify_event) char buffer[16384];
    const ssize_t size = read(_tovu.joystickWatch.inotify, buffer, sizeof(buffer));
    if (size <= 0) {
        return;
    }

    // Creation and attribute changes are treated alike: openJoystickNode skips open devices.
    _tovuForEachInotifyName(buffer, static_cast<size_t>(size), [](const char* name) {
        if (!isJoystickName(name)) {
            return;
        }
        char path[kPathSize];
        const int length = snprintf(path, sizeof(path), "%s/%s", kJoystickDirectory, name);
        if (length > 0 && static_cast<size_t>(length) < sizeof(path)) {
            openJoystickNode(path);
        }
    });
}

void drainJoystickEvents() {
    takeInNewDevices();

    for (TovuLinuxJoystick& js : _tovu.joysticks) {
        if (!js.present) {
            continue;
        }
        for (;;) {
            js_event event{};
            const ssize_t size = read(js.fd, &event, sizeof(event));
            if (size == static_cast<ssize_t>(sizeof(event))) {
                _tovuHandleJoystickEvent(&js, event);
                continue;
            }
            // The device was unplugged: free the slot for the next one.
            if (size < 0 && errno == ENODEV) {
                closeJoystick(&js);
            }
            break;
        }
    }
}

}  // namespace

void _tovuForEachInotifyName(const char* buffer, size_t size, void (*visit)(const char* name)) {
    size_t offset = 0;
    while (offset + sizeof(inotify_event) <= size) {
        // Copied out: a length the kernel would never give leaves the next header unaligned.
        inotify_event header;
        memcpy(&header, buffer + offset, sizeof(header));
        const char* name = buffer + offset + sizeof(inotify_event);
        const size_t next = offset + sizeof(inotify_event) + header.len;
        if (next > size) {
            break;
        }
        // The kernel pads the name with at least one zero byte; check rather than trust it.
        if (header.len > 0 && strnlen(name, header.len) < header.len) {
            visit(name);
        }
        offset = next;
    }
}

void _tovuHandleJoystickEvent(TovuLinuxJoystick* js, const js_event& event) {
    const int type = event.type & ~JS_EVENT_INIT;
    if (type == JS_EVENT_BUTTON) {
        if (event.number < js->buttonCount) {
            js->buttons[event.number] = event.value ? 1 : 0;
        }
    } else if (type == JS_EVENT_AXIS) {
        if (js->gamepad) {
            _tovuLinuxGamepadAxis(js->gamepad, js->axes, js->axisCount, event.number, event.value);
        } else if (event.number < js->axisCount) {
            js->axes[event.number] = static_cast<float>(event.value) / 32767.0f;
        }
    }
}

bool _tovuInitJoysticks(void) {
    TovuJoystickWatchLinux* watch = &_tovu.joystickWatch;

    watch->inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch->inotify == -1) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Linux: Failed to initialize inotify: %s",
                        strerror(errno));
        return false;
    }

    // A new device node appears with IN_CREATE; IN_ATTRIB follows when udev grants access.
    // IN_DELETE only wakes an event wait, whose look at the devices then finds the one gone.
    watch->watch =
        inotify_add_watch(watch->inotify, kJoystickDirectory, IN_CREATE | IN_ATTRIB | IN_DELETE);
    if (watch->watch == -1) {
        _tovuInputError(TOVU_PLATFORM_ERROR,
                        "Linux: Failed to watch for joystick connections in %s: %s",
                        kJoystickDirectory, strerror(errno));
    }

    if (regcomp(&watch->regex, "^js[0-9]\\+$", 0) != 0) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Linux: Failed to compile regex");
        return false;
    }

    DIR* dir = opendir(kJoystickDirectory);
    if (!dir) {
        _tovuInputError(TOVU_PLATFORM_ERROR,
                        "Linux: Failed to open joystick device directory %s: %s",
                        kJoystickDirectory, strerror(errno));
        return true;
    }

    while (const dirent* entry = readdir(dir)) {
        if (!isJoystickName(entry->d_name)) {
            continue;
        }
        char path[kPathSize];
        const int length = snprintf(path, sizeof(path), "%s/%s", kJoystickDirectory, entry->d_name);
        if (length > 0 && static_cast<size_t>(length) < sizeof(path)) {
            openJoystickNode(path);
        }
    }

    closedir(dir);
    return true;
}

void _tovuTerminateJoysticks(void) {
    for (TovuLinuxJoystick& js : _tovu.joysticks) {
        if (js.present) {
            closeJoystick(&js);
        }
    }

    // Harmless on a zeroed record: regfree only releases what regcomp stored.
    regfree(&_tovu.joystickWatch.regex);

    if (_tovu.joystickWatch.inotify > 0) {
        if (_tovu.joystickWatch.watch > 0) {
            inotify_rm_watch(_tovu.joystickWatch.inotify, _tovu.joystickWatch.watch);
        }
        close(_tovu.joystickWatch.inotify);
    }
    _tovu.joystickWatch.inotify = 0;
    _tovu.joystickWatch.watch = 0;
}

int _tovuPlatformJoystickPresent(int joy) {
    drainJoystickEvents();
    return _tovu.joysticks[joy].present;
}

const float* _tovuPlatformGetJoystickAxes(int joy, int* count) {
    drainJoystickEvents();
    const TovuLinuxJoystick& js = _tovu.joysticks[joy];
    *count = js.axisCount;
    return js.axes;
}

const unsigned char* _tovuPlatformGetJoystickButtons(int joy, int* count) {
    drainJoystickEvents();
    const TovuLinuxJoystick& js = _tovu.joysticks[joy];
    *count = js.buttonCount;
    return js.buttons;
}

const char* _tovuPlatformGetJoystickName(int joy) {
    drainJoystickEvents();
    return _tovu.joysticks[joy].name;
}

int _tovuJoystickWatchDescriptor(void) {
    return _tovu.joystickWatch.inotify > 0 ? _tovu.joystickWatch.inotify : -1;
}

void _tovuPlatformUpdateJoystickConnections(void) {
    drainJoystickEvents();
}

bool _tovuPlatformGetJoystickView(int joy, TovuJoystickView* view) {
    drainJoystickEvents();
    *view = TovuJoystickView{};
    const TovuLinuxJoystick& js = _tovu.joysticks[joy];
    if (!js.present) return false;
    view->axes = js.axes;
    view->axisCount = js.axisCount;
    view->buttons = js.buttons;
    view->buttonCount = js.buttonCount;
    view->hats = js.gamepad->hats;
    view->hatCount = js.gamepad->hatCount;
    view->name = js.name;
    view->guid = js.gamepad->guid;
    view->driverMapping = js.gamepad->hasDriverMapping ? &js.gamepad->driverMapping : nullptr;
    return true;
}

bool _tovuPlatformSetJoystickRumble(int joy, float low, float high) {
    drainJoystickEvents();
    TovuLinuxJoystick& js = _tovu.joysticks[joy];
    if (!js.present) return false;
    return _tovuLinuxSetRumble(js.gamepad, low, high);
}

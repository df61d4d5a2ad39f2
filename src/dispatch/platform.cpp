// The Linux library's backend operations: tovuInit chooses X11 or Wayland, and every operation
// of the platform contract then reaches the chosen backend through its table. The services
// below both backends start after the chosen one and stop after it.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "linux/linux_services.h"
#include "core/platform_ops.h"

int _tovuX11Init(void);
int _tovuWaylandInit(void);
void _tovuX11Terminate(void);
void _tovuWaylandTerminate(void);
bool _tovuWaylandLibrariesLoad(void);
#define TOVU_DECLARE_OP(result, name, parameters, arguments) \
    result _tovuX11##name parameters;                        \
    result _tovuWayland##name parameters;
TOVU_PLATFORM_OPS(TOVU_DECLARE_OP)
#undef TOVU_DECLARE_OP

namespace {

struct BackendTable {
#define TOVU_TABLE_FIELD(result, name, parameters, arguments) result(*name) parameters;
    TOVU_PLATFORM_OPS(TOVU_TABLE_FIELD)
#undef TOVU_TABLE_FIELD
};

constexpr BackendTable kX11Table{
#define TOVU_X11_ENTRY(result, name, parameters, arguments) _tovuX11##name,
    TOVU_PLATFORM_OPS(TOVU_X11_ENTRY)
#undef TOVU_X11_ENTRY
};

constexpr BackendTable kWaylandTable{
#define TOVU_WAYLAND_ENTRY(result, name, parameters, arguments) _tovuWayland##name,
    TOVU_PLATFORM_OPS(TOVU_WAYLAND_ENTRY)
#undef TOVU_WAYLAND_ENTRY
};

// X11 until a backend is chosen, so that whatever runs before tovuInit behaves as it always did.
const BackendTable* active = &kX11Table;

bool isSet(const char* name) {
    const char* value = getenv(name);
    return value && *value;
}

// True when WAYLAND_DISPLAY names a socket a compositor listens on. A plain connect answers
// that without loading the Wayland libraries (which only the chosen backend loads).
bool waylandCompositorAnswers(void) {
    const char* name = getenv("WAYLAND_DISPLAY");
    if (!name || !*name) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    int length;
    if (name[0] == '/') {
        length = snprintf(address.sun_path, sizeof(address.sun_path), "%s", name);
    } else {
        const char* runtime = getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) return false;
        length = snprintf(address.sun_path, sizeof(address.sun_path), "%s/%s", runtime, name);
    }
    if (length < 0 || static_cast<size_t>(length) >= sizeof(address.sun_path)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    int result;
    do {
        result = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    } while (result != 0 && errno == EINTR);
    close(fd);
    return result == 0;
}

// The TOVU_PLATFORM init hint decides (the core has checked that it names a backend of this
// library), then TOVU_PLATFORM=wayland|x11; otherwise X11 wherever an X display is named,
// Wayland where only a compositor answers, and X11 again when neither, so that its error is the
// one reported. Keeping X11 first keeps the X11 native accessors working under Xwayland.
bool chooseBackend(TovuLinuxBackend* backend) {
    if (_tovuInitHints.platform == TOVU_PLATFORM_X11) {
        *backend = TOVU_BACKEND_X11;
        return true;
    }
    if (_tovuInitHints.platform == TOVU_PLATFORM_WAYLAND) {
        *backend = TOVU_BACKEND_WAYLAND;
        return true;
    }
    const char* forced = getenv("TOVU_PLATFORM");
    if (forced && *forced) {
        if (strcmp(forced, "x11") == 0) {
            *backend = TOVU_BACKEND_X11;
        } else if (strcmp(forced, "wayland") == 0) {
            *backend = TOVU_BACKEND_WAYLAND;
        } else {
            _tovuInputError(TOVU_PLATFORM_ERROR,
                            "Linux: TOVU_PLATFORM is \"%s\"; it must be x11 or wayland", forced);
            return false;
        }
        return true;
    }
    if (isSet("DISPLAY"))
        *backend = TOVU_BACKEND_X11;
    else if (waylandCompositorAnswers())
        *backend = TOVU_BACKEND_WAYLAND;
    else
        *backend = TOVU_BACKEND_X11;
    return true;
}

}  // namespace

// X11 is linked in; Wayland's libraries are loaded at its start, so they must load.
bool _tovuPlatformSupported(int platform) {
    if (platform == TOVU_PLATFORM_X11) return true;
    if (platform == TOVU_PLATFORM_WAYLAND) return _tovuWaylandLibrariesLoad();
    return false;
}

int _tovuPlatformInit(void) {
    TovuLinuxBackend backend = TOVU_BACKEND_NONE;
    if (!chooseBackend(&backend)) return false;
    _tovu.backend = backend;
    active = backend == TOVU_BACKEND_WAYLAND ? &kWaylandTable : &kX11Table;
    const bool started = backend == TOVU_BACKEND_WAYLAND ? _tovuWaylandInit() : _tovuX11Init();
    return started && _tovuInitLinuxServices();
}

void _tovuPlatformTerminate(void) {
    // Also after a failed start: the backend and the services release what they had taken.
    if (_tovu.backend == TOVU_BACKEND_X11) _tovuX11Terminate();
    if (_tovu.backend == TOVU_BACKEND_WAYLAND) _tovuWaylandTerminate();
    _tovuTerminateLinuxServices();
    _tovu.backend = TOVU_BACKEND_NONE;
    active = &kX11Table;
}

const char* _tovuPlatformGetVersionString(void) {
    return _TOVU_VERSION_NUMBER " X11 GLX glXGetProcAddress clock_gettime /dev/js shared";
}

#define TOVU_FORWARD_OP(result, name, parameters, arguments) \
    result _tovuPlatform##name parameters {                  \
        return active->name arguments;                       \
    }
TOVU_PLATFORM_OPS(TOVU_FORWARD_OP)
#undef TOVU_FORWARD_OP

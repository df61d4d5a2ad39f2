// Monitors as pairs of a display adapter and a display attached to it, their video modes and
// full-screen mode switches, through the Win32 display-device API (EnumDisplayDevicesW,
// EnumDisplaySettingsW, ChangeDisplaySettingsExW).
#include "win32/win32_internal.h"

#include "tovu/tovu_native.h"
#include "win32/adapter_dc.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// Modes shallower than this are left out of the list built by _tovuPlatformGetVideoModes.
constexpr int kMinimumBitsPerPixel = 15;

// Windows reads cb to learn which layout the caller uses, so it must be set before each
// EnumDisplayDevicesW call. Both enumeration loops take a fresh record per step, so nothing
// carries over from the previous device.
DISPLAY_DEVICEW emptyDisplayDevice() {
    DISPLAY_DEVICEW device;
    std::memset(&device, 0, sizeof(device));
    device.cb = sizeof(device);
    return device;
}

// dmSize identifies the structure layout to Windows. The zeroed dmDriverExtra says that no private
// driver data follows the record.
DEVMODEW emptyDevMode() {
    DEVMODEW mode;
    std::memset(&mode, 0, sizeof(mode));
    mode.dmSize = sizeof(mode);
    return mode;
}

// DeviceName is a fixed array that the system need not terminate when it is full.
void copyDeviceName(wchar_t (&target)[32], const WCHAR* source) {
    std::wcsncpy(target, source, 31);
    target[31] = L'\0';
}

// The public names hold at most 63 bytes; a longer UTF-8 form is cut before the code point that
// does not fit, so the result is always terminated valid UTF-8.
void publicName(char (&target)[64], const wchar_t* source) {
    // Large enough for any device name: 31 UTF-16 units need at most 3 bytes each, 93 in all, and
    // a surrogate pair takes 4 bytes for its two units.
    char full[4 * 32] = {};
    const int written =
        WideCharToMultiByte(CP_UTF8, 0, source, -1, full, sizeof(full) - 1, nullptr, nullptr);
    std::memset(target, 0, sizeof(target));
    // A failed conversion leaves the target an empty string, already zeroed above.
    if (written <= 0) return;
    size_t length = std::strlen(full);
    // Example: one ASCII letter followed by 30 three-byte characters gives 91 bytes. Byte 63 is
    // then the last byte of the character starting at 61, so the length drops to 61 and that
    // character is left out whole.
    if (length > sizeof(target) - 1) {
        length = sizeof(target) - 1;
        // Step back over continuation bytes to the start of the code point that was cut.
        while (length > 0 && (static_cast<unsigned char>(full[length]) & 0xC0) == 0x80) --length;
    }
    std::memcpy(target, full, length);
}

TovuVidMode modeFromDevMode(const DEVMODEW& dm) {
    TovuVidMode mode{};
    mode.width = static_cast<int>(dm.dmPelsWidth);
    mode.height = static_cast<int>(dm.dmPelsHeight);
    mode.refreshRate = static_cast<int>(dm.dmDisplayFrequency);
    _tovuSplitBPP(static_cast<int>(dm.dmBitsPerPel), &mode.redBits, &mode.greenBits,
                  &mode.blueBits);
    return mode;
}

// Builds one monitor record that the caller owns, or reports an error and returns null when the
// description cannot be converted. The adapter supplies the device context and the display
// supplies the readable name.
TovuMonitor* createMonitor(const DISPLAY_DEVICEW& adapter, const DISPLAY_DEVICEW& display) {
    char* name = _tovuUTF8FromWideWin32(display.DeviceString);
    if (!name) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Win32: Failed to convert string to UTF-8");
        return nullptr;
    }

    // The physical size stays 0 x 0 when no device context can be opened for the adapter; the
    // monitor is still created.
    int widthMM = 0, heightMM = 0;
    if (AdapterDC dc(adapter.DeviceName); dc) {
        widthMM = GetDeviceCaps(dc.get(), HORZSIZE);
        heightMM = GetDeviceCaps(dc.get(), VERTSIZE);
    }

    TovuMonitor* monitor = _tovuAllocMonitor(name, widthMM, heightMM);
    _tovuFree(name);

    copyDeviceName(monitor->win32.adapterName, adapter.DeviceName);
    copyDeviceName(monitor->win32.displayName, display.DeviceName);
    // Converted from the copies rather than from the system records, because publicName reads up
    // to a terminator and copyDeviceName guarantees one.
    publicName(monitor->win32.publicAdapterName, monitor->win32.adapterName);
    publicName(monitor->win32.publicDisplayName, monitor->win32.displayName);
    return monitor;
}

// Appends to a growable array; false (array untouched) when memory runs out.
template <typename T>
bool append(T*& array, int& count, int& capacity, const T& value, int firstCapacity,
            bool doubling) {
    if (count == capacity) {
        // With a first capacity of 4 and no doubling the array grows 4, 8, 12; with 128 and
        // doubling it grows 128, 256, 512. Monitors are few, while an adapter can list hundreds of
        // modes.
        const int grown = capacity == 0 ? firstCapacity : (doubling ? capacity * 2 : capacity + 4);
        // The result goes to a separate pointer because a failed realloc keeps the old block,
        // which the caller still holds. Elements are moved as raw bytes, so T must be trivially
        // copyable.
        T* bigger = static_cast<T*>(std::realloc(array, sizeof(T) * static_cast<size_t>(grown)));
        if (!bigger) return false;
        array = bigger;
        capacity = grown;
    }
    array[count++] = value;
    return true;
}

}  // namespace

// Walks the active adapters and, within each, the attached displays; an adapter without displays
// adds nothing. The array comes from realloc and stays null when no monitor is found.
TovuMonitor** _tovuPlatformGetMonitors(int* count) {
    *count = 0;
    TovuMonitor** monitors = nullptr;
    int found = 0, capacity = 0;

    for (DWORD a = 0;; ++a) {
        DISPLAY_DEVICEW adapter = emptyDisplayDevice();
        if (!EnumDisplayDevicesW(nullptr, a, &adapter, 0)) break;
        if (!(adapter.StateFlags & DISPLAY_DEVICE_ACTIVE)) continue;

        for (DWORD d = 0;; ++d) {
            DISPLAY_DEVICEW display = emptyDisplayDevice();
            if (!EnumDisplayDevicesW(adapter.DeviceName, d, &display, 0)) break;

            TovuMonitor* monitor = createMonitor(adapter, display);
            if (!monitor) continue;
            if (!append(monitors, found, capacity, monitor, 4, false)) {
                _tovuFreeMonitor(monitor);
                break;
            }
            // The first display of the primary adapter is swapped to the front. With A, B, C
            // already found and P just appended, the order becomes P, B, C, A. If P is the only
            // entry, both assignments touch slot 0 and change nothing.
            if ((adapter.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) && d == 0) {
                monitors[found - 1] = monitors[0];
                monitors[0] = monitor;
            }
        }
    }

    *count = found;
    return monitors;
}

// Compares device names rather than pointers, so records from two separate enumerations can still
// match.
bool _tovuPlatformIsSameMonitor(TovuMonitor* first, TovuMonitor* second) {
    return std::wcscmp(first->win32.displayName, second->win32.displayName) == 0;
}

void _tovuPlatformGetMonitorPos(TovuMonitor* monitor, int* xpos, int* ypos) {
    DEVMODEW settings = emptyDevMode();
    EnumDisplaySettingsExW(monitor->win32.adapterName, ENUM_CURRENT_SETTINGS, &settings,
                           EDS_ROTATEDMODE);
    if (xpos) *xpos = settings.dmPosition.x;
    if (ypos) *ypos = settings.dmPosition.y;
}

TovuVidMode* _tovuPlatformGetVideoModes(TovuMonitor* monitor, int* count) {
    *count = 0;
    TovuVidMode* modes = nullptr;
    int found = 0, capacity = 0;

    for (DWORD i = 0;; ++i) {
        DEVMODEW dm = emptyDevMode();
        if (!EnumDisplaySettingsW(monitor->win32.adapterName, i, &dm)) break;
        // Palette modes cannot be described by channel depths.
        if (dm.dmBitsPerPel < kMinimumBitsPerPixel) continue;

        // Windows can list modes that differ only in properties TovuVidMode does not hold, such as
        // scaling or orientation. They become equal after conversion, so the comparison has to
        // follow it.
        const TovuVidMode mode = modeFromDevMode(dm);
        bool duplicate = false;
        for (int j = 0; j < found && !duplicate; ++j)
            duplicate = _tovuCompareVideoModes(&modes[j], &mode) == 0;
        if (duplicate) continue;
        // When memory runs out, the modes gathered so far are still returned.
        if (!append(modes, found, capacity, mode, 128, true)) break;
    }

    *count = found;
    return modes;
}

// Reports the mode in effect now, including a temporary one set by _tovuSetVideoMode.
void _tovuPlatformGetVideoMode(TovuMonitor* monitor, TovuVidMode* mode) {
    DEVMODEW dm = emptyDevMode();
    EnumDisplaySettingsW(monitor->win32.adapterName, ENUM_CURRENT_SETTINGS, &dm);
    *mode = modeFromDevMode(dm);
}

// Switches to the mode picked by _tovuChooseVideoMode, not to the requested values as such. True
// means that mode is in effect, whether or not a switch was needed.
bool _tovuSetVideoMode(TovuMonitor* monitor, const TovuVidMode* desired) {
    const TovuVidMode* best = _tovuChooseVideoMode(monitor, desired);
    if (!best) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Win32: Failed to set video mode");
        return false;
    }

    TovuVidMode current;
    _tovuPlatformGetVideoMode(monitor, &current);
    // modeChanged is left alone here, so an earlier switch is still undone by
    // _tovuRestoreVideoMode.
    if (_tovuCompareVideoModes(&current, best) == 0) return true;

    DEVMODEW dm = emptyDevMode();
    // Windows reads only the members flagged here; the desktop position is not part of the
    // request.
    dm.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | DM_DISPLAYFREQUENCY;
    dm.dmPelsWidth = static_cast<DWORD>(best->width);
    dm.dmPelsHeight = static_cast<DWORD>(best->height);
    // Channel depths of 5, 6 and 5 add up to 16 and are kept, while 8, 8 and 8 add up to 24 and
    // become 32.
    dm.dmBitsPerPel = static_cast<DWORD>(best->redBits + best->greenBits + best->blueBits);
    // 24 bits of colour are laid out in 32-bit pixels.
    if (dm.dmBitsPerPel < 15 || dm.dmBitsPerPel >= 24) dm.dmBitsPerPel = 32;
    dm.dmDisplayFrequency = static_cast<DWORD>(best->refreshRate);

    // CDS_FULLSCREEN: temporary, never written to the user's stored settings.
    if (ChangeDisplaySettingsExW(monitor->win32.adapterName, &dm, nullptr, CDS_FULLSCREEN,
                                 nullptr) != DISP_CHANGE_SUCCESSFUL) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Win32: Failed to set video mode");
        return false;
    }

    monitor->win32.modeChanged = true;
    return true;
}

// Does nothing unless _tovuSetVideoMode really switched this monitor, so repeated calls are
// harmless.
void _tovuRestoreVideoMode(TovuMonitor* monitor) {
    if (!monitor->win32.modeChanged) return;
    // No record: the adapter goes back to the mode stored in the registry.
    ChangeDisplaySettingsExW(monitor->win32.adapterName, nullptr, nullptr, CDS_FULLSCREEN, nullptr);
    monitor->win32.modeChanged = false;
}

// The string lives inside the monitor record: the caller must not free it or use it after the
// monitor is gone. Displays on one adapter share this name.
extern "C" TOVUAPI const char* tovuGetWin32Adapter(TovuMonitor* monitor) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);
    return monitor->win32.publicAdapterName;
}

extern "C" TOVUAPI const char* tovuGetWin32Monitor(TovuMonitor* monitor) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);
    return monitor->win32.publicDisplayName;
}

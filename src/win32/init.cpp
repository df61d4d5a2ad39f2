// Start-up and shut-down of the Windows backend, and the system libraries it loads by name.
#include "win32/win32_internal.h"

#include <dwmapi.h>
#include <mmsystem.h>

#include <type_traits>

// The platform header spells these Win32 types without windows.h. They must be the very types
// Windows declares, in the 32-bit build (where the calling convention is part of the type) and
// in the 64-bit one (where pointer-sized arguments are 8 bytes and DWORD still 4).
static_assert(std::is_same_v<decltype(TovuLibraryWin32::foregroundLockTimeout), DWORD>);
static_assert(std::is_same_v<decltype(TovuWindowWin32::style), DWORD>);
static_assert(std::is_same_v<decltype(TovuWindowWin32::exStyle), DWORD>);
static_assert(std::is_same_v<decltype(_tovu.contextSlot), DWORD>);
static_assert(std::is_same_v<PFN_tovuJoyGetDevCapsW, decltype(&joyGetDevCapsW)>);
static_assert(std::is_same_v<PFN_tovuJoyGetPos, decltype(&joyGetPos)>);
static_assert(std::is_same_v<PFN_tovuJoyGetPosEx, decltype(&joyGetPosEx)>);
static_assert(std::is_same_v<PFN_tovuTimeGetTime, decltype(&timeGetTime)>);
static_assert(std::is_same_v<PFN_tovuSetProcessDPIAware, decltype(&SetProcessDPIAware)>);
static_assert(std::is_same_v<PFN_tovuDwmIsCompositionEnabled, decltype(&DwmIsCompositionEnabled)>);

namespace {

// Looks up an entry point and stores it in a pointer of the record's own type.
template <typename Pointer>
void loadEntryPoint(HMODULE module, const char* name, Pointer* target) {
    // GetProcAddress hands back a generic function pointer; the cast to the documented
    // signature is what every caller of it does.
    *target = reinterpret_cast<Pointer>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

void setForegroundLockTimeout(DWORD timeout) {
    SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0,
                          reinterpret_cast<void*>(uintptr_t(timeout)), SPIF_SENDCHANGE);
}

}  // namespace

bool _tovuLoadLibrariesWin32(void) {
    auto& winmm = _tovu.win32.winmm;
    winmm.instance = LoadLibraryW(L"winmm.dll");
    if (!winmm.instance) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Win32: Failed to load winmm.dll");
        return false;
    }
    loadEntryPoint(winmm.instance, "joyGetDevCapsW", &winmm.joyGetDevCapsW);
    loadEntryPoint(winmm.instance, "joyGetPos", &winmm.joyGetPos);
    loadEntryPoint(winmm.instance, "joyGetPosEx", &winmm.joyGetPosEx);
    loadEntryPoint(winmm.instance, "timeGetTime", &winmm.timeGetTime);
    if (!winmm.joyGetDevCapsW || !winmm.joyGetPos || !winmm.joyGetPosEx || !winmm.timeGetTime) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Win32: Failed to load winmm functions");
        return false;
    }

    // Both of these are optional: without them the feature that needs them is skipped.
    auto& user32 = _tovu.win32.user32;
    user32.instance = LoadLibraryW(L"user32.dll");
    if (user32.instance) {
        loadEntryPoint(user32.instance, "SetProcessDPIAware", &user32.SetProcessDPIAware);
        loadEntryPoint(user32.instance, "ChangeWindowMessageFilterEx",
                       &user32.ChangeWindowMessageFilterEx);
    }

    auto& dwmapi = _tovu.win32.dwmapi;
    dwmapi.instance = LoadLibraryW(L"dwmapi.dll");
    if (dwmapi.instance) {
        loadEntryPoint(dwmapi.instance, "DwmIsCompositionEnabled", &dwmapi.DwmIsCompositionEnabled);
    }
    return true;
}

void _tovuFreeLibrariesWin32(void) {
    // The blocks are cleared too, so that no entry point of an unloaded module stays callable.
    if (_tovu.win32.winmm.instance) FreeLibrary(_tovu.win32.winmm.instance);
    _tovu.win32.winmm = {};
    _tovuFreeDpiWin32();
    if (_tovu.win32.user32.instance) FreeLibrary(_tovu.win32.user32.instance);
    _tovu.win32.user32 = {};
    if (_tovu.win32.dwmapi.instance) FreeLibrary(_tovu.win32.dwmapi.instance);
    _tovu.win32.dwmapi = {};
}

bool _tovuCompositionActiveWin32(void) {
    if (!_tovu.win32.dwmapi.DwmIsCompositionEnabled) return false;
    int enabled = FALSE;
    if (_tovu.win32.dwmapi.DwmIsCompositionEnabled(&enabled) != 0) return false;
    return enabled != FALSE;
}

// The DLL holds the Win32 backend alone, whose libraries are Windows' own.
bool _tovuPlatformSupported(int platform) {
    return platform == TOVU_PLATFORM_WIN32;
}

int _tovuPlatformGetPlatform(void) {
    return TOVU_PLATFORM_WIN32;
}

int _tovuPlatformInit(void) {
    // A zero timeout lets SetForegroundWindow bring the library's windows to the front; the
    // saved value goes back at termination, which also follows a failed initialisation.
    SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &_tovu.win32.foregroundLockTimeout, 0);
    setForegroundLockTimeout(0);

    if (!_tovuLoadLibrariesWin32()) return false;
    _tovuBuildKeyTableWin32();

    // Unscaled pixel coordinates instead of the system's DPI virtualisation, per monitor.
    _tovuInitDpiAwarenessWin32();

    if (!_tovuAddWindowClassWin32()) return false;
    if (!_tovuInitContextAPI()) return false;
    _tovuInitTimer();
    _tovuInitJoysticks();
    return true;
}

void _tovuPlatformTerminate(void) {
    // Every step tolerates a start-up that stopped part-way: unregistering a class that was never
    // registered fails harmlessly and every free skips what was never obtained.
    _tovuRemoveWindowClassWin32();
    setForegroundLockTimeout(static_cast<DWORD>(_tovu.win32.foregroundLockTimeout));

    _tovuFree(_tovu.win32.clipboardString);
    _tovu.win32.clipboardString = nullptr;

    _tovuTerminateJoysticks();
    _tovuTerminateContextAPI();
    _tovuFreeLibrariesWin32();
}

// Monitors, video modes and gamma ramps of the Windows backend against the system Wine builds
// from the X server (one adapter, one display, the server's modes; gamma unsupported on Xvfb).
#include "win32/native_fixture.h"
#include "tovu/tovu_native.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The length -1 converts up to and including the terminator. The buffer starts zeroed and its last
// byte is withheld from the call.
std::string utf8(const wchar_t* text) {
    char buffer[256] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof(buffer) - 1, nullptr, nullptr);
    return buffer;
}

// The monitors as the backend enumerates them, freed like the core frees them.
class Monitors {
public:
    // Asks the platform layer directly, so each instance holds a fresh enumeration with its own
    // records, independent of any list the library keeps.
    Monitors() : monitors_(_tovuPlatformGetMonitors(&count_)) {}
    // Frees the records together with the array, so pointers taken from operator[] end with this
    // object.
    ~Monitors() { _tovuFreeMonitors(monitors_, count_); }
    // A copy would release the same records twice.
    Monitors(const Monitors&) = delete;
    Monitors& operator=(const Monitors&) = delete;
    int count() const { return count_; }
    // Does no bounds check; callers compare count() first.
    TovuMonitor* operator[](int i) const { return monitors_[i]; }

private:
    // Must stay declared before monitors_. Members are initialised in declaration order, so the
    // other way round this -1 would overwrite the count that the enumeration has just written.
    int count_ = -1;
    TovuMonitor** monitors_;
};

// Reads the mode in force straight from the system, as an independent check on the backend. It
// uses EXPECT because gtest's ASSERT macros need a void function; on failure the caller gets a
// record that is zero apart from dmSize.
DEVMODEW currentSettings(const wchar_t* adapter) {
    DEVMODEW dm{};
    // The Windows call relies on this size to know which version of the record it is given.
    dm.dmSize = sizeof(dm);
    EXPECT_TRUE(EnumDisplaySettingsW(adapter, ENUM_CURRENT_SETTINGS, &dm));
    return dm;
}

// Sums the colour channels only, so a desktop that Windows calls 32 bits per pixel counts as 24
// here.
int depth(const TovuVidMode& mode) {
    return mode.redBits + mode.greenBits + mode.blueBits;
}

// Exercises the platform functions without calling tovuInit, on records this fixture enumerates
// and owns.
class Win32Monitor : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before the indexing below, since an empty enumeration has no first element.
        ASSERT_EQ(monitors.count(), 1);
        monitor = monitors[0];
    }
    // Declared ahead of monitors, so it is constructed before the enumeration and destroyed after
    // the records are freed.
    ErrorWatch errorWatch;
    Monitors monitors;
    // Borrowed from monitors, which frees it.
    TovuMonitor* monitor = nullptr;
};

}  // namespace

TEST_F(Win32Monitor, TheOneDisplayOfTheActiveAdapterWithItsNamesAndSize) {
    DISPLAY_DEVICEW adapter{};
    adapter.cb = sizeof(adapter);
    // A null device name enumerates adapters. The second call passes the adapter's name and so
    // enumerates the displays attached to it.
    ASSERT_TRUE(EnumDisplayDevicesW(nullptr, 0, &adapter, 0));
    ASSERT_TRUE(adapter.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE);
    DISPLAY_DEVICEW display{};
    display.cb = sizeof(display);
    ASSERT_TRUE(EnumDisplayDevicesW(adapter.DeviceName, 0, &display, 0));

    EXPECT_STREQ(monitor->name, utf8(display.DeviceString).c_str());
    EXPECT_STRNE(monitor->name, "");
    EXPECT_STREQ(monitor->win32.adapterName, adapter.DeviceName);
    EXPECT_STREQ(monitor->win32.displayName, display.DeviceName);
    EXPECT_EQ(std::string(monitor->win32.publicAdapterName), utf8(adapter.DeviceName));
    EXPECT_EQ(std::string(monitor->win32.publicDisplayName), utf8(display.DeviceName));
    // The display's device name extends its adapter's ("\\.\DISPLAY1\Monitor0").
    EXPECT_EQ(std::string(monitor->win32.publicDisplayName)
                  .rfind(std::string(monitor->win32.publicAdapterName) + "\\", 0),
              0u)
        << monitor->win32.publicDisplayName;
    EXPECT_FALSE(monitor->win32.modeChanged);

    // The expected size comes from a device context for the same adapter, where HORZSIZE and
    // VERTSIZE are in millimetres.
    HDC dc = CreateDCW(L"DISPLAY", adapter.DeviceName, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(monitor->widthMM, GetDeviceCaps(dc, HORZSIZE));
    EXPECT_EQ(monitor->heightMM, GetDeviceCaps(dc, VERTSIZE));
    DeleteDC(dc);
    EXPECT_GT(monitor->widthMM, 0);
    EXPECT_GT(monitor->heightMM, 0);
    EXPECT_TRUE(reportedNothing());
}

TEST_F(Win32Monitor, SameMonitorIsDecidedByTheDisplayName) {
    Monitors again;
    ASSERT_EQ(again.count(), 1);
    // Two enumerations give distinct records, so the match below cannot come from comparing
    // pointers.
    EXPECT_NE(again[0], monitor);
    EXPECT_TRUE(_tovuPlatformIsSameMonitor(again[0], monitor));

    // Same adapter, another display: a different monitor.
    again[0]->win32.displayName[std::wcslen(again[0]->win32.displayName) - 1] ^= 1;
    EXPECT_FALSE(_tovuPlatformIsSameMonitor(again[0], monitor));
    EXPECT_FALSE(_tovuPlatformIsSameMonitor(monitor, again[0]));
}

TEST_F(Win32Monitor, PositionIsTheDesktopOriginAndNullOutputsAreSkipped) {
    // The outputs start at -1 because the expected answer is 0; an output that was never written
    // would otherwise pass.
    int x = -1, y = -1;
    _tovuPlatformGetMonitorPos(monitor, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    x = -1;
    _tovuPlatformGetMonitorPos(monitor, &x, nullptr);
    EXPECT_EQ(x, 0);
    y = -1;
    _tovuPlatformGetMonitorPos(monitor, nullptr, &y);
    EXPECT_EQ(y, 0);
    _tovuPlatformGetMonitorPos(monitor, nullptr, nullptr);
}

TEST_F(Win32Monitor, CurrentModeIsTheXScreen) {
    TovuVidMode mode;
    // Fills the record with a pattern, so a field the call forgets to write shows up as a wrong
    // value instead of a plausible zero.
    std::memset(&mode, 0x55, sizeof(mode));
    _tovuPlatformGetVideoMode(monitor, &mode);
    EXPECT_EQ(mode.width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(mode.height, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(mode.width, 1280);  // run-with-display's Xvfb screen
    EXPECT_EQ(mode.height, 1024);
    EXPECT_EQ(mode.redBits, 8);
    EXPECT_EQ(mode.greenBits, 8);
    EXPECT_EQ(mode.blueBits, 8);
    EXPECT_EQ(mode.refreshRate,
              static_cast<int>(currentSettings(monitor->win32.adapterName).dmDisplayFrequency));
}

// Checks the list from both sides: no two entries compare equal, and each system mode that is deep
// enough matches exactly one entry.
TEST_F(Win32Monitor, ModeListHasEverySystemModeOnceAndNoPaletteModes) {
    int count = -1;
    TovuVidMode* modes = _tovuPlatformGetVideoModes(monitor, &count);
    ASSERT_NE(modes, nullptr);
    ASSERT_GT(count, 0);

    for (int i = 0; i < count; ++i) {
        EXPECT_GE(depth(modes[i]), 15) << i;
        for (int j = i + 1; j < count; ++j)
            EXPECT_NE(_tovuCompareVideoModes(&modes[i], &modes[j]), 0) << i << " " << j;
    }

    // Every system mode of 15 bits or more is represented; the first of a group of equal
    // modes is the one listed.
    int systemModes = 0, paletteModes = 0;
    for (DWORD i = 0;; ++i) {
        DEVMODEW dm{};
        dm.dmSize = sizeof(dm);
        // The system has no call for the number of modes; enumeration ends at the first index it
        // refuses.
        if (!EnumDisplaySettingsW(monitor->win32.adapterName, i, &dm)) break;
        ++systemModes;
        // Modes below 15 bits are counted separately, because the backend leaves them out and the
        // upper bound further down has to allow for that.
        if (dm.dmBitsPerPel < 15) {
            ++paletteModes;
            continue;
        }
        TovuVidMode wanted{};
        wanted.width = static_cast<int>(dm.dmPelsWidth);
        wanted.height = static_cast<int>(dm.dmPelsHeight);
        wanted.refreshRate = static_cast<int>(dm.dmDisplayFrequency);
        // Bits per pixel become channel depths through the library's own helper, for example 16
        // into 5, 6, 5 and 32 into 8, 8, 8, so both sides are compared in the same form.
        _tovuSplitBPP(static_cast<int>(dm.dmBitsPerPel), &wanted.redBits, &wanted.greenBits,
                      &wanted.blueBits);
        int matches = 0;
        // The comparison yields true or false, which adds 1 or 0 to the tally.
        for (int j = 0; j < count; ++j) matches += _tovuCompareVideoModes(&modes[j], &wanted) == 0;
        EXPECT_EQ(matches, 1) << dm.dmPelsWidth << "x" << dm.dmPelsHeight << "x" << dm.dmBitsPerPel;
    }
    // This is an upper bound rather than an equality, because system modes that come out equal
    // share one entry.
    EXPECT_LE(count, systemModes - paletteModes);

    // The current mode is among them, with 8 bits per channel.
    TovuVidMode current;
    _tovuPlatformGetVideoMode(monitor, &current);
    bool listed = false;
    for (int i = 0; i < count; ++i) listed |= _tovuCompareVideoModes(&modes[i], &current) == 0;
    EXPECT_TRUE(listed);
    // The caller owns the list returned by the platform function and releases it with the
    // library's allocator.
    _tovuFree(modes);
}

// When the chosen mode equals the current one, the call succeeds without setting modeChanged. The
// restore that follows then has nothing to undo.
TEST_F(Win32Monitor, RequestingTheCurrentModeTouchesNothing) {
    TovuVidMode desired;
    _tovuPlatformGetVideoMode(monitor, &desired);
    EXPECT_TRUE(_tovuSetVideoMode(monitor, &desired));
    EXPECT_FALSE(monitor->win32.modeChanged);
    _tovuRestoreVideoMode(monitor);
    EXPECT_FALSE(monitor->win32.modeChanged);
    EXPECT_TRUE(reportedNothing());
}

// Xvfb offers one size at several depths; Wine switches between them. The desired depths pick
// the mode, and the bits per pixel handed to the system follow the chosen channel depths.
TEST_F(Win32Monitor, SwitchesToTheChosenModeAndBack) {
    TovuVidMode current;
    _tovuPlatformGetVideoMode(monitor, &current);
    // The switch to 16 bits only proves something if the display starts out deeper.
    ASSERT_EQ(depth(current), 24);

    TovuVidMode desired = {current.width, current.height, 5, 6, 5, TOVU_DONT_CARE};
    // Choosing returns the closest listed mode, which need not be the one asked for, so the depth
    // is checked before any switch is attempted.
    const TovuVidMode* best = _tovuChooseVideoMode(monitor, &desired);
    ASSERT_NE(best, nullptr);
    if (depth(*best) != 16) GTEST_SKIP() << "the system lists no 16-bit mode";

    ASSERT_TRUE(_tovuSetVideoMode(monitor, &desired)) << describeErrors();
    // This flag records that the display has left its original mode; _tovuRestoreVideoMode clears
    // it again.
    EXPECT_TRUE(monitor->win32.modeChanged);
    DEVMODEW switched = currentSettings(monitor->win32.adapterName);
    EXPECT_EQ(switched.dmBitsPerPel, 16u);
    EXPECT_EQ(static_cast<int>(switched.dmPelsWidth), current.width);

    // Back to 8, 8, 8, which goes to the system as 32 bits per pixel.
    desired = {current.width, current.height, 8, 8, 8, TOVU_DONT_CARE};
    ASSERT_TRUE(_tovuSetVideoMode(monitor, &desired)) << describeErrors();
    switched = currentSettings(monitor->win32.adapterName);
    EXPECT_EQ(switched.dmBitsPerPel, 32u);

    // Leaves the 32-bit mode once more, so the restore below has a real change to undo.
    desired = {current.width, current.height, 5, 6, 5, TOVU_DONT_CARE};
    ASSERT_TRUE(_tovuSetVideoMode(monitor, &desired)) << describeErrors();
    _tovuRestoreVideoMode(monitor);
    EXPECT_FALSE(monitor->win32.modeChanged);
    EXPECT_EQ(currentSettings(monitor->win32.adapterName).dmBitsPerPel, 32u);
    TovuVidMode restored;
    _tovuPlatformGetVideoMode(monitor, &restored);
    // Compares the whole mode with the one saved at the start, beyond the bits per pixel checked
    // above.
    EXPECT_EQ(_tovuCompareVideoModes(&restored, &current), 0);
    EXPECT_TRUE(reportedNothing());
}

TEST_F(Win32Monitor, RefusedModeChangeIsReportedAndLeavesTheFlag) {
    // A mode list with one entry no adapter offers, on an adapter that does not exist.
    std::wcscpy(monitor->win32.adapterName, L"\\\\.\\DISPLAY97");
    // Allocated with the library's allocator because the monitor record takes the array over.
    monitor->modes = static_cast<TovuVidMode*>(_tovuCalloc(1, sizeof(TovuVidMode)));
    // The same mode is requested below, so choosing finds an exact match and the refusal can only
    // come from the system.
    monitor->modes[0] = {1234, 567, 8, 8, 8, 60};
    monitor->modeCount = 1;

    TovuVidMode desired = {1234, 567, 8, 8, 8, 60};
    EXPECT_FALSE(_tovuSetVideoMode(monitor, &desired));
    EXPECT_TRUE(reportedOnly(TOVU_PLATFORM_ERROR, "Win32: Failed to set video mode"));
    EXPECT_FALSE(monitor->win32.modeChanged);
    // Asks about the primary display, which must keep its size when the switch is refused.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
}

// Unlike the previous test the adapter is real, so the refusal here is about the size alone.
TEST_F(Win32Monitor, SizeTheAdapterDoesNotOfferIsRefused) {
    // The core's list is filled once; here it names a size the X server does not have.
    monitor->modes = static_cast<TovuVidMode*>(_tovuCalloc(1, sizeof(TovuVidMode)));
    monitor->modes[0] = {1234, 567, 8, 8, 8, 60};
    monitor->modeCount = 1;

    TovuVidMode desired = {1234, 567, 8, 8, 8, 60};
    EXPECT_FALSE(_tovuSetVideoMode(monitor, &desired));
    EXPECT_TRUE(reportedOnly(TOVU_PLATFORM_ERROR, "Win32: Failed to set video mode"));
    EXPECT_FALSE(monitor->win32.modeChanged);
    // The refused change left modeChanged false, so restoring must leave the desktop at its 1280
    // pixels.
    _tovuRestoreVideoMode(monitor);
    EXPECT_EQ(currentSettings(monitor->win32.adapterName).dmPelsWidth, 1280u);
}

// This fixture never calls tovuInit, so the public accessors return null and report
// TOVU_NOT_INITIALIZED even though the record itself is filled in.
TEST_F(Win32Monitor, NativeAccessorsAnswerTheUTF8NamesOnlyWhenInitialised) {
    EXPECT_EQ(tovuGetWin32Adapter(monitor), nullptr);
    EXPECT_TRUE(reportedOnly(TOVU_NOT_INITIALIZED, tovuErrorString(TOVU_NOT_INITIALIZED)));
    // Cleared so that the second accessor's report can be counted on its own.
    reportedErrors().clear();
    EXPECT_EQ(tovuGetWin32Monitor(monitor), nullptr);
    EXPECT_EQ(reportedErrors().size(), 1u);
    EXPECT_EQ(reportedErrors()[0].code, TOVU_NOT_INITIALIZED);
}

TEST_F(Win32Monitor, GammaReadFailureGivesAnEmptyRampAndAReport) {
    HDC dc = CreateDCW(L"DISPLAY", monitor->win32.adapterName, nullptr, nullptr);
    WORD probe[3][256];
    // Asks the system first whether it supports gamma. The test then checks the branch that fits
    // the machine instead of assuming a result.
    const bool systemHasGamma = GetDeviceGammaRamp(dc, probe);
    DeleteDC(dc);

    TovuGammaRamp ramp{};
    _tovuPlatformGetGammaRamp(monitor, &ramp);
    if (systemHasGamma) {
        // A successful read has 256 entries per channel. The probe holds red, green and blue in
        // that order, so rows 0 and 2 are compared with the ramp's red and blue.
        ASSERT_EQ(ramp.size, 256u);
        EXPECT_EQ(std::memcmp(ramp.red, probe[0], sizeof(probe[0])), 0);
        EXPECT_EQ(std::memcmp(ramp.blue, probe[2], sizeof(probe[2])), 0);
        EXPECT_TRUE(reportedNothing());
    } else {
        EXPECT_EQ(ramp.size, 0u);
        EXPECT_EQ(ramp.red, nullptr);
        EXPECT_TRUE(reportedOnly(TOVU_PLATFORM_ERROR, "Win32: Failed to get gamma ramp"));
    }
    // Runs on both paths; after a failed read the ramp is still empty, with null arrays.
    _tovuFreeGammaArrays(&ramp);
}

TEST_F(Win32Monitor, GammaRampsOfOtherSizesAreRefused) {
    // One below and one above the required size, and a very small one.
    for (unsigned int size : {255u, 257u, 1u}) {
        // Each size is judged by its own report, so the one from the previous round has to go
        // first.
        reportedErrors().clear();
        TovuGammaRamp ramp{};
        _tovuAllocGammaArrays(&ramp, size);
        _tovuPlatformSetGammaRamp(monitor, &ramp);
        EXPECT_TRUE(reportedOnly(TOVU_PLATFORM_ERROR, "Win32: Gamma ramp size must be 256"))
            << size;
        _tovuFreeGammaArrays(&ramp);
    }
}

TEST_F(Win32Monitor, GammaWriteIsReportedWhenTheSystemRefusesIt) {
    TovuGammaRamp ramp{};
    _tovuAllocGammaArrays(&ramp, 256);
    // Builds the identity ramp: 257 * 255 = 65535, so the 256 steps span the full 16-bit range
    // exactly, and a display that accepts it looks unchanged.
    for (unsigned int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = i * 257;

    HDC dc = CreateDCW(L"DISPLAY", monitor->win32.adapterName, nullptr, nullptr);
    WORD probe[3][256];
    const bool systemHasGamma = GetDeviceGammaRamp(dc, probe);
    DeleteDC(dc);

    _tovuPlatformSetGammaRamp(monitor, &ramp);
    if (systemHasGamma)
        EXPECT_TRUE(reportedNothing());
    else
        EXPECT_TRUE(reportedOnly(TOVU_PLATFORM_ERROR, "Win32: Failed to set gamma ramp"));
    _tovuFreeGammaArrays(&ramp);
}

// ---- through the public API, after initialisation ----------------------------------------

namespace {

// Goes through tovuInit and the public functions, so the monitor belongs to the library and stays
// valid until tovuTerminate.
class Win32MonitorApi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tovuInit()) << describeErrors();
        int count = 0;
        TovuMonitor** all = tovuGetMonitors(&count);
        ASSERT_EQ(count, 1);
        monitor = all[0];
        // The primary monitor must be the same pointer as the first list entry, not merely an
        // equal record.
        ASSERT_EQ(tovuGetPrimaryMonitor(), monitor);
        // Drops anything reported during initialisation, so the tests see their own errors only.
        reportedErrors().clear();
    }
    void TearDown() override { tovuTerminate(); }
    ErrorWatch errorWatch;
    TovuMonitor* monitor = nullptr;
};

}  // namespace

TEST_F(Win32MonitorApi, NamesSizeAndPosition) {
    DISPLAY_DEVICEW adapter{};
    adapter.cb = sizeof(adapter);
    ASSERT_TRUE(EnumDisplayDevicesW(nullptr, 0, &adapter, 0));
    DISPLAY_DEVICEW display{};
    display.cb = sizeof(display);
    ASSERT_TRUE(EnumDisplayDevicesW(adapter.DeviceName, 0, &display, 0));

    // The expected strings are read from Windows again and converted here, independently of the
    // names the library stored.
    EXPECT_EQ(std::string(tovuGetMonitorName(monitor)), utf8(display.DeviceString));
    const char* adapterName = tovuGetWin32Adapter(monitor);
    const char* displayName = tovuGetWin32Monitor(monitor);
    ASSERT_NE(adapterName, nullptr);
    ASSERT_NE(displayName, nullptr);
    EXPECT_EQ(std::string(adapterName), utf8(adapter.DeviceName));
    EXPECT_EQ(std::string(displayName), utf8(display.DeviceName));
    EXPECT_LE(std::strlen(displayName), 63u);
    // The strings belong to the record: the same pointers each time.
    EXPECT_EQ(tovuGetWin32Monitor(monitor), displayName);

    int x = -1, y = -1, width = 0, height = 0;
    tovuGetMonitorPos(monitor, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    tovuGetMonitorPhysicalSize(monitor, &width, &height);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_TRUE(reportedNothing());
}

TEST_F(Win32MonitorApi, ModesComeSortedWithTheCurrentOneAmongThem) {
    int count = 0;
    const TovuVidMode* modes = tovuGetVideoModes(monitor, &count);
    ASSERT_NE(modes, nullptr);
    ASSERT_GE(count, 1);
    // Strictly less, so this proves ascending order and the absence of duplicates at once.
    for (int i = 1; i < count; ++i) EXPECT_LT(_tovuCompareVideoModes(&modes[i - 1], &modes[i]), 0);

    const TovuVidMode* current = tovuGetVideoMode(monitor);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->width, 1280);
    EXPECT_EQ(current->height, 1024);
    EXPECT_EQ(depth(*current), 24);
    bool listed = false;
    for (int i = 0; i < count; ++i) listed |= _tovuCompareVideoModes(&modes[i], current) == 0;
    EXPECT_TRUE(listed);
    // Repeated calls return the same record, so a caller who needs an older mode has to copy it.
    EXPECT_EQ(tovuGetVideoMode(monitor), current);
}

TEST_F(Win32MonitorApi, GammaFailuresAreReportedAndNothingIsSaved) {
    HDC dc = CreateDCW(L"DISPLAY", monitor->win32.adapterName, nullptr, nullptr);
    WORD probe[3][256];
    const bool systemHasGamma = GetDeviceGammaRamp(dc, probe);
    DeleteDC(dc);
    if (systemHasGamma) GTEST_SKIP() << "this display has a gamma ramp";

    const TovuGammaRamp* ramp = tovuGetGammaRamp(monitor);
    // A failed read still gives a valid pointer; callers recognise the failure by the size of 0.
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp->size, 0u);
    EXPECT_TRUE(reportedOnly(TOVU_PLATFORM_ERROR, "Win32: Failed to get gamma ramp"));

    // The core first tries to save the ramp in force, then sets the new one: both fail.
    reportedErrors().clear();
    // An exponent of 1 is enough, because the test is about the calls that follow and not about
    // the curve.
    tovuSetGamma(monitor, 1.0f);
    ASSERT_EQ(reportedErrors().size(), 2u);
    EXPECT_EQ(reportedErrors()[0].description, "Win32: Failed to get gamma ramp");
    EXPECT_EQ(reportedErrors()[1].description, "Win32: Failed to set gamma ramp");
    // The failed read must not count as a saved ramp.
    EXPECT_EQ(monitor->savedRamp.size, 0u);

    reportedErrors().clear();
    TovuGammaRamp small{};
    _tovuAllocGammaArrays(&small, 255);
    tovuSetGammaRamp(monitor, &small);
    _tovuFreeGammaArrays(&small);
    ASSERT_FALSE(reportedErrors().empty());
    // Only the last report is checked, because the attempt to save the current ramp can report its
    // own failure before the size is refused.
    EXPECT_EQ(reportedErrors().back().description, "Win32: Gamma ramp size must be 256");
}

// A full-screen window asks for 5, 6, 5 bits: the adapter switches to its 16-bit mode and is
// put back when the window goes.
TEST_F(Win32MonitorApi, FullScreenWindowSwitchesTheModeAndDestroyRestoresIt) {
    // The hints must be set before the window is created, since creation reads the wanted depths
    // from them.
    tovuWindowHint(TOVU_RED_BITS, 5);
    tovuWindowHint(TOVU_GREEN_BITS, 6);
    tovuWindowHint(TOVU_BLUE_BITS, 5);
    TovuWindow* window = tovuCreateWindow(1280, 1024, "full screen", monitor, nullptr);
    ASSERT_NE(window, nullptr) << describeErrors();
    EXPECT_TRUE(monitor->win32.modeChanged);
    EXPECT_EQ(currentSettings(monitor->win32.adapterName).dmBitsPerPel, 16u);
    // The public query has to follow the switch as well, rather than return the mode it had
    // before.
    EXPECT_EQ(depth(*tovuGetVideoMode(monitor)), 16);

    // Destroying the window is what restores the mode; the library is still initialised at this
    // point, so tovuTerminate plays no part in it.
    tovuDestroyWindow(window);
    EXPECT_FALSE(monitor->win32.modeChanged);
    EXPECT_EQ(currentSettings(monitor->win32.adapterName).dmBitsPerPel, 32u);
}

// Monitors and video modes through RandR, on Xorg with two dummy monitors and on Xvfb, with the
// backend's functions called directly on a connection the test opens itself.
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "x11/randr_connection.h"

namespace {

bool sameMode(const TovuVidMode& mode, int width, int height, int rate) {
    return mode.width == width && mode.height == height && mode.refreshRate == rate;
}

// The platform's mode list for a monitor, copied out and freed.
std::vector<TovuVidMode> platformModes(TovuMonitor* monitor) {
    int count = -1;
    TovuVidMode* modes = _tovuPlatformGetVideoModes(monitor, &count);
    std::vector<TovuVidMode> result;
    if (modes) result.assign(modes, modes + count);
    _tovuFree(modes);
    return result;
}

int countModes(const std::vector<TovuVidMode>& modes, int area, int rate) {
    return static_cast<int>(std::count_if(modes.begin(), modes.end(), [&](const TovuVidMode& m) {
        return m.width * m.height == area && m.refreshRate == rate;
    }));
}

TovuVidMode desiredMode(int width, int height) {
    return {width, height, TOVU_DONT_CARE, TOVU_DONT_CARE, TOVU_DONT_CARE, TOVU_DONT_CARE};
}

}  // namespace

// ---- conversions: no server rotates outputs, so rotation is shown on the functions ----------

TEST(ModeConversion, RefreshRateIsTruncatedAndSafeForLargeTotals) {
    struct Case {
        unsigned long dotClock;
        unsigned int hTotal, vTotal;
        int rate;
    };
    constexpr Case cases[] = {
        {148500000, 2200, 1125, 60},      // exactly 60 Hz
        {148351648, 2200, 1125, 59},      // 59.94 Hz is not rounded up
        {65000000, 1344, 806, 60},        // 60.004 Hz
        {25175000, 800, 525, 59},         // 59.94 Hz
        {40000000, 1056, 628, 60},        // 60.32 Hz
        {65000000, 0, 806, 0},            // no timings
        {65000000, 1344, 0, 0},           //
        {4000000000UL, 65536, 16384, 3},  // the product of the totals passes 2^31
        {4000000000UL, 65536, 65536, 0},  // ... and 2^32, where 32-bit arithmetic wraps to 0
    };
    for (const Case& c : cases) {
        XRRModeInfo mode{};
        mode.dotClock = c.dotClock;
        mode.hTotal = c.hTotal;
        mode.vTotal = c.vTotal;
        EXPECT_EQ(_tovuX11ModeRefreshRate(&mode), c.rate)
            << c.dotClock << " / (" << c.hTotal << " x " << c.vTotal << ")";
    }
}

TEST(ModeConversion, InterlacedModesAreUnusable) {
    struct Case {
        unsigned long flags;
        bool usable;
    };
    constexpr Case cases[] = {
        {0, true},
        {RR_HSyncPositive | RR_VSyncNegative, true},
        {RR_DoubleScan, true},
        {RR_Interlace, false},
        {RR_Interlace | RR_HSyncPositive | RR_VSyncPositive, false},
    };
    for (const Case& c : cases) {
        XRRModeInfo mode{};
        mode.modeFlags = c.flags;
        EXPECT_EQ(_tovuX11IsUsableMode(&mode), c.usable) << std::hex << c.flags;
    }
}

TEST(ModeConversion, QuarterTurnsSwapWidthAndHeight) {
    XServer server = XServer::xvfb(1280, 1024);
    ASSERT_TRUE(server.ok());
    RandRConnection connection(server.display());
    ASSERT_TRUE(connection.ok());

    struct Case {
        Rotation rotation;
        int width, height;
    };
    constexpr Case cases[] = {
        {RR_Rotate_0, 1024, 768},
        {RR_Rotate_90, 768, 1024},
        {RR_Rotate_180, 1024, 768},
        {RR_Rotate_270, 768, 1024},
        {RR_Rotate_90 | RR_Reflect_X, 768, 1024},
        {RR_Rotate_0 | RR_Reflect_Y, 1024, 768},
    };
    XRRModeInfo mode{};
    mode.width = 1024;
    mode.height = 768;
    mode.dotClock = 65000000;
    mode.hTotal = 1344;
    mode.vTotal = 806;
    for (const Case& c : cases) {
        XRRCrtcInfo crtc{};
        crtc.rotation = c.rotation;
        const TovuVidMode vid = _tovuX11ToVidMode(&mode, &crtc);
        EXPECT_EQ(vid.width, c.width) << "rotation " << c.rotation;
        EXPECT_EQ(vid.height, c.height) << "rotation " << c.rotation;
        EXPECT_EQ(vid.refreshRate, 60);
        // The screen is 24 bits deep; the mode itself carries no depth.
        EXPECT_EQ(vid.redBits, 8);
        EXPECT_EQ(vid.greenBits, 8);
        EXPECT_EQ(vid.blueBits, 8);
        EXPECT_EQ(_tovuX11IsQuarterTurn(c.rotation), c.width == 768);
    }
}

TEST(ModeConversion, LookupFindsModesByIdOnly) {
    XRRModeInfo modes[3]{};
    modes[0].id = 0x40;
    modes[1].id = 0x41;
    modes[2].id = 0x43;
    XRRScreenResources resources{};
    resources.nmode = 3;
    resources.modes = modes;
    EXPECT_EQ(_tovuX11LookupModeInfo(&resources, 0x41), &modes[1]);
    EXPECT_EQ(_tovuX11LookupModeInfo(&resources, 0x43), &modes[2]);
    EXPECT_EQ(_tovuX11LookupModeInfo(&resources, 0x42), nullptr);
    EXPECT_EQ(_tovuX11LookupModeInfo(&resources, None), nullptr);
}

// ---- enumeration ---------------------------------------------------------------------------

// The server's configuration and log live in a folder of their own, gone with the server,
// also when the test that started it fails half-way.
TEST(Monitors, TwoMonitorServerLeavesNoFilesBehind) {
    std::string folder;
    {
        START_TWO_MONITOR_SERVER(server);
        folder = server.directory();
        ASSERT_FALSE(folder.empty());
        EXPECT_EQ(access((folder + "/xorg.conf").c_str(), F_OK), 0);
    }
    EXPECT_NE(access(folder.c_str(), F_OK), 0) << folder << " is still there";
}

TEST(Monitors, TwoOutputsComePrimaryFirstWithTheirSizesPositionsAndModes) {
    START_TWO_MONITOR_SERVER(server);
    ASSERT_EQ(runOn(server.display(),
                    "xrandr --output DUMMY0 --set WIDTH_MM 520 --set HEIGHT_MM 290 "
                    "--output DUMMY1 --set WIDTH_MM 400 --set HEIGHT_MM 300"),
              0);
    // The fixture really has two outputs on two CRTCs.
    ASSERT_EQ(outputGeometry(server.display(), "DUMMY0"), "1024x768+0+0");
    ASSERT_EQ(outputGeometry(server.display(), "DUMMY1"), "800x600+1024+0");

    RandRConnection connection(server.display());
    ASSERT_TRUE(connection.ok());
    ASSERT_TRUE(_tovu.x11.randr.available);
    MonitorList monitors;
    ASSERT_EQ(monitors.count(), 2);
    EXPECT_TRUE(reportedErrors().empty());

    struct Expected {
        const char* name;
        int widthMM, heightMM, x, y, width, height;
    };
    constexpr Expected expected[] = {
        {"DUMMY1", 400, 300, 1024, 0, 800, 600},
        {"DUMMY0", 520, 290, 0, 0, 1024, 768},
    };
    Display* dpy = _tovu.x11.display;
    for (int i = 0; i < 2; i++) {
        TovuMonitor* monitor = monitors[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_STREQ(monitor->name, e.name);
        EXPECT_EQ(monitor->widthMM, e.widthMM);
        EXPECT_EQ(monitor->heightMM, e.heightMM);

        int x = -1, y = -1;
        _tovuPlatformGetMonitorPos(monitor, &x, &y);
        EXPECT_EQ(x, e.x);
        EXPECT_EQ(y, e.y);
        _tovuPlatformGetMonitorPos(monitor, nullptr, &y);  // either output may be left out
        _tovuPlatformGetMonitorPos(monitor, nullptr, nullptr);

        TovuVidMode mode;
        _tovuPlatformGetVideoMode(monitor, &mode);
        EXPECT_TRUE(sameMode(mode, e.width, e.height, 60))
            << mode.width << "x" << mode.height << "@" << mode.refreshRate;
        EXPECT_EQ(mode.redBits + mode.greenBits + mode.blueBits, 24);

        // The ids are the output's and the CRTC that drives it.
        ScreenResourcesReply resources(XRRGetScreenResourcesCurrent(dpy, _tovu.x11.root));
        OutputInfoReply output(XRRGetOutputInfo(dpy, resources.get(), monitor->x11.output));
        ASSERT_TRUE(output);
        EXPECT_STREQ(output->name, e.name);
        EXPECT_EQ(output->crtc, monitor->x11.crtc);
        EXPECT_EQ(monitor->x11.oldMode, None);
    }
    EXPECT_EQ(monitors[0]->x11.output, XRRGetOutputPrimary(dpy, _tovu.x11.root));

    // Xinerama lists one screen per CRTC; each monitor names the one with its rectangle.
    int screenCount = 0;
    XineramaScreenInfo* screens = XineramaQueryScreens(dpy, &screenCount);
    ASSERT_EQ(screenCount, 2);
    for (int i = 0; i < 2; i++) {
        const XineramaScreenInfo& screen = screens[monitors[i]->x11.xineramaIndex];
        EXPECT_EQ(screen.x_org, expected[i].x);
        EXPECT_EQ(screen.width, expected[i].width);
    }
    XFree(screens);

    // Same CRTC, same monitor: a second enumeration gives records that match the first.
    MonitorList again;
    ASSERT_EQ(again.count(), 2);
    EXPECT_TRUE(_tovuPlatformIsSameMonitor(again[0], monitors[0]));
    EXPECT_TRUE(_tovuPlatformIsSameMonitor(again[1], monitors[1]));
    EXPECT_FALSE(_tovuPlatformIsSameMonitor(again[0], monitors[1]));
}

TEST(Monitors, PrimaryFollowsTheServerAndSwitchedOffOutputsAreLeftOut) {
    START_TWO_MONITOR_BACKEND(server, connection);

    ASSERT_EQ(runOn(server.display(), "xrandr --output DUMMY0 --primary"), 0);
    {
        MonitorList monitors;
        ASSERT_EQ(monitors.count(), 2);
        EXPECT_STREQ(monitors[0]->name, "DUMMY0");
        EXPECT_STREQ(monitors[1]->name, "DUMMY1");
    }

    // Without Xinerama every monitor has index 0.
    _tovu.x11.xinerama.available = false;
    {
        MonitorList monitors;
        ASSERT_EQ(monitors.count(), 2);
        EXPECT_EQ(monitors[0]->x11.xineramaIndex, 0);
        EXPECT_EQ(monitors[1]->x11.xineramaIndex, 0);
    }

    // A connected output without a CRTC is no monitor.
    ASSERT_EQ(runOn(server.display(), "xrandr --output DUMMY0 --off"), 0);
    MonitorList monitors;
    ASSERT_EQ(monitors.count(), 1);
    EXPECT_STREQ(monitors[0]->name, "DUMMY1");
    EXPECT_TRUE(reportedErrors().empty());
}

TEST(Monitors, RandRWithoutActiveOutputsFallsBackToTheWholeScreen) {
    START_TWO_MONITOR_SERVER(server);
    ASSERT_EQ(runOn(server.display(), "xrandr --output DUMMY0 --off --output DUMMY1 --off"), 0);
    RandRConnection connection(server.display());
    ASSERT_TRUE(connection.ok());

    MonitorList monitors;
    ASSERT_EQ(monitors.count(), 1);
    EXPECT_STREQ(monitors[0]->name, "Display");
    EXPECT_EQ(monitors[0]->x11.crtc, None);
    EXPECT_TRUE(_tovu.x11.randr.monitorBroken);
    ASSERT_EQ(reportedErrors().size(), 1u);
    EXPECT_TRUE(reportedPlatformError("X11: RandR monitor support seems broken"));

    // Every later operation takes the non-RandR path.
    TovuVidMode mode;
    _tovuPlatformGetVideoMode(monitors[0], &mode);
    EXPECT_EQ(mode.width, DisplayWidth(_tovu.x11.display, _tovu.x11.screen));
    EXPECT_EQ(mode.refreshRate, 0);
    EXPECT_TRUE(_tovuSetVideoMode(monitors[0], &mode));
}

// The fallback monitor for a server where RandR is unusable, with the same answers on either
// server.
TEST(Monitors, WithoutRandRTheScreenIsOneMonitorWithOneMode) {
    XServer server = XServer::xvfb(1280, 1024);
    ASSERT_TRUE(server.ok());
    RandRConnection connection(server.display());
    ASSERT_TRUE(connection.ok());
    _tovu.x11.randr.available = false;

    MonitorList monitors;
    ASSERT_EQ(monitors.count(), 1);
    TovuMonitor* monitor = monitors[0];
    EXPECT_STREQ(monitor->name, "Display");
    EXPECT_EQ(monitor->widthMM, DisplayWidthMM(_tovu.x11.display, _tovu.x11.screen));
    EXPECT_EQ(monitor->heightMM, DisplayHeightMM(_tovu.x11.display, _tovu.x11.screen));
    EXPECT_GT(monitor->widthMM, 0);
    EXPECT_EQ(monitor->x11.output, None);
    EXPECT_EQ(monitor->x11.crtc, None);
    EXPECT_TRUE(reportedErrors().empty());

    int x = 0, y = 0;
    _tovuPlatformGetMonitorPos(monitor, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    const std::vector<TovuVidMode> modes = platformModes(monitor);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_TRUE(sameMode(modes[0], 1280, 1024, 0));
    EXPECT_EQ(modes[0].redBits, 8);
    EXPECT_EQ(modes[0].greenBits, 8);
    EXPECT_EQ(modes[0].blueBits, 8);

    const TovuVidMode other = desiredMode(640, 480);
    EXPECT_TRUE(_tovuSetVideoMode(monitor, &other));
    EXPECT_EQ(monitor->x11.oldMode, None);
    _tovuRestoreVideoMode(monitor);
}

TEST(Monitors, XvfbHasOneRandRMonitor) {
    XServer server = XServer::xvfb(1280, 1024);
    ASSERT_TRUE(server.ok());
    RandRConnection connection(server.display());
    ASSERT_TRUE(connection.ok());
    ASSERT_TRUE(_tovu.x11.randr.available);

    MonitorList monitors;
    ASSERT_EQ(monitors.count(), 1);
    EXPECT_STREQ(monitors[0]->name, "screen");
    EXPECT_NE(monitors[0]->x11.crtc, None);
    TovuVidMode mode;
    _tovuPlatformGetVideoMode(monitors[0], &mode);
    EXPECT_EQ(mode.width, 1280);
    EXPECT_EQ(mode.height, 1024);
}

// ---- mode lists ----------------------------------------------------------------------------

TEST(VideoModes, ListSkipsInterlacedAndCollapsesEqualModes) {
    START_TWO_MONITOR_SERVER(server);
    // Added modes, each of a size no other mode has. Rates: 66 MHz / (1100 x 1000) = 60 Hz,
    // 52.75 MHz / (1100 x 800) = 59.94 Hz, 52.75 MHz / (1120 x 790) = 59.6 Hz, and the same for
    // the turned 700x900.
    const char* commands[] = {
        "xrandr --newmode tovu_60 66 1000 1010 1020 1100 740 745 750 1000",
        "xrandr --newmode tovu_5994 52.75 900 910 920 1100 700 705 710 800",
        "xrandr --newmode tovu_5994b 52.75 900 920 940 1120 700 705 710 790",
        "xrandr --newmode tovu_turned 52.75 700 710 720 880 900 905 910 1000",
        "xrandr --newmode tovu_interlaced 68 1040 1050 1060 1100 780 785 790 1000 Interlace",
    };
    for (const char* command : commands) ASSERT_EQ(runOn(server.display(), command), 0) << command;
    for (const char* mode :
         {"tovu_60", "tovu_5994", "tovu_5994b", "tovu_turned", "tovu_interlaced"})
        ASSERT_EQ(runOn(server.display(), std::string("xrandr --addmode DUMMY1 ") + mode), 0);

    RandRConnection connection(server.display());
    ASSERT_TRUE(connection.ok());
    MonitorList monitors;
    TovuMonitor* monitor = monitors.byName("DUMMY1");
    ASSERT_NE(monitor, nullptr);
    const std::vector<TovuVidMode> modes = platformModes(monitor);
    ASSERT_FALSE(modes.empty());

    auto has = [&](int w, int h, int rate) {
        return std::any_of(modes.begin(), modes.end(),
                           [&](const TovuVidMode& m) { return sameMode(m, w, h, rate); });
    };
    EXPECT_TRUE(has(800, 600, 60));
    EXPECT_TRUE(has(1000, 740, 60));
    EXPECT_TRUE(has(900, 700, 59));  // truncated, not rounded
    // The two 900x700 modes at 59 Hz and the turned 700x900 one compare equal: only the first
    // in the output's list is kept. The three 800x600 modes at 60.32 Hz collapse too.
    EXPECT_EQ(countModes(modes, 900 * 700, 59), 1);
    EXPECT_FALSE(has(700, 900, 59));
    EXPECT_EQ(countModes(modes, 800 * 600, 60), 1);
    for (const TovuVidMode& m : modes) {
        EXPECT_FALSE(m.width == 1040 && m.height == 780) << "interlaced mode listed";
        EXPECT_EQ(m.redBits + m.greenBits + m.blueBits, 24);
    }
    for (size_t i = 0; i < modes.size(); i++)
        for (size_t j = i + 1; j < modes.size(); j++)
            EXPECT_NE(_tovuCompareVideoModes(&modes[i], &modes[j]), 0)
                << modes[i].width << "x" << modes[i].height << "@" << modes[i].refreshRate;

    // The interlaced mode is never chosen either: the closest listed mode is another one.
    const TovuVidMode wanted = desiredMode(1040, 780);
    const TovuVidMode* chosen = _tovuChooseVideoMode(monitor, &wanted);
    ASSERT_NE(chosen, nullptr);
    EXPECT_FALSE(chosen->width == 1040 && chosen->height == 780);
    // The core keeps the list sorted.
    for (int i = 1; i < monitor->modeCount; i++)
        EXPECT_LT(_tovuCompareVideoModes(&monitor->modes[i - 1], &monitor->modes[i]), 0);
}

// ---- mode changes --------------------------------------------------------------------------

TEST(VideoModes, SwitchTwiceThenRestoreReturnsTheFirstMode) {
    START_TWO_MONITOR_BACKEND(server, connection);
    MonitorList monitors;
    TovuMonitor* monitor = monitors.byName("DUMMY0");
    ASSERT_NE(monitor, nullptr);

    // The current mode needs no change and records nothing.
    const TovuVidMode same = desiredMode(1024, 768);
    EXPECT_TRUE(_tovuSetVideoMode(monitor, &same));
    EXPECT_EQ(monitor->x11.oldMode, None);

    const TovuVidMode smaller = desiredMode(800, 600);
    ASSERT_TRUE(_tovuSetVideoMode(monitor, &smaller));
    EXPECT_EQ(outputGeometry(server.display(), "DUMMY0"), "800x600+0+0");
    TovuVidMode mode;
    _tovuPlatformGetVideoMode(monitor, &mode);
    EXPECT_TRUE(sameMode(mode, 800, 600, 60));
    const RRMode first = monitor->x11.oldMode;
    EXPECT_NE(first, None);

    const TovuVidMode smallest = desiredMode(640, 480);
    ASSERT_TRUE(_tovuSetVideoMode(monitor, &smallest));
    EXPECT_EQ(outputGeometry(server.display(), "DUMMY0"), "640x480+0+0");
    EXPECT_EQ(monitor->x11.oldMode, first);
    // The other monitor is untouched.
    EXPECT_EQ(outputGeometry(server.display(), "DUMMY1"), "800x600+1024+0");

    _tovuRestoreVideoMode(monitor);
    EXPECT_EQ(outputGeometry(server.display(), "DUMMY0"), "1024x768+0+0");
    EXPECT_EQ(monitor->x11.oldMode, None);
    // A second restore has nothing to do.
    _tovuRestoreVideoMode(monitor);
    EXPECT_EQ(outputGeometry(server.display(), "DUMMY0"), "1024x768+0+0");
    EXPECT_TRUE(reportedErrors().empty());
}

// RandR answers a mode that reaches past the X screen with a protocol error, which would end the
// process; the switch is refused with an error instead.
TEST(VideoModes, ModeBeyondTheScreenIsRefused) {
    START_TWO_MONITOR_BACKEND(server, connection);
    MonitorList monitors;
    TovuMonitor* monitor = monitors.byName("DUMMY1");  // at x 1024 on a 1824 pixel wide screen
    ASSERT_NE(monitor, nullptr);

    const TovuVidMode larger = desiredMode(1024, 768);
    EXPECT_FALSE(_tovuSetVideoMode(monitor, &larger));
    EXPECT_TRUE(reportedPlatformError("X11: Video mode 1024x768 does not fit the X screen"));
    EXPECT_EQ(monitor->x11.oldMode, None);
    EXPECT_EQ(outputGeometry(server.display(), "DUMMY1"), "800x600+1024+0");

    // The connection is still alive.
    TovuVidMode mode;
    _tovuPlatformGetVideoMode(monitor, &mode);
    EXPECT_TRUE(sameMode(mode, 800, 600, 60));
}

TEST(VideoModes, ModeRemovedAfterListingIsReported) {
    START_TWO_MONITOR_SERVER(server);
    ASSERT_EQ(runOn(server.display(),
                    "xrandr --newmode tovu_gone 52.75 900 910 920 1100 700 705 710 800"),
              0);
    ASSERT_EQ(runOn(server.display(), "xrandr --addmode DUMMY0 tovu_gone"), 0);
    RandRConnection connection(server.display());
    ASSERT_TRUE(connection.ok());
    MonitorList monitors;
    TovuMonitor* monitor = monitors.byName("DUMMY0");
    ASSERT_NE(monitor, nullptr);

    // The core caches the list with the mode in it; then the mode disappears.
    const TovuVidMode wanted = desiredMode(900, 700);
    const TovuVidMode* chosen = _tovuChooseVideoMode(monitor, &wanted);
    ASSERT_NE(chosen, nullptr);
    ASSERT_TRUE(sameMode(*chosen, 900, 700, 59));
    ASSERT_EQ(runOn(server.display(), "xrandr --delmode DUMMY0 tovu_gone"), 0);

    EXPECT_FALSE(_tovuSetVideoMode(monitor, &wanted));
    EXPECT_TRUE(reportedPlatformError("X11: Monitor mode list changed"));
    EXPECT_EQ(monitor->x11.oldMode, None);
    EXPECT_EQ(outputGeometry(server.display(), "DUMMY0"), "1024x768+0+0");
}

// Another client shrinks the screen while the library's mode is in force: putting the old mode
// back would reach past the screen, so the restore reports an error instead of being refused by
// the server.
TEST(VideoModes, RestoreIntoAShrunkScreenIsReported) {
    START_TWO_MONITOR_BACKEND(server, connection);
    MonitorList monitors;
    TovuMonitor* monitor = monitors.byName("DUMMY0");
    ASSERT_NE(monitor, nullptr);

    const TovuVidMode smaller = desiredMode(640, 480);
    ASSERT_TRUE(_tovuSetVideoMode(monitor, &smaller));
    ASSERT_EQ(runOn(server.display(), "xrandr --output DUMMY1 --off --fb 640x480"), 0);

    _tovuRestoreVideoMode(monitor);
    EXPECT_TRUE(reportedPlatformError("X11: Failed to restore the video mode"));
    EXPECT_EQ(monitor->x11.oldMode, None);
    EXPECT_EQ(outputGeometry(server.display(), "DUMMY0"), "640x480+0+0");

    // Once the screen is large enough again, the mode can be set as usual.
    ASSERT_EQ(runOn(server.display(), "xrandr --fb 1024x768"), 0);
    const TovuVidMode original = desiredMode(1024, 768);
    EXPECT_TRUE(_tovuSetVideoMode(monitor, &original));
    EXPECT_EQ(outputGeometry(server.display(), "DUMMY0"), "1024x768+0+0");
}

// ---- native accessors ----------------------------------------------------------------------

TEST(NativeMonitor, AccessorsNeedInitialisation) {
    watchErrors();
    TovuMonitor monitor{};
    monitor.x11.crtc = 0x3e;
    monitor.x11.output = 0x4f;
    EXPECT_EQ(tovuGetX11Adapter(&monitor), None);
    EXPECT_EQ(tovuGetX11Monitor(&monitor), None);
    ASSERT_EQ(reportedErrors().size(), 2u);
    EXPECT_EQ(reportedErrors()[0].code, TOVU_NOT_INITIALIZED);
    tovuSetErrorCallback(nullptr);
}

// ---- through the public API ----------------------------------------------------------------

TEST(MonitorApi, InitialisedLibraryListsBothMonitorsWithSortedModes) {
    START_TWO_MONITOR_SERVER(server);
    ASSERT_EQ(
        runOn(server.display(), "xrandr --output DUMMY0 --set WIDTH_MM 520 --set HEIGHT_MM 290"),
        0);
    server.makeDefault();
    watchErrors();
    ASSERT_EQ(tovuInit(), 1);

    int count = 0;
    TovuMonitor** monitors = tovuGetMonitors(&count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(tovuGetPrimaryMonitor(), monitors[0]);
    EXPECT_STREQ(tovuGetMonitorName(monitors[0]), "DUMMY1");
    EXPECT_STREQ(tovuGetMonitorName(monitors[1]), "DUMMY0");

    int widthMM = 0, heightMM = 0, x = -1, y = -1;
    tovuGetMonitorPhysicalSize(monitors[1], &widthMM, &heightMM);
    EXPECT_EQ(widthMM, 520);
    EXPECT_EQ(heightMM, 290);
    tovuGetMonitorPos(monitors[0], &x, &y);
    EXPECT_EQ(x, 1024);
    EXPECT_EQ(y, 0);

    const TovuVidMode* current = tovuGetVideoMode(monitors[1]);
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(sameMode(*current, 1024, 768, 60));

    int modeCount = 0;
    const TovuVidMode* modes = tovuGetVideoModes(monitors[1], &modeCount);
    ASSERT_NE(modes, nullptr);
    ASSERT_GT(modeCount, 3);
    for (int i = 1; i < modeCount; i++)
        EXPECT_LT(_tovuCompareVideoModes(&modes[i - 1], &modes[i]), 0) << "entry " << i;
    EXPECT_TRUE(std::any_of(modes, modes + modeCount,
                            [](const TovuVidMode& m) { return sameMode(m, 640, 480, 59); }));

    // The native accessors give the ids the server knows the outputs by.
    Display* dpy = tovuGetX11Display();
    ASSERT_NE(dpy, nullptr);
    EXPECT_EQ(tovuGetX11Monitor(monitors[0]), XRRGetOutputPrimary(dpy, DefaultRootWindow(dpy)));
    ScreenResourcesReply resources(XRRGetScreenResourcesCurrent(dpy, DefaultRootWindow(dpy)));
    OutputInfoReply output(XRRGetOutputInfo(dpy, resources.get(), tovuGetX11Monitor(monitors[1])));
    ASSERT_TRUE(output);
    EXPECT_STREQ(output->name, "DUMMY0");
    EXPECT_EQ(tovuGetX11Adapter(monitors[1]), output->crtc);

    tovuTerminate();
    EXPECT_TRUE(reportedErrorsStartingWith("X11: ").empty());
    tovuSetErrorCallback(nullptr);
}

// Gamma ramps through RandR CRTC gamma and XF86VidMode, on Xorg with two dummy monitors and on
// Xvfb, with the backend's functions called directly; what the server holds is read back through
// a second connection.
#include <numeric>

#include "support/x11_peer.h"
#include "x11/randr_connection.h"

namespace {

// A second client's view of a CRTC's ramp (red, green, blue one after the other).
std::vector<unsigned short> serverCrtcRamp(const XServer& server, RRCrtc crtc) {
    std::vector<unsigned short> values;
    X11Peer peer(server.display());
    Display* dpy = peer.display();
    // An unreachable server gives an empty vector. Two empty vectors compare equal, so tests that
    // compare two readings check the size first.
    if (!dpy) return values;
    if (XRRCrtcGamma* gamma = XRRGetCrtcGamma(dpy, crtc)) {
        // The entries are copied because gamma belongs to Xlib and is freed below. With 256
        // entries per channel the result has 768.
        values.insert(values.end(), gamma->red, gamma->red + gamma->size);
        values.insert(values.end(), gamma->green, gamma->green + gamma->size);
        values.insert(values.end(), gamma->blue, gamma->blue + gamma->size);
        XRRFreeGamma(gamma);
    }
    return values;
}

// The ramp that XF86VidMode keeps for the whole screen, in the same layout as the CRTC ramp. It is
// empty when the extension gives no size.
std::vector<unsigned short> serverScreenRamp(const XServer& server) {
    std::vector<unsigned short> values;
    X11Peer peer(server.display());
    Display* dpy = peer.display();
    if (!dpy) return values;
    int size = 0;
    if (XF86VidModeGetGammaRampSize(dpy, DefaultScreen(dpy), &size) && size > 0) {
        // One buffer takes all three channels: for a size of 256, red starts at 0, green at 256
        // and blue at 512.
        values.resize(3 * size);
        XF86VidModeGetGammaRamp(dpy, DefaultScreen(dpy), size, values.data(), values.data() + size,
                                values.data() + 2 * size);
    }
    return values;
}

// Puts a library ramp into the layout of the two functions above, so that one == compares all
// channels.
std::vector<unsigned short> rampValues(const TovuGammaRamp& ramp) {
    std::vector<unsigned short> values;
    values.insert(values.end(), ramp.red, ramp.red + ramp.size);
    values.insert(values.end(), ramp.green, ramp.green + ramp.size);
    values.insert(values.end(), ramp.blue, ramp.blue + ramp.size);
    return values;
}

// A ramp of the given size that differs from the identity in every channel. Its values are
// multiples of 257 (8-bit values widened), because the Xorg server keeps XF86VidMode ramps with
// 8 bits per entry.
class TestRamp {
public:
    explicit TestRamp(unsigned int size) : red(size), green(size), blue(size) {
        // Red falls from 65535 to 0 over 256 entries, green rises at half speed to 127 * 257 =
        // 32639, and blue stays at 0x1212 = 18 * 257. Three different curves reveal swapped
        // channels. The remainder keeps values in range for sizes above 256.
        for (unsigned int i = 0; i < size; i++) {
            red[i] = static_cast<unsigned short>((255 - i % 256) * 257);
            green[i] = static_cast<unsigned short>((i / 2 % 256) * 257);
            blue[i] = 0x1212;
        }
        // The ramp points into the vectors of this object, so it is valid while the object lives
        // and the vectors keep their size. A copied TestRamp would still point into the original.
        ramp = {red.data(), green.data(), blue.data(), size};
    }
    std::vector<unsigned short> red, green, blue;
    TovuGammaRamp ramp{};
};

// Owns the arrays that _tovuPlatformGetGammaRamp() puts into the ramp and frees them at the end of
// the scope, also when a fatal assertion leaves the test. It starts zeroed, which lets a test see
// that nothing was filled in.
struct ScopedRamp {
    TovuGammaRamp ramp{};
    ~ScopedRamp() { _tovuFreeGammaArrays(&ramp); }
};

}  // namespace

TEST(Gamma, CrtcRampsAreReadAndWrittenPerMonitor) {
    START_TWO_MONITOR_BACKEND(server, connection);
    MonitorList monitors;
    TovuMonitor* first = monitors.byName("DUMMY0");
    TovuMonitor* second = monitors.byName("DUMMY1");
    ASSERT_TRUE(first && second);

    ScopedRamp original;
    _tovuPlatformGetGammaRamp(first, &original.ramp);
    ASSERT_EQ(original.ramp.size, 256u);
    EXPECT_EQ(rampValues(original.ramp), serverCrtcRamp(server, first->x11.crtc));
    // Read before the write, to show that changing the first monitor leaves the second one's CRTC
    // alone.
    const std::vector<unsigned short> secondBefore = serverCrtcRamp(server, second->x11.crtc);
    ASSERT_EQ(secondBefore.size(), 3 * 256u);

    TestRamp changed(256);
    _tovuPlatformSetGammaRamp(first, &changed.ramp);
    EXPECT_EQ(serverCrtcRamp(server, first->x11.crtc), rampValues(changed.ramp));
    EXPECT_EQ(serverCrtcRamp(server, second->x11.crtc), secondBefore);

    ScopedRamp readBack;
    _tovuPlatformGetGammaRamp(first, &readBack.ramp);
    EXPECT_EQ(rampValues(readBack.ramp), rampValues(changed.ramp));

    // The ramp read at the start is written back, which also shows that a ramp from the library is
    // accepted again as it is.
    _tovuPlatformSetGammaRamp(first, &original.ramp);
    EXPECT_EQ(serverCrtcRamp(server, first->x11.crtc), rampValues(original.ramp));
    EXPECT_TRUE(reportedErrors().empty());
}

// The server answers a ramp of another size with a protocol error, which would end the process:
// the ramp is refused with an error and the monitor keeps its ramp.
TEST(Gamma, RampOfTheWrongSizeIsRefused) {
    START_TWO_MONITOR_BACKEND(server, connection);
    MonitorList monitors;
    TovuMonitor* monitor = monitors.byName("DUMMY0");
    ASSERT_NE(monitor, nullptr);

    // One way of setting gamma. owner is the word by which the error message names the holder of
    // the ramp.
    struct Path {
        const char* name;
        bool gammaBroken;
        const char* owner;
    };
    constexpr Path paths[] = {{"RandR", false, "CRTC"}, {"XF86VidMode", true, "screen"}};
    for (const Path& path : paths) {
        // RandR itself stays available; this flag alone sends the backend to XF86VidMode.
        _tovu.x11.randr.gammaBroken = path.gammaBroken;
        if (path.gammaBroken) {
            ASSERT_TRUE(_tovu.x11.vidmode.available);
        }
        const std::vector<unsigned short> before = serverCrtcRamp(server, monitor->x11.crtc);
        const std::vector<unsigned short> screenBefore = serverScreenRamp(server);
        // Nothing, a single entry, one too few, one too many, and four times the right size, since
        // a multiple of 256 is no better a fit.
        for (unsigned int size : {0u, 1u, 255u, 257u, 1024u}) {
            SCOPED_TRACE(std::string(path.name) + " size " + std::to_string(size));
            // The list is emptied for each size so that exactly one error per refused call can be
            // asserted.
            reportedErrors().clear();
            TestRamp wrong(size);
            _tovuPlatformSetGammaRamp(monitor, &wrong.ramp);
            ASSERT_EQ(reportedErrors().size(), 1u);
            EXPECT_EQ(reportedErrors()[0].code, TOVU_PLATFORM_ERROR);
            EXPECT_EQ(reportedErrors()[0].description,
                      "X11: Gamma ramp size " + std::to_string(size) + " does not match the " +
                          path.owner + "'s gamma size 256");
            // Both ramps are compared on either path, so a refused call may not fall back to the
            // other extension.
            EXPECT_EQ(serverCrtcRamp(server, monitor->x11.crtc), before);
            EXPECT_EQ(serverScreenRamp(server), screenBefore);
        }
    }
    // The connection survived every refusal.
    ScopedRamp ramp;
    // The flag is still set from the last pass, so this read goes through XF86VidMode.
    _tovuPlatformGetGammaRamp(monitor, &ramp.ramp);
    EXPECT_EQ(ramp.ramp.size, 256u);
}

TEST(Gamma, VidModeRampIsTheScreensAndServesTheFallbackMonitor) {
    START_TWO_MONITOR_BACKEND(server, connection);
    ASSERT_TRUE(_tovu.x11.vidmode.available);
    MonitorList monitors;
    ASSERT_EQ(monitors.count(), 2);

    // RandR gamma flagged broken, and the fallback monitor (no CRTC), both take XF86VidMode.
    TovuMonitor fallback{};
    struct Case {
        const char* name;
        TovuMonitor* monitor;
        bool gammaBroken;
    };
    // The second case leaves the flag off, so the missing CRTC alone has to lead to XF86VidMode.
    const Case cases[] = {{"RandR gamma broken", monitors[1], true}, {"no CRTC", &fallback, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _tovu.x11.randr.gammaBroken = c.gammaBroken;
        const std::vector<unsigned short> before = serverScreenRamp(server);
        ASSERT_EQ(before.size(), 3 * 256u);

        ScopedRamp original;
        _tovuPlatformGetGammaRamp(c.monitor, &original.ramp);
        ASSERT_EQ(original.ramp.size, 256u);
        EXPECT_EQ(rampValues(original.ramp), before);

        TestRamp changed(256);
        _tovuPlatformSetGammaRamp(c.monitor, &changed.ramp);
        EXPECT_EQ(serverScreenRamp(server), rampValues(changed.ramp));
        {
            auto a = serverScreenRamp(server);
            auto b = rampValues(changed.ramp);
            // Prints where the two ramps differ. The index runs through all channels: 300, for
            // example, is entry 300 - 256 = 44 of green.
            for (size_t i = 0; i < a.size(); i++)
                if (a[i] != b[i]) {
                    printf("%zu: %u vs %u\n", i, a[i], b[i]);
                }
        }
        // The ramp belongs to the screen, so both cases share it and the second has to find it as
        // the first did.
        _tovuPlatformSetGammaRamp(c.monitor, &original.ramp);
        EXPECT_EQ(serverScreenRamp(server), before);
    }
    EXPECT_TRUE(reportedErrors().empty());
}

TEST(Gamma, WithoutAnyGammaExtensionNothingIsReadOrWritten) {
    START_TWO_MONITOR_BACKEND(server, connection);
    MonitorList monitors;
    TovuMonitor* monitor = monitors[0];
    const std::vector<unsigned short> crtcBefore = serverCrtcRamp(server, monitor->x11.crtc);
    const std::vector<unsigned short> screenBefore = serverScreenRamp(server);

    // Just the library's flags are cleared. The server keeps its extensions, and the helpers can
    // still read the ramps over their own connections.
    _tovu.x11.randr.available = false;
    _tovu.x11.vidmode.available = false;
    ScopedRamp ramp;
    _tovuPlatformGetGammaRamp(monitor, &ramp.ramp);
    EXPECT_EQ(ramp.ramp.size, 0u);
    EXPECT_EQ(ramp.ramp.red, nullptr);

    TestRamp changed(256);
    // With no extension to use, the call does nothing and reports no error, unlike a ramp of the
    // wrong size.
    _tovuPlatformSetGammaRamp(monitor, &changed.ramp);
    EXPECT_EQ(serverCrtcRamp(server, monitor->x11.crtc), crtcBefore);
    EXPECT_EQ(serverScreenRamp(server), screenBefore);
    EXPECT_TRUE(reportedErrors().empty());
}

// Xvfb: RandR gamma of 256 entries, no XF86VidMode.
TEST(Gamma, XvfbCrtcRampWrittenBackUnchangedStaysTheSame) {
    XServer server = XServer::xvfb();
    ASSERT_TRUE(server.ok());
    RandRConnection connection(server.display());
    ASSERT_TRUE(connection.ok());
    MonitorList monitors;
    ASSERT_EQ(monitors.count(), 1);
    TovuMonitor* monitor = monitors[0];

    ScopedRamp ramp;
    _tovuPlatformGetGammaRamp(monitor, &ramp.ramp);
    ASSERT_EQ(ramp.ramp.size, 256u);
    const std::vector<unsigned short> before = serverCrtcRamp(server, monitor->x11.crtc);
    EXPECT_EQ(rampValues(ramp.ramp), before);
    // Writing back what was just read must lose nothing to rounding or to swapped channels.
    _tovuPlatformSetGammaRamp(monitor, &ramp.ramp);
    EXPECT_EQ(serverCrtcRamp(server, monitor->x11.crtc), before);
    EXPECT_TRUE(reportedErrors().empty());
}

// ---- through the public API ----------------------------------------------------------------

TEST(GammaApi, SetGammaChangesOneMonitorUntilTermination) {
    START_TWO_MONITOR_SERVER(server);
    // tovuInit() takes no display name, so this server has to be made the default before the call.
    server.makeDefault();
    watchErrors();
    ASSERT_EQ(tovuInit(), 1);

    int count = 0;
    TovuMonitor** monitors = tovuGetMonitors(&count);
    ASSERT_EQ(count, 2);
    TovuMonitor* changed = monitors[1];
    // The CRTC ids are kept as plain values because they are needed after tovuTerminate(), when
    // the monitor pointers can no longer be used.
    const RRCrtc changedCrtc = tovuGetX11Adapter(changed);
    const RRCrtc otherCrtc = tovuGetX11Adapter(monitors[0]);
    const std::vector<unsigned short> before = serverCrtcRamp(server, changedCrtc);
    const std::vector<unsigned short> otherBefore = serverCrtcRamp(server, otherCrtc);
    ASSERT_EQ(before.size(), 3 * 256u);

    tovuSetGamma(changed, 2.2f);
    const std::vector<unsigned short> during = serverCrtcRamp(server, changedCrtc);
    ASSERT_EQ(during.size(), 3 * 256u);
    struct Entry {
        int index;
        unsigned short value;
    };
    // Entry i is 65535 * (i / 255)^(1 / 2.2), rounded. For i = 64 that is 65535 * 0.53347, or
    // 34961. The two ends stay at 0 and 65535 whatever the gamma.
    constexpr Entry entries[] = {{0, 0}, {1, 5279}, {64, 34961}, {128, 47909}, {255, 65535}};
    for (int channel = 0; channel < 3; channel++)
        for (const Entry& e : entries) EXPECT_EQ(during[channel * 256 + e.index], e.value);
    EXPECT_EQ(serverCrtcRamp(server, otherCrtc), otherBefore);

    // A ramp of the wrong size is refused; the library and the connection carry on.
    TestRamp wrong(128);
    tovuSetGammaRamp(changed, &wrong.ramp);
    const std::vector<ReportedError> errors = reportedErrorsStartingWith("X11: ");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, TOVU_PLATFORM_ERROR);
    EXPECT_EQ(serverCrtcRamp(server, changedCrtc), during);
    // The ramp belongs to the library; the test copies its values and does not free it.
    const TovuGammaRamp* read = tovuGetGammaRamp(changed);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(rampValues(*read), during);

    // Termination has to put the changed monitor's first ramp back, after two calls to change it,
    // one of them refused.
    tovuTerminate();
    EXPECT_EQ(serverCrtcRamp(server, changedCrtc), before);
    EXPECT_EQ(serverCrtcRamp(server, otherCrtc), otherBefore);
    tovuSetErrorCallback(nullptr);
}

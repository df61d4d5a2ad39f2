// Monitors and video modes through RandR. Without usable RandR the whole X screen is presented
// as one monitor with one fixed mode.
#include "x11/monitor.h"

#include <X11/extensions/Xinerama.h>

#include <utility>

#include "tovu/tovu_native.h"

namespace {

// The screen list of XineramaQueryScreens, freed with the lookup.
class XineramaScreens {
public:
    XineramaScreens() {
        if (_tovu.x11.xinerama.available)
            screens_.reset(XineramaQueryScreens(_tovu.x11.display, &count_));
        if (!screens_) count_ = 0;
    }

    // Position in the list of the screen covering exactly the CRTC's rectangle; 0 when none does.
    int indexOf(const XRRCrtcInfo* crtc) const {
        for (int i = 0; i < count_; i++) {
            const XineramaScreenInfo& screen = screens_[i];
            if (screen.x_org == crtc->x && screen.y_org == crtc->y &&
                screen.width == static_cast<int>(crtc->width) &&
                screen.height == static_cast<int>(crtc->height))
                return i;
        }
        return 0;
    }

private:
    XOwner<XineramaScreenInfo> screens_;
    int count_ = 0;
};

void setScreenDepth(TovuVidMode* mode) {
    _tovuSplitBPP(DefaultDepth(_tovu.x11.display, _tovu.x11.screen), &mode->redBits,
                  &mode->greenBits, &mode->blueBits);
}

// True when RandR may be used for monitors: present in version 1.3 or later and not found
// broken by the enumeration.
bool randrUsable(void) {
    return _tovu.x11.randr.available && !_tovu.x11.randr.monitorBroken;
}

// The screen resources with the monitor's CRTC and output, as a mode list or change needs them:
// the server's current resources, or (probe) resources it has just polled the outputs for.
struct MonitorReplies {
    ScreenResourcesReply resources;
    CrtcInfoReply crtc;
    OutputInfoReply output;
};
bool readMonitorReplies(const TovuMonitor* monitor, bool probe, MonitorReplies& replies) {
    Display* display = _tovu.x11.display;
    replies.resources.reset(probe ? XRRGetScreenResources(display, _tovu.x11.root)
                                  : XRRGetScreenResourcesCurrent(display, _tovu.x11.root));
    if (!replies.resources) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "X11: Failed to query the screen resources");
        return false;
    }
    replies.crtc.reset(XRRGetCrtcInfo(display, replies.resources.get(), monitor->x11.crtc));
    replies.output.reset(XRRGetOutputInfo(display, replies.resources.get(), monitor->x11.output));
    if (!replies.crtc || !replies.output) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "X11: Failed to query the monitor's configuration");
        return false;
    }
    return true;
}

// The monitor takes the RandR paths only while RandR works and the monitor has a CRTC; asking
// the server about CRTC None would be a protocol error.
bool usesRandR(const TovuMonitor* monitor) {
    return randrUsable() && monitor->x11.crtc != None;
}

// RandR refuses (with a protocol error) a CRTC configuration that reaches past the X screen.
bool fitsScreen(const XRRCrtcInfo* crtc, const XRRModeInfo* mode) {
    Window root;
    int x, y;
    unsigned int width, height, border, depth;
    if (!XGetGeometry(_tovu.x11.display, _tovu.x11.root, &root, &x, &y, &width, &height, &border,
                      &depth))
        return false;
    const bool turned = _tovuX11IsQuarterTurn(crtc->rotation);
    const long long right = static_cast<long long>(crtc->x) + (turned ? mode->height : mode->width);
    const long long bottom =
        static_cast<long long>(crtc->y) + (turned ? mode->width : mode->height);
    return crtc->x >= 0 && crtc->y >= 0 && right <= width && bottom <= height;
}

// Puts the mode on the CRTC, keeping its position, rotation and outputs. Trapped, so that a
// refusal by the server is reported instead of ending the process.
bool setCrtcMode(XRRScreenResources* resources, RRCrtc crtcId, const XRRCrtcInfo* crtc,
                 RRMode mode) {
    _tovuGrabXErrorHandler();
    const Status status =
        XRRSetCrtcConfig(_tovu.x11.display, resources, crtcId, CurrentTime, crtc->x, crtc->y, mode,
                         crtc->rotation, crtc->outputs, crtc->noutput);
    _tovuReleaseXErrorHandler();
    if (_tovu.x11.errorCode != Success || status != RRSetConfigSuccess) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "X11: Failed to set the video mode");
        return false;
    }
    return true;
}

TovuMonitor** fallbackMonitor(int* count) {
    auto** monitors = static_cast<TovuMonitor**>(_tovuCalloc(1, sizeof(TovuMonitor*)));
    monitors[0] = _tovuAllocMonitor("Display", DisplayWidthMM(_tovu.x11.display, _tovu.x11.screen),
                                    DisplayHeightMM(_tovu.x11.display, _tovu.x11.screen));
    *count = 1;
    return monitors;
}

}  // namespace

bool _tovuX11IsQuarterTurn(Rotation rotation) {
    // Reflection bits may accompany the rotation; only the turn decides.
    const Rotation turn = rotation & (RR_Rotate_0 | RR_Rotate_90 | RR_Rotate_180 | RR_Rotate_270);
    return turn == RR_Rotate_90 || turn == RR_Rotate_270;
}

bool _tovuX11IsUsableMode(const XRRModeInfo* mode) {
    return (mode->modeFlags & RR_Interlace) == 0;
}

int _tovuX11ModeRefreshRate(const XRRModeInfo* mode) {
    if (mode->hTotal == 0 || mode->vTotal == 0) return 0;
    const double dotClock = static_cast<double>(static_cast<uint64_t>(mode->dotClock));
    const double totals = static_cast<double>(static_cast<uint32_t>(mode->hTotal)) *
                          static_cast<double>(static_cast<uint32_t>(mode->vTotal));
    // Truncated, not rounded: 59.94 Hz reads 59.
    return static_cast<int>(dotClock / totals);
}

const XRRModeInfo* _tovuX11LookupModeInfo(const XRRScreenResources* resources, RRMode id) {
    for (int i = 0; i < resources->nmode; i++)
        if (resources->modes[i].id == id) return resources->modes + i;
    return nullptr;
}

TovuVidMode _tovuX11ToVidMode(const XRRModeInfo* mode, const XRRCrtcInfo* crtc) {
    TovuVidMode result{};
    const bool turned = _tovuX11IsQuarterTurn(crtc->rotation);
    result.width = static_cast<int>(turned ? mode->height : mode->width);
    result.height = static_cast<int>(turned ? mode->width : mode->height);
    result.refreshRate = _tovuX11ModeRefreshRate(mode);
    // A RandR mode carries no depth: the screen's applies to all of them.
    setScreenDepth(&result);
    return result;
}

TovuMonitor** _tovuX11GetMonitors(int* count) {
    *count = 0;
    if (!_tovu.x11.randr.available) return fallbackMonitor(count);

    Display* display = _tovu.x11.display;
    TovuMonitor** monitors = nullptr;
    int found = 0;

    ScreenResourcesReply resources(XRRGetScreenResources(display, _tovu.x11.root));
    if (resources && resources->noutput > 0) {
        const RROutput primary = XRRGetOutputPrimary(display, _tovu.x11.root);
        const XineramaScreens screens;

        // Every output is driven by at most one CRTC, so there are at most noutput monitors.
        const int capacity = resources->noutput;
        monitors = static_cast<TovuMonitor**>(_tovuCalloc(capacity, sizeof(TovuMonitor*)));

        for (int i = 0; i < resources->ncrtc; i++) {
            CrtcInfoReply crtc(XRRGetCrtcInfo(display, resources.get(), resources->crtcs[i]));
            if (!crtc) continue;

            for (int j = 0; j < crtc->noutput && found < capacity; j++) {
                const RROutput id = crtc->outputs[j];
                OutputInfoReply output(XRRGetOutputInfo(display, resources.get(), id));
                // Disconnected and unknown outputs both count as absent.
                if (!output || output->connection != RR_Connected) continue;

                int widthMM = static_cast<int>(output->mm_width);
                int heightMM = static_cast<int>(output->mm_height);
                if (_tovuX11IsQuarterTurn(crtc->rotation)) std::swap(widthMM, heightMM);

                TovuMonitor* monitor = _tovuAllocMonitor(output->name, widthMM, heightMM);
                monitor->x11.output = id;
                monitor->x11.crtc = output->crtc;
                monitor->x11.xineramaIndex = screens.indexOf(crtc.get());

                monitors[found] = monitor;
                if (id == primary) std::swap(monitors[0], monitors[found]);
                found++;
            }
        }
    }

    if (found == 0) {
        _tovuFree(monitors);
        _tovuInputError(TOVU_PLATFORM_ERROR, "X11: RandR monitor support seems broken");
        _tovu.x11.randr.monitorBroken = true;
        return fallbackMonitor(count);
    }

    *count = found;
    return monitors;
}

bool _tovuX11IsSameMonitor(TovuMonitor* first, TovuMonitor* second) {
    // The output is the physical monitor and the CRTC is what the record's operations address:
    // an output that moved to another CRTC gets a fresh record rather than a stale CRTC.
    return first->x11.output == second->x11.output && first->x11.crtc == second->x11.crtc;
}

void _tovuX11RefreshXineramaIndices(void) {
    if (!randrUsable()) return;
    Display* display = _tovu.x11.display;
    ScreenResourcesReply resources(XRRGetScreenResourcesCurrent(display, _tovu.x11.root));
    if (!resources) return;
    const XineramaScreens screens;
    for (int i = 0; i < _tovu.monitorCount; i++) {
        TovuMonitor* monitor = _tovu.monitors[i];
        if (monitor->x11.crtc == None) continue;
        CrtcInfoReply crtc(XRRGetCrtcInfo(display, resources.get(), monitor->x11.crtc));
        if (crtc) monitor->x11.xineramaIndex = screens.indexOf(crtc.get());
    }
}

void _tovuX11GetMonitorPos(TovuMonitor* monitor, int* xpos, int* ypos) {
    if (!usesRandR(monitor)) return;

    Display* display = _tovu.x11.display;
    ScreenResourcesReply resources(XRRGetScreenResourcesCurrent(display, _tovu.x11.root));
    if (!resources) return;
    CrtcInfoReply crtc(XRRGetCrtcInfo(display, resources.get(), monitor->x11.crtc));
    if (!crtc) return;

    if (xpos) *xpos = crtc->x;
    if (ypos) *ypos = crtc->y;
}

TovuVidMode* _tovuX11GetVideoModes(TovuMonitor* monitor, int* count) {
    *count = 0;
    if (!usesRandR(monitor)) {
        auto* modes = static_cast<TovuVidMode*>(_tovuCalloc(1, sizeof(TovuVidMode)));
        _tovuX11GetVideoMode(monitor, modes);
        *count = 1;
        return modes;
    }

    MonitorReplies replies;
    if (!readMonitorReplies(monitor, false, replies)) return nullptr;
    const ScreenResourcesReply& resources = replies.resources;
    const CrtcInfoReply& crtc = replies.crtc;
    const OutputInfoReply& output = replies.output;

    // One spare entry, so that an output without modes still yields an (empty) array.
    auto* modes = static_cast<TovuVidMode*>(_tovuCalloc(output->nmode + 1, sizeof(TovuVidMode)));
    int found = 0;
    for (int i = 0; i < output->nmode; i++) {
        // A mode id the resources don't describe is skipped.
        const XRRModeInfo* info = _tovuX11LookupModeInfo(resources.get(), output->modes[i]);
        if (!info || !_tovuX11IsUsableMode(info)) continue;

        const TovuVidMode mode = _tovuX11ToVidMode(info, crtc.get());
        bool duplicate = false;
        for (int j = 0; j < found && !duplicate; j++)
            duplicate = _tovuCompareVideoModes(modes + j, &mode) == 0;
        if (!duplicate) modes[found++] = mode;
    }

    *count = found;
    return modes;
}

void _tovuX11GetVideoMode(TovuMonitor* monitor, TovuVidMode* mode) {
    *mode = {};
    setScreenDepth(mode);
    if (!usesRandR(monitor)) {
        mode->width = DisplayWidth(_tovu.x11.display, _tovu.x11.screen);
        mode->height = DisplayHeight(_tovu.x11.display, _tovu.x11.screen);
        return;
    }

    // A CRTC that was switched off (or whose mode is gone) has no size: width, height and rate
    // stay 0.
    Display* display = _tovu.x11.display;
    ScreenResourcesReply resources(XRRGetScreenResourcesCurrent(display, _tovu.x11.root));
    if (!resources) return;
    CrtcInfoReply crtc(XRRGetCrtcInfo(display, resources.get(), monitor->x11.crtc));
    if (!crtc) return;
    if (const XRRModeInfo* info = _tovuX11LookupModeInfo(resources.get(), crtc->mode))
        *mode = _tovuX11ToVidMode(info, crtc.get());
}

bool _tovuSetVideoMode(TovuMonitor* monitor, const TovuVidMode* desired) {
    if (!usesRandR(monitor)) return true;

    const TovuVidMode* best = _tovuChooseVideoMode(monitor, desired);
    if (!best) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "X11: Monitor offers no video mode");
        return false;
    }
    TovuVidMode current;
    _tovuX11GetVideoMode(monitor, &current);
    if (_tovuCompareVideoModes(&current, best) == 0) return true;

    MonitorReplies replies;
    if (!readMonitorReplies(monitor, true, replies)) return false;
    const ScreenResourcesReply& resources = replies.resources;
    const CrtcInfoReply& crtc = replies.crtc;
    const OutputInfoReply& output = replies.output;

    const XRRModeInfo* target = nullptr;
    for (int i = 0; i < output->nmode && !target; i++) {
        const XRRModeInfo* info = _tovuX11LookupModeInfo(resources.get(), output->modes[i]);
        if (!info || !_tovuX11IsUsableMode(info)) continue;
        const TovuVidMode mode = _tovuX11ToVidMode(info, crtc.get());
        if (_tovuCompareVideoModes(best, &mode) == 0) target = info;
    }
    if (!target) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "X11: Monitor mode list changed");
        return false;
    }
    if (!fitsScreen(crtc.get(), target)) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "X11: Video mode %ux%u does not fit the X screen",
                        target->width, target->height);
        return false;
    }

    if (!setCrtcMode(resources.get(), monitor->x11.crtc, crtc.get(), target->id)) return false;
    // Only the first change records the mode to go back to.
    if (monitor->x11.oldMode == None) monitor->x11.oldMode = crtc->mode;
    return true;
}

void _tovuRestoreVideoMode(TovuMonitor* monitor) {
    if (!usesRandR(monitor) || monitor->x11.oldMode == None) return;
    const RRMode oldMode = std::exchange(monitor->x11.oldMode, None);

    Display* display = _tovu.x11.display;
    ScreenResourcesReply resources(XRRGetScreenResources(display, _tovu.x11.root));
    if (!resources) return;
    CrtcInfoReply crtc(XRRGetCrtcInfo(display, resources.get(), monitor->x11.crtc));
    if (!crtc) return;

    const XRRModeInfo* info = _tovuX11LookupModeInfo(resources.get(), oldMode);
    if (!info || !fitsScreen(crtc.get(), info)) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "X11: Failed to restore the video mode");
        return;
    }
    setCrtcMode(resources.get(), monitor->x11.crtc, crtc.get(), oldMode);
}

extern "C" TOVUAPI RRCrtc tovuGetX11Adapter(TovuMonitor* monitor) {
    _TOVU_REQUIRE_INIT_OR_RETURN(None);
    _TOVU_REQUIRE_X11_OR_RETURN(None);
    return monitor->x11.crtc;
}

extern "C" TOVUAPI RROutput tovuGetX11Monitor(TovuMonitor* monitor) {
    _TOVU_REQUIRE_INIT_OR_RETURN(None);
    _TOVU_REQUIRE_X11_OR_RETURN(None);
    return monitor->x11.output;
}

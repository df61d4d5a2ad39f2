// Gamma ramps: the monitor's own CRTC ramp through RandR, else the X screen's single ramp
// through XF86VidMode, else nothing.
#include "x11/monitor.h"

#include <X11/extensions/xf86vmode.h>

#include <cstring>

namespace {

// The route is worked out again on every get and set and is not stored, so a change to the RandR
// flags or to the monitor's CRTC takes effect at the next call.
enum class GammaPath { RandR, VidMode, Nothing };

GammaPath gammaPath(const TovuMonitor* monitor) {
    // All three conditions must hold. A monitor without a CRTC falls through to VidMode even when
    // RandR works, and there the ramp belongs to the whole X screen, not to that monitor alone.
    if (_tovu.x11.randr.available && !_tovu.x11.randr.gammaBroken && monitor->x11.crtc != None)
        return GammaPath::RandR;
    if (_tovu.x11.vidmode.available) return GammaPath::VidMode;
    return GammaPath::Nothing;
}

// The X server answers a ramp of any other size with a protocol error, which would end the
// process: such a ramp is refused here instead.
bool rampSizeMatches(const TovuGammaRamp* ramp, int size, const char* owner) {
    // The sign is tested before the cast: a size of -1 would otherwise turn into a huge unsigned
    // number. A size of 0, which stands for a failed query too, matches no ramp, not even an empty
    // one.
    if (size > 0 && ramp->size == static_cast<unsigned int>(size)) return true;
    _tovuInputError(TOVU_PLATFORM_ERROR,
                    "X11: Gamma ramp size %u does not match the %s's gamma size %d", ramp->size,
                    owner, size);
    return false;
}

// The size counts entries of one channel, not bytes: 256 entries copy 512 bytes per channel. All
// six arrays must hold that many, and source and destination must not overlap.
void copyRamp(unsigned short* red, unsigned short* green, unsigned short* blue,
              const unsigned short* fromRed, const unsigned short* fromGreen,
              const unsigned short* fromBlue, unsigned int size) {
    std::memcpy(red, fromRed, size * sizeof(unsigned short));
    std::memcpy(green, fromGreen, size * sizeof(unsigned short));
    std::memcpy(blue, fromBlue, size * sizeof(unsigned short));
}

}  // namespace

void _tovuX11GetGammaRamp(TovuMonitor* monitor, TovuGammaRamp* ramp) {
    Display* display = _tovu.x11.display;
    switch (gammaPath(monitor)) {
        case GammaPath::RandR: {
            const int size = XRRGetCrtcGammaSize(display, monitor->x11.crtc);
            // Leaving here or below, before the allocation, keeps the caller's ramp as it was, and
            // no error is reported.
            if (size <= 0) return;
            CrtcGammaReply gamma(XRRGetCrtcGamma(display, monitor->x11.crtc));
            if (!gamma || gamma->size <= 0) return;
            // Never copy more than the server actually sent.
            const unsigned int count =
                static_cast<unsigned int>(size < gamma->size ? size : gamma->size);
            // The ramp gets the smaller of the two sizes: 1024 announced and 256 received give 256
            // entries.
            _tovuAllocGammaArrays(ramp, count);
            copyRamp(ramp->red, ramp->green, ramp->blue, gamma->red, gamma->green, gamma->blue,
                     count);
            return;
        }
        case GammaPath::VidMode: {
            int size = 0;
            if (!XF86VidModeGetGammaRampSize(display, _tovu.x11.screen, &size) || size <= 0) return;
            _tovuAllocGammaArrays(ramp, static_cast<unsigned int>(size));
            XF86VidModeGetGammaRamp(display, _tovu.x11.screen, size, ramp->red, ramp->green,
                                    ramp->blue);
            return;
        }
        case GammaPath::Nothing: return;
    }
}

void _tovuX11SetGammaRamp(TovuMonitor* monitor, const TovuGammaRamp* ramp) {
    Display* display = _tovu.x11.display;
    switch (gammaPath(monitor)) {
        case GammaPath::RandR: {
            if (!rampSizeMatches(ramp, XRRGetCrtcGammaSize(display, monitor->x11.crtc), "CRTC"))
                return;
            // The size check above has passed, so the ramp's size is positive and fits an int.
            CrtcGammaReply gamma(XRRAllocGamma(static_cast<int>(ramp->size)));
            if (!gamma) return;
            copyRamp(gamma->red, gamma->green, gamma->blue, ramp->red, ramp->green, ramp->blue,
                     ramp->size);
            XRRSetCrtcGamma(display, monitor->x11.crtc, gamma.get());
            // Shown now, not whenever the application next handles events.
            XFlush(display);
            return;
        }
        case GammaPath::VidMode: {
            int size = 0;
            // A failed query becomes size 0, which the check below refuses with an error, whereas
            // the getter returns silently.
            if (!XF86VidModeGetGammaRampSize(display, _tovu.x11.screen, &size)) size = 0;
            if (!rampSizeMatches(ramp, size, "screen")) return;
            XF86VidModeSetGammaRamp(display, _tovu.x11.screen, size, ramp->red, ramp->green,
                                    ramp->blue);
            XFlush(display);
            return;
        }
        case GammaPath::Nothing: return;
    }
}

// Checking a context request before and after creation, and choosing the framebuffer
// configuration closest to the requested one.
#include "internal.h"

#include <cstdint>

// The minor version counts only when the majors are equal: against a wanted 3.2, 4.0 passes and
// 3.1 fails.
static bool isAtLeastVersion(int major, int minor, int wantMajor, int wantMinor) {
    return major > wantMajor || (major == wantMajor && minor >= wantMinor);
}

// The highest minor version of each major version that has a last minor; later majors have none.
struct LastMinor {
    int major;
    int minor;
};
constexpr LastMinor openGLLastMinors[] = {{1, 5}, {2, 1}, {3, 3}};
constexpr LastMinor openGLESLastMinors[] = {{1, 1}, {2, 0}};

template <size_t N>
static bool isKnownVersion(int major, int minor, const LastMinor (&lastMinors)[N]) {
    if (major < 1 || minor < 0) return false;
    for (const LastMinor& last : lastMinors)
        if (major == last.major && minor > last.minor) return false;
    return true;
}

// Looks at the request alone and needs no context. It stops at the first fault, so each refused
// request reports a single error.
bool _tovuIsValidContextConfig(const TovuCtxConfig* ctxconfig) {
    // No context: the other context hints do not matter.
    if (ctxconfig->api == TOVU_NO_API) return true;
    if (ctxconfig->api != TOVU_OPENGL_API && ctxconfig->api != TOVU_OPENGL_ES_API) {
        _tovuInputError(TOVU_INVALID_ENUM, "Invalid client API");
        return false;
    }

    if (ctxconfig->api == TOVU_OPENGL_API) {
        if (!isKnownVersion(ctxconfig->major, ctxconfig->minor, openGLLastMinors)) {
            _tovuInputError(TOVU_INVALID_VALUE, "Invalid OpenGL version %i.%i", ctxconfig->major,
                            ctxconfig->minor);
            return false;
        }

        // Zero means that no particular profile was asked for, which is valid with every known
        // version.
        if (ctxconfig->profile) {
            if (ctxconfig->profile != TOVU_OPENGL_CORE_PROFILE &&
                ctxconfig->profile != TOVU_OPENGL_COMPAT_PROFILE) {
                _tovuInputError(TOVU_INVALID_ENUM, "Invalid OpenGL profile");
                return false;
            }
            if (!isAtLeastVersion(ctxconfig->major, ctxconfig->minor, 3, 2)) {
                _tovuInputError(
                    TOVU_INVALID_VALUE,
                    "Context profiles are only defined for OpenGL version 3.2 and above");
                return false;
            }
        }

        if (ctxconfig->forward && ctxconfig->major < 3) {
            _tovuInputError(
                TOVU_INVALID_VALUE,
                "Forward-compatibility is only defined for OpenGL version 3.0 and above");
            return false;
        }
    } else if (!isKnownVersion(ctxconfig->major, ctxconfig->minor, openGLESLastMinors)) {
        _tovuInputError(TOVU_INVALID_VALUE, "Invalid OpenGL ES version %i.%i", ctxconfig->major,
                        ctxconfig->minor);
        return false;
    }

    // Robustness and release behaviour are checked for both client APIs, unlike profile and
    // forward compatibility, which concern desktop OpenGL only.
    if (ctxconfig->robustness != TOVU_NO_ROBUSTNESS &&
        ctxconfig->robustness != TOVU_NO_RESET_NOTIFICATION &&
        ctxconfig->robustness != TOVU_LOSE_CONTEXT_ON_RESET) {
        _tovuInputError(TOVU_INVALID_ENUM, "Invalid context robustness mode");
        return false;
    }

    if (ctxconfig->release != TOVU_ANY_RELEASE_BEHAVIOR &&
        ctxconfig->release != TOVU_RELEASE_BEHAVIOR_FLUSH &&
        ctxconfig->release != TOVU_RELEASE_BEHAVIOR_NONE) {
        _tovuInputError(TOVU_INVALID_ENUM, "Invalid context release behavior");
        return false;
    }

    return true;
}

// Compares the current context with the request, so its version must already have been read into
// window->context. A request for 3.3 accepts a 4.6 context and refuses a 3.1 one.
bool _tovuIsValidContext(const TovuCtxConfig* ctxconfig) {
    const TovuWindow* window = _tovuPlatformGetCurrentContext();
    if (!window) {
        _tovuInputError(TOVU_NO_CURRENT_CONTEXT, nullptr);
        return false;
    }

    if (!isAtLeastVersion(window->context.major, window->context.minor, ctxconfig->major,
                          ctxconfig->minor)) {
        _tovuInputError(TOVU_VERSION_UNAVAILABLE, nullptr);
        return false;
    }
    return true;
}

static uint32_t squaredDifference(int desired, int actual) {
    // Unsigned arithmetic keeps the subtraction defined for every pair of ints. A negative
    // difference wraps, but its square comes out right: 8 against 10 gives 2^32 - 2, whose square
    // wraps to 4.
    const auto difference = static_cast<uint32_t>(desired) - static_cast<uint32_t>(actual);
    return difference * difference;
}

// Counts requested buffers that the candidate lacks altogether; one that is present but too small
// is left to the channel distance. Auxiliary buffers count one by one, so asking for 4 and finding
// 1 adds 3.
static uint32_t missingBuffers(const TovuFbConfig& desired, const TovuFbConfig& current) {
    uint32_t missing = 0;
    if (desired.alphaBits > 0 && current.alphaBits == 0) missing++;
    if (desired.depthBits > 0 && current.depthBits == 0) missing++;
    if (desired.stencilBits > 0 && current.stencilBits == 0) missing++;
    if (desired.auxBuffers > 0 && current.auxBuffers < desired.auxBuffers)
        missing +=
            static_cast<uint32_t>(desired.auxBuffers) - static_cast<uint32_t>(current.auxBuffers);
    if (desired.samples > 0 && current.samples == 0) missing++;
    return missing;
}

// The channels scored as colour, and those scored as the extra distance.
constexpr int TovuFbConfig::*colorChannels[] = {&TovuFbConfig::redBits, &TovuFbConfig::greenBits,
                                                &TovuFbConfig::blueBits};
// Auxiliary buffers are not listed because only the missing count judges them.
constexpr int TovuFbConfig::*extraChannels[] = {
    &TovuFbConfig::alphaBits,      &TovuFbConfig::depthBits,      &TovuFbConfig::stencilBits,
    &TovuFbConfig::accumRedBits,   &TovuFbConfig::accumGreenBits, &TovuFbConfig::accumBlueBits,
    &TovuFbConfig::accumAlphaBits, &TovuFbConfig::samples};

// Sums the squared differences over the given channels, skipping those the caller does not care
// about. A wanted 8-8-8 against 5-6-5 scores 9 + 4 + 9 = 22. Too many bits cost as much as too
// few.
template <size_t N>
static uint32_t channelDistance(const TovuFbConfig& desired, const TovuFbConfig& current,
                                int TovuFbConfig::*const (&channels)[N]) {
    uint32_t distance = 0;
    for (auto channel : channels)
        if (desired.*channel != TOVU_DONT_CARE)
            distance += squaredDifference(desired.*channel, current.*channel);
    return distance;
}

// The answer points into alternatives, so it lives only as long as that array. It is null when
// count is 0 or when no candidate passes the stereo and double-buffer tests.
const TovuFbConfig* _tovuChooseFBConfig(const TovuFbConfig* desired,
                                        const TovuFbConfig* alternatives, unsigned int count) {
    uint32_t leastMissing = UINT32_MAX;
    uint32_t leastColorDiff = UINT32_MAX;
    uint32_t leastExtraDiff = UINT32_MAX;
    const TovuFbConfig* closest = nullptr;

    for (unsigned int i = 0; i < count; i++) {
        const TovuFbConfig& current = alternatives[i];

        // These two are hard requirements. Stereo is one-sided, so a stereo candidate still
        // qualifies when none was asked for, whereas double buffering must match exactly.
        if (desired->stereo > 0 && current.stereo == 0) continue;
        if (desired->doublebuffer != current.doublebuffer) continue;

        const uint32_t missing = missingBuffers(*desired, current);
        const uint32_t colorDiff = channelDistance(*desired, current, colorChannels);
        uint32_t extraDiff = channelDistance(*desired, current, extraChannels);
        // A lacking sRGB capability does not exclude a candidate; it costs one point in the
        // weakest of the three scores.
        if (desired->sRGB && !current.sRGB) extraDiff++;

        // The scores are compared in strict order: missing buffers, then colour, then the rest. A
        // candidate with 0 missing and colour distance 22 beats one with 1 missing and distance 0.
        // On a complete tie the earlier candidate stays, so the order of alternatives matters.
        if (missing < leastMissing || (missing == leastMissing && colorDiff < leastColorDiff) ||
            (missing == leastMissing && colorDiff == leastColorDiff &&
             extraDiff < leastExtraDiff)) {
            closest = &current;
            // All three scores are replaced together, even if a later one got worse, since the
            // next candidate must be measured against this one as a whole.
            leastMissing = missing;
            leastColorDiff = colorDiff;
            leastExtraDiff = extraDiff;
        }
    }

    return closest;
}

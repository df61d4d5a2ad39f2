// Event timestamps: when the window system stamped the input event being dispatched, on the
// library's clock.
#include "internal.h"

namespace {

// A reference clock is taken when a stamp is at most this old by it, and kept while stamps are
// at most a minute old by it (never ahead of it).
constexpr uint32_t kChooseMs = 10000;
constexpr uint32_t kTrustMs = 60000;
// The measured offset is the smallest seen (the least delayed event); it is re-measured over
// windows of this many seconds, so that clocks running at different rates are followed.
constexpr double kWindowSeconds = 10.0;

double measured(TovuEventClock* clock, uint32_t ms, double now) {
    if (clock->started)
        clock->unwrappedMs += static_cast<int32_t>(ms - clock->lastMs);
    else
        clock->unwrappedMs = ms;
    clock->lastMs = ms;
    const double stamp = static_cast<double>(clock->unwrappedMs) / 1000.0;
    const double sample = now - stamp;
    if (!clock->started || sample < clock->offset) clock->offset = sample;
    if (!clock->started) clock->windowStart = now;
    clock->started = true;
    if (!clock->windowSample || sample < clock->windowBest) clock->windowBest = sample;
    clock->windowSample = true;
    if (now - clock->windowStart >= kWindowSeconds) {
        clock->offset = clock->windowBest;
        clock->windowStart = now;
        clock->windowSample = false;
    }
    return stamp + clock->offset;
}

}  // namespace

double _tovuMapEventTime(TovuEventClock* clock, uint32_t ms, double now,
                         std::span<const uint32_t> references) {
    // The clock the stamps came from last is tried first, then the others; a stamp that fits
    // none (a stale or foreign one, or stamps of a clock this machine does not have) is placed
    // by the measured offset.
    double mapped = -1.0;
    const size_t preferred = clock->source > 0 ? static_cast<size_t>(clock->source - 1) : 0;
    if (preferred < references.size() &&
        static_cast<uint32_t>(references[preferred] - ms) <= kTrustMs) {
        mapped = now - static_cast<uint32_t>(references[preferred] - ms) / 1000.0;
    } else {
        for (size_t i = 0; i < references.size(); i++) {
            const uint32_t age = references[i] - ms;
            if (age > kChooseMs) continue;
            clock->source = static_cast<int>(i) + 1;
            mapped = now - age / 1000.0;
            break;
        }
    }
    if (mapped < 0.0) mapped = measured(clock, ms, now);
    // Never later than the dispatch, never before the stream's last stamp.
    if (mapped > now) mapped = now;
    if (mapped < clock->lastMapped) mapped = clock->lastMapped;
    clock->lastMapped = mapped;
    return mapped;
}

extern "C" TOVUAPI double tovuGetEventTime(void) {
    _TOVU_REQUIRE_INIT_OR_RETURN(0.0);
    return _tovu.eventTime;
}

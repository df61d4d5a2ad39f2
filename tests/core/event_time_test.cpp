// Event stamps mapped to the library's clock: through a reference clock the stamps come from,
// or through an offset measured from the events; the 32-bit wrap, delayed dispatch, drift, and
// the two guarantees (never later than dispatch, never decreasing).
#include "core/core_fixture.h"

#include <cstdint>
#include <vector>

namespace {

struct Step {
    uint32_t ms;         // the stamp
    double now;          // the dispatch, on the library's clock
    uint32_t reference;  // the reference clock read at the dispatch
    double expected;
};

void expectMapped(const std::vector<Step>& steps, bool withReference, const char* what) {
    TovuEventClock clock{};
    for (size_t i = 0; i < steps.size(); i++) {
        const Step& s = steps[i];
        const uint32_t refs[] = {s.reference};
        const double mapped = _tovuMapEventTime(
            &clock, s.ms, s.now, std::span<const uint32_t>(refs, withReference ? 1 : 0));
        EXPECT_NEAR(mapped, s.expected, 1e-9) << what << ", step " << i;
    }
}

TEST(EventTime, ReferenceClockGivesExactStamps) {
    expectMapped({{1000, 50.0, 1003, 49.997},
                  // Dispatched late: the stamp still says when it happened.
                  {1500, 52.0, 3000, 50.5},
                  {1510, 52.0, 3000, 50.51}},
                 true, "reference");
}

TEST(EventTime, ReferenceClockAcrossTheWrap) {
    expectMapped({{0xFFFFFFF0u, 10.0, 0xFFFFFFF5u, 9.995},
                  // The stamp and the reference wrap: 0x10 is 32 ms after 0xFFFFFFF0.
                  {0x10u, 10.05, 0x12u, 10.048},
                  // Only the stamp wrapped (a 10 ms delay across it).
                  {0x20u, 10.1, 0x2Au, 10.09}},
                 true, "wrap");
}

TEST(EventTime, WithoutAReferenceTheLeastDelayIsTheOffset) {
    expectMapped(
        {// The first event's delay is all the offset there is.
         {5000, 100.0, 0, 100.0},
         // An event with less delay than the first lowers the offset: it is placed at its
         // dispatch.
         {6000, 100.998, 0, 100.998},
         // A delayed event is placed by its stamp, not at its late dispatch.
         {6500, 102.0, 0, 101.498}},
        false, "measured");
    // Wrap in the measured mode: a stamp just past 2^32 after one just before it.
    expectMapped({{0xFFFFFF00u, 20.0, 0, 20.0}, {0x00000100u, 20.512, 0, 20.512}}, false,
                 "measured wrap");
}

TEST(EventTime, NeverLaterThanDispatchNorBeforeTheLastStamp) {
    // A reference clock whose stamp is ahead of the dispatch is no reference: the offset is
    // measured, and a time is never later than now.
    expectMapped({{2000, 30.0, 1990, 30.0}, {2010, 30.005, 2000, 30.005}}, true, "ahead");
    // An offset that improves sharply would place the next event before the last one: it stays
    // at the last one's time.
    expectMapped({{1000, 40.0, 0, 40.0}, {1001, 39.95, 0, 40.0}}, false, "non-decreasing");
}

TEST(EventTime, DriftIsFollowedOverWindows) {
    // The stamps' clock runs slow by 1%: after a window the offset is measured again, so the
    // delay it shows stays small instead of growing.
    std::vector<Step> steps;
    double lastDelay = 0;
    TovuEventClock clock{};
    for (int i = 0; i <= 40; i++) {
        const double now = 10.0 + i;
        const uint32_t ms = static_cast<uint32_t>((i * 990) + 1000);
        const double mapped = _tovuMapEventTime(&clock, ms, now, {});
        lastDelay = now - mapped;
        EXPECT_LE(mapped, now);
    }
    EXPECT_LT(lastDelay, 0.15) << "the offset did not follow the drift";
}

// A stamp that no reference fits (two minutes older than the reference clock, say a stale one)
// is placed by the measured offset; the next stamp that fits is exact again.
TEST(EventTime, StampsNoReferenceFitsAreMeasured) {
    TovuEventClock clock{};
    const uint32_t first[] = {1005};
    EXPECT_NEAR(_tovuMapEventTime(&clock, 1000, 5.0, first), 4.995, 1e-9);
    const uint32_t later[] = {130000};
    const double stale = _tovuMapEventTime(&clock, 1100, 5.1, later);
    EXPECT_LE(stale, 5.1);
    EXPECT_GE(stale, 4.995);
    const uint32_t fits[] = {130010};
    EXPECT_NEAR(_tovuMapEventTime(&clock, 130000, 5.2, fits), 5.19, 1e-9);
}

class EventTimeApi : public CoreTest {};

// The stamp is there inside an input callback only, and tovuSetTime starts the mapping anew.
TEST_F(EventTimeApi, OnlyInsideCallbacks) {
    TovuWindow* window = tovuCreateWindow(64, 48, "t", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    static double seen;
    seen = -1;
    tovuSetKeyCallback(window, [](TovuWindow*, int, int, int, int) { seen = tovuGetEventTime(); });
    EXPECT_EQ(tovuGetEventTime(), 0.0);
    {
        const TovuEventTimeScope scope(12.5);
        _tovuInputKey(window, TOVU_KEY_A, 1, TOVU_PRESS, 0);
    }
    EXPECT_EQ(seen, 12.5);
    EXPECT_EQ(tovuGetEventTime(), 0.0);
    _tovu.eventClock.source = 1;
    _tovu.eventClock.lastMapped = 50.0;
    tovuSetTime(3.0);
    EXPECT_EQ(_tovu.eventClock.source, 0);
    EXPECT_EQ(_tovu.eventClock.lastMapped, 0.0);
}

}  // namespace

// Gamma ramps: the exponent formula, reading and setting ramps, saving before the first change
// and writing back at termination.
#include "core_fixture.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// Copies one channel so that EXPECT_EQ compares entries; on the raw pointers it would compare
// addresses. The array must hold at least size entries, so tests check the ramp's size first.
std::vector<unsigned short> channel(const unsigned short* values, unsigned int size) {
    return std::vector<unsigned short>(values, values + size);
}

// Runs with two monitors whose starting ramps differ, 256 sevens on the first and 256 nines on the
// second, so a saved or restored ramp shows which monitor it came from.
class GammaTest : public CoreTest {
protected:
    // Runs before tovuInit, so the library already finds both monitors when it starts.
    void configureFake() override {
        fake.monitors.push_back(fake.monitors[0]);
        fake.monitors[1].id = 2;
        fake.monitors[1].gamma.assign(256, 9);
    }
    // Looks the monitor up again on each call and overwrites count as a side effect. The index is
    // not checked against count.
    TovuMonitor* monitor(int index) { return tovuGetMonitors(&count)[index]; }
    // The last ramp the backend was asked to apply.
    const TovuGammaRamp& applied() { return fake.setRamps.back(); }
    int count = 0;
};

TEST_F(GammaTest, ExponentOneGivesTheLinearRamp) {
    tovuSetGamma(monitor(0), 1.0f);
    ASSERT_EQ(fake.setRamps.size(), 1u);
    ASSERT_EQ(applied().size, 256u);
    // 65535 / 255 is 257, so entry i is i * 257 after rounding: entry 1 is 257.5 truncated to 257.
    // The last entry is checked separately.
    for (unsigned int i = 0; i < 255; i++) EXPECT_EQ(applied().red[i], i * 257) << "entry " << i;
    // 65535.5 is clamped before truncation.
    EXPECT_EQ(applied().red[255], 65535);
    EXPECT_EQ(channel(applied().green, 256), channel(applied().red, 256));
    EXPECT_EQ(channel(applied().blue, 256), channel(applied().red, 256));
    EXPECT_TRUE(reportedNothing());
}

TEST_F(GammaTest, ExponentTwoPointTwoGivesTheExactEntries) {
    tovuSetGamma(monitor(0), 2.2f);
    ASSERT_EQ(fake.setRamps.size(), 1u);
    // The power applied is 1 / gamma. Entry 64 is (64 / 255) to the power 1 / 2.2, about 0.5335,
    // and that share of 65535 rounds to 34961.
    const std::pair<int, int> entries[] = {{0, 0},       {1, 5279},    {64, 34961},
                                           {128, 47909}, {254, 65418}, {255, 65535}};
    for (auto [index, value] : entries) {
        EXPECT_EQ(applied().red[index], value) << "entry " << index;
        EXPECT_EQ(applied().blue[index], value) << "entry " << index;
    }
    // The samples above leave gaps; this catches a dip anywhere between them.
    EXPECT_TRUE(std::is_sorted(applied().red, applied().red + 256));
}

TEST_F(GammaTest, ExponentOutsideThePositiveFiniteRangeIsRejected) {
    // Negative zero compares equal to zero, so a test for less than zero would let it through. NaN
    // makes every ordered comparison false, so a test for gamma <= 0 alone would accept it.
    const float invalid[] = {0.0f,
                             -0.0f,
                             -1.0f,
                             -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()};
    for (float gamma : invalid) {
        tovuSetGamma(monitor(0), gamma);
        EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE, "Invalid gamma value")) << gamma;
    }
    EXPECT_TRUE(fake.calls.empty());
    // A size of 0 means nothing has been saved: a rejected exponent must not trigger the save
    // either.
    EXPECT_EQ(monitor(0)->savedRamp.size, 0u);

    // The smallest and largest finite exponents are accepted.
    tovuSetGamma(monitor(0), FLT_MIN);
    tovuSetGamma(monitor(0), FLT_MAX);
    EXPECT_EQ(fakeCalls("SetGammaRamp"), 2);
    EXPECT_TRUE(reportedNothing());
}

TEST_F(GammaTest, RampIsSavedOnlyBeforeTheFirstChangeAndPutBackAtTermination) {
    tovuSetGamma(monitor(0), 2.2f);
    // Copies the structure but not its arrays, which must stay alive until the next call has used
    // them.
    const TovuGammaRamp ramp = fake.setRamps.back();
    tovuSetGammaRamp(monitor(0), &ramp);
    tovuSetGamma(monitor(0), 1.8f);

    // Three changes through both setters cause one read, made before the first write. A later read
    // would save a ramp the library itself had set.
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"GetGammaRamp", "SetGammaRamp", "SetGammaRamp",
                                                    "SetGammaRamp"}));
    ASSERT_EQ(monitor(0)->savedRamp.size, 256u);
    EXPECT_EQ(channel(monitor(0)->savedRamp.red, 256), std::vector<unsigned short>(256, 7));

    // Only the changed monitor is written, with the ramp from before the first change; the
    // other one was only read.
    tovuGetGammaRamp(monitor(1));
    // Cleared so that the count below covers termination alone.
    fake.calls.clear();
    tovuTerminate();
    EXPECT_EQ(fakeCalls("SetGammaRamp"), 1);
    EXPECT_EQ(fake.monitors[0].gamma, std::vector<unsigned short>(256, 7));
    EXPECT_EQ(fake.monitors[1].gamma, std::vector<unsigned short>(256, 9));
    ASSERT_TRUE(tovuInit());
    EXPECT_TRUE(reportedNothing());
}

TEST_F(GammaTest, UnreadableRampIsNotSavedAndTriedAgain) {
    fake.monitors[0].gamma.clear();
    tovuSetGamma(monitor(0), 2.0f);
    // The change is still applied when the old ramp cannot be read; only the save is skipped, and
    // size 0 makes the next change try again.
    EXPECT_EQ(monitor(0)->savedRamp.size, 0u);
    fake.monitors[0].gamma.clear();  // the fake reads back what was set
    tovuSetGamma(monitor(0), 2.0f);
    EXPECT_EQ(fakeCalls("GetGammaRamp"), 2);
    EXPECT_EQ(monitor(0)->savedRamp.size, 0u);

    fake.calls.clear();
    tovuTerminate();
    // With nothing saved there is nothing to write back, so the last ramp set stays in place.
    EXPECT_EQ(fakeCalls("SetGammaRamp"), 0);
    ASSERT_TRUE(tovuInit());
}

TEST_F(GammaTest, QueryReusesTheMonitorsStorage) {
    const TovuGammaRamp* first = tovuGetGammaRamp(monitor(1));
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->size, 256u);
    EXPECT_EQ(channel(first->green, 256), std::vector<unsigned short>(256, 9));

    tovuSetGamma(monitor(1), 1.0f);
    const TovuGammaRamp* second = tovuGetGammaRamp(monitor(1));
    // The same address comes back with new contents, so a later query overwrites what an earlier
    // result showed. A caller who needs the old values must copy them.
    EXPECT_EQ(second, first);
    ASSERT_EQ(second->size, 256u);
    EXPECT_EQ(second->red[1], 257);
    EXPECT_EQ(fakeCalls("GetGammaRamp"), 3);  // two queries and the save before the change

    // A monitor whose ramp cannot be read answers an empty ramp.
    fake.monitors[1].gamma.clear();
    // The result itself is not null even when the read fails, so callers have to look at size.
    const TovuGammaRamp* empty = tovuGetGammaRamp(monitor(1));
    EXPECT_EQ(empty->size, 0u);
    EXPECT_EQ(empty->red, nullptr);
    EXPECT_TRUE(reportedNothing());
}

TEST_F(GammaTest, RampWithoutEntriesIsRejectedBeforeReachingTheBackend) {
    unsigned short values[4] = {0, 100, 200, 300};
    struct Case {
        const char* what;
        TovuGammaRamp ramp;
        bool nullRamp;
    };
    const Case cases[] = {
        {"null ramp", {}, true},
        {"size 0", {values, values, values, 0}, false},
        {"no red", {nullptr, values, values, 4}, false},
        {"no green", {values, nullptr, values, 4}, false},
        {"no blue", {values, values, nullptr, 4}, false},
    };
    // Each row lacks one thing the setter needs, so every check is exercised on its own. The flag
    // is needed because a table entry cannot itself be a null ramp.
    for (const Case& c : cases) {
        tovuSetGammaRamp(monitor(0), c.nullRamp ? nullptr : &c.ramp);
        EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE,
                                 "Invalid gamma ramp: it needs three arrays of at least one entry"))
            << c.what;
    }
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(monitor(0)->savedRamp.size, 0u);

    // Any other size reaches the backend unchanged; it knows what the hardware takes.
    const TovuGammaRamp small{values, values, values, 4};
    // Four entries differ from the 256 used elsewhere, and the last value, 300, shows that the
    // contents arrive as well as the size.
    tovuSetGammaRamp(monitor(0), &small);
    EXPECT_EQ(applied().size, 4u);
    EXPECT_EQ(applied().red[3], 300);
    EXPECT_TRUE(reportedNothing());
}

// Needs no fixture, since the two helpers work on the ramp alone without an initialised library.
TEST(GammaArrays, AllocatedZeroFilledAndFreedToAnEmptyRamp) {
    TovuGammaRamp ramp{};
    _tovuAllocGammaArrays(&ramp, 3);
    ASSERT_EQ(ramp.size, 3u);
    ASSERT_NE(ramp.red, nullptr);
    ASSERT_NE(ramp.green, nullptr);
    ASSERT_NE(ramp.blue, nullptr);
    EXPECT_NE(ramp.red, ramp.green);
    // The entries are unsigned, so the sum is 0 only when all three are 0.
    for (unsigned int i = 0; i < 3; i++) EXPECT_EQ(ramp.red[i] + ramp.green[i] + ramp.blue[i], 0);
    _tovuFreeGammaArrays(&ramp);
    EXPECT_EQ(ramp.red, nullptr);
    EXPECT_EQ(ramp.green, nullptr);
    EXPECT_EQ(ramp.blue, nullptr);
    EXPECT_EQ(ramp.size, 0u);
    // An empty ramp may be freed again.
    _tovuFreeGammaArrays(&ramp);
}

}  // namespace

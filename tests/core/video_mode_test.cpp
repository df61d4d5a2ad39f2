// Video-mode order, the mode queries, the choice of the closest mode and bit-depth splitting.
#include "core_fixture.h"

#include <algorithm>

namespace {

constexpr int DC = TOVU_DONT_CARE;

TovuVidMode mode(int width, int height, int bits, int rate) {
    // bits is the total depth, split the way a backend reporting a single depth would.
    TovuVidMode result{width, height, 0, 0, 0, rate};
    // The split gives 5, 6, 5 for 16 and 8, 8, 8 for both 24 and 32, so modes built from 24 and 32
    // are identical records.
    _tovuSplitBPP(bits, &result.redBits, &result.greenBits, &result.blueBits);
    return result;
}

// Compares field by field because _tovuCompareVideoModes also answers 0 for modes that differ,
// such as 640x480 and 480x640 at the same depth and rate.
bool sameMode(const TovuVidMode& first, const TovuVidMode& second) {
    return first.width == second.width && first.height == second.height &&
           first.redBits == second.redBits && first.greenBits == second.greenBits &&
           first.blueBits == second.blueBits && first.refreshRate == second.refreshRate;
}

class VideoModeTest : public CoreTest {
protected:
    // Asked anew on each use: two tests terminate and initialise the library again, after which a
    // monitor pointer obtained earlier may no longer be valid.
    TovuMonitor* monitor() { return tovuGetPrimaryMonitor(); }
    // Changes only what the fake backend will report. The library sees it at its next fetch, so a
    // test has to call this before the first query that stores a list.
    void offer(std::vector<TovuVidMode> modes) { fake.monitors[0].modes = std::move(modes); }
};

TEST(VideoModeCompare, OrdersByDepthThenAreaThenRate) {
    struct Case {
        TovuVidMode first, second;
        int sign;
    };
    const Case cases[] = {
        {mode(1024, 768, 16, 60), mode(640, 480, 24, 60), -1},  // depth before area
        {mode(640, 480, 24, 85), mode(800, 600, 24, 60), -1},   // area before rate
        {mode(800, 600, 24, 60), mode(800, 600, 24, 75), -1},   // then the rate
        {mode(800, 600, 24, 75), mode(800, 600, 24, 60), 1},
        {mode(640, 480, 24, 60), mode(480, 640, 24, 60), 0},      // only the area counts
        {mode(1920, 1080, 32, 60), mode(1920, 1080, 24, 60), 0},  // 32 splits like 24
        {mode(1280, 1024, 24, 0), mode(1280, 1024, 24, 0), 0},
    };
    for (const Case& c : cases) {
        const int result = _tovuCompareVideoModes(&c.first, &c.second);
        // Only the sign matters, as for a qsort comparison, so the magnitude is reduced to -1, 0
        // or 1: a result of -15 gives 0 - 1 = -1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign)
            << c.first.width << "x" << c.first.height << "@" << c.first.refreshRate << " vs "
            << c.second.width << "x" << c.second.height << "@" << c.second.refreshRate;
    }
}

TEST(VideoModeCompare, HugeAreasKeepTheirSign) {
    // 65535 * 65535 is 4294836225, more than a 32-bit int can hold; wrapped into one it would read
    // as -131071 and the big mode would sort first. Both argument orders are checked because a
    // sort relies on opposite signs.
    const TovuVidMode big{65535, 65535, 8, 8, 8, 60};
    const TovuVidMode small{1, 1, 8, 8, 8, 60};
    EXPECT_GT(_tovuCompareVideoModes(&big, &small), 0);
    EXPECT_LT(_tovuCompareVideoModes(&small, &big), 0);
}

TEST(VideoModeSplit, SplitsDepthGivingGreenAndThenRedTheRemainder) {
    struct Case {
        int bpp, red, green, blue;
    };
    // Each channel gets a third and the remainder goes to green, then red: 8 gives 2 each with 2
    // left over, hence 3, 3, 2. 32 is treated as 24, otherwise it would come out as 11, 11, 10.
    const Case cases[] = {
        {8, 3, 3, 2}, {15, 5, 5, 5}, {16, 5, 6, 5}, {24, 8, 8, 8}, {32, 8, 8, 8}, {30, 10, 10, 10},
    };
    for (const Case& c : cases) {
        int red = -1, green = -1, blue = -1;
        _tovuSplitBPP(c.bpp, &red, &green, &blue);
        EXPECT_EQ(red, c.red) << c.bpp;
        EXPECT_EQ(green, c.green) << c.bpp;
        EXPECT_EQ(blue, c.blue) << c.bpp;
    }
}

TEST_F(VideoModeTest, ListIsSortedAndFetchedOnce) {
    offer({mode(1024, 768, 24, 60), mode(800, 600, 16, 60), mode(800, 600, 24, 75),
           mode(800, 600, 24, 60)});
    int count = -1;
    const TovuVidMode* modes = tovuGetVideoModes(monitor(), &count);
    ASSERT_EQ(count, 4);
    const TovuVidMode expected[] = {mode(800, 600, 16, 60), mode(800, 600, 24, 60),
                                    mode(800, 600, 24, 75), mode(1024, 768, 24, 60)};
    for (int i = 0; i < 4; i++) EXPECT_TRUE(sameMode(modes[i], expected[i])) << "entry " << i;

    // Later calls answer from the stored list, even when the system's list changed.
    offer({mode(320, 200, 8, 70)});
    EXPECT_EQ(tovuGetVideoModes(monitor(), &count), modes);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(fakeCalls("GetVideoModes"), 1);
    EXPECT_TRUE(reportedNothing());
}

TEST_F(VideoModeTest, FailedFetchAnswersNullAndIsRetried) {
    fake.videoModesFail = true;
    int count = -1;
    EXPECT_EQ(tovuGetVideoModes(monitor(), &count), nullptr);
    EXPECT_EQ(count, 0);
    const TovuVidMode desired = mode(640, 480, 24, DC);
    EXPECT_EQ(_tovuChooseVideoMode(monitor(), &desired), nullptr);
    EXPECT_TRUE(reportedNothing());

    fake.videoModesFail = false;
    EXPECT_NE(tovuGetVideoModes(monitor(), &count), nullptr);
    EXPECT_EQ(count, 2);
    // The failed query, the failed choice and the successful retry each asked the backend, so a
    // failed fetch is not remembered.
    EXPECT_EQ(fakeCalls("GetVideoModes"), 3);
}

TEST_F(VideoModeTest, CurrentModeIsAskedEveryTimeInTheSameStorage) {
    const TovuVidMode* first = tovuGetVideoMode(monitor());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(sameMode(*first, mode(1024, 768, 24, 60)));

    fake.monitors[0].current = mode(800, 600, 16, 75);
    const TovuVidMode* second = tovuGetVideoMode(monitor());
    // Both answers share one storage, so first now reads 800x600 as well; a caller that needs the
    // old mode has to copy it before asking again.
    EXPECT_EQ(second, first);
    EXPECT_TRUE(sameMode(*second, mode(800, 600, 16, 75)));
    EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "GetVideoMode"), 2);
}

TEST_F(VideoModeTest, FullTieKeepsTheEarlierModeOfTheSortedList) {
    // Equal depth, area and rate: the unstable sort may put either first, the choice follows it.
    offer({mode(480, 640, 24, 60), mode(640, 480, 24, 60)});
    // Both modes miss 560x560 by 80 in width and 80 in height, and the don't-care fields do not
    // separate them.
    const TovuVidMode desired{560, 560, DC, DC, DC, DC};
    const TovuVidMode* chosen = _tovuChooseVideoMode(monitor(), &desired);
    ASSERT_NE(chosen, nullptr);
    // This is the first entry: an equally good later mode does not replace the one already found.
    EXPECT_EQ(chosen, monitor()->modes);
}

TEST_F(VideoModeTest, ChoosesTheClosestModeWithItsTieBreaks) {
    struct Case {
        const char* what;
        std::vector<TovuVidMode> offered;
        TovuVidMode desired;
        TovuVidMode chosen;
    };
    // 1000x700 misses 1024x768 by 24 and 68 but 800x600 by 200 and 100. 65 Hz lies 5 from both 60
    // and 70. Against 8, 8, 8 a 16-bit mode is off by 3, 2, 3, which outweighs an exact size. With
    // only green 6 wanted, 5, 6, 5 matches exactly and 8, 8, 8 is off by 2.
    const Case cases[] = {
        {"size decides among equal depths",
         {mode(800, 600, 24, 60), mode(1024, 768, 24, 60), mode(1280, 1024, 24, 60)},
         {1000, 700, DC, DC, DC, DC},
         mode(1024, 768, 24, 60)},
        {"without a preferred rate the highest wins",
         {mode(1024, 768, 24, 60), mode(1024, 768, 24, 75)},
         {1024, 768, 8, 8, 8, DC},
         mode(1024, 768, 24, 75)},
        {"equal rate distances keep the lower rate",
         {mode(1024, 768, 24, 70), mode(1024, 768, 24, 60)},
         {1024, 768, 8, 8, 8, 65},
         mode(1024, 768, 24, 60)},
        {"colour outweighs size",
         {mode(640, 480, 16, 60), mode(1920, 1080, 24, 60)},
         {640, 480, 8, 8, 8, DC},
         mode(1920, 1080, 24, 60)},
        {"size outweighs rate",
         {mode(800, 600, 24, 60), mode(1024, 768, 24, 144)},
         {800, 600, 8, 8, 8, 144},
         mode(800, 600, 24, 60)},
        {"a don't-care channel is left out",
         {mode(800, 600, 16, 60), mode(800, 600, 24, 60)},
         {800, 600, DC, 6, DC, DC},
         mode(800, 600, 16, 60)},
    };
    for (const Case& c : cases) {
        // A fetched list is kept, so each row starts the library afresh. The offer follows
        // fakeReset so that the reset cannot discard it, and precedes tovuInit so that it is in
        // place from the start.
        tovuTerminate();
        fakeReset();
        offer(c.offered);
        ASSERT_TRUE(tovuInit());
        const TovuVidMode* chosen = _tovuChooseVideoMode(monitor(), &c.desired);
        ASSERT_NE(chosen, nullptr) << c.what;
        EXPECT_TRUE(sameMode(*chosen, c.chosen)) << c.what << ": got " << chosen->width << "x"
                                                 << chosen->height << "@" << chosen->refreshRate;
        // The answer points into the monitor's own list.
        EXPECT_GE(chosen, monitor()->modes) << c.what;
        EXPECT_LT(chosen, monitor()->modes + monitor()->modeCount) << c.what;
    }
}

TEST_F(VideoModeTest, EmptyListChoosesNothing) {
    tovuTerminate();
    fakeReset();
    offer({});
    ASSERT_TRUE(tovuInit());
    int count = -1;
    // A successful fetch of zero modes answers a non-null pointer with count 0, unlike a failed
    // one. The choice is null in both cases.
    EXPECT_NE(tovuGetVideoModes(monitor(), &count), nullptr);
    EXPECT_EQ(count, 0);
    const TovuVidMode desired = mode(640, 480, 24, 60);
    EXPECT_EQ(_tovuChooseVideoMode(monitor(), &desired), nullptr);
    EXPECT_TRUE(reportedNothing());
}

}  // namespace

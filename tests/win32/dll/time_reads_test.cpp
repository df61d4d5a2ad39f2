// The timer as an application reads it through the DLL: back-to-back reads never go back.
// A value the library computes with x87 extended precision leaves it in the return register
// unrounded; an application built with x87 math, as 32-bit programs are by default, keeps the
// new read in that register and compares it with the last one stored as a double, so a read
// only a tick later could compare below it.
#include <tovu/tovu.h>

#include <gtest/gtest.h>

TEST(DllTime, BackToBackReadsNeverDecrease) {
    ASSERT_TRUE(tovuInit());
    constexpr int kReads = 100000;
    int decreases = 0;
    double previous = tovuGetTime();
    double firstBefore = 0.0, firstAfter = 0.0;
    for (int i = 0; i < kReads; i++) {
        const double now = tovuGetTime();
        if (now < previous) {
            if (decreases++ == 0) {
                firstBefore = previous;
                firstAfter = now;
            }
        }
        previous = now;
    }
    tovuTerminate();
    EXPECT_EQ(decreases, 0) << "first: " << firstAfter << " read after " << firstBefore
                            << " (difference " << firstBefore - firstAfter << ")";
}

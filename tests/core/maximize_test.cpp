// Maximising in the core: the request reaches the backend only for windowed windows, the
// callback and the attribute follow what the backend reports, tovuRestoreWindow undoes it, and
// the TOVU_MAXIMIZED hint reaches the window's configuration.
#include "core_fixture.h"

#include <string>
#include <vector>

namespace {

class MaximizeTest : public CoreTest {
protected:
    static std::vector<int>& seen() {
        static std::vector<int> values;
        return values;
    }
    static void onMaximize(TovuWindow*, int maximized) { seen().push_back(maximized); }
    void SetUp() override {
        CoreTest::SetUp();
        seen().clear();
    }
};

TEST_F(MaximizeTest, RequestCallbackAttributeAndRestoreAgree) {
    TovuWindow* window = tovuCreateWindow(64, 48, "m", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(tovuSetWindowMaximizeCallback(window, onMaximize), nullptr);
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_MAXIMIZED), TOVU_FALSE);

    tovuMaximizeWindow(window);
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_MAXIMIZED), TOVU_TRUE);
    tovuRestoreWindow(window);
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_MAXIMIZED), TOVU_FALSE);
    EXPECT_EQ(seen(), (std::vector<int>{1, 0}));
    EXPECT_EQ(callsWith({"MaximizeWindow", "RestoreWindow"}),
              (std::vector<std::string>{"MaximizeWindow:w1", "RestoreWindow:w1"}));

    // The intake runs the callback for changes the user made, and answers that the window
    // lived through it.
    EXPECT_TRUE(_tovuInputWindowMaximize(window, 1));
    EXPECT_EQ(tovuSetWindowMaximizeCallback(window, nullptr), onMaximize);
    EXPECT_TRUE(_tovuInputWindowMaximize(window, 0));
    EXPECT_EQ(seen(), (std::vector<int>{1, 0, 1}));
    EXPECT_TRUE(reportedNothing());
}

TEST_F(MaximizeTest, FullScreenWindowIsNeitherMaximisedNorAsked) {
    tovuWindowHint(TOVU_MAXIMIZED, TOVU_TRUE);
    TovuWindow* window = tovuCreateWindow(640, 480, "f", tovuGetPrimaryMonitor(), nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(fake.lastWndConfig.maximized);
    tovuSetWindowMaximizeCallback(window, onMaximize);
    tovuMaximizeWindow(window);
    EXPECT_EQ(fakeCalls("MaximizeWindow"), 0);
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_MAXIMIZED), TOVU_FALSE);
    EXPECT_TRUE(seen().empty());
    EXPECT_TRUE(reportedNothing());
}

TEST_F(MaximizeTest, HintReachesTheConfigurationAndDefaultsToFalse) {
    ASSERT_NE(tovuCreateWindow(64, 48, "plain", nullptr, nullptr), nullptr);
    EXPECT_FALSE(fake.lastWndConfig.maximized);
    tovuWindowHint(TOVU_MAXIMIZED, TOVU_TRUE);
    TovuWindow* window = tovuCreateWindow(64, 48, "max", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(fake.lastWndConfig.maximized);
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_MAXIMIZED), TOVU_TRUE);
    tovuDefaultWindowHints();
    ASSERT_NE(tovuCreateWindow(64, 48, "again", nullptr, nullptr), nullptr);
    EXPECT_FALSE(fake.lastWndConfig.maximized);
    EXPECT_TRUE(reportedNothing());
}

}  // namespace

// Content scale in the core: the queries reach the backend with the caller's outputs, and the
// callback slot belongs to its window.
#include "core_fixture.h"

namespace {

using Calls = std::vector<std::string>;

// Callbacks are plain function pointers, so the lambdas below cannot capture; they record through
// this namespace-scope list, which SetUp empties before each test.
std::vector<std::string> seen;

class ContentScaleTest : public CoreTest {
protected:
    TovuWindow* window = nullptr;

    void SetUp() override {
        // The base class must run first, because creating a window needs the initialised library.
        CoreTest::SetUp();
        seen.clear();
        window = tovuCreateWindow(64, 48, "scale", nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        fake.calls.clear();
    }
};

// std::to_string prints six decimals, so 1.5 and 1.25 give "1.500000 1.250000", and one comparison
// covers both axes and shows both on failure.
std::string pair(float x, float y) {
    return std::to_string(x) + " " + std::to_string(y);
}

TEST_F(ContentScaleTest, QueriesAnswerTheBackendsValuesAndTakeNullOutputs) {
    float x = 0.f, y = 0.f;
    tovuGetWindowContentScale(window, &x, &y);
    EXPECT_EQ(pair(x, y), pair(1.5f, 1.25f));
    tovuGetMonitorContentScale(tovuGetPrimaryMonitor(), &x, &y);
    EXPECT_EQ(pair(x, y), pair(2.f, 1.75f));

    // The 9s mark outputs nobody wrote. The window query then fills y with 1.25 and the monitor
    // query fills x with 2.
    x = y = 9.f;
    tovuGetWindowContentScale(window, nullptr, &y);
    tovuGetMonitorContentScale(tovuGetPrimaryMonitor(), &x, nullptr);
    EXPECT_EQ(pair(x, y), pair(2.f, 1.25f));
    // With both outputs null the backend is still asked, which accounts for the fifth logged call.
    tovuGetWindowContentScale(window, nullptr, nullptr);

    EXPECT_EQ(
        callsWith({"GetWindowContentScale", "GetMonitorContentScale"}),
        (Calls{"GetWindowContentScale:w1", "GetMonitorContentScale:1", "GetWindowContentScale:w1",
               "GetMonitorContentScale:1", "GetWindowContentScale:w1"}));
    EXPECT_TRUE(reportedNothing());
}

TEST_F(ContentScaleTest, CallbackIsExchangedAndReceivesTheNewScale) {
    const TovuWindowContentScaleFun first = [](TovuWindow* w, float x, float y) {
        seen.push_back((w ? "first " : "null ") + pair(x, y));
    };
    const TovuWindowContentScaleFun second = [](TovuWindow*, float x, float y) {
        seen.push_back("second " + pair(x, y));
    };
    // Each set returns the callback it replaces, giving null, then first, then second.
    EXPECT_EQ(tovuSetWindowContentScaleCallback(window, first), nullptr);
    EXPECT_TRUE(_tovuInputWindowContentScale(window, 2.f, 2.f));
    EXPECT_EQ(tovuSetWindowContentScaleCallback(window, second), first);
    EXPECT_TRUE(_tovuInputWindowContentScale(window, 1.5f, 1.5f));
    EXPECT_EQ(tovuSetWindowContentScaleCallback(window, nullptr), second);
    // With the slot empty the intake still returns true, and no third entry appears below.
    EXPECT_TRUE(_tovuInputWindowContentScale(window, 1.f, 1.f));
    EXPECT_EQ(seen, (Calls{"first " + pair(2.f, 2.f), "second " + pair(1.5f, 1.5f)}));
    // Other windows keep slots of their own.
    TovuWindow* other = tovuCreateWindow(32, 32, "other", nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(tovuSetWindowContentScaleCallback(other, nullptr), nullptr);
    EXPECT_TRUE(reportedNothing());
}

TEST_F(ContentScaleTest, IntakeTellsTheBackendWhenTheCallbackDestroyedTheWindow) {
    tovuSetWindowContentScaleCallback(window, [](TovuWindow* w, float, float) {
        seen.push_back("destroying");
        tovuDestroyWindow(w);
    });
    // False means the window is gone, so a caller must not touch it after the intake returns.
    EXPECT_FALSE(_tovuInputWindowContentScale(window, 2.f, 2.f));
    EXPECT_EQ(seen, Calls{"destroying"});
    EXPECT_EQ(_tovu.windowListHead, nullptr);
}

}  // namespace

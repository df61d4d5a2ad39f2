// Every monitor, video-mode, gamma and context function refuses to run before tovuInit, with its
// outputs zeroed and without reaching the backend.
#include "core_fixture.h"

#include <functional>

namespace {

class MonitorContextUninitializedTest : public CoreUninitializedTest {};

// A non-null callback, so a setter that just handed its argument back would fail the check for
// null.
void someMonitorCallback(TovuMonitor*, int) {}

TEST_F(MonitorContextUninitializedTest, EveryFunctionReportsNotInitializedWithOutputsZeroed) {
    // Records the core must not touch: the library cannot have handed out real ones yet.
    TovuMonitor monitor{};
    TovuWindow window{};
    // The ramp below is well formed, with one entry per channel, so its contents give no other
    // ground for refusing it.
    unsigned short values[1] = {0};
    const TovuGammaRamp ramp{values, values, values, 1};

    // Each call answers whether its result and every output came back as zero.
    struct Case {
        // Printed when a check fails, since one loop runs all the cases.
        const char* name;
        // Holds lambdas that capture the local records by reference, which a plain function
        // pointer could not. The table must not outlive this test body.
        std::function<bool()> call;
    };
    const Case cases[] = {
        {"tovuGetMonitors",
         [] {
             // Outputs start at -1 so that a zero afterwards proves the function wrote it.
             int count = -1;
             return tovuGetMonitors(&count) == nullptr && count == 0;
         }},
        {"tovuGetPrimaryMonitor", [] { return tovuGetPrimaryMonitor() == nullptr; }},
        {"tovuGetMonitorPos",
         [&] {
             int x = -1, y = -1;
             tovuGetMonitorPos(&monitor, &x, &y);
             return x == 0 && y == 0;
         }},
        {"tovuGetMonitorPhysicalSize",
         [&] {
             int width = -1, height = -1;
             tovuGetMonitorPhysicalSize(&monitor, &width, &height);
             return width == 0 && height == 0;
         }},
        {"tovuGetMonitorName", [&] { return tovuGetMonitorName(&monitor) == nullptr; }},
        {"tovuSetMonitorCallback",
         [] { return tovuSetMonitorCallback(someMonitorCallback) == nullptr; }},
        {"tovuGetVideoModes",
         [&] {
             int count = -1;
             return tovuGetVideoModes(&monitor, &count) == nullptr && count == 0;
         }},
        {"tovuGetVideoMode", [&] { return tovuGetVideoMode(&monitor) == nullptr; }},
        {"tovuSetGamma",
         [&] {
             // Functions without a result answer true; for them the test rests on the reported
             // error and the empty call log in the loop.
             tovuSetGamma(&monitor, 1.0f);
             return true;
         }},
        {"tovuGetGammaRamp", [&] { return tovuGetGammaRamp(&monitor) == nullptr; }},
        {"tovuSetGammaRamp",
         [&] {
             tovuSetGammaRamp(&monitor, &ramp);
             return true;
         }},
        {"tovuMakeContextCurrent",
         [&] {
             tovuMakeContextCurrent(&window);
             return true;
         }},
        {"tovuGetCurrentContext", [] { return tovuGetCurrentContext() == nullptr; }},
        {"tovuSwapBuffers",
         [&] {
             tovuSwapBuffers(&window);
             return true;
         }},
        {"tovuSwapInterval",
         [] {
             tovuSwapInterval(1);
             return true;
         }},
        {"tovuExtensionSupported", [] { return tovuExtensionSupported("GL_ARB_fake") == 0; }},
        {"tovuGetProcAddress", [] { return tovuGetProcAddress("glGetStringi") == nullptr; }},
    };
    for (const Case& c : cases) {
        fake.current = &window;  // a stale backend answer must not be consulted
        EXPECT_TRUE(c.call()) << c.name;
        // Checked after each call, so an error is tied to the function that raised it and a
        // function reporting twice would be noticed.
        EXPECT_TRUE(reportedOnly(TOVU_NOT_INITIALIZED, "The TOVU library is not initialized"))
            << c.name;
        EXPECT_TRUE(fake.calls.empty()) << c.name << " reached the backend";
        // Cleared in the loop so that one function reaching the backend does not fail the cases
        // after it.
        fake.calls.clear();
    }
    // The window is a local of this test, so the fake must not keep its address past the end.
    fake.current = nullptr;
}

}  // namespace

// A scriptable backend for the core's tests: records every platform call it receives, answers
// with results a test sets up, and plays the client API (glGetString, glGetIntegerv, glClear).
#pragma once

#include "core/internal.h"

#include <map>
#include <string>
#include <vector>

struct FakeMonitorSetup {
    int id;
    std::string name;
    int widthMM, heightMM;
    int xpos, ypos;
    std::vector<TovuVidMode> modes;
    TovuVidMode current;
    std::vector<unsigned short> gamma;  // one channel, copied to all three; empty: cannot read
};

struct FakeState {
    // Every platform call, by name and in order ("CreateWindow", "MakeContextCurrent:w1", ...).
    std::vector<std::string> calls;

    // Scripted results.
    bool initFails = false;
    bool createWindowFails = false;
    bool createCursorFails = false;
    bool rawMotionMissing = false;
    bool videoModesFail = false;
    bool destroyWindowReports = false;  // DestroyWindow reports a platform error
    std::vector<FakeMonitorSetup> monitors{{1,
                                            "Fake Monitor",
                                            400,
                                            300,
                                            0,
                                            0,
                                            {{640, 480, 8, 8, 8, 60}, {1024, 768, 8, 8, 8, 60}},
                                            {1024, 768, 8, 8, 8, 60},
                                            std::vector<unsigned short>(256, 7)}};
    std::string versionString = _TOVU_VERSION_NUMBER " Fake";
    // What _tovuPlatformSupported and _tovuPlatformGetPlatform answer.
    std::vector<int> supportedPlatforms{TOVU_PLATFORM_X11};
    int platform = TOVU_PLATFORM_X11;

    // The client API of the "current context".
    const char* glVersion = "4.5.0 Fake";
    const char* glExtensions = "GL_ARB_fake";
    std::vector<std::string> glIndexedExtensions;  // answered through GetStringi
    int indexedFailAt = -1;                        // GetStringi answers null at this index
    std::map<unsigned int, int> glIntegers;        // glGetIntegerv answers, 0 when absent
    bool getStringiMissing = false;                // "glGetStringi" not found
    std::string platformExtensions;                // GLX or WGL list
    int glClearCount = 0;

    // What the fake remembers of the backend side.
    TovuWindow* current = nullptr;  // the current context of the (one) test thread
    int swapInterval = -1;
    std::string clipboard;
    bool clipboardHeld = false;
    double time = 0.0;
    std::vector<TovuGammaRamp> setRamps;  // copies of every ramp the core applied
    int nextCursor = 1;
    TovuWndConfig lastWndConfig{};
    TovuCtxConfig lastCtxConfig{};
    TovuFbConfig lastFbConfig{};
    // Callback run inside _tovuPlatformCreateWindow, to inject events during creation.
    void (*duringCreate)(TovuWindow*) = nullptr;
    // Callback run inside _tovuPlatformDestroyWindow, to inject events during destruction.
    void (*duringDestroy)(TovuWindow*) = nullptr;
    // The window whose context was current at the last glClear of the colour buffer.
    const TovuWindow* clearedContext = nullptr;
    // Content scale: what every window and every monitor answers.
    float windowScaleX = 1.5f, windowScaleY = 1.25f;
    float monitorScaleX = 2.f, monitorScaleY = 1.75f;

    // Vulkan: whether the loader loads, the instance extensions it offers, and what the fake
    // surface call answers (writing surfaceHandle on success).
    bool vulkanLoader = false;
    std::vector<std::string> vulkanExtensions{"VK_KHR_surface", "VK_KHR_fake_surface"};
    TovuVkResult surfaceResult = 0;
    uint64_t surfaceHandle = 0x5eed;
};

extern FakeState fake;

// Resets the fake to its defaults (one monitor, a 4.5 context); the library must be terminated.
void fakeReset();
// Number of recorded calls whose name starts with the given prefix.
int fakeCalls(const std::string& prefix);
// A short name for a window in the call log ("w1", "w2", ... in creation order; "null").
std::string fakeName(const TovuWindow* window);

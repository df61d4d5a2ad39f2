// The fake backend: every operation of the platform contract, recorded and scripted.
#include "fake.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Implements the platform functions the core calls, without any window system. Most calls are
// first logged as text in fake.calls, then answered from the one global FakeState, which a test
// fills in beforehand. Setters store window, cursor, monitor and clipboard values there or in the
// window itself, so later getters return them. A few operations report back into the core through
// the _tovuInput functions, as real events would. The client API functions and a small Vulkan
// loader answer from the same state. fakeReset puts everything back between tests.
FakeState fake;

// Creation numbers by window address, used only for the log. Destroying a window leaves its entry
// in place, so later log lines can still name it; a new window at the same address overwrites it
// with a new number.
static std::map<const TovuWindow*, int> windowNames;
static int windowCounter = 0;

// The ramp copies are freed first, because assigning a fresh FakeState drops the only pointers to
// them. Freeing red is enough: it is the start of the one block that also holds green and blue.
void fakeReset() {
    for (auto& ramp : fake.setRamps) std::free(ramp.red);
    fake = FakeState{};
    // This hint lives in the library's own state, not in FakeState, so the assignment above does
    // not reset it.
    _tovuInitHints.platform = TOVU_ANY_PLATFORM;
    windowNames.clear();
    windowCounter = 0;
}

// Matching is by prefix, so "CreateWindow" counts "CreateWindow:w1" but also
// "CreateWindowSurface:w1"; ending the prefix with the colon tells them apart. An empty prefix
// counts every call.
int fakeCalls(const std::string& prefix) {
    int count = 0;
    for (const auto& call : fake.calls)
        if (call.compare(0, prefix.size(), prefix) == 0) count++;
    return count;
}

std::string fakeName(const TovuWindow* window) {
    if (!window) return "null";
    auto it = windowNames.find(window);
    // The window was not created through this backend since the last reset.
    if (it == windowNames.end()) return "w?";
    // Appended rather than "w" + string: GCC 12 at -O3 reports a false -Wrestrict overlap for
    // a literal prepended to a temporary string.
    std::string name = "w";
    name += std::to_string(it->second);
    return name;
}

static void record(const std::string& call) {
    fake.calls.push_back(call);
}

// ---- client API ---------------------------------------------------------------------------
extern "C" const unsigned char* TOVU_GL_CALL glGetString(unsigned int name) {
    if (name == 0x1F02) return reinterpret_cast<const unsigned char*>(fake.glVersion);
    if (name == 0x1F03) return reinterpret_cast<const unsigned char*>(fake.glExtensions);
    return nullptr;
}

// A value scripted in glIntegers wins, and an absent one reads as 0. The exception is 0x821D,
// which by default answers the size of glIndexedExtensions and so agrees with fakeGetStringi. A
// test that scripts 0x821D itself can announce a count that differs from the list.
extern "C" void TOVU_GL_CALL glGetIntegerv(unsigned int pname, int* data) {
    auto it = fake.glIntegers.find(pname);
    *data = it == fake.glIntegers.end() ? 0 : it->second;
    if (pname == 0x821D && it == fake.glIntegers.end())
        *data = static_cast<int>(fake.glIndexedExtensions.size());
}

extern "C" void TOVU_GL_CALL glClear(unsigned int mask) {
    // An exact comparison: a mask that combines this bit with others is not counted.
    if (mask == 0x4000) {
        fake.glClearCount++;
        fake.clearedContext = fake.current;
    }
}

// Answers null for another name, for an index past the end and for the index scripted to fail. The
// default indexedFailAt of -1 lies outside the list, so nothing fails unless a test asks for it.
static const unsigned char* TOVU_GL_CALL fakeGetStringi(unsigned int name, unsigned int index) {
    if (name != 0x1F03 || static_cast<int>(index) == fake.indexedFailAt ||
        index >= fake.glIndexedExtensions.size())
        return nullptr;
    return reinterpret_cast<const unsigned char*>(fake.glIndexedExtensions[index].c_str());
}

// ---- lifecycle ----------------------------------------------------------------------------
int _tovuPlatformInit(void) {
    record("Init");
    // Counted before the scripted result is applied, so a failed attempt shows up as well.
    _tovu.fake.initCount++;
    return fake.initFails ? 0 : 1;
}

void _tovuPlatformTerminate(void) {
    record("Terminate");
}

const char* _tovuPlatformGetVersionString(void) {
    return _TOVU_VERSION_NUMBER " Fake";
}

bool _tovuPlatformSupported(int platform) {
    record("Supported:" + std::to_string(platform));
    for (int supported : fake.supportedPlatforms)
        if (supported == platform) return true;
    return false;
}

int _tovuPlatformGetPlatform(void) {
    return fake.platform;
}

// ---- monitors -----------------------------------------------------------------------------
static const FakeMonitorSetup* setupOf(const TovuMonitor* monitor) {
    // Matched by id, since monitor objects are created anew at each enumeration. The result is
    // null once a test has removed the monitor from the list, and callers have to check for that.
    // It points into the vector, so it holds only until the list changes.
    for (const auto& setup : fake.monitors)
        if (setup.id == monitor->fake.id) return &setup;
    return nullptr;
}

// Every call builds new monitor objects, so the same monitor has a different pointer in two
// enumerations and only fake.id links them. The fake keeps no reference to the array or the
// objects; they belong to the caller.
TovuMonitor** _tovuPlatformGetMonitors(int* count) {
    record("GetMonitors");
    *count = static_cast<int>(fake.monitors.size());
    // The extra element keeps the allocation from being empty when there are no monitors, so the
    // caller gets an array and a count of 0.
    auto** monitors =
        static_cast<TovuMonitor**>(_tovuCalloc(fake.monitors.size() + 1, sizeof(TovuMonitor*)));
    for (size_t i = 0; i < fake.monitors.size(); i++) {
        const auto& setup = fake.monitors[i];
        monitors[i] = _tovuAllocMonitor(setup.name.c_str(), setup.widthMM, setup.heightMM);
        monitors[i]->fake.id = setup.id;
    }
    return monitors;
}

bool _tovuPlatformIsSameMonitor(TovuMonitor* first, TovuMonitor* second) {
    return first->fake.id == second->fake.id;
}

void _tovuPlatformGetMonitorPos(TovuMonitor* monitor, int* xpos, int* ypos) {
    record("GetMonitorPos");
    const FakeMonitorSetup* setup = setupOf(monitor);
    if (xpos && setup) *xpos = setup->xpos;
    if (ypos && setup) *ypos = setup->ypos;
}

TovuVidMode* _tovuPlatformGetVideoModes(TovuMonitor* monitor, int* count) {
    record("GetVideoModes");
    const FakeMonitorSetup* setup = setupOf(monitor);
    // On failure the count is left untouched, so a caller must look at the returned pointer first.
    if (fake.videoModesFail || !setup) return nullptr;
    *count = static_cast<int>(setup->modes.size());
    auto* modes =
        static_cast<TovuVidMode*>(_tovuCalloc(setup->modes.size() + 1, sizeof(TovuVidMode)));
    if (!setup->modes.empty())  // an empty vector may have no data to copy from
        std::memcpy(modes, setup->modes.data(), setup->modes.size() * sizeof(TovuVidMode));
    return modes;
}

void _tovuPlatformGetVideoMode(TovuMonitor* monitor, TovuVidMode* mode) {
    record("GetVideoMode");
    if (const FakeMonitorSetup* setup = setupOf(monitor)) *mode = setup->current;
}

void _tovuPlatformGetGammaRamp(TovuMonitor* monitor, TovuGammaRamp* ramp) {
    record("GetGammaRamp");
    const FakeMonitorSetup* setup = setupOf(monitor);
    // Leaves the ramp as the caller passed it, which is how a failed read shows.
    if (!setup || setup->gamma.empty()) return;
    const auto size = static_cast<unsigned int>(setup->gamma.size());
    // Allocated through the core's helper, so the ramp can be released in the same way as any
    // other the core owns.
    _tovuAllocGammaArrays(ramp, size);
    for (unsigned int i = 0; i < size; i++)
        ramp->red[i] = ramp->green[i] = ramp->blue[i] = setup->gamma[i];
}

void _tovuPlatformSetGammaRamp(TovuMonitor* monitor, const TovuGammaRamp* ramp) {
    record("SetGammaRamp");
    // Keep a copy (red, green, blue back to back) so tests can read what was applied.
    TovuGammaRamp copy{};
    copy.size = ramp->size;
    // One block for all three channels: with size 256, red starts at element 0, green at 256 and
    // blue at 512. The extra byte keeps the request above zero for an empty ramp.
    copy.red =
        static_cast<unsigned short*>(std::malloc(3 * ramp->size * sizeof(unsigned short) + 1));
    copy.green = copy.red + ramp->size;
    copy.blue = copy.green + ramp->size;
    std::memcpy(copy.red, ramp->red, ramp->size * sizeof(unsigned short));
    std::memcpy(copy.green, ramp->green, ramp->size * sizeof(unsigned short));
    std::memcpy(copy.blue, ramp->blue, ramp->size * sizeof(unsigned short));
    fake.setRamps.push_back(copy);
    // Writes the ramp back to the monitor so that a later GetGammaRamp returns it. The setup holds
    // a single channel, so only red survives here; differing green and blue values are found in
    // setRamps.
    for (auto& setup : fake.monitors)
        if (setup.id == monitor->fake.id) setup.gamma.assign(ramp->red, ramp->red + ramp->size);
}

// ---- windows ------------------------------------------------------------------------------
int _tovuPlatformCreateWindow(TovuWindow* window, const TovuWndConfig* wndconfig,
                              const TovuCtxConfig* ctxconfig, const TovuFbConfig* fbconfig) {
    // Numbered before the log entry is written, otherwise the entry would read "w?". The first
    // window after a reset is w1.
    windowNames[window] = ++windowCounter;
    record("CreateWindow:" + fakeName(window));
    // The configurations are copied before the callback and the scripted failure, so a test can
    // inspect them even when creation fails.
    fake.lastWndConfig = *wndconfig;
    window->fake.maximized = wndconfig->maximized ? 1 : 0;
    fake.lastCtxConfig = *ctxconfig;
    fake.lastFbConfig = *fbconfig;
    // Runs before the created flag and the sizes are set: events injected here reach a window that
    // is still being built, and they arrive even if creation then fails.
    if (fake.duringCreate) fake.duringCreate(window);
    if (fake.createWindowFails) return 0;
    window->fake.created = 1;
    window->fake.width = window->fake.fbWidth = wndconfig->width;
    window->fake.height = window->fake.fbHeight = wndconfig->height;
    // A full-screen window is visible from the start; a windowed one waits for ShowWindow or
    // UnhideWindow.
    if (wndconfig->monitor) window->fake.visible = 1;
    return 1;
}

void _tovuPlatformDestroyWindow(TovuWindow* window) {
    record("DestroyWindow:" + fakeName(window));
    if (fake.duringDestroy) fake.duringDestroy(window);
    if (fake.destroyWindowReports) _tovuInputError(TOVU_PLATFORM_ERROR, "Fake: destroy failed");
    // Cleared last, so duringDestroy still finds the window's context current, while no pointer to
    // the window is left in fake.current afterwards.
    if (fake.current == window) fake.current = nullptr;
}

void _tovuPlatformSetWindowTitle(TovuWindow* window, const char* title) {
    record("SetWindowTitle:" + fakeName(window) + ":" + title);
}

void _tovuPlatformGetWindowPos(TovuWindow* window, int* xpos, int* ypos) {
    // The log shows which results were asked for: a call with only xpos gives "GetWindowPos:x-".
    // The size getters use the same pattern.
    record(std::string("GetWindowPos:") + (xpos ? "x" : "-") + (ypos ? "y" : "-"));
    if (xpos) *xpos = window->fake.xpos;
    if (ypos) *ypos = window->fake.ypos;
}

// Stores the position without reporting it to the core, unlike SetWindowMonitor.
void _tovuPlatformSetWindowPos(TovuWindow* window, int xpos, int ypos) {
    record("SetWindowPos:" + std::to_string(xpos) + "," + std::to_string(ypos));
    window->fake.xpos = xpos;
    window->fake.ypos = ypos;
}

void _tovuPlatformGetWindowSize(TovuWindow* window, int* width, int* height) {
    record(std::string("GetWindowSize:") + (width ? "w" : "-") + (height ? "h" : "-"));
    if (width) *width = window->fake.width;
    if (height) *height = window->fake.height;
}

// Changes the window size alone. The framebuffer size stays as it was and no size event is
// reported.
void _tovuPlatformSetWindowSize(TovuWindow* window, int width, int height) {
    record("SetWindowSize:" + std::to_string(width) + "x" + std::to_string(height));
    window->fake.width = width;
    window->fake.height = height;
}

static std::string monitorName(const TovuMonitor* monitor) {
    return monitor ? "m" + std::to_string(monitor->fake.id) : "null";
}

// Full screen takes the size of the chosen mode at the monitor's position, as a window system
// would; the position and size callbacks report what changed.
void _tovuPlatformSetWindowMonitor(TovuWindow* window, TovuMonitor* previous, int xpos, int ypos,
                                   int width, int height) {
    // Logs the request as it came in, before full screen replaces position and size. The new
    // monitor is read from window->monitor, which must be set before this call; entering full
    // screen on monitor 1 logs "null>m1".
    record("SetWindowMonitor:" + fakeName(window) + ":" + monitorName(previous) + ">" +
           monitorName(window->monitor) + ":" + std::to_string(xpos) + "," + std::to_string(ypos) +
           ":" + std::to_string(width) + "x" + std::to_string(height));
    if (TovuMonitor* monitor = window->monitor) {
        const TovuVidMode* mode = _tovuChooseVideoMode(monitor, &window->videoMode);
        for (auto& setup : fake.monitors) {
            if (setup.id != monitor->fake.id) continue;
            // Without a chosen mode the monitor keeps its current one. Either way the window takes
            // its size from the monitor: with the default 1024x768 mode still current, a request
            // for 800x600 ends as 1024x768.
            if (mode) setup.current = *mode;
            xpos = setup.xpos;
            ypos = setup.ypos;
            width = setup.current.width;
            height = setup.current.height;
        }
        window->fake.visible = 1;
    }
    // Compared before the new values are stored, since afterwards no difference would be left to
    // report.
    const bool moved = xpos != window->fake.xpos || ypos != window->fake.ypos;
    const bool sized = width != window->fake.width || height != window->fake.height;
    // Stored before any report, so a callback that asks for position or size gets the new values.
    window->fake.xpos = xpos;
    window->fake.ypos = ypos;
    window->fake.width = window->fake.fbWidth = width;
    window->fake.height = window->fake.fbHeight = height;
    // A false answer ends the function at once, and the window is not touched again. Framebuffer
    // size is reported first, then window size, then position.
    if (sized && !_tovuInputFramebufferSize(window, width, height)) return;
    if (sized && !_tovuInputWindowSize(window, width, height)) return;
    if (moved) _tovuInputWindowPos(window, xpos, ypos);
}

void _tovuPlatformGetFramebufferSize(TovuWindow* window, int* width, int* height) {
    record(std::string("GetFramebufferSize:") + (width ? "w" : "-") + (height ? "h" : "-"));
    if (width) *width = window->fake.fbWidth;
    if (height) *height = window->fake.fbHeight;
}

void _tovuPlatformGetWindowFrameSize(TovuWindow*, int* left, int* top, int* right, int* bottom) {
    record("GetWindowFrameSize");
    if (left) *left = 1;
    if (top) *top = 20;
    if (right) *right = 1;
    if (bottom) *bottom = 1;
}

void _tovuPlatformIconifyWindow(TovuWindow* window) {
    record("IconifyWindow:" + fakeName(window));
    window->fake.iconified = 1;
}

void _tovuPlatformRestoreWindow(TovuWindow* window) {
    record("RestoreWindow:" + fakeName(window));
    window->fake.iconified = 0;
    // One restore clears both the iconified and the maximised state. The flag goes down before the
    // report, so a callback that asks already sees 0.
    if (window->fake.maximized) {
        window->fake.maximized = 0;
        _tovuInputWindowMaximize(window, 0);
    }
}

// The fake's "window manager" maximises at once and reports it, as one that answers in the
// same batch would.
void _tovuPlatformMaximizeWindow(TovuWindow* window) {
    record("MaximizeWindow:" + fakeName(window));
    // The request is logged in any case, but a window already maximised reports no second event.
    if (window->fake.maximized) return;
    window->fake.maximized = 1;
    _tovuInputWindowMaximize(window, 1);
}

// The state queries for maximised, focused, iconified, visible and hovered are not logged, so call
// counts do not depend on how often they are asked.
int _tovuPlatformWindowMaximized(TovuWindow* window) {
    return window->fake.maximized;
}

void _tovuPlatformShowWindow(TovuWindow* window) {
    record("ShowWindow:" + fakeName(window));
    window->fake.visible = 1;
}

void _tovuPlatformUnhideWindow(TovuWindow* window) {
    record("UnhideWindow:" + fakeName(window));
    window->fake.visible = 1;
}

void _tovuPlatformHideWindow(TovuWindow* window) {
    record("HideWindow:" + fakeName(window));
    window->fake.visible = 0;
}

int _tovuPlatformWindowFocused(TovuWindow* window) {
    return window->fake.focused;
}

int _tovuPlatformWindowIconified(TovuWindow* window) {
    return window->fake.iconified;
}

int _tovuPlatformWindowVisible(TovuWindow* window) {
    return window->fake.visible;
}

// ---- events -------------------------------------------------------------------------------
void _tovuPlatformPollEvents(void) {
    record("PollEvents");
}

void _tovuPlatformWaitEvents(void) {
    // Returns at once: there is no event queue here to wait for.
    record("WaitEvents");
}

void _tovuPlatformPostEmptyEvent(void) {
    record("PostEmptyEvent");
}

// ---- cursor -------------------------------------------------------------------------------
void _tovuPlatformGetCursorPos(TovuWindow* window, double* xpos, double* ypos) {
    record("GetCursorPos");
    if (xpos) *xpos = window->fake.cursorX;
    if (ypos) *ypos = window->fake.cursorY;
}

void _tovuPlatformSetCursorPos(TovuWindow* window, double xpos, double ypos) {
    // The log drops the fraction, so 10.9 appears as 10, while the stored position keeps it.
    record("SetCursorPos:" + std::to_string(static_cast<int>(xpos)) + "," +
           std::to_string(static_cast<int>(ypos)));
    window->fake.cursorX = xpos;
    window->fake.cursorY = ypos;
}

void _tovuPlatformApplyCursorMode(TovuWindow* window) {
    record("ApplyCursorMode:" + fakeName(window));
}

int _tovuPlatformCreateCursor(TovuCursor* cursor, const TovuImage*, int, int) {
    record("CreateCursor");
    if (fake.createCursorFails) return 0;
    // Custom and standard cursors share one counter starting at 1, and a failed creation uses up
    // no handle.
    cursor->fake.handle = fake.nextCursor++;
    return 1;
}

int _tovuPlatformCreateStandardCursor(TovuCursor* cursor, int shape) {
    // Logged relative to the arrow shape, which therefore appears as 0.
    record("CreateStandardCursor:" + std::to_string(shape - TOVU_ARROW_CURSOR));
    if (fake.createCursorFails) return 0;
    cursor->fake.handle = fake.nextCursor++;
    return 1;
}

void _tovuPlatformDestroyCursor(TovuCursor* cursor) {
    record("DestroyCursor:" + std::to_string(cursor->fake.handle));
}

void _tovuPlatformSetCursor(TovuWindow* window, TovuCursor* cursor) {
    record("SetCursor:" + fakeName(window) + ":" +
           (cursor ? std::to_string(cursor->fake.handle) : "null"));
}

// ---- clipboard, joysticks, time -----------------------------------------------------------
void _tovuPlatformSetClipboardString(TovuWindow*, const char* string) {
    record("SetClipboardString");
    fake.clipboard = string;
    fake.clipboardHeld = true;
}

const char* _tovuPlatformGetClipboardString(TovuWindow*) {
    record("GetClipboardString");
    // The flag separates an empty string that was set from no clipboard content at all, which
    // answers null. The pointer holds until the clipboard is next set or the fake is reset.
    return fake.clipboardHeld ? fake.clipboard.c_str() : nullptr;
}

static float fakeAxes[2] = {0.5f, -1.0f};
static unsigned char fakeButtons[3] = {1, 0, 1};

int _tovuPlatformJoystickPresent(int joy) {
    record("JoystickPresent:" + std::to_string(joy));
    // In this older set of queries only joystick 0 exists, with the fixed values above.
    return joy == 0;
}

const float* _tovuPlatformGetJoystickAxes(int joy, int* count) {
    record("GetJoystickAxes:" + std::to_string(joy));
    if (joy != 0) return nullptr;
    *count = 2;
    return fakeAxes;
}

const unsigned char* _tovuPlatformGetJoystickButtons(int joy, int* count) {
    record("GetJoystickButtons:" + std::to_string(joy));
    if (joy != 0) return nullptr;
    *count = 3;
    return fakeButtons;
}

const char* _tovuPlatformGetJoystickName(int joy) {
    record("GetJoystickName:" + std::to_string(joy));
    return joy == 0 ? "Fake Pad" : nullptr;
}

bool _tovuPlatformGetJoystickView(int joy, TovuJoystickView* view) {
    record("GetJoystickView:" + std::to_string(joy));
    *view = TovuJoystickView{};
    auto it = fake.pads.find(joy);
    if (it == fake.pads.end()) return false;
    const FakePad& pad = it->second;
    // The view borrows its pointers from the pad entry, so it is valid only until the test changes
    // or removes that pad.
    view->axes = pad.axes.data();
    view->axisCount = static_cast<int>(pad.axes.size());
    view->buttons = pad.buttons.data();
    view->buttonCount = static_cast<int>(pad.buttons.size());
    view->hats = pad.hats.data();
    view->hatCount = static_cast<int>(pad.hats.size());
    view->name = pad.name.c_str();
    view->guid = pad.guid.c_str();
    view->driverMapping = pad.hasDriverMapping ? &pad.driverMapping : nullptr;
    return true;
}

// An unknown pad gives false silently, and a pad scripted to fail also reports an error. Success
// is noted as pad, low and high: pad 0 with 1 and 0.5 gives "0:1:0.5".
bool _tovuPlatformSetJoystickRumble(int joy, float low, float high) {
    auto it = fake.pads.find(joy);
    if (it == fake.pads.end()) return false;
    if (it->second.rumbleFails) {
        _tovuInputError(TOVU_FEATURE_UNAVAILABLE, "Fake: no rumble");
        return false;
    }
    char text[64];
    snprintf(text, sizeof(text), "%d:%g:%g", joy, low, high);
    fake.rumbles.push_back(text);
    return true;
}

void _tovuPlatformUpdateJoystickConnections(void) {
    // Counted before the callback, which can therefore see that the update is under way and plug
    // or unplug pads during it.
    fake.connectionUpdates++;
    if (fake.duringConnectionUpdate) fake.duringConnectionUpdate();
}

double _tovuPlatformGetTime(void) {
    // Time stands still until it is set, which makes timing checks exact.
    return fake.time;
}

void _tovuPlatformSetTime(double time) {
    record("SetTime");
    fake.time = time;
}

// ---- contexts -----------------------------------------------------------------------------
void _tovuPlatformMakeContextCurrent(TovuWindow* window) {
    record("MakeContextCurrent:" + fakeName(window));
    fake.current = window;
}

TovuWindow* _tovuPlatformGetCurrentContext(void) {
    return fake.current;
}

void _tovuPlatformSwapBuffers(TovuWindow* window) {
    record("SwapBuffers:" + fakeName(window));
}

void _tovuPlatformSwapInterval(int interval) {
    record("SwapInterval:" + std::to_string(interval));
    fake.swapInterval = interval;
}

int _tovuPlatformExtensionSupported(const char* extension) {
    record(std::string("PlatformExtensionSupported:") + extension);
    return _tovuStringInExtensionString(extension, fake.platformExtensions.c_str());
}

TovuGLProc _tovuPlatformGetProcAddress(const char* procname) {
    record(std::string("GetProcAddress:") + procname);
    // The one function that can be found. With getStringiMissing set, this lookup fails like all
    // others.
    if (std::strcmp(procname, "glGetStringi") == 0 && !fake.getStringiMissing)
        return reinterpret_cast<TovuGLProc>(fakeGetStringi);
    return nullptr;
}

// ---- content scale ------------------------------------------------------------------------
void _tovuPlatformGetWindowContentScale(TovuWindow* window, float* xscale, float* yscale) {
    record("GetWindowContentScale:" + fakeName(window));
    if (xscale) *xscale = fake.windowScaleX;
    if (yscale) *yscale = fake.windowScaleY;
}

void _tovuPlatformGetMonitorContentScale(TovuMonitor* monitor, float* xscale, float* yscale) {
    record("GetMonitorContentScale:" + std::to_string(monitor->fake.id));
    if (xscale) *xscale = fake.monitorScaleX;
    if (yscale) *yscale = fake.monitorScaleY;
}

// ---- Vulkan: a loader answering only the instance extension query ---------------------------
static TovuVkResult TOVU_VK_CALL fakeEnumerateInstanceExtensions(const char*, uint32_t* count,
                                                                 TovuVkExtensionProperties* out) {
    // The usual two-step query: a null array asks for the number, a second call fills the array.
    if (!out) {
        *count = static_cast<uint32_t>(fake.vulkanExtensions.size());
        return 0;
    }
    uint32_t written = 0;
    // Stops at the caller's capacity. With two extensions offered and room for one, it writes one,
    // sets the count to 1 and answers TOVU_VK_INCOMPLETE.
    for (; written < *count && written < fake.vulkanExtensions.size(); written++)
        std::snprintf(out[written].extensionName, sizeof(out[written].extensionName), "%s",
                      fake.vulkanExtensions[written].c_str());
    *count = written;
    return written < fake.vulkanExtensions.size() ? TOVU_VK_INCOMPLETE : TOVU_VK_SUCCESS;
}

static TovuVkVoidFunction TOVU_VK_CALL fakeGetInstanceProcAddr(VkInstance, const char* name) {
    record(std::string("vkGetInstanceProcAddr:") + name);
    if (std::strcmp(name, "vkEnumerateInstanceExtensionProperties") == 0)
        return reinterpret_cast<TovuVkVoidFunction>(fakeEnumerateInstanceExtensions);
    return nullptr;
}

// Its address serves as a non-null module handle; the value is not read.
static int fakeLoaderModule;

void* _tovuPlatformLoadModule(const char* name) {
    record(std::string("LoadModule:") + name);
    return fake.vulkanLoader ? &fakeLoaderModule : nullptr;
}

void _tovuPlatformFreeModule(void* module) {
    // Freeing null is not logged, so the log counts only modules that were really released.
    if (module) record("FreeModule");
}

TovuVkVoidFunction _tovuPlatformGetModuleSymbol(void*, const char* name) {
    if (std::strcmp(name, "vkGetInstanceProcAddr") == 0)
        return reinterpret_cast<TovuVkVoidFunction>(fakeGetInstanceProcAddr);
    return nullptr;
}

const char* _tovuPlatformGetVulkanSurfaceExtension(void) {
    // Asks the core, whose answer depends on fake.vulkanExtensions; without that name in the list
    // there is no surface extension.
    return _tovuVulkanOffers("VK_KHR_fake_surface") ? "VK_KHR_fake_surface" : nullptr;
}

int _tovuPlatformGetPhysicalDevicePresentationSupport(VkInstance, VkPhysicalDevice,
                                                      uint32_t queuefamily) {
    record("PresentationSupport:" + std::to_string(queuefamily));
    return queuefamily == 0;
}

TovuVkResult _tovuPlatformCreateWindowSurface(VkInstance, TovuWindow* window,
                                              const VkAllocationCallbacks*, VkSurfaceKHR* surface) {
    record("CreateWindowSurface:" + fakeName(window));
    // Copied as raw bytes, so it does not matter whether the surface handle is a pointer or an
    // integer type. On failure the caller's handle stays untouched.
    if (fake.surfaceResult == TOVU_VK_SUCCESS) std::memcpy(surface, &fake.surfaceHandle, 8);
    return fake.surfaceResult;
}

// Keys: the scancode of a printable key is its token plus 1000; each scancode's name is the
// scancode itself in text.
int _tovuPlatformGetKeyScancode(int key) {
    record("GetKeyScancode:" + std::to_string(key));
    // Key 65 gives 1065; the one excluded key gives -1, for tests of a key without a scancode.
    return key == TOVU_KEY_NON_US_2 ? -1 : key + 1000;
}

const char* _tovuPlatformGetScancodeName(int scancode) {
    record("GetScancodeName:" + std::to_string(scancode));
    // Static so that the text outlives the call. The next call overwrites it, so a caller must
    // copy a name it wants to keep.
    static std::string name;
    name = std::to_string(scancode);
    return name.c_str();
}

int _tovuPlatformRawMouseMotionSupported(void) {
    record("RawMouseMotionSupported");
    return !fake.rawMotionMissing;
}

void _tovuPlatformSetRawMouseMotion(TovuWindow*, bool enabled) {
    record(std::string("SetRawMouseMotion:") + (enabled ? "1" : "0"));
}

// ---- window management --------------------------------------------------------------------
void _tovuPlatformSetWindowSizeLimits(TovuWindow* window, int minwidth, int minheight, int maxwidth,
                                      int maxheight) {
    record("SetWindowSizeLimits:" + fakeName(window) + ":" + std::to_string(minwidth) + "," +
           std::to_string(minheight) + "," + std::to_string(maxwidth) + "," +
           std::to_string(maxheight));
}

void _tovuPlatformSetWindowAspectRatio(TovuWindow* window, int numer, int denom) {
    record("SetWindowAspectRatio:" + fakeName(window) + ":" + std::to_string(numer) + ":" +
           std::to_string(denom));
}

void _tovuPlatformSetWindowIcon(TovuWindow* window, int count, const TovuImage* images) {
    std::string call = "SetWindowIcon:" + fakeName(window) + ":" + std::to_string(count);
    // Appended piece by piece (see fakeName): GCC 12 at -O3 reports a false -Wrestrict overlap
    // for a literal prepended to a temporary.
    for (int i = 0; i < count; i++) {
        // Two images of 16x16 and 32x32 on the first window give "SetWindowIcon:w1:2:16x16:32x32";
        // a count of 0 ends the entry after the number.
        call += ':';
        call += std::to_string(images[i].width);
        call += 'x';
        call += std::to_string(images[i].height);
    }
    record(call);
}

void _tovuPlatformRequestWindowAttention(TovuWindow* window) {
    record("RequestWindowAttention:" + fakeName(window));
}

void _tovuPlatformFocusWindow(TovuWindow* window) {
    record("FocusWindow:" + fakeName(window));
}

bool _tovuPlatformSetWindowOpacity(TovuWindow* window, float opacity) {
    // std::to_string writes six decimals, so 0.5 is logged as 0.500000. The entry is made even
    // when the call then fails.
    record("SetWindowOpacity:" + fakeName(window) + ":" + std::to_string(opacity));
    if (fake.opacityUnavailable) {
        _tovuInputError(TOVU_FEATURE_UNAVAILABLE, "Fake: no opacity");
        return false;
    }
    return true;
}

void _tovuPlatformSetWindowAttrib(TovuWindow* window, int attrib, bool value) {
    record("SetWindowAttrib:" + fakeName(window) + ":" + std::to_string(attrib) + ":" +
           std::to_string(value));
}

int _tovuPlatformWindowHovered(TovuWindow* window) {
    return window->fake.hovered;
}

void _tovuPlatformUpdatePreeditStyle(TovuWindow* window) {
    // The state is taken from the window's callback, so the core has to store or clear it before
    // calling.
    record("UpdatePreeditStyle:" + fakeName(window) + (window->preeditCallback ? " on" : " off"));
}

void _tovuPlatformSetPreeditCursorRectangle(TovuWindow* window) {
    // The rectangle is not passed in but read from the window, so it must be stored there first.
    const auto& r = window->preeditCursor;
    record("SetPreeditCursorRectangle:" + fakeName(window) + " " + std::to_string(r.x) + " " +
           std::to_string(r.y) + " " + std::to_string(r.width) + " " + std::to_string(r.height));
}

void _tovuPlatformResetPreedit(TovuWindow* window) {
    record("ResetPreedit:" + fakeName(window));
}

// Leaves its trace only in the log; the fake keeps no text input state.
void _tovuPlatformSetTextInput(TovuWindow* window, bool enabled) {
    record("SetTextInput:" + fakeName(window) + (enabled ? " on" : " off"));
}

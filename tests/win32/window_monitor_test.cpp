// Full screen switched at run time on Windows (under Wine): a windowed window made full screen,
// its style, rectangle and the display mode checked, then windowed again with its own style,
// rectangle and the mode given back; its one context keeps drawing.
#include "support/pixels.h"
#include "window_fixture.h"

namespace tovutest {
namespace {

// Moves a window between the desktop and its monitor and checks each stop against the system:
// display mode, style words, rectangles and, in the longer test, the last callback reports. The
// desktop's mode is read before anything changes, as the measure for its return. The full-screen
// size equals the desktop's, so the colour depth is what shows a mode switch. Events are cleared
// before a switch whose reports are checked, so older ones can't satisfy it. Drawing afterwards
// shows that the context still works.
DEVMODEW currentSettings(const TovuMonitor* monitor) {
    DEVMODEW dm{};
    dm.dmSize = sizeof(dm);
    EXPECT_TRUE(EnumDisplaySettingsW(monitor->win32.adapterName, ENUM_CURRENT_SETTINGS, &dm));
    return dm;
}

constexpr DWORD kWindowedStyle = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU |
                                 WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME;
constexpr DWORD kFullScreenStyle = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_POPUP;
// WS_POPUP is in the mask so that a popup bit left over after going windowed fails the comparison.
constexpr DWORD kStyleMask = kWindowedStyle | WS_POPUP;

// The last size and position the callbacks reported.
Event lastOf(Ev type) {
    const std::vector<Event> events = eventsOf(type);
    // With no event the -1 values make a comparison fail, where zeros could pass for a monitor at
    // 0,0.
    return events.empty() ? Event{type, nullptr, -1, -1, 0, 0, 0, 0, {}} : events.back();
}

// The window's context must already be current; this does not make it so. The pixel is read before
// the swap, as the back buffer's content is undefined after it. The colours passed in use channels
// of 00 or FF, which come back exact even from 5 or 6 bits.
void expectDrawing(TovuWindow* window, unsigned long colour) {
    ASSERT_EQ(tovuGetCurrentContext(), window);
    clearToColor(colour);
    EXPECT_EQ(readFramebufferPixel(1, 1), colour);
    tovuSwapBuffers(window);
}

TEST_F(WindowTest, WindowedToFullScreenAndBack) {
    TovuMonitor* monitor = tovuGetPrimaryMonitor();
    ASSERT_NE(monitor, nullptr);
    const DEVMODEW desktop = currentSettings(monitor);
    int monitorX = -1, monitorY = -1;
    tovuGetMonitorPos(monitor, &monitorX, &monitorY);

    TovuWindow* window = create({}, 320, 240);
    ASSERT_NE(window, nullptr);
    const HWND hwnd = tovuGetWin32Window(window);
    ASSERT_TRUE(pumpUntil([&] { return tovuGetWindowAttrib(window, TOVU_FOCUSED) == 1; }));
    tovuMakeContextCurrent(window);
    expectDrawing(window, 0xFF0000);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & kStyleMask, kWindowedStyle);

    // Full screen with a depth of 5, 6 and 5 bits: the adapter's 16-bit mode, over the monitor.
    tovuWindowHint(TOVU_RED_BITS, 5);
    // The hints are set after creation, so the switch itself has to read them; 5 + 6 + 5 asks for
    // 16 bits per pixel.
    tovuWindowHint(TOVU_GREEN_BITS, 6);
    tovuWindowHint(TOVU_BLUE_BITS, 5);
    gEvents.clear();
    tovuSetWindowMonitor(window, monitor, 0, 0, desktop.dmPelsWidth, desktop.dmPelsHeight,
                         TOVU_DONT_CARE);
    EXPECT_EQ(tovuGetWindowMonitor(window), monitor);
    EXPECT_EQ(currentSettings(monitor).dmBitsPerPel, 16u);
    EXPECT_TRUE(monitor->win32.modeChanged);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & kStyleMask, kFullScreenStyle);
    EXPECT_TRUE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    RECT outer = {};
    GetWindowRect(hwnd, &outer);
    EXPECT_EQ(outer.left, monitorX);
    EXPECT_EQ(outer.top, monitorY);
    EXPECT_EQ(outer.right - outer.left, static_cast<int>(desktop.dmPelsWidth));
    EXPECT_EQ(outer.bottom - outer.top, static_cast<int>(desktop.dmPelsHeight));
    int left = -1, top = -1, right = -1, bottom = -1;
    tovuGetWindowFrameSize(window, &left, &top, &right, &bottom);
    // The OR is zero only when all four are zero, and the -1 start values show up if nothing was
    // written.
    EXPECT_EQ(left | top | right | bottom, 0);
    pumpFor(100);
    EXPECT_EQ(lastOf(Ev::Size).a, static_cast<int>(desktop.dmPelsWidth));
    EXPECT_EQ(lastOf(Ev::FbSize).b, static_cast<int>(desktop.dmPelsHeight));
    EXPECT_EQ(lastOf(Ev::Pos).a, monitorX);
    expectDrawing(window, 0x00FF00);

    // Windowed again where asked, with its frame, the mode given back.
    gEvents.clear();
    // Position and size mean the client area: it must measure 400 by 300 with its corner at
    // 100,120, and the frame lies outside that.
    tovuSetWindowMonitor(window, nullptr, 100, 120, 400, 300, TOVU_DONT_CARE);
    EXPECT_EQ(tovuGetWindowMonitor(window), nullptr);
    EXPECT_EQ(currentSettings(monitor).dmBitsPerPel, desktop.dmBitsPerPel);
    EXPECT_FALSE(monitor->win32.modeChanged);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & kStyleMask, kWindowedStyle);
    EXPECT_FALSE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    RECT client = {};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
    int x = -1, y = -1;
    tovuGetWindowPos(window, &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 120);
    tovuGetWindowFrameSize(window, &left, &top, &right, &bottom);
    EXPECT_GT(top, 0) << "no title bar after full screen";
    pumpFor(100);
    EXPECT_EQ(lastOf(Ev::Size).a, 400);
    EXPECT_EQ(lastOf(Ev::Size).b, 300);
    EXPECT_EQ(lastOf(Ev::Pos).a, 100);
    EXPECT_EQ(lastOf(Ev::Pos).b, 120);
    expectDrawing(window, 0x0000FF);

    // Full screen once more keeps the depth the window first asked for.
    tovuDefaultWindowHints();
    // The hints are back at their defaults here, so the 16 bits come from what the window kept
    // from its first switch.
    tovuSetWindowMonitor(window, monitor, 0, 0, desktop.dmPelsWidth, desktop.dmPelsHeight, 60);
    EXPECT_EQ(currentSettings(monitor).dmBitsPerPel, 16u);
    expectDrawing(window, 0xFFFF00);
    tovuDestroyWindow(window);
    // Destroying a full-screen window must give the mode back too, with no switch to windowed
    // first.
    EXPECT_EQ(currentSettings(monitor).dmBitsPerPel, desktop.dmBitsPerPel);
    EXPECT_TRUE(reportedNothing()) << describeErrors();
}

// A window created full screen becomes an undecorated windowed one when it was created so.
TEST_F(WindowTest, CreatedFullScreenGoesWindowedWithItsOwnStyle) {
    TovuMonitor* monitor = tovuGetPrimaryMonitor();
    ASSERT_NE(monitor, nullptr);
    const DEVMODEW desktop = currentSettings(monitor);
    tovuDefaultWindowHints();
    tovuWindowHint(TOVU_DECORATED, TOVU_FALSE);
    tovuWindowHint(TOVU_RED_BITS, 5);
    tovuWindowHint(TOVU_GREEN_BITS, 6);
    tovuWindowHint(TOVU_BLUE_BITS, 5);
    TovuWindow* window =
        tovuCreateWindow(desktop.dmPelsWidth, desktop.dmPelsHeight, "full", monitor, nullptr);
    ASSERT_NE(window, nullptr) << describeErrors();
    const HWND hwnd = tovuGetWin32Window(window);
    EXPECT_EQ(currentSettings(monitor).dmBitsPerPel, 16u);

    tovuSetWindowMonitor(window, nullptr, 30, 40, 200, 150, TOVU_DONT_CARE);
    EXPECT_EQ(currentSettings(monitor).dmBitsPerPel, desktop.dmBitsPerPel);
    // An undecorated window and a full-screen one share these style bits, so the topmost check
    // below is what tells them apart.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & kStyleMask, kFullScreenStyle)
        << "an undecorated window is a popup";
    EXPECT_FALSE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    RECT outer = {};
    GetWindowRect(hwnd, &outer);
    // Without a frame the outer and client rectangles are equal, so the outer one can be compared
    // with the requested 30,40 and 200 by 150.
    EXPECT_EQ(outer.left, 30);
    EXPECT_EQ(outer.top, 40);
    EXPECT_EQ(outer.right - outer.left, 200);
    EXPECT_EQ(outer.bottom - outer.top, 150);
    tovuMakeContextCurrent(window);
    expectDrawing(window, 0xFF00FF);
    EXPECT_TRUE(reportedNothing()) << describeErrors();
}

}  // namespace
}  // namespace tovutest

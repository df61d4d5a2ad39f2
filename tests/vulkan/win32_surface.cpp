// Vulkan on the Windows backend, under Wine, whose Vulkan bridge hands the calls to the host's
// loader and lavapipe: VK_KHR_win32_surface reported, a surface and a swapchain of the
// framebuffer size, each image cleared to a known colour, presented and read back from the
// window with GetPixel; the swapchain recreated after a resize; no WGL work for a window without
// a context (no pixel format on its device context); the surface errors.
#ifndef TOVU_BUILD_DLL
#define TOVU_BUILD_DLL
#endif
#include <gtest/gtest.h>
#include <windows.h>

#include "vulkan/vk_renderer.h"

#include <tovu/tovu_native.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/error_log.h"
#include "win32/win32_internal.h"

namespace {

constexpr uint32_t kFirstColour = 0x2080C0;
constexpr uint32_t kSecondColour = 0xC04010;

// The X server's screen as a PPM picture; width 0 when it could not be taken.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    uint32_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    }
    static Picture ofXScreen() {
        Picture picture;
        // Wine reuses small process ids: the tick count and a counter make the name unique.
        static int taken = 0;
        const std::string unixPath = "/tmp/tovu-vulkan-" + std::to_string(GetCurrentProcessId()) +
                                     "-" + std::to_string(GetTickCount()) + "-" +
                                     std::to_string(++taken) + ".ppm";
        // Wine does not wait for a Unix program: it renames its picture once complete.
        std::string command = "/bin/sh -c \"/usr/bin/import -depth 8 -window root ppm:" + unixPath +
                              ".part && mv " + unixPath + ".part " + unixPath + "\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process))
            return picture;
        if (process.hThread) CloseHandle(process.hThread);
        if (process.hProcess) CloseHandle(process.hProcess);
        const std::string windowsPath = "Z:" + unixPath;
        for (int i = 0;
             i < 300 && GetFileAttributesA(windowsPath.c_str()) == INVALID_FILE_ATTRIBUTES; i++)
            Sleep(100);
        FILE* file = std::fopen(windowsPath.c_str(), "rb");
        if (!file) return picture;
        int maximum = 0;
        if (std::fscanf(file, "P6 %d %d %d", &picture.width, &picture.height, &maximum) == 3 &&
            maximum == 255 && std::fgetc(file) != EOF) {
            picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
            if (std::fread(picture.rgb.data(), 1, picture.rgb.size(), file) != picture.rgb.size())
                picture.width = 0;
        } else {
            picture.width = 0;
        }
        std::fclose(file);
        DeleteFileA(windowsPath.c_str());
        return picture;
    }
};

class Win32Vulkan : public ::testing::Test {
protected:
    void SetUp() override {
        watchErrors();
        ASSERT_TRUE(tovuInit());
        reportedErrors().clear();
    }
    void TearDown() override {
        tovuTerminate();
        tovuSetErrorCallback(nullptr);
    }
    static TovuWindow* vulkanWindow(int width, int height) {
        tovuDefaultWindowHints();
        tovuWindowHint(TOVU_CLIENT_API, TOVU_NO_API);
        return tovuCreateWindow(width, height, "Vulkan", nullptr, nullptr);
    }
    static void pump(int milliseconds) {
        const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
        while (GetTickCount() < end) {
            tovuPollEvents();
            Sleep(10);
        }
    }
    // Presents the colour (a few frames, the swapchain made again where it is out of date) and
    // answers whether the window shows it at its corners and centre.
    static ::testing::AssertionResult showsAfterPresenting(VkRenderer& vk, TovuWindow* window,
                                                           uint32_t rgb) {
        int width = 0, height = 0;
        tovuGetFramebufferSize(window, &width, &height);
        for (int attempt = 0; attempt < 5; attempt++) {
            if (!vk.swapchain || vk.extent.width != static_cast<uint32_t>(width) ||
                vk.extent.height != static_cast<uint32_t>(height)) {
                if (!vk.createSwapchain(width, height))
                    return ::testing::AssertionFailure() << vk.failure;
            }
            VkResult result = VK_SUCCESS;
            // Frames for a second: Wine shows the window's X window a little after it maps
            // the window, and what was presented before that is not seen.
            const DWORD end = GetTickCount() + 1000;
            while (result == VK_SUCCESS && GetTickCount() < end) {
                result = vk.present(rgb);
                tovuPollEvents();
                Sleep(20);
            }
            if (result == VK_SUCCESS) break;
            if (result != VK_ERROR_OUT_OF_DATE_KHR && result != VK_SUBOPTIMAL_KHR)
                return ::testing::AssertionFailure() << "present: " << result;
            vk.extent = {};
        }
        pump(300);
        // Wine's Vulkan draws into the window's X window, past GDI's copy of the window (which
        // GetPixel reads): the X server's picture is read with ImageMagick's import, a Unix
        // program Wine runs when given its Unix path, at the window's place on the screen.
        POINT origin{0, 0};
        ClientToScreen(tovuGetWin32Window(window), &origin);
        const Picture shot = Picture::ofXScreen();
        if (!shot.width) return ::testing::AssertionFailure() << "no picture of the X screen";
        const int points[][2] = {{1, 1}, {width - 2, 1}, {width / 2, height / 2}, {1, height - 2}};
        for (const auto& p : points) {
            const uint32_t seen = shot.at(origin.x + p[0], origin.y + p[1]);
            if (seen != rgb) {
                int found = 0, fx = -1, fy = -1;
                for (int y = 0; y < shot.height; y++)
                    for (int x = 0; x < shot.width; x++)
                        if (shot.at(x, y) == rgb && found++ == 0) fx = x, fy = y;
                return ::testing::AssertionFailure()
                       << "pixel " << p[0] << "," << p[1] << " is " << std::hex << seen << ", not "
                       << rgb << std::dec << "; the screen has it at " << found << " places from "
                       << fx << "," << fy << "; window at " << origin.x << "," << origin.y;
            }
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(Win32Vulkan, ClearedImagesReachTheWindowBeforeAndAfterAResize) {
    ASSERT_TRUE(tovuVulkanSupported());
    uint32_t count = 0;
    const char** names = tovuGetRequiredInstanceExtensions(&count);
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(names[0], "VK_KHR_surface");
    EXPECT_STREQ(names[1], "VK_KHR_win32_surface");

    TovuWindow* window = vulkanWindow(320, 240);
    ASSERT_NE(window, nullptr);
    // No WGL work: the window's device context never got a pixel format.
    HDC dc = GetDC(tovuGetWin32Window(window));
    EXPECT_EQ(GetPixelFormat(dc), 0);
    ReleaseDC(tovuGetWin32Window(window), dc);
    EXPECT_EQ(tovuGetWGLContext(window), nullptr);

    VkRenderer vk;
    ASSERT_TRUE(vk.start(window)) << vk.failure;
    EXPECT_TRUE(showsAfterPresenting(vk, window, kFirstColour));
    EXPECT_EQ(vk.extent.width, 320u);

    tovuSetWindowSize(window, 400, 300);
    pump(200);
    int width = 0, height = 0;
    tovuGetFramebufferSize(window, &width, &height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
    EXPECT_TRUE(showsAfterPresenting(vk, window, kSecondColour));
    EXPECT_EQ(vk.extent.width, 400u);
    EXPECT_EQ(vk.extent.height, 300u);
    EXPECT_TRUE(reportedNothing());
}

TEST_F(Win32Vulkan, SurfaceErrors) {
    tovuDefaultWindowHints();
    TovuWindow* gl = tovuCreateWindow(200, 150, "GL", nullptr, nullptr);
    ASSERT_NE(gl, nullptr);
    TovuWindow* window = vulkanWindow(200, 150);
    ASSERT_NE(window, nullptr);
    VkRenderer vk;
    ASSERT_TRUE(vk.createInstance()) << vk.failure;
    VkRenderer bare;
    ASSERT_TRUE(bare.createInstance(false)) << bare.failure;
    VkSurfaceKHR surface;
    std::memset(&surface, 0x55, sizeof(surface));
    EXPECT_EQ(tovuCreateWindowSurface(vk.instance, gl, nullptr, &surface),
              VK_ERROR_NATIVE_WINDOW_IN_USE_KHR);
    EXPECT_EQ(surface, VK_NULL_HANDLE);
    EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE,
                             "Vulkan: A window with a context cannot have a Vulkan surface"));
    std::memset(&surface, 0x55, sizeof(surface));
    EXPECT_EQ(tovuCreateWindowSurface(bare.instance, window, nullptr, &surface),
              VK_ERROR_EXTENSION_NOT_PRESENT);
    EXPECT_EQ(surface, VK_NULL_HANDLE);
    EXPECT_TRUE(reportedOnly(TOVU_API_UNAVAILABLE,
                             "Win32: The Vulkan instance lacks VK_KHR_win32_surface"));
    EXPECT_FALSE(tovuGetPhysicalDevicePresentationSupport(bare.instance, bare.firstDevice(), 0));
    EXPECT_TRUE(reportedOnly(TOVU_API_UNAVAILABLE,
                             "Win32: The Vulkan instance lacks VK_KHR_win32_surface"));
    EXPECT_TRUE(tovuGetPhysicalDevicePresentationSupport(vk.instance, vk.firstDevice(), 0));
    tovuMakeContextCurrent(window);
    EXPECT_TRUE(reportedOnly(TOVU_NO_WINDOW_CONTEXT, "The specified window has no context"));
    EXPECT_EQ(tovuGetCurrentContext(), nullptr);
}

}  // namespace

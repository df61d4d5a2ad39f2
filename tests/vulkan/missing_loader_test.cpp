// A machine without the Vulkan loader: this program puts its own dlopen in front of the C
// library's and refuses libvulkan.so.1 while a case says so. Every Vulkan function then fails
// with its failure value and error, windows with and without a context still work, and the
// loader is found again after a fresh start once it is back. The log of loaded names shows
// that tovuInit loads no loader, the first Vulkan call loads it once, and terminate closes it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "vulkan/vk_renderer.h"

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <tovu/tovu_native.h>

#include <cstring>
#include <string>

#include "support/error_log.h"
#include "support/servers.h"
#include "wayland/wayland_env.h"

namespace {

constexpr const char* kLoader = "libvulkan.so.1";
bool refuseLoader = false;
bool refuseXcb = false;  // libX11-xcb, for the Xlib surfaces
// Plain values: the interposers below also run while the process ends, after destructors.
int loaderOpenCount = 0;  // dlopen asked for the loader
void* loaderHandles[16];  // what dlopen answered for it, null once closed
int loaderHandleCount = 0;
int loaderCloses = 0;

int loaderOpens() {
    return loaderOpenCount;
}

}  // namespace

extern "C" void* dlopen(const char* file, int mode) {
    using Open = void* (*)(const char*, int);
    static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
    const bool loader = file && std::strcmp(file, kLoader) == 0;
    if (loader) loaderOpenCount++;
    if (loader && refuseLoader) return nullptr;
    if (refuseXcb && file && std::strcmp(file, "libX11-xcb.so.1") == 0) return nullptr;
    void* handle = real(file, mode);
    if (handle && loader && loaderHandleCount < 16) loaderHandles[loaderHandleCount++] = handle;
    return handle;
}

// Counts the closes of the loader's handles (whether the module then goes is the C library's
// business: the sanitizer build keeps every module).
extern "C" int dlclose(void* handle) {
    using Close = int (*)(void*);
    static const Close real = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));
    for (int i = 0; i < loaderHandleCount; i++) {
        if (loaderHandles[i] == handle) {
            loaderCloses++;
            loaderHandles[i] = nullptr;  // the address may name another module later
        }
    }
    return real(handle);
}

namespace {

struct Backend {
    const char* name;
};

class VulkanMissingLoader : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (std::string(GetParam().name) == "wayland") {
            weston_ = WaylandCompositor::westonHeadless(640, 480);
            ASSERT_TRUE(weston_.ok());
            weston_.makeDefault();
        } else {
            xvfb_ = XServer::xvfb(640, 480);
            ASSERT_TRUE(xvfb_.ok());
            xvfb_.makeDefault();
        }
        setenv("TOVU_PLATFORM", GetParam().name, 1);
        watchErrors();
        loaderOpenCount = loaderHandleCount = loaderCloses = 0;
    }
    void TearDown() override {
        refuseLoader = refuseXcb = false;
        tovuTerminate();
        tovuSetErrorCallback(nullptr);
    }

    BackendEnvironment environment_;
    WaylandCompositor weston_;
    XServer xvfb_;
};

const std::string kNoLoader = "Vulkan: Failed to load the loader libvulkan.so.1";

TEST_P(VulkanMissingLoader, EveryFunctionFailsAndWindowsStillWork) {
    refuseLoader = true;
    ASSERT_TRUE(tovuInit());
    reportedErrors().clear();  // no joysticks here
    EXPECT_EQ(loaderOpens(), 0);

    EXPECT_FALSE(tovuVulkanSupported());
    EXPECT_TRUE(reportedNothing());
    uint32_t count = 7;
    EXPECT_EQ(tovuGetRequiredInstanceExtensions(&count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(reportedOnly(TOVU_API_UNAVAILABLE, kNoLoader));
    EXPECT_EQ(tovuGetInstanceProcAddress(VK_NULL_HANDLE, "vkCreateInstance"), nullptr);
    EXPECT_TRUE(reportedOnly(TOVU_API_UNAVAILABLE, kNoLoader));
    // Handles that name nothing: the library must not reach a driver with them.
    VkInstance instance = reinterpret_cast<VkInstance>(uintptr_t(0x10));
    VkPhysicalDevice device = reinterpret_cast<VkPhysicalDevice>(uintptr_t(0x20));
    EXPECT_FALSE(tovuGetPhysicalDevicePresentationSupport(instance, device, 0));
    EXPECT_TRUE(reportedOnly(TOVU_API_UNAVAILABLE, kNoLoader));

    tovuWindowHint(TOVU_CLIENT_API, TOVU_NO_API);
    TovuWindow* vulkan = tovuCreateWindow(200, 150, "No loader", nullptr, nullptr);
    ASSERT_NE(vulkan, nullptr);
    VkSurfaceKHR surface;
    std::memset(&surface, 0x55, sizeof(surface));
    EXPECT_EQ(tovuCreateWindowSurface(instance, vulkan, nullptr, &surface),
              VK_ERROR_INITIALIZATION_FAILED);
    EXPECT_EQ(surface, VK_NULL_HANDLE);
    EXPECT_TRUE(reportedOnly(TOVU_API_UNAVAILABLE, kNoLoader));
    // Looked for once in this initialisation.
    EXPECT_EQ(loaderOpens(), 1);

    // OpenGL still renders.
    tovuDefaultWindowHints();
    TovuWindow* gl = tovuCreateWindow(200, 150, "OpenGL", nullptr, nullptr);
    ASSERT_NE(gl, nullptr);
    tovuMakeContextCurrent(gl);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char rgba[4] = {};
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[1], 255);
    tovuSwapBuffers(gl);
    EXPECT_TRUE(reportedNothing());
}

TEST_P(VulkanMissingLoader, LoaderLoadedOnFirstUseAndReleasedAtTerminate) {
    ASSERT_TRUE(tovuInit());
    reportedErrors().clear();  // no joysticks here
    EXPECT_EQ(loaderOpens(), 0);
    EXPECT_TRUE(tovuVulkanSupported());
    EXPECT_TRUE(tovuVulkanSupported());
    EXPECT_NE(tovuGetInstanceProcAddress(VK_NULL_HANDLE, "vkCreateInstance"), nullptr);
    EXPECT_EQ(loaderOpens(), 1);
    EXPECT_EQ(loaderCloses, 0);
    tovuTerminate();
    EXPECT_EQ(loaderCloses, 1);

    // Missing in one initialisation, found in the next.
    refuseLoader = true;
    ASSERT_TRUE(tovuInit());
    reportedErrors().clear();  // no joysticks here
    EXPECT_FALSE(tovuVulkanSupported());
    tovuTerminate();
    refuseLoader = false;
    ASSERT_TRUE(tovuInit());
    reportedErrors().clear();  // no joysticks here
    EXPECT_TRUE(tovuVulkanSupported());
    EXPECT_TRUE(reportedNothing());
}

// Without libX11-xcb the X11 backend asks for Xlib surfaces, which serve as well.
TEST_P(VulkanMissingLoader, WithoutLibX11XcbXlibSurfacesServe) {
    if (std::string(GetParam().name) != "x11") GTEST_SKIP() << "X11 only";
    refuseXcb = true;
    ASSERT_TRUE(tovuInit());
    reportedErrors().clear();  // no joysticks here
    uint32_t count = 0;
    const char** names = tovuGetRequiredInstanceExtensions(&count);
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(names[1], "VK_KHR_xlib_surface");
    tovuWindowHint(TOVU_CLIENT_API, TOVU_NO_API);
    TovuWindow* window = tovuCreateWindow(160, 120, "Xlib surface", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    VkRenderer vk;
    ASSERT_TRUE(vk.start(window)) << vk.failure;
    ASSERT_TRUE(vk.createSwapchain(160, 120)) << vk.failure;
    for (int frame = 0; frame < 3; frame++) ASSERT_EQ(vk.present(0x40A020), VK_SUCCESS);
    Display* display = tovuGetX11Display();
    XSync(display, False);
    XImage* image = XGetImage(display, tovuGetX11Window(window), 80, 60, 1, 1, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(XGetPixel(image, 0, 0) & 0xFFFFFF, 0x40A020u);
    XDestroyImage(image);
    EXPECT_TRUE(reportedNothing());
}

INSTANTIATE_TEST_SUITE_P(Backends, VulkanMissingLoader,
                         ::testing::Values(Backend{"x11"}, Backend{"wayland"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

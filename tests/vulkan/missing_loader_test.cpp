// A machine without the Vulkan loader: this program puts its own dlopen in front of the C
// library's and refuses libvulkan.so.1 while a case says so. Every Vulkan function then fails
// with its failure value and error, windows with and without a context still work, and the
// loader is found again after a fresh start once it is back. The log of loaded names shows
// that tovuInit loads no loader, the first Vulkan call loads it once, and terminate releases it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "vulkan/vk_renderer.h"

#include <GL/gl.h>
#include <tovu/tovu_native.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/error_log.h"
#include "support/servers.h"
#include "wayland/wayland_env.h"

namespace {

constexpr const char* kLoader = "libvulkan.so.1";
bool refuseLoader = false;
std::vector<std::string> opened;  // every name dlopen was asked for

int loaderOpens() {
    int count = 0;
    for (const std::string& name : opened) count += name == kLoader;
    return count;
}

}  // namespace

extern "C" void* dlopen(const char* file, int mode) {
    using Open = void* (*)(const char*, int);
    static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
    if (file && !(mode & RTLD_NOLOAD)) opened.push_back(file);
    if (file && refuseLoader && std::strcmp(file, kLoader) == 0) return nullptr;
    return real(file, mode);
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
        opened.clear();
    }
    void TearDown() override {
        refuseLoader = false;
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
    EXPECT_EQ(dlopen(kLoader, RTLD_LAZY | RTLD_NOLOAD), nullptr);
    EXPECT_TRUE(tovuVulkanSupported());
    EXPECT_TRUE(tovuVulkanSupported());
    EXPECT_NE(tovuGetInstanceProcAddress(VK_NULL_HANDLE, "vkCreateInstance"), nullptr);
    EXPECT_EQ(loaderOpens(), 1);
    tovuTerminate();
    EXPECT_EQ(dlopen(kLoader, RTLD_LAZY | RTLD_NOLOAD), nullptr);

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

INSTANTIATE_TEST_SUITE_P(Backends, VulkanMissingLoader,
                         ::testing::Values(Backend{"x11"}, Backend{"wayland"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

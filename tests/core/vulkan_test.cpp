// Windows without a context and the Vulkan functions' checks, on the fake backend: no context
// call for such a window, the context functions refusing it, the loader loaded at the first
// Vulkan call only (never by tovuInit) and released by tovuTerminate, and each function's
// answer without a loader, without the surface extensions and before initialisation.
#include "core_fixture.h"

#include <cstring>

// The functions with Vulkan types, declared with the library's own names for those types: the
// core tests build without a Vulkan header.
extern "C" {
TOVUAPI TovuVKProc tovuGetInstanceProcAddress(VkInstance instance, const char* procname);
TOVUAPI int tovuGetPhysicalDevicePresentationSupport(VkInstance instance, VkPhysicalDevice device,
                                                     uint32_t queuefamily);
TOVUAPI TovuVkResult tovuCreateWindowSurface(VkInstance instance, TovuWindow* window,
                                             const VkAllocationCallbacks* allocator,
                                             VkSurfaceKHR* surface);
}

namespace {

#if defined(_WIN32)
constexpr const char* kLoadLoader = "LoadModule:vulkan-1.dll";
#else
constexpr const char* kLoadLoader = "LoadModule:libvulkan.so.1";
#endif
const std::string kNoContext = "The specified window has no context";

VkInstance someInstance() {
    return reinterpret_cast<VkInstance>(uintptr_t(0x100));
}
VkPhysicalDevice someDevice() {
    return reinterpret_cast<VkPhysicalDevice>(uintptr_t(0x200));
}
VkSurfaceKHR junkSurface() {
    VkSurfaceKHR surface;
    std::memset(&surface, 0x55, sizeof(surface));
    return surface;
}
bool isNull(VkSurfaceKHR surface) {
    const VkSurfaceKHR null{};
    return std::memcmp(&surface, &null, sizeof(surface)) == 0;
}

TovuWindow* windowWithoutContext() {
    tovuWindowHint(TOVU_CLIENT_API, TOVU_NO_API);
    return tovuCreateWindow(320, 240, "Vulkan", nullptr, nullptr);
}

using WindowWithoutContext = CoreTest;

TEST_F(WindowWithoutContext, IsCreatedAndDestroyedWithoutAnyContextCall) {
    // The other context hints do not matter, even one that names no version.
    tovuWindowHint(TOVU_CONTEXT_VERSION_MAJOR, 3);
    tovuWindowHint(TOVU_CONTEXT_VERSION_MINOR, 9);
    TovuWindow* window = windowWithoutContext();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(reportedNothing());
    EXPECT_EQ(fake.lastCtxConfig.api, TOVU_NO_API);
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_CLIENT_API), TOVU_NO_API);
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_CONTEXT_VERSION_MAJOR), 0);
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_OPENGL_PROFILE), 0);
    tovuDestroyWindow(window);
    EXPECT_EQ(callsWith({"MakeContextCurrent", "SwapBuffers", "SwapInterval", "GetProcAddress"}),
              std::vector<std::string>{});
    EXPECT_EQ(fake.glClearCount, 0);
}

TEST_F(WindowWithoutContext, ContextFunctionsRefuseItAndChangeNothing) {
    tovuDefaultWindowHints();
    TovuWindow* gl = tovuCreateWindow(320, 240, "GL", nullptr, nullptr);
    ASSERT_NE(gl, nullptr);
    TovuWindow* window = windowWithoutContext();
    ASSERT_NE(window, nullptr);
    tovuMakeContextCurrent(gl);
    fake.calls.clear();

    tovuMakeContextCurrent(window);
    EXPECT_TRUE(reportedOnly(TOVU_NO_WINDOW_CONTEXT, kNoContext));
    EXPECT_EQ(tovuGetCurrentContext(), gl);
    tovuSwapBuffers(window);
    EXPECT_TRUE(reportedOnly(TOVU_NO_WINDOW_CONTEXT, kNoContext));
    EXPECT_EQ(callsWith({"MakeContextCurrent", "SwapBuffers"}), std::vector<std::string>{});
    EXPECT_EQ(std::string(tovuErrorString(TOVU_NO_WINDOW_CONTEXT)), kNoContext);

    // Nothing to share with either.
    tovuDefaultWindowHints();
    EXPECT_EQ(tovuCreateWindow(320, 240, "Shared", nullptr, window), nullptr);
    EXPECT_TRUE(reportedOnly(TOVU_NO_WINDOW_CONTEXT, "The window to share with has no context"));
    EXPECT_EQ(fakeCalls("CreateWindow"), 0);
}

class VulkanLoader : public CoreTest {
protected:
    void configureFake() override { fake.vulkanLoader = true; }
};

TEST_F(VulkanLoader, LoadedAtTheFirstVulkanCallOnlyAndReleasedAtTerminate) {
    TovuWindow* window = windowWithoutContext();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(fakeCalls("LoadModule"), 0);
    EXPECT_TRUE(tovuVulkanSupported());
    EXPECT_TRUE(tovuVulkanSupported());
    uint32_t count = 0;
    const char** names = tovuGetRequiredInstanceExtensions(&count);
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(names[0], "VK_KHR_surface");
    EXPECT_STREQ(names[1], "VK_KHR_fake_surface");
    EXPECT_EQ(callsWith({"LoadModule"}), std::vector<std::string>{kLoadLoader});
    EXPECT_TRUE(reportedNothing());
    tovuTerminate();
    EXPECT_EQ(fakeCalls("FreeModule"), 1);
    // The next initialisation looks again.
    ASSERT_TRUE(tovuInit());
    EXPECT_TRUE(tovuVulkanSupported());
    EXPECT_EQ(fakeCalls("LoadModule"), 2);
}

TEST_F(VulkanLoader, SurfaceResultsAndChecksBeforeTheBackend) {
    tovuDefaultWindowHints();
    TovuWindow* gl = tovuCreateWindow(320, 240, "GL", nullptr, nullptr);
    TovuWindow* window = windowWithoutContext();
    ASSERT_NE(window, nullptr);
    fake.calls.clear();

    VkSurfaceKHR surface = junkSurface();
    EXPECT_EQ(tovuCreateWindowSurface(someInstance(), window, nullptr, &surface), TOVU_VK_SUCCESS);
    uint64_t handle = 0;
    std::memcpy(&handle, &surface, sizeof(handle));
    EXPECT_EQ(handle, fake.surfaceHandle);

    // A failure of the backend's surface call is handed on with no surface.
    fake.surfaceResult = -1;  // VK_ERROR_OUT_OF_HOST_MEMORY
    surface = junkSurface();
    EXPECT_EQ(tovuCreateWindowSurface(someInstance(), window, nullptr, &surface), -1);
    EXPECT_TRUE(isNull(surface));
    EXPECT_EQ(fakeCalls("CreateWindowSurface:w2"), 2);

    surface = junkSurface();
    EXPECT_EQ(tovuCreateWindowSurface(someInstance(), gl, nullptr, &surface),
              TOVU_VK_ERROR_NATIVE_WINDOW_IN_USE_KHR);
    EXPECT_TRUE(isNull(surface));
    EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE,
                             "Vulkan: A window with a context cannot have a Vulkan surface"));
    EXPECT_EQ(fakeCalls("CreateWindowSurface:w1"), 0);

    EXPECT_TRUE(tovuGetPhysicalDevicePresentationSupport(someInstance(), someDevice(), 0));
    EXPECT_FALSE(tovuGetPhysicalDevicePresentationSupport(someInstance(), someDevice(), 1));
    EXPECT_EQ(callsWith({"PresentationSupport"}),
              (std::vector<std::string>{"PresentationSupport:0", "PresentationSupport:1"}));
    EXPECT_FALSE(tovuGetPhysicalDevicePresentationSupport(nullptr, someDevice(), 0));
    EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE, "Null Vulkan instance or physical device"));
    EXPECT_EQ(fakeCalls("PresentationSupport"), 2);

    // Through the loader's vkGetInstanceProcAddr.
    EXPECT_NE(tovuGetInstanceProcAddress(nullptr, "vkEnumerateInstanceExtensionProperties"),
              nullptr);
    EXPECT_NE(tovuGetInstanceProcAddress(nullptr, "vkGetInstanceProcAddr"), nullptr);
    EXPECT_EQ(tovuGetInstanceProcAddress(someInstance(), "vkCreateDevice"), nullptr);
    EXPECT_TRUE(reportedNothing());
}

class VulkanLoaderWithoutSurfaces : public CoreTest {
protected:
    void configureFake() override {
        fake.vulkanLoader = true;
        fake.vulkanExtensions = {"VK_KHR_fake_surface", "VK_EXT_debug_utils"};
    }
};

TEST_F(VulkanLoaderWithoutSurfaces, IsNotSupportedButFindsFunctions) {
    TovuWindow* window = windowWithoutContext();
    const std::string lacking =
        "Vulkan: The loader lacks the instance extensions for window surfaces";
    EXPECT_FALSE(tovuVulkanSupported());
    EXPECT_TRUE(reportedNothing());
    uint32_t count = 5;
    EXPECT_EQ(tovuGetRequiredInstanceExtensions(&count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(reportedOnly(TOVU_API_UNAVAILABLE, lacking));
    VkSurfaceKHR surface = junkSurface();
    EXPECT_EQ(tovuCreateWindowSurface(someInstance(), window, nullptr, &surface),
              TOVU_VK_ERROR_INITIALIZATION_FAILED);
    EXPECT_TRUE(isNull(surface));
    EXPECT_TRUE(reportedOnly(TOVU_API_UNAVAILABLE, lacking));
    EXPECT_FALSE(tovuGetPhysicalDevicePresentationSupport(someInstance(), someDevice(), 0));
    EXPECT_TRUE(reportedOnly(TOVU_API_UNAVAILABLE, lacking));
    EXPECT_NE(tovuGetInstanceProcAddress(nullptr, "vkEnumerateInstanceExtensionProperties"),
              nullptr);
    EXPECT_EQ(fakeCalls("CreateWindowSurface") + fakeCalls("PresentationSupport"), 0);
}

using VulkanUninitialized = CoreUninitializedTest;

TEST_F(VulkanUninitialized, EveryFunctionAnswersItsFailureValue) {
    EXPECT_FALSE(tovuVulkanSupported());
    EXPECT_TRUE(reportedOnly(TOVU_NOT_INITIALIZED, "The TOVU library is not initialized"));
    uint32_t count = 3;
    EXPECT_EQ(tovuGetRequiredInstanceExtensions(&count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(reportedOnly(TOVU_NOT_INITIALIZED, "The TOVU library is not initialized"));
    EXPECT_EQ(tovuGetInstanceProcAddress(nullptr, "vkCreateInstance"), nullptr);
    EXPECT_TRUE(reportedOnly(TOVU_NOT_INITIALIZED, "The TOVU library is not initialized"));
    EXPECT_FALSE(tovuGetPhysicalDevicePresentationSupport(someInstance(), someDevice(), 0));
    EXPECT_TRUE(reportedOnly(TOVU_NOT_INITIALIZED, "The TOVU library is not initialized"));
    VkSurfaceKHR surface = junkSurface();
    EXPECT_EQ(tovuCreateWindowSurface(someInstance(), nullptr, nullptr, &surface),
              TOVU_VK_ERROR_INITIALIZATION_FAILED);
    EXPECT_TRUE(isNull(surface));
    EXPECT_TRUE(reportedOnly(TOVU_NOT_INITIALIZED, "The TOVU library is not initialized"));
    EXPECT_EQ(fakeCalls("LoadModule"), 0);
}

}  // namespace

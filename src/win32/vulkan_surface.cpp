// Vulkan surfaces on Windows: VK_KHR_win32_surface on the window's HWND.
#include "win32/win32_internal.h"

namespace {

// Ties a window to Vulkan: names the instance extension surfaces need, asks whether a queue family
// can present, and creates the surface. Both entry points are looked up through the caller's
// instance on each call and no pointer is stored here, so one instance's function is not reused
// for another. When a lookup yields null, the error is reported and the call ends there.
constexpr const char* kWin32Surface = "VK_KHR_win32_surface";

// Handed directly to vkCreateWin32SurfaceKHR, so field order and types must match Vulkan's
// VkWin32SurfaceCreateInfoKHR.
struct Win32SurfaceCreateInfo {
    int32_t sType;
    const void* pNext;
    uint32_t flags;
    HINSTANCE hinstance;
    HWND hwnd;
};

typedef TovuVkResult(TOVU_VK_CALL* CreateWin32SurfaceFun)(VkInstance, const Win32SurfaceCreateInfo*,
                                                          const VkAllocationCallbacks*,
                                                          VkSurfaceKHR*);
typedef TovuVkBool32(TOVU_VK_CALL* Win32PresentationSupportFun)(VkPhysicalDevice, uint32_t);

void reportMissing(void) {
    _tovuInputError(TOVU_API_UNAVAILABLE, "Win32: The Vulkan instance lacks %s", kWin32Surface);
}

}  // namespace

const char* _tovuPlatformGetVulkanSurfaceExtension(void) {
    return _tovuVulkanOffers(kWin32Surface) ? kWin32Surface : nullptr;
}

int _tovuPlatformGetPhysicalDevicePresentationSupport(VkInstance instance, VkPhysicalDevice device,
                                                      uint32_t queuefamily) {
    auto supported = reinterpret_cast<Win32PresentationSupportFun>(
        _tovuVulkanInstanceFunction(instance, "vkGetPhysicalDeviceWin32PresentationSupportKHR"));
    // A missing function gives the same 0 as a device that cannot present; only the reported error
    // tells them apart.
    if (!supported) {
        reportMissing();
        return false;
    }
    return supported(device, queuefamily);
}

TovuVkResult _tovuPlatformCreateWindowSurface(VkInstance instance, TovuWindow* window,
                                              const VkAllocationCallbacks* allocator,
                                              VkSurfaceKHR* surface) {
    auto create = reinterpret_cast<CreateWin32SurfaceFun>(
        _tovuVulkanInstanceFunction(instance, "vkCreateWin32SurfaceKHR"));
    if (!create) {
        reportMissing();
        return TOVU_VK_ERROR_EXTENSION_NOT_PRESENT;
    }
    // The empty braces leave pNext null and flags zero, as Vulkan expects when no structure is
    // chained.
    Win32SurfaceCreateInfo info{};
    info.sType = TOVU_VK_STRUCTURE_TYPE_WIN32_SURFACE_CREATE_INFO_KHR;
    // The module the window class was registered with.
    info.hinstance = GetModuleHandleW(nullptr);
    info.hwnd = window->win32.handle;
    const TovuVkResult result = create(instance, &info, allocator, surface);
    // Besides raising the library error, the caller still gets Vulkan's own code unchanged.
    if (result != TOVU_VK_SUCCESS)
        _tovuInputError(TOVU_PLATFORM_ERROR,
                        "Win32: Failed to create a Vulkan surface (TovuVkResult %d)",
                        static_cast<int>(result));
    return result;
}

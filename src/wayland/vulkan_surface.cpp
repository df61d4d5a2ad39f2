// Vulkan surfaces on Wayland: VK_KHR_wayland_surface on the window's wl_surface. The driver
// attaches and commits the swapchain's buffers itself; the library draws nothing into it.
#include "wayland/wayland_internal.h"

namespace {

// Both the name asked of the Vulkan loader and the one put into the error messages below, so the
// two cannot drift apart.
constexpr const char* kWaylandSurface = "VK_KHR_wayland_surface";

// The driver reads this through a pointer as its own VkWaylandSurfaceCreateInfoKHR, so field order
// and widths must match it. With 8-byte pointers the fields sit at offsets 0, 8, 16, 24 and 32,
// padding included.
struct WaylandSurfaceCreateInfo {
    int32_t sType;
    const void* pNext;
    uint32_t flags;
    wl_display* display;
    wl_surface* surface;
};

typedef TovuVkResult(TOVU_VK_CALL* CreateWaylandSurfaceFun)(VkInstance,
                                                            const WaylandSurfaceCreateInfo*,
                                                            const VkAllocationCallbacks*,
                                                            VkSurfaceKHR*);
typedef TovuVkBool32(TOVU_VK_CALL* WaylandPresentationSupportFun)(VkPhysicalDevice, uint32_t,
                                                                  wl_display*);

}  // namespace

const char* _tovuWaylandGetVulkanSurfaceExtension(void) {
    return _tovuVulkanOffers(kWaylandSurface) ? kWaylandSurface : nullptr;
}

// A zero answer has two causes: the entry point is missing, which also reports an error, or the
// driver says this queue family cannot present to the display, which reports nothing.
int _tovuWaylandGetPhysicalDevicePresentationSupport(VkInstance instance, VkPhysicalDevice device,
                                                     uint32_t queuefamily) {
    auto supported = reinterpret_cast<WaylandPresentationSupportFun>(
        _tovuVulkanInstanceFunction(instance, "vkGetPhysicalDeviceWaylandPresentationSupportKHR"));
    if (!supported) {
        _tovuInputError(TOVU_API_UNAVAILABLE, "Wayland: The Vulkan instance lacks %s",
                        kWaylandSurface);
        return false;
    }
    return supported(device, queuefamily, _tovu.wl.display);
}

TovuVkResult _tovuWaylandCreateWindowSurface(VkInstance instance, TovuWindow* window,
                                             const VkAllocationCallbacks* allocator,
                                             VkSurfaceKHR* surface) {
    // Looked up per instance: an instance created without the surface extension yields no
    // function. `*surface` is then left unwritten here.
    auto create = reinterpret_cast<CreateWaylandSurfaceFun>(
        _tovuVulkanInstanceFunction(instance, "vkCreateWaylandSurfaceKHR"));
    if (!create) {
        _tovuInputError(TOVU_API_UNAVAILABLE, "Wayland: The Vulkan instance lacks %s",
                        kWaylandSurface);
        return TOVU_VK_ERROR_EXTENSION_NOT_PRESENT;
    }
    // Zeroing leaves `pNext` null and `flags` 0, which Vulkan requires as no flags are defined.
    WaylandSurfaceCreateInfo info{};
    info.sType = TOVU_VK_STRUCTURE_TYPE_WAYLAND_SURFACE_CREATE_INFO_KHR;
    info.display = _tovu.wl.display;
    info.surface = window->wl.surface;
    const TovuVkResult result = create(instance, &info, allocator, surface);
    // The error is reported in addition: the caller still gets the driver's own result code.
    if (result != TOVU_VK_SUCCESS)
        _tovuInputError(TOVU_PLATFORM_ERROR,
                        "Wayland: Failed to create a Vulkan surface (TovuVkResult %d)",
                        static_cast<int>(result));
    return result;
}

// Vulkan surfaces on X11: VK_KHR_xcb_surface on the display's XCB connection (through
// libX11-xcb, loaded when first needed) where the loader offers it, else VK_KHR_xlib_surface.
// A window without a context has the screen's default visual, so presentation support is asked
// about that visual.
#include "x11/x11_internal.h"

#include <cstring>

namespace {

// Picks the surface extension for an X11 display, then answers presentation queries and creates
// surfaces through that same choice. The choice lives in _tovu.vk.extensions[1], and both later
// steps branch on it, so it must be settled before either runs. Each step looks up its entry point
// from the caller's instance and reports an error when the lookup gives null. The XCB path also
// shares a connection cached in _tovu.vk, which is fetched once from the library's display.
constexpr const char* kXcbSurface = "VK_KHR_xcb_surface";
constexpr const char* kXlibSurface = "VK_KHR_xlib_surface";

typedef struct xcb_connection_t xcb_connection_t;
typedef xcb_connection_t* (*XGetXCBConnectionFun)(Display*);

// Vulkan reads this through a pointer, so field order and widths must match its own declaration of
// the structure. The window is 32 bits wide here, while Xlib's Window is an unsigned long.
struct XcbSurfaceCreateInfo {
    int32_t sType;
    const void* pNext;
    uint32_t flags;
    xcb_connection_t* connection;
    uint32_t window;
};
struct XlibSurfaceCreateInfo {
    int32_t sType;
    const void* pNext;
    uint32_t flags;
    Display* dpy;
    Window window;
};

typedef TovuVkResult(TOVU_VK_CALL* CreateXcbSurfaceFun)(VkInstance, const XcbSurfaceCreateInfo*,
                                                        const VkAllocationCallbacks*,
                                                        VkSurfaceKHR*);
typedef TovuVkResult(TOVU_VK_CALL* CreateXlibSurfaceFun)(VkInstance, const XlibSurfaceCreateInfo*,
                                                         const VkAllocationCallbacks*,
                                                         VkSurfaceKHR*);
typedef TovuVkBool32(TOVU_VK_CALL* XcbPresentationSupportFun)(VkPhysicalDevice, uint32_t,
                                                              xcb_connection_t*, uint32_t);
typedef TovuVkBool32(TOVU_VK_CALL* XlibPresentationSupportFun)(VkPhysicalDevice, uint32_t, Display*,
                                                               VisualID);

// The XCB connection under the library's display, or null without libX11-xcb.
xcb_connection_t* xcbConnection(void) {
    TovuLibraryVulkan& vk = _tovu.vk;
    // A failed load leaves surfaceModule null, so the next call tries again. Once the module is
    // loaded, the result is kept even when the symbol was missing, and later calls then return
    // null without another lookup.
    if (!vk.surfaceModule) {
        vk.surfaceModule = _tovuPlatformLoadModule("libX11-xcb.so.1");
        if (!vk.surfaceModule) return nullptr;
        auto get = reinterpret_cast<XGetXCBConnectionFun>(
            _tovuPlatformGetModuleSymbol(vk.surfaceModule, "XGetXCBConnection"));
        // The connection belongs to the Display and ends with it, so it must not be disconnected
        // separately.
        vk.surfaceConnection = get ? get(_tovu.x11.display) : nullptr;
    }
    return static_cast<xcb_connection_t*>(vk.surfaceConnection);
}

bool usesXcb(void) {
    // Compares addresses, not text: this is true only if extensions[1] holds the very pointer that
    // _tovuX11GetVulkanSurfaceExtension returned, not a copy of the name.
    return _tovu.vk.extensions[1] == kXcbSurface;
}

void reportMissing(void) {
    _tovuInputError(TOVU_API_UNAVAILABLE, "X11: The Vulkan instance lacks %s",
                    _tovu.vk.extensions[1]);
}

}  // namespace

const char* _tovuX11GetVulkanSurfaceExtension(void) {
    // The loader is asked first, so libX11-xcb is not loaded for an extension that could not be
    // used. Without a connection the choice falls through to Xlib.
    if (_tovuVulkanOffers(kXcbSurface) && xcbConnection()) return kXcbSurface;
    if (_tovuVulkanOffers(kXlibSurface)) return kXlibSurface;
    return nullptr;
}

int _tovuX11GetPhysicalDevicePresentationSupport(VkInstance instance, VkPhysicalDevice device,
                                                 uint32_t queuefamily) {
    Display* display = _tovu.x11.display;
    const VisualID visual = XVisualIDFromVisual(DefaultVisual(display, _tovu.x11.screen));
    if (usesXcb()) {
        auto supported = reinterpret_cast<XcbPresentationSupportFun>(
            _tovuVulkanInstanceFunction(instance, "vkGetPhysicalDeviceXcbPresentationSupportKHR"));
        if (!supported) {
            reportMissing();
            // The caller gets the same 0 as for a queue family that cannot present; only the
            // reported error tells the two apart.
            return false;
        }
        // X resource and visual ids fit in 32 bits, so narrowing the unsigned long loses nothing.
        return supported(device, queuefamily, xcbConnection(), static_cast<uint32_t>(visual));
    }
    auto supported = reinterpret_cast<XlibPresentationSupportFun>(
        _tovuVulkanInstanceFunction(instance, "vkGetPhysicalDeviceXlibPresentationSupportKHR"));
    if (!supported) {
        reportMissing();
        return false;
    }
    return supported(device, queuefamily, display, visual);
}

TovuVkResult _tovuX11CreateWindowSurface(VkInstance instance, TovuWindow* window,
                                         const VkAllocationCallbacks* allocator,
                                         VkSurfaceKHR* surface) {
    TovuVkResult result;
    if (usesXcb()) {
        auto create = reinterpret_cast<CreateXcbSurfaceFun>(
            _tovuVulkanInstanceFunction(instance, "vkCreateXcbSurfaceKHR"));
        if (!create) {
            reportMissing();
            return TOVU_VK_ERROR_EXTENSION_NOT_PRESENT;
        }
        // Zeroing leaves pNext null and flags 0, the values Vulkan expects when nothing extends
        // the structure.
        XcbSurfaceCreateInfo info{};
        info.sType = TOVU_VK_STRUCTURE_TYPE_XCB_SURFACE_CREATE_INFO_KHR;
        info.connection = xcbConnection();
        info.window = static_cast<uint32_t>(window->x11.handle);
        result = create(instance, &info, allocator, surface);
    } else {
        auto create = reinterpret_cast<CreateXlibSurfaceFun>(
            _tovuVulkanInstanceFunction(instance, "vkCreateXlibSurfaceKHR"));
        if (!create) {
            reportMissing();
            return TOVU_VK_ERROR_EXTENSION_NOT_PRESENT;
        }
        XlibSurfaceCreateInfo info{};
        info.sType = TOVU_VK_STRUCTURE_TYPE_XLIB_SURFACE_CREATE_INFO_KHR;
        info.dpy = _tovu.x11.display;
        info.window = window->x11.handle;
        result = create(instance, &info, allocator, surface);
    }
    // A missing entry point has already returned above with its own report, so this reports only
    // what the create call itself answered.
    if (result != TOVU_VK_SUCCESS)
        _tovuInputError(TOVU_PLATFORM_ERROR,
                        "X11: Failed to create a Vulkan surface (TovuVkResult %d)",
                        static_cast<int>(result));
    return result;
}

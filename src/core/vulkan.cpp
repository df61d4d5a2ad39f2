// Vulkan: the loader found when first needed, the instance extensions the backend's surfaces
// need, and the checks before the backend makes a surface or answers presentation support.
#include "internal.h"

#include <cstring>

#if defined(_WIN32)
// Finds the Vulkan loader at run time and puts the exported Vulkan calls on top of it. The first
// call that needs the loader probes it and stores the outcome in _tovu.vk; later calls read that
// state until termination clears it. Looking up functions needs only the loader, while the
// extension list, presentation support and surface creation also need the surface extensions. The
// last two then hand the work to the backend.
constexpr const char* kLoaderName = "vulkan-1.dll";
#else
constexpr const char* kLoaderName = "libvulkan.so.1";
#endif

constexpr const char* kSurfaceExtension = "VK_KHR_surface";

// Loads the loader and reads its instance extensions, once per initialisation. False when it
// is missing or unusable; `reportError` says why through the error callback.
static bool loadLoader(bool reportError) {
    TovuLibraryVulkan& vk = _tovu.vk;
    if (!vk.probed) {
        // Set before the attempt, so a failure is remembered too: later calls skip the search and
        // go straight to the check at the end.
        vk.probed = true;
        vk.loader = _tovuPlatformLoadModule(kLoaderName);
        if (vk.loader) {
            vk.GetInstanceProcAddr = reinterpret_cast<TovuVkGetInstanceProcAddrFun>(
                _tovuPlatformGetModuleSymbol(vk.loader, "vkGetInstanceProcAddr"));
        }
        if (vk.GetInstanceProcAddr) {
            // This function is looked up with a null instance because it must be callable before
            // any instance exists.
            auto enumerate = reinterpret_cast<TovuVkEnumerateInstanceExtensionPropertiesFun>(
                vk.GetInstanceProcAddr(nullptr, "vkEnumerateInstanceExtensionProperties"));
            // Asked twice: first with no array for the number of entries, then with an array of
            // that size. An answer of zero skips the allocation and leaves nothing offered.
            uint32_t count = 0;
            if (enumerate && enumerate(nullptr, &count, nullptr) == TOVU_VK_SUCCESS && count) {
                vk.offered = static_cast<TovuVkExtensionProperties*>(
                    _tovuCalloc(count, sizeof(TovuVkExtensionProperties)));
                const TovuVkResult result = enumerate(nullptr, &count, vk.offered);
                // The second call rewrites count to the entries actually written: if 12 were
                // announced and 10 written, 10 are kept. An incomplete result means the list
                // outgrew the array, yet the written entries are valid. Any other result counts as
                // 0, so the array is never searched.
                vk.offeredCount =
                    result == TOVU_VK_SUCCESS || result == TOVU_VK_INCOMPLETE ? count : 0;
            }
            const char* platform = _tovuPlatformGetVulkanSurfaceExtension();
            // The search reads offered and offeredCount, so both must be filled in before this
            // point. The backend's own extension is only tested for null here, not looked up in
            // the offered list.
            if (_tovuVulkanOffers(kSurfaceExtension) && platform) {
                vk.extensions[0] = kSurfaceExtension;
                // Only the pointer is kept, so the backend's string must stay valid as long as
                // this state is in use.
                vk.extensions[1] = platform;
                vk.available = true;
            }
        }
    }
    // Outside the probing block, so each reporting call raises the error again, even though the
    // search ran only once. A loader handle without the entry point selects the first message, no
    // handle the second.
    if (!vk.GetInstanceProcAddr) {
        if (reportError) {
            _tovuInputError(TOVU_API_UNAVAILABLE,
                            vk.loader ? "Vulkan: %s lacks vkGetInstanceProcAddr"
                                      : "Vulkan: Failed to load the loader %s",
                            kLoaderName);
        }
        return false;
    }
    return true;
}

// The loader found and offering both surface extensions.
static bool requireSupport(void) {
    if (!loadLoader(true)) return false;
    if (!_tovu.vk.available) {
        _tovuInputError(TOVU_API_UNAVAILABLE,
                        "Vulkan: The loader lacks the instance extensions for window surfaces");
        return false;
    }
    return true;
}

// Compares whole names, one by one. Before probing, or after a failed enumeration, offeredCount is
// 0 and the answer is false.
bool _tovuVulkanOffers(const char* extension) {
    for (uint32_t i = 0; i < _tovu.vk.offeredCount; i++)
        if (std::strcmp(_tovu.vk.offered[i].extensionName, extension) == 0) return true;
    return false;
}

// Neither loads the loader nor reports an error: until loadLoader has found the entry point, the
// answer is null.
TovuVkVoidFunction _tovuVulkanInstanceFunction(VkInstance instance, const char* name) {
    return _tovu.vk.GetInstanceProcAddr ? _tovu.vk.GetInstanceProcAddr(instance, name) : nullptr;
}

void _tovuTerminateVulkan(void) {
    TovuLibraryVulkan& vk = _tovu.vk;
    _tovuFree(vk.offered);
    _tovuPlatformFreeModule(vk.surfaceModule);
    _tovuPlatformFreeModule(vk.loader);
    // Comes last, since it wipes the handles released above. It also clears probed, so the next
    // initialisation searches afresh, and the extension array handed to the application, which
    // lives in this struct.
    vk = TovuLibraryVulkan{};
}

extern "C" TOVUAPI int tovuVulkanSupported(void) {
    _TOVU_REQUIRE_INIT_OR_RETURN(0);
    // Passes false because a missing loader is an ordinary answer to this question, not an error.
    // A loader without the surface extensions also gives 0.
    return loadLoader(false) && _tovu.vk.available;
}

extern "C" TOVUAPI const char** tovuGetRequiredInstanceExtensions(uint32_t* count) {
    if (count) *count = 0;
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);
    if (!count) {
        _tovuInputError(TOVU_INVALID_VALUE, "Null extension count");
        return nullptr;
    }
    if (!requireSupport()) return nullptr;
    *count = 2;
    // The array belongs to the library and the caller must not free it. Its two entries were set
    // together with available, which requireSupport has just checked.
    return _tovu.vk.extensions;
}

extern "C" TOVUAPI TovuVKProc tovuGetInstanceProcAddress(VkInstance instance,
                                                         const char* procname) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);
    if (!procname) {
        _tovuInputError(TOVU_INVALID_VALUE, "Null function name");
        return nullptr;
    }
    // Only the loader is required, not the surface extensions, so functions can be looked up even
    // where no window surface could be made. Success also guarantees that the pointer called next
    // is not null.
    if (!loadLoader(true)) return nullptr;
    TovuVkVoidFunction proc = _tovu.vk.GetInstanceProcAddr(instance, procname);
    // Loaders before Vulkan 1.2 answer null for vkGetInstanceProcAddr itself without an
    // instance; the exported one is the same function.
    if (!proc && std::strcmp(procname, "vkGetInstanceProcAddr") == 0)
        proc = reinterpret_cast<TovuVkVoidFunction>(_tovu.vk.GetInstanceProcAddr);
    return reinterpret_cast<TovuVKProc>(proc);
}

extern "C" TOVUAPI int tovuGetPhysicalDevicePresentationSupport(VkInstance instance,
                                                                VkPhysicalDevice device,
                                                                uint32_t queuefamily) {
    _TOVU_REQUIRE_INIT_OR_RETURN(0);
    if (!instance || !device) {
        _tovuInputError(TOVU_INVALID_VALUE, "Null Vulkan instance or physical device");
        return 0;
    }
    if (!requireSupport()) return 0;
    // Any nonzero backend answer becomes 1. A 0 can mean either no support or a failed check
    // above; only the latter has raised an error here.
    return _tovuPlatformGetPhysicalDevicePresentationSupport(instance, device, queuefamily) ? 1 : 0;
}

extern "C" TOVUAPI TovuVkResult tovuCreateWindowSurface(VkInstance instance, TovuWindow* window,
                                                        const VkAllocationCallbacks* allocator,
                                                        VkSurfaceKHR* surface) {
    // Cleared before the first check, so every early return leaves a null handle instead of
    // whatever the caller's variable held.
    if (surface) *surface = VkSurfaceKHR{};
    _TOVU_REQUIRE_INIT_OR_RETURN(TOVU_VK_ERROR_INITIALIZATION_FAILED);
    if (!instance || !window || !surface) {
        _tovuInputError(TOVU_INVALID_VALUE, "Null Vulkan instance, window or surface");
        return TOVU_VK_ERROR_INITIALIZATION_FAILED;
    }
    if (!requireSupport()) return TOVU_VK_ERROR_INITIALIZATION_FAILED;
    // Tested after requireSupport, so on a system without Vulkan the missing support is reported
    // first, whatever kind of window was passed.
    if (!window->noContext) {
        _tovuInputError(TOVU_INVALID_VALUE,
                        "Vulkan: A window with a context cannot have a Vulkan surface");
        return TOVU_VK_ERROR_NATIVE_WINDOW_IN_USE_KHR;
    }
    const TovuVkResult result =
        _tovuPlatformCreateWindowSurface(instance, window, allocator, surface);
    // Cleared a second time because the backend was given the caller's pointer and may have
    // written to it before failing. The backend's own result code is returned unchanged.
    if (result != TOVU_VK_SUCCESS) *surface = VkSurfaceKHR{};
    return result;
}

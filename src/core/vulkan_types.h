// The few Vulkan types, values and entry-point types the library uses, declared here so that it
// builds without any Vulkan header. The handle typedefs are those of the Vulkan headers (an
// application's translation unit may repeat them); the other names carry the library's prefix.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define TOVU_VK_CALL __stdcall
#else
#define TOVU_VK_CALL
#endif

typedef struct VkInstance_T* VkInstance;
typedef struct VkPhysicalDevice_T* VkPhysicalDevice;
// Non-dispatchable handles are pointers where pointers have 64 bits, 64-bit integers elsewhere.
#if UINTPTR_MAX == UINT64_MAX
typedef struct VkSurfaceKHR_T* VkSurfaceKHR;
#else
typedef uint64_t VkSurfaceKHR;
#endif
typedef struct VkAllocationCallbacks VkAllocationCallbacks;
typedef int32_t TovuVkResult;
typedef uint32_t TovuVkBool32;

enum : TovuVkResult {
    TOVU_VK_SUCCESS = 0,
    TOVU_VK_INCOMPLETE = 5,
    TOVU_VK_ERROR_INITIALIZATION_FAILED = -3,
    TOVU_VK_ERROR_EXTENSION_NOT_PRESENT = -7,
    TOVU_VK_ERROR_NATIVE_WINDOW_IN_USE_KHR = -1000000001,
};

// VkStructureType values of the platform surface create-info records.
enum : int32_t {
    TOVU_VK_STRUCTURE_TYPE_XLIB_SURFACE_CREATE_INFO_KHR = 1000004000,
    TOVU_VK_STRUCTURE_TYPE_XCB_SURFACE_CREATE_INFO_KHR = 1000005000,
    TOVU_VK_STRUCTURE_TYPE_WAYLAND_SURFACE_CREATE_INFO_KHR = 1000006000,
    TOVU_VK_STRUCTURE_TYPE_WIN32_SURFACE_CREATE_INFO_KHR = 1000009000,
};

struct TovuVkExtensionProperties {
    char extensionName[256];
    uint32_t specVersion;
};

typedef void(TOVU_VK_CALL* TovuVkVoidFunction)(void);
typedef TovuVkVoidFunction(TOVU_VK_CALL* TovuVkGetInstanceProcAddrFun)(VkInstance instance,
                                                                       const char* name);
typedef TovuVkResult(TOVU_VK_CALL* TovuVkEnumerateInstanceExtensionPropertiesFun)(
    const char* layer, uint32_t* count, TovuVkExtensionProperties* properties);

// What the library keeps of Vulkan between the first Vulkan call and tovuTerminate.
struct TovuLibraryVulkan {
    bool probed;     // the loader was looked for (found or not)
    bool available;  // found, with both surface extensions
    void* loader;
    TovuVkGetInstanceProcAddrFun GetInstanceProcAddr;
    TovuVkExtensionProperties* offered;  // the loader's instance extensions
    uint32_t offeredCount;
    const char* extensions[2];  // VK_KHR_surface and the backend's surface extension
    // A library the backend's surfaces need (libX11-xcb on X11) and what it answered (the XCB
    // connection), released with the loader.
    void* surfaceModule;
    void* surfaceConnection;
};

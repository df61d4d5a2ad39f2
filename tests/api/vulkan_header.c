/* The Vulkan part of the public header in each include order, as strict C99 and (through
 * vulkan_header_cxx11.cpp) C++11: tovu.h alone, which needs and pulls in no Vulkan header and
 * declares only the functions without Vulkan types; the Vulkan header first; tovu.h first and
 * again after the Vulkan header; the core header (vulkan_core.h) first. The functions are taken
 * into pointers of their exact types. */
/* clang-format off: the order of the inclusions is what is checked */
#if TOVU_VULKAN_ORDER == 1
#include <tovu/tovu.h>
#if defined(VK_VERSION_1_0) || defined(TOVU_VULKAN_DECLARED)
#error "tovu.h alone pulled in or declared Vulkan"
#endif
#define TOVU_CHECK_NAME tovuVulkanCheckAlone
#elif TOVU_VULKAN_ORDER == 2
#include <vulkan/vulkan.h>
#include <tovu/tovu.h>
#define TOVU_CHECK_NAME tovuVulkanCheckVulkanFirst
#elif TOVU_VULKAN_ORDER == 3
#include <tovu/tovu.h>
#include <vulkan/vulkan.h>
#include <tovu/tovu.h>
#define TOVU_CHECK_NAME tovuVulkanCheckAgain
#elif TOVU_VULKAN_ORDER == 4
#include <vulkan/vulkan_core.h>
#include <tovu/tovu.h>
#include <tovu/tovu_native.h>
#define TOVU_CHECK_NAME tovuVulkanCheckCoreFirst
#endif
/* clang-format on */

#if !defined(TOVU_HAS_VULKAN) || TOVU_NO_API != 0 || TOVU_NO_WINDOW_CONTEXT != 0x0001000C
#error "the Vulkan tokens are missing or wrong"
#endif

#ifdef __cplusplus
#define TOVU_CHECK_FUNCTION(name) name##Cxx
#else
#define TOVU_CHECK_FUNCTION(name) name##C
#endif
#define TOVU_CHECK_EXPAND(name) TOVU_CHECK_FUNCTION(name)

int TOVU_CHECK_EXPAND(TOVU_CHECK_NAME)(void);
int TOVU_CHECK_EXPAND(TOVU_CHECK_NAME)(void) {
    int (*supported)(void) = tovuVulkanSupported;
    const char** (*extensions)(uint32_t*) = tovuGetRequiredInstanceExtensions;
    int present = (supported != 0) + (extensions != 0);
#if TOVU_VULKAN_ORDER != 1
    {
        TovuVKProc (*proc)(VkInstance, const char*) = tovuGetInstanceProcAddress;
        int (*presentation)(VkInstance, VkPhysicalDevice, uint32_t) =
            tovuGetPhysicalDevicePresentationSupport;
        VkResult (*surface)(VkInstance, TovuWindow*, const VkAllocationCallbacks*,
                            VkSurfaceKHR*) = tovuCreateWindowSurface;
        present += (proc != 0) + (presentation != 0) + (surface != 0);
    }
#endif
    return present;
}

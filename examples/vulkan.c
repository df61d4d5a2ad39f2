/* vulkan: one triangle drawn with Vulkan in a window without a context.
 *
 *   vulkan                       run until the window is closed (or Escape)
 *   vulkan --frames N            draw N frames, resizing the window half-way, check the pixels
 *                                of a frame before and after the resize, exit
 *   vulkan --frames N --validate the same with the Khronos validation layer, failing on any
 *                                message it reports
 *
 * The window is created with TOVU_CLIENT_API set to TOVU_NO_API; tovu names the instance
 * extensions its surfaces need and makes the surface. Every Vulkan function is found through
 * tovuGetInstanceProcAddress, so the program is not linked with the Vulkan loader. The swapchain
 * has the window's framebuffer size and is made again when that changes and whenever Vulkan
 * calls it out of date. The shaders are SPIR-V words made by glslangValidator from the GLSL in
 * the comments above them.
 */
#define VK_NO_PROTOTYPES
#include <vulkan/vulkan.h>
/* After the Vulkan header: declares the functions with Vulkan types as well. */
#include <tovu/tovu.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* #version 450
 * const vec2 corners[3] = vec2[](vec2(0.0, -0.5), vec2(0.5, 0.5), vec2(-0.5, 0.5));
 * void main() { gl_Position = vec4(corners[gl_VertexIndex], 0.0, 1.0); } */
static const uint32_t vertexWords[] = {
    0x07230203, 0x00010000, 0x0008000b, 0x00000028, 0x00000000, 0x00020011, 0x00000001, 0x0006000b,
    0x00000001, 0x4c534c47, 0x6474732e, 0x3035342e, 0x00000000, 0x0003000e, 0x00000000, 0x00000001,
    0x0007000f, 0x00000000, 0x00000004, 0x6e69616d, 0x00000000, 0x0000000d, 0x0000001b, 0x00030003,
    0x00000002, 0x000001c2, 0x00040005, 0x00000004, 0x6e69616d, 0x00000000, 0x00060005, 0x0000000b,
    0x505f6c67, 0x65567265, 0x78657472, 0x00000000, 0x00060006, 0x0000000b, 0x00000000, 0x505f6c67,
    0x7469736f, 0x006e6f69, 0x00070006, 0x0000000b, 0x00000001, 0x505f6c67, 0x746e696f, 0x657a6953,
    0x00000000, 0x00070006, 0x0000000b, 0x00000002, 0x435f6c67, 0x4470696c, 0x61747369, 0x0065636e,
    0x00070006, 0x0000000b, 0x00000003, 0x435f6c67, 0x446c6c75, 0x61747369, 0x0065636e, 0x00030005,
    0x0000000d, 0x00000000, 0x00060005, 0x0000001b, 0x565f6c67, 0x65747265, 0x646e4978, 0x00007865,
    0x00050005, 0x0000001e, 0x65646e69, 0x6c626178, 0x00000065, 0x00050048, 0x0000000b, 0x00000000,
    0x0000000b, 0x00000000, 0x00050048, 0x0000000b, 0x00000001, 0x0000000b, 0x00000001, 0x00050048,
    0x0000000b, 0x00000002, 0x0000000b, 0x00000003, 0x00050048, 0x0000000b, 0x00000003, 0x0000000b,
    0x00000004, 0x00030047, 0x0000000b, 0x00000002, 0x00040047, 0x0000001b, 0x0000000b, 0x0000002a,
    0x00020013, 0x00000002, 0x00030021, 0x00000003, 0x00000002, 0x00030016, 0x00000006, 0x00000020,
    0x00040017, 0x00000007, 0x00000006, 0x00000004, 0x00040015, 0x00000008, 0x00000020, 0x00000000,
    0x0004002b, 0x00000008, 0x00000009, 0x00000001, 0x0004001c, 0x0000000a, 0x00000006, 0x00000009,
    0x0006001e, 0x0000000b, 0x00000007, 0x00000006, 0x0000000a, 0x0000000a, 0x00040020, 0x0000000c,
    0x00000003, 0x0000000b, 0x0004003b, 0x0000000c, 0x0000000d, 0x00000003, 0x00040015, 0x0000000e,
    0x00000020, 0x00000001, 0x0004002b, 0x0000000e, 0x0000000f, 0x00000000, 0x00040017, 0x00000010,
    0x00000006, 0x00000002, 0x0004002b, 0x00000008, 0x00000011, 0x00000003, 0x0004001c, 0x00000012,
    0x00000010, 0x00000011, 0x0004002b, 0x00000006, 0x00000013, 0x00000000, 0x0004002b, 0x00000006,
    0x00000014, 0xbf000000, 0x0005002c, 0x00000010, 0x00000015, 0x00000013, 0x00000014, 0x0004002b,
    0x00000006, 0x00000016, 0x3f000000, 0x0005002c, 0x00000010, 0x00000017, 0x00000016, 0x00000016,
    0x0005002c, 0x00000010, 0x00000018, 0x00000014, 0x00000016, 0x0006002c, 0x00000012, 0x00000019,
    0x00000015, 0x00000017, 0x00000018, 0x00040020, 0x0000001a, 0x00000001, 0x0000000e, 0x0004003b,
    0x0000001a, 0x0000001b, 0x00000001, 0x00040020, 0x0000001d, 0x00000007, 0x00000012, 0x00040020,
    0x0000001f, 0x00000007, 0x00000010, 0x0004002b, 0x00000006, 0x00000022, 0x3f800000, 0x00040020,
    0x00000026, 0x00000003, 0x00000007, 0x00050036, 0x00000002, 0x00000004, 0x00000000, 0x00000003,
    0x000200f8, 0x00000005, 0x0004003b, 0x0000001d, 0x0000001e, 0x00000007, 0x0004003d, 0x0000000e,
    0x0000001c, 0x0000001b, 0x0003003e, 0x0000001e, 0x00000019, 0x00050041, 0x0000001f, 0x00000020,
    0x0000001e, 0x0000001c, 0x0004003d, 0x00000010, 0x00000021, 0x00000020, 0x00050051, 0x00000006,
    0x00000023, 0x00000021, 0x00000000, 0x00050051, 0x00000006, 0x00000024, 0x00000021, 0x00000001,
    0x00070050, 0x00000007, 0x00000025, 0x00000023, 0x00000024, 0x00000013, 0x00000022, 0x00050041,
    0x00000026, 0x00000027, 0x0000000d, 0x0000000f, 0x0003003e, 0x00000027, 0x00000025, 0x000100fd,
    0x00010038};
/* #version 450
 * layout(location = 0) out vec4 colour;
 * void main() { colour = vec4(1.0, 0.8, 0.0, 1.0); } */
static const uint32_t fragmentWords[] = {
    0x07230203, 0x00010000, 0x0008000b, 0x0000000e, 0x00000000, 0x00020011, 0x00000001, 0x0006000b,
    0x00000001, 0x4c534c47, 0x6474732e, 0x3035342e, 0x00000000, 0x0003000e, 0x00000000, 0x00000001,
    0x0006000f, 0x00000004, 0x00000004, 0x6e69616d, 0x00000000, 0x00000009, 0x00030010, 0x00000004,
    0x00000007, 0x00030003, 0x00000002, 0x000001c2, 0x00040005, 0x00000004, 0x6e69616d, 0x00000000,
    0x00040005, 0x00000009, 0x6f6c6f63, 0x00007275, 0x00040047, 0x00000009, 0x0000001e, 0x00000000,
    0x00020013, 0x00000002, 0x00030021, 0x00000003, 0x00000002, 0x00030016, 0x00000006, 0x00000020,
    0x00040017, 0x00000007, 0x00000006, 0x00000004, 0x00040020, 0x00000008, 0x00000003, 0x00000007,
    0x0004003b, 0x00000008, 0x00000009, 0x00000003, 0x0004002b, 0x00000006, 0x0000000a, 0x3f800000,
    0x0004002b, 0x00000006, 0x0000000b, 0x3f4ccccd, 0x0004002b, 0x00000006, 0x0000000c, 0x00000000,
    0x0007002c, 0x00000007, 0x0000000d, 0x0000000a, 0x0000000b, 0x0000000c, 0x0000000a, 0x00050036,
    0x00000002, 0x00000004, 0x00000000, 0x00000003, 0x000200f8, 0x00000005, 0x0003003e, 0x00000009,
    0x0000000d, 0x000100fd, 0x00010038};
/* The colours those and the clear give, as 0xRRGGBB in a UNORM image. */
#define TRIANGLE_RGB 0xFFCC00ul
/* In fractions of 255, 0x33 is 51 and gives 0.2, and 0x66 is 102 and gives 0.4. recordFrame clears
   with those values and checkFrame compares the bytes read back for equality, so changing this
   constant changes both sides together. TRIANGLE_RGB has no such link: it must be kept in step by
   hand with the colour in the fragment shader, where 0.8 times 255 is 204, or 0xCC. */
#define CLEAR_RGB 0x003366ul

/* The functions that are looked up through the instance, written as a list that takes a macro. It
   is expanded once to declare the pointers and once in createInstance to load them, so a name
   added here gets both. vkGetDeviceProcAddr has to be in this list because createDevice loads the
   other list through it. */
#define INSTANCE_FUNCTIONS(X)                    \
    X(vkDestroyInstance)                         \
    X(vkEnumeratePhysicalDevices)                \
    X(vkGetPhysicalDeviceQueueFamilyProperties)  \
    X(vkGetPhysicalDeviceMemoryProperties)       \
    X(vkGetPhysicalDeviceSurfaceSupportKHR)      \
    X(vkGetPhysicalDeviceSurfaceCapabilitiesKHR) \
    X(vkGetPhysicalDeviceSurfaceFormatsKHR)      \
    X(vkDestroySurfaceKHR)                       \
    X(vkCreateDevice)                            \
    X(vkGetDeviceProcAddr)
/* The functions that are looked up through the device once it exists. Until createDevice has
   expanded this list their pointers are null, so nothing here may be called before that. */
#define DEVICE_FUNCTIONS(X)          \
    X(vkDestroyDevice)               \
    X(vkGetDeviceQueue)              \
    X(vkDeviceWaitIdle)              \
    X(vkCreateSwapchainKHR)          \
    X(vkDestroySwapchainKHR)         \
    X(vkGetSwapchainImagesKHR)       \
    X(vkAcquireNextImageKHR)         \
    X(vkQueuePresentKHR)             \
    X(vkQueueSubmit)                 \
    X(vkQueueWaitIdle)               \
    X(vkCreateImageView)             \
    X(vkDestroyImageView)            \
    X(vkCreateRenderPass)            \
    X(vkDestroyRenderPass)           \
    X(vkCreateFramebuffer)           \
    X(vkDestroyFramebuffer)          \
    X(vkCreateShaderModule)          \
    X(vkDestroyShaderModule)         \
    X(vkCreatePipelineLayout)        \
    X(vkDestroyPipelineLayout)       \
    X(vkCreateGraphicsPipelines)     \
    X(vkDestroyPipeline)             \
    X(vkCreateCommandPool)           \
    X(vkDestroyCommandPool)          \
    X(vkAllocateCommandBuffers)      \
    X(vkResetCommandBuffer)          \
    X(vkBeginCommandBuffer)          \
    X(vkEndCommandBuffer)            \
    X(vkCmdBeginRenderPass)          \
    X(vkCmdEndRenderPass)            \
    X(vkCmdBindPipeline)             \
    X(vkCmdSetViewport)              \
    X(vkCmdSetScissor)               \
    X(vkCmdDraw)                     \
    X(vkCmdPipelineBarrier)          \
    X(vkCmdCopyImageToBuffer)        \
    X(vkCreateSemaphore)             \
    X(vkDestroySemaphore)            \
    X(vkCreateBuffer)                \
    X(vkDestroyBuffer)               \
    X(vkGetBufferMemoryRequirements) \
    X(vkAllocateMemory)              \
    X(vkFreeMemory)                  \
    X(vkBindBufferMemory)            \
    X(vkMapMemory)                   \
    X(vkUnmapMemory)

/* Makes a static pointer with the name of the Vulkan function itself, so calls read as ordinary
   Vulkan calls. VK_NO_PROTOTYPES keeps the header from declaring functions under the same names,
   which would clash. For example, DECLARE(vkCmdDraw) becomes static PFN_vkCmdDraw vkCmdDraw;. */
#define DECLARE(name) static PFN_##name name;
/* This and the next one stay out of the lists because they are needed before there is an instance;
   main looks them up with a NULL instance. */
DECLARE(vkCreateInstance)
DECLARE(vkEnumerateInstanceLayerProperties)
INSTANCE_FUNCTIONS(DECLARE)
DEVICE_FUNCTIONS(DECLARE)
static PFN_vkCreateDebugUtilsMessengerEXT vkCreateDebugUtilsMessengerEXT;
/* Like its create counterpart, kept out of INSTANCE_FUNCTIONS: the pair belongs to an extension
   that is enabled only with --validate, and loading it in a plain run would make createInstance
   fail wherever the lookup gives null. */
static PFN_vkDestroyDebugUtilsMessengerEXT vkDestroyDebugUtilsMessengerEXT;

/* The capacity of the three arrays below that run in parallel: entry i of images, views and
   framebuffers belongs to the same swapchain image. */
#define MAX_IMAGES 8

/* Everything the program holds in Vulkan. Being static it starts as zeros, and destroyVulkan
   relies on that: a handle that is still null was never made, so a setup that stops half-way can
   be taken down by the same function. */
static struct {
    VkInstance instance;
    /* Stays null without --validate. */
    VkDebugUtilsMessengerEXT messenger;
    VkSurfaceKHR surface;
    /* Also serves as the "found" flag of the search in createDevice, which goes on while this is
       null. */
    VkPhysicalDevice gpu;
    /* The one queue family used for drawing and presenting; the command pool must belong to it
       too, as its buffers are submitted to this queue. */
    uint32_t family;
    VkDevice device;
    VkQueue queue;
    /* Chosen once by chooseFormat. The render pass, the swapchain images and their views must
       agree on it, and readbackPixel uses it to tell the order of the bytes. */
    VkFormat format;
    VkColorSpaceKHR colorSpace;
    VkRenderPass renderPass;
    VkPipelineLayout layout;
    VkPipeline pipeline;
    VkCommandPool pool;
    VkCommandBuffer commands;
    /* acquired is signalled when the presentation engine has handed over an image and is waited
       for by the submit; rendered is signalled by the submit and waited for by the present. */
    VkSemaphore acquired, rendered;
    /* Kept while the window has no area, so that the next createSwapchain can still hand it over
       as the old one. */
    VkSwapchainKHR swapchain;
    /* The size of the current images. A width of zero means there is nothing to draw into, and the
       main loop then tries to make a swapchain again instead of drawing. */
    VkExtent2D extent;
    uint32_t imageCount;
    /* Owned by the swapchain: they go away with it and are not destroyed one by one, unlike the
       views and framebuffers made from them. */
    VkImage images[MAX_IMAGES];
    VkImageView views[MAX_IMAGES];
    VkFramebuffer framebuffers[MAX_IMAGES];
    /* Numbers the swapchains in the output; it goes up only when one was really created, not when
       an empty window was skipped. */
    int swapchainsMade;
    /* A host-visible buffer a checked frame is copied into. */
    VkBuffer readback;
    VkDeviceMemory readbackMemory;
    /* In bytes, four for each pixel of the extent. The allocation behind the buffer may be larger,
       but only this much is mapped. */
    VkDeviceSize readbackSize;
} vk;

/* Counts warnings and errors, the two severities the messenger asks for. Any count above zero
   fails a --frames run made with --validate. */
static int validationMessages;
/* Asks the main loop for a new swapchain before the next frame. Set by the size callback, and by
   the loop itself when drawFrame finds the swapchain out of date. */
static int framebufferChanged;

/* Called by the validation layer from within the Vulkan call that caused the message. It only
   counts and prints; main judges the count at the end, after the instance is gone, so messages
   about cleaning up are included. */
static VKAPI_ATTR VkBool32 VKAPI_CALL onValidationMessage(
    VkDebugUtilsMessageSeverityFlagBitsEXT severity, VkDebugUtilsMessageTypeFlagsEXT types,
    const VkDebugUtilsMessengerCallbackDataEXT* data, void* user) {
    (void)severity;
    (void)types;
    (void)user;
    validationMessages++;
    fprintf(stderr, "validation: %s\n", data->pMessage);
    /* VK_FALSE lets the Vulkan call that caused the message carry on; VK_TRUE would make it give
       up with an error. */
    return VK_FALSE;
}

static void onError(int code, const char* description) {
    fprintf(stderr, "tovu error 0x%08X: %s\n", code, description);
}

/* Only leaves a note. The swapchain is not made here because the callback may come while events
   are being handled; createSwapchain asks for the size again itself, so the one given here is not
   needed, and several changes in a row cost one new swapchain. */
static void onFramebufferSize(TovuWindow* window, int width, int height) {
    (void)window;
    (void)width;
    (void)height;
    framebufferChanged = 1;
}

static void onKey(TovuWindow* window, int key, int scancode, int action, int mods) {
    (void)scancode;
    (void)mods;
    /* Does not end the program at once: the loop condition sees the flag after the current frame,
       so cleaning up takes the usual way. */
    if (key == TOVU_KEY_ESCAPE && action == TOVU_PRESS) tovuSetWindowShouldClose(window, 1);
}

/* Prints the reason and returns 0, the failure value of the setup functions, so that they can
   report and leave in one statement: return fail("..."). */
static int fail(const char* what) {
    fprintf(stderr, "vulkan: %s\n", what);
    return 0;
}

/* Whether the named instance layer is installed, among the first 64 that are listed. It needs no
   instance, so createInstance can ask before it requests the layer and give a clear message
   instead of a bare creation error. */
static int hasLayer(const char* name) {
    VkLayerProperties layers[64];
    uint32_t count = 64;
    uint32_t i;
    /* Vulkan's errors are negative and its other results are not. VK_INCOMPLETE, given when there
       are more layers than fit, therefore passes, and the layers that did fit are searched. */
    if (vkEnumerateInstanceLayerProperties(&count, layers) < 0) return 0;
    for (i = 0; i < count; i++)
        if (strcmp(layers[i].layerName, name) == 0) return 1;
    return 0;
}

/* Makes the instance with the extensions tovu asks for, plus the layer and its messenger when
   validating, then fills the pointers of INSTANCE_FUNCTIONS. vkCreateInstance must have been
   loaded before. On failure whatever was made stays in vk for destroyVulkan. */
static int createInstance(int validate) {
    const char* extensions[8];
    const char* layer = "VK_LAYER_KHRONOS_validation";
    uint32_t count = 0, i;
    const char** required = tovuGetRequiredInstanceExtensions(&count);
    VkApplicationInfo app;
    VkInstanceCreateInfo info;
    VkDebugUtilsMessengerCreateInfoEXT messengerInfo;
    if (!required) return fail("no Vulkan surface extensions");
    /* At most seven are copied, which leaves the eighth place for the debug extension. Afterwards
       i is the number in use: with two required extensions the debug one goes to index 2 and i
       becomes 3, the count given to Vulkan below. */
    for (i = 0; i < count && i < 7; i++) extensions[i] = required[i];
    memset(&messengerInfo, 0, sizeof(messengerInfo));
    messengerInfo.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT;
    messengerInfo.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT |
                                    VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    messengerInfo.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                                VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                                VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    messengerInfo.pfnUserCallback = onValidationMessage;
    if (validate) {
        if (!hasLayer(layer)) return fail("the validation layer is not installed");
        extensions[i++] = VK_EXT_DEBUG_UTILS_EXTENSION_NAME;
    }
    memset(&app, 0, sizeof(app));
    app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    app.pApplicationName = "tovu vulkan example";
    app.apiVersion = VK_API_VERSION_1_0;
    memset(&info, 0, sizeof(info));
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &app;
    info.enabledExtensionCount = i;
    info.ppEnabledExtensionNames = extensions;
    if (validate) {
        info.enabledLayerCount = 1;
        info.ppEnabledLayerNames = &layer;
        /* Also watches instance creation and destruction. */
        info.pNext = &messengerInfo;
    }
    if (vkCreateInstance(&info, NULL, &vk.instance) != VK_SUCCESS)
        return fail("vkCreateInstance failed");
/* Looks one function up by its own name and leaves the enclosing function when it is missing,
   printing that name. Because of the hidden return it can only be used in a function that returns
   int with 0 for failure. */
#define LOAD_INSTANCE(name) \
    if (!(name = (PFN_##name)tovuGetInstanceProcAddress(vk.instance, #name))) return fail(#name);
    INSTANCE_FUNCTIONS(LOAD_INSTANCE)
    if (validate) {
        /* Possible only now: the extension these belong to was enabled when the instance was
           created. */
        LOAD_INSTANCE(vkCreateDebugUtilsMessengerEXT)
        LOAD_INSTANCE(vkDestroyDebugUtilsMessengerEXT)
        if (vkCreateDebugUtilsMessengerEXT(vk.instance, &messengerInfo, NULL, &vk.messenger) !=
            VK_SUCCESS)
            return fail("vkCreateDebugUtilsMessengerEXT failed");
    }
    return 1;
}

/* The first device with a queue family that draws and presents to the window. */
static int createDevice(void) {
    /* Room for eight devices; if there are more, the result is VK_INCOMPLETE, which is not
       negative, and the first eight are considered. */
    VkPhysicalDevice gpus[8];
    uint32_t gpuCount = 8, g;
    const float priority = 1.0f;
    const char* extension = VK_KHR_SWAPCHAIN_EXTENSION_NAME;
    VkDeviceQueueCreateInfo queueInfo;
    VkDeviceCreateInfo info;
    VkCommandPoolCreateInfo poolInfo;
    VkCommandBufferAllocateInfo allocInfo;
    VkSemaphoreCreateInfo semaphoreInfo;
    if (vkEnumeratePhysicalDevices(vk.instance, &gpuCount, gpus) < 0 || gpuCount == 0)
        return fail("no Vulkan device");
    /* The inner break leaves only the family loop; the test of vk.gpu ends this one, so a later
       device cannot replace the first match. */
    for (g = 0; g < gpuCount && !vk.gpu; g++) {
        VkQueueFamilyProperties families[16];
        uint32_t familyCount = 16, f;
        vkGetPhysicalDeviceQueueFamilyProperties(gpus[g], &familyCount, families);
        for (f = 0; f < familyCount; f++) {
            VkBool32 surfaceSupport = VK_FALSE;
            vkGetPhysicalDeviceSurfaceSupportKHR(gpus[g], f, vk.surface, &surfaceSupport);
            /* One family has to meet all three conditions, because a single queue takes both the
               submits and the presents. The surface is asked as well as tovu, so the surface must
               exist before this function runs. */
            if ((families[f].queueFlags & VK_QUEUE_GRAPHICS_BIT) && surfaceSupport &&
                tovuGetPhysicalDevicePresentationSupport(vk.instance, gpus[g], f)) {
                vk.gpu = gpus[g];
                vk.family = f;
                break;
            }
        }
    }
    if (!vk.gpu) return fail("no device presents to the window");
    memset(&queueInfo, 0, sizeof(queueInfo));
    queueInfo.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queueInfo.queueFamilyIndex = vk.family;
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;
    memset(&info, 0, sizeof(info));
    info.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    info.queueCreateInfoCount = 1;
    info.pQueueCreateInfos = &queueInfo;
    info.enabledExtensionCount = 1;
    info.ppEnabledExtensionNames = &extension;
    if (vkCreateDevice(vk.gpu, &info, NULL, &vk.device) != VK_SUCCESS)
        return fail("vkCreateDevice failed");
/* The same as LOAD_INSTANCE, but the pointers come from the device. They are valid for this device
   only. */
#define LOAD_DEVICE(name) \
    if (!(name = (PFN_##name)vkGetDeviceProcAddr(vk.device, #name))) return fail(#name);
    DEVICE_FUNCTIONS(LOAD_DEVICE)
    vkGetDeviceQueue(vk.device, vk.family, 0, &vk.queue);
    memset(&poolInfo, 0, sizeof(poolInfo));
    poolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    /* Without this flag a single buffer could not be reset on its own, and recordFrame resets the
       one command buffer for every frame. */
    poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    poolInfo.queueFamilyIndex = vk.family;
    if (vkCreateCommandPool(vk.device, &poolInfo, NULL, &vk.pool) != VK_SUCCESS)
        return fail("vkCreateCommandPool failed");
    memset(&allocInfo, 0, sizeof(allocInfo));
    allocInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    allocInfo.commandPool = vk.pool;
    allocInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocInfo.commandBufferCount = 1;
    memset(&semaphoreInfo, 0, sizeof(semaphoreInfo));
    semaphoreInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    if (vkAllocateCommandBuffers(vk.device, &allocInfo, &vk.commands) != VK_SUCCESS ||
        vkCreateSemaphore(vk.device, &semaphoreInfo, NULL, &vk.acquired) != VK_SUCCESS ||
        vkCreateSemaphore(vk.device, &semaphoreInfo, NULL, &vk.rendered) != VK_SUCCESS)
        return fail("command buffer or semaphores failed");
    return 1;
}

/* A UNORM format, so that the colours read back are the ones written. */
static int chooseFormat(void) {
    VkSurfaceFormatKHR formats[32];
    uint32_t count = 32, i;
    /* The surface lists formats in pairs with a colour space. A pair is taken over whole below,
       since a swapchain must be created with a combination the surface offers. */
    if (vkGetPhysicalDeviceSurfaceFormatsKHR(vk.gpu, vk.surface, &count, formats) < 0)
        return fail("no surface formats");
    for (i = 0; i < count; i++) {
        /* The first match in the surface's order wins. With an sRGB format the clear value 0.2
           would be encoded on writing and read back as about 0x7C instead of 0x33, and the
           comparison in checkFrame would fail. */
        if (formats[i].format == VK_FORMAT_B8G8R8A8_UNORM ||
            formats[i].format == VK_FORMAT_R8G8B8A8_UNORM) {
            vk.format = formats[i].format;
            vk.colorSpace = formats[i].colorSpace;
            return 1;
        }
    }
    return fail("no UNORM surface format");
}

/* Wraps SPIR-V words in a module; size is in bytes, not words, as sizeof gives it. The result of
   the call is not looked at: module starts as null and the caller tests for that. */
static VkShaderModule shaderModule(const uint32_t* words, size_t size) {
    VkShaderModuleCreateInfo info;
    VkShaderModule module = VK_NULL_HANDLE;
    memset(&info, 0, sizeof(info));
    info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    info.codeSize = size;
    info.pCode = words;
    vkCreateShaderModule(vk.device, &info, NULL, &module);
    return module;
}

/* Render pass and pipeline: they depend on the format only (viewport and scissor are dynamic),
 * so they outlive every swapchain. */
static int createPipeline(void) {
    VkAttachmentDescription attachment;
    /* Index 0 is the only attachment, the swapchain image. The render pass moves it to this layout
       for drawing by itself, so recordFrame needs no barrier before it begins. */
    VkAttachmentReference reference = {0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass;
    VkSubpassDependency dependency;
    VkRenderPassCreateInfo passInfo;
    VkPipelineShaderStageCreateInfo stages[2];
    VkPipelineVertexInputStateCreateInfo vertexInput;
    VkPipelineInputAssemblyStateCreateInfo assembly;
    VkPipelineViewportStateCreateInfo viewport;
    VkPipelineRasterizationStateCreateInfo raster;
    VkPipelineMultisampleStateCreateInfo multisample;
    VkPipelineColorBlendAttachmentState blendAttachment;
    VkPipelineColorBlendStateCreateInfo blend;
    const VkDynamicState dynamicStates[2] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    VkPipelineDynamicStateCreateInfo dynamic;
    VkPipelineLayoutCreateInfo layoutInfo;
    VkGraphicsPipelineCreateInfo info;
    VkResult result;

    memset(&attachment, 0, sizeof(attachment));
    attachment.format = vk.format;
    attachment.samples = VK_SAMPLE_COUNT_1_BIT;
    attachment.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    /* UNDEFINED lets the old contents go, which is fine because the image is cleared first. It
       also fits both a new image and one that has been presented before, so the two cases need no
       separate handling. */
    attachment.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    /* The render pass leaves the image ready to present. An unchecked frame needs nothing more,
       and the barrier of a checked frame in recordFrame has to name this as its old layout. */
    attachment.finalLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    memset(&subpass, 0, sizeof(subpass));
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &reference;
    /* The image is written only once the acquire semaphore has been waited for. */
    memset(&dependency, 0, sizeof(dependency));
    dependency.srcSubpass = VK_SUBPASS_EXTERNAL;
    dependency.dstSubpass = 0;
    /* This must be the stage at which drawFrame's submit waits for the acquire semaphore. The two
       chain together, so the change of layout at the start of the pass comes after the wait
       instead of running ahead of it. */
    dependency.srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    dependency.dstStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    dependency.dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    memset(&passInfo, 0, sizeof(passInfo));
    passInfo.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    passInfo.attachmentCount = 1;
    passInfo.pAttachments = &attachment;
    passInfo.subpassCount = 1;
    passInfo.pSubpasses = &subpass;
    passInfo.dependencyCount = 1;
    passInfo.pDependencies = &dependency;
    if (vkCreateRenderPass(vk.device, &passInfo, NULL, &vk.renderPass) != VK_SUCCESS)
        return fail("vkCreateRenderPass failed");

    memset(stages, 0, sizeof(stages));
    stages[0].sType = stages[1].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
    stages[0].module = shaderModule(vertexWords, sizeof(vertexWords));
    stages[0].pName = "main";
    stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    stages[1].module = shaderModule(fragmentWords, sizeof(fragmentWords));
    stages[1].pName = "main";
    if (!stages[0].module || !stages[1].module) return fail("vkCreateShaderModule failed");
    memset(&vertexInput, 0, sizeof(vertexInput));
    /* Left empty: there are no vertex buffers. The shader picks its corners by vertex index, so a
       draw of three vertices is all it takes. */
    vertexInput.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    memset(&assembly, 0, sizeof(assembly));
    assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    memset(&viewport, 0, sizeof(viewport));
    viewport.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    /* Only the counts are given; the pointers stay null because both states are dynamic.
       recordFrame must therefore set viewport and scissor before it draws. */
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;
    memset(&raster, 0, sizeof(raster));
    raster.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    /* With no culling, neither the winding of the corners nor frontFace can make the triangle
       vanish. */
    raster.cullMode = VK_CULL_MODE_NONE;
    raster.frontFace = VK_FRONT_FACE_CLOCKWISE;
    raster.lineWidth = 1.0f;
    memset(&multisample, 0, sizeof(multisample));
    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    memset(&blendAttachment, 0, sizeof(blendAttachment));
    /* The zeros from memset switch blending off, but they would also mask out every channel, so
       the mask has to be set for anything to be written. */
    blendAttachment.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT |
                                     VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
    memset(&blend, 0, sizeof(blend));
    blend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    blend.attachmentCount = 1;
    blend.pAttachments = &blendAttachment;
    memset(&dynamic, 0, sizeof(dynamic));
    dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
    dynamic.dynamicStateCount = 2;
    dynamic.pDynamicStates = dynamicStates;
    memset(&layoutInfo, 0, sizeof(layoutInfo));
    /* An empty layout: the shaders use no descriptors or push constants, but a pipeline must still
       be given one. */
    layoutInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    if (vkCreatePipelineLayout(vk.device, &layoutInfo, NULL, &vk.layout) != VK_SUCCESS)
        return fail("vkCreatePipelineLayout failed");
    memset(&info, 0, sizeof(info));
    info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
    info.stageCount = 2;
    info.pStages = stages;
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pColorBlendState = &blend;
    info.pDynamicState = &dynamic;
    info.layout = vk.layout;
    info.renderPass = vk.renderPass;
    result = vkCreateGraphicsPipelines(vk.device, VK_NULL_HANDLE, 1, &info, NULL, &vk.pipeline);
    /* The modules are needed only while the pipeline is being created, so they go now, whether
       that succeeded or not; result was kept for the return below. */
    vkDestroyShaderModule(vk.device, stages[0].module, NULL);
    vkDestroyShaderModule(vk.device, stages[1].module, NULL);
    return result == VK_SUCCESS ? 1 : fail("vkCreateGraphicsPipelines failed");
}

/* Drops what depends on the swapchain's size but not the swapchain itself. The device must be
   idle, as both callers ensure. The count and the handles are reset, so a second call in a row
   does nothing, and neither does the call before the first swapchain. */
static void destroySwapchainImages(void) {
    uint32_t i;
    for (i = 0; i < vk.imageCount; i++) {
        /* The framebuffer refers to the view, so it goes first. */
        vkDestroyFramebuffer(vk.device, vk.framebuffers[i], NULL);
        vkDestroyImageView(vk.device, vk.views[i], NULL);
    }
    vk.imageCount = 0;
    if (vk.readback) vkDestroyBuffer(vk.device, vk.readback, NULL);
    if (vk.readbackMemory) vkFreeMemory(vk.device, vk.readbackMemory, NULL);
    vk.readback = VK_NULL_HANDLE;
    vk.readbackMemory = VK_NULL_HANDLE;
}

/* A buffer the size of one image, in memory the program can map. */
static int createReadback(void) {
    VkBufferCreateInfo info;
    VkMemoryRequirements needs;
    VkPhysicalDeviceMemoryProperties memory;
    VkMemoryAllocateInfo allocInfo;
    /* Visible memory can be mapped. Coherent memory also spares checkFrame a call to
       vkInvalidateMappedMemoryRanges before reading. */
    const VkMemoryPropertyFlags wanted =
        VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    uint32_t i;
    /* The cast comes first so that the product is computed in 64 bits. An image of 640x480 needs
       640 * 480 * 4 = 1228800 bytes. */
    vk.readbackSize = (VkDeviceSize)vk.extent.width * vk.extent.height * 4;
    memset(&info, 0, sizeof(info));
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = vk.readbackSize;
    info.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    if (vkCreateBuffer(vk.device, &info, NULL, &vk.readback) != VK_SUCCESS)
        return fail("vkCreateBuffer failed");
    vkGetBufferMemoryRequirements(vk.device, vk.readback, &needs);
    vkGetPhysicalDeviceMemoryProperties(vk.gpu, &memory);
    memset(&allocInfo, 0, sizeof(allocInfo));
    allocInfo.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    /* The size Vulkan asks for, which can be more than readbackSize because of alignment. */
    allocInfo.allocationSize = needs.size;
    /* Bit i of memoryTypeBits says whether memory type i may hold the buffer. With bits 0110,
       types 1 and 2 are allowed; if only type 2 has both wanted properties, the loop stops with i
       at 2. Running to the end means that none fits. */
    for (i = 0; i < memory.memoryTypeCount; i++)
        if ((needs.memoryTypeBits & (1u << i)) &&
            (memory.memoryTypes[i].propertyFlags & wanted) == wanted)
            break;
    if (i == memory.memoryTypeCount) return fail("no host-visible memory");
    allocInfo.memoryTypeIndex = i;
    if (vkAllocateMemory(vk.device, &allocInfo, NULL, &vk.readbackMemory) != VK_SUCCESS ||
        vkBindBufferMemory(vk.device, vk.readback, vk.readbackMemory, 0) != VK_SUCCESS)
        return fail("readback memory failed");
    return 1;
}

/* A swapchain of the framebuffer's size, taking over from the previous one. */
static int createSwapchain(TovuWindow* window) {
    VkSurfaceCapabilitiesKHR caps;
    VkSwapchainCreateInfoKHR info;
    VkSwapchainKHR old = vk.swapchain;
    int width = 0, height = 0;
    uint32_t i;
    tovuGetFramebufferSize(window, &width, &height);
    /* The previous frame's images, views and readback buffer may not be destroyed while the device
       still uses them, so this must stay ahead of destroySwapchainImages. */
    vkDeviceWaitIdle(vk.device);
    destroySwapchainImages();
    vkGetPhysicalDeviceSurfaceCapabilitiesKHR(vk.gpu, vk.surface, &caps);
    /* Where the surface names no size, the framebuffer size is the one to use. */
    if (caps.currentExtent.width != 0xFFFFFFFFu) {
        vk.extent = caps.currentExtent;
    } else {
        vk.extent.width = (uint32_t)width;
        vk.extent.height = (uint32_t)height;
    }
    if (vk.extent.width == 0 || vk.extent.height == 0) return 1; /* iconified: wait */
    memset(&info, 0, sizeof(info));
    info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
    info.surface = vk.surface;
    /* One more than the minimum, so that acquiring is less likely to wait for the presentation
       engine. A maximum of 0 means no limit: minimum 2 with maximum 0 gives 3, while minimum 2
       with maximum 2 is cut back to 2. */
    info.minImageCount = caps.minImageCount + 1;
    if (caps.maxImageCount && info.minImageCount > caps.maxImageCount)
        info.minImageCount = caps.maxImageCount;
    info.imageFormat = vk.format;
    info.imageColorSpace = vk.colorSpace;
    info.imageExtent = vk.extent;
    info.imageArrayLayers = 1;
    /* Besides being drawn to, the images are copied from in recordFrame, which is not allowed
       without the TRANSFER_SRC usage. */
    info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.preTransform = caps.currentTransform;
    info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    /* FIFO is the one mode every Vulkan implementation has to offer, so there is no need to ask
       for the list. It also paces the loop to the display. */
    info.presentMode = VK_PRESENT_MODE_FIFO_KHR;
    info.clipped = VK_TRUE;
    info.oldSwapchain = old;
    if (vkCreateSwapchainKHR(vk.device, &info, NULL, &vk.swapchain) != VK_SUCCESS)
        return fail("vkCreateSwapchainKHR failed");
    /* The old swapchain could not go earlier, as it is named in the creation of the new one. Its
       views and framebuffers were already destroyed above. */
    if (old) vkDestroySwapchainKHR(vk.device, old, NULL);
    vk.swapchainsMade++;
    /* Goes in as the room in vk.images and comes back as the number of images filled in. The
       driver may make more than minImageCount, so the count has to be read back rather than
       assumed. */
    vk.imageCount = MAX_IMAGES;
    if (vkGetSwapchainImagesKHR(vk.device, vk.swapchain, &vk.imageCount, vk.images) < 0)
        return fail("vkGetSwapchainImagesKHR failed");
    for (i = 0; i < vk.imageCount; i++) {
        VkImageViewCreateInfo viewInfo;
        VkFramebufferCreateInfo fbInfo;
        memset(&viewInfo, 0, sizeof(viewInfo));
        viewInfo.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
        viewInfo.image = vk.images[i];
        viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
        viewInfo.format = vk.format;
        viewInfo.subresourceRange.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
        viewInfo.subresourceRange.levelCount = 1;
        viewInfo.subresourceRange.layerCount = 1;
        if (vkCreateImageView(vk.device, &viewInfo, NULL, &vk.views[i]) != VK_SUCCESS)
            return fail("vkCreateImageView failed");
        memset(&fbInfo, 0, sizeof(fbInfo));
        fbInfo.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
        fbInfo.renderPass = vk.renderPass;
        fbInfo.attachmentCount = 1;
        /* The pointer is read only during the call; the view it names must live as long as the
           framebuffer does. */
        fbInfo.pAttachments = &vk.views[i];
        fbInfo.width = vk.extent.width;
        fbInfo.height = vk.extent.height;
        fbInfo.layers = 1;
        if (vkCreateFramebuffer(vk.device, &fbInfo, NULL, &vk.framebuffers[i]) != VK_SUCCESS)
            return fail("vkCreateFramebuffer failed");
    }
    printf("swapchain %d: %ux%u, %u images\n", vk.swapchainsMade, vk.extent.width, vk.extent.height,
           vk.imageCount);
    return createReadback();
}

/* Records the frame; a checked frame is also copied into the readback buffer. */
static void recordFrame(uint32_t index, int check) {
    VkCommandBufferBeginInfo begin;
    VkClearValue clear;
    VkRenderPassBeginInfo pass;
    VkViewport viewport;
    VkRect2D scissor;
    memset(&begin, 0, sizeof(begin));
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkResetCommandBuffer(vk.commands, 0);
    vkBeginCommandBuffer(vk.commands, &begin);
    memset(&clear, 0, sizeof(clear));
    /* Takes the channels out of 0xRRGGBB: for 0x003366 the shifts give 0x00, 0x33 and 0x66, so
       0.0, 0.2 and 0.4 after the division. */
    clear.color.float32[0] = ((CLEAR_RGB >> 16) & 0xFF) / 255.0f;
    clear.color.float32[1] = ((CLEAR_RGB >> 8) & 0xFF) / 255.0f;
    clear.color.float32[2] = (CLEAR_RGB & 0xFF) / 255.0f;
    clear.color.float32[3] = 1.0f;
    memset(&pass, 0, sizeof(pass));
    pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    pass.renderPass = vk.renderPass;
    pass.framebuffer = vk.framebuffers[index];
    pass.renderArea.extent = vk.extent;
    pass.clearValueCount = 1;
    pass.pClearValues = &clear;
    vkCmdBeginRenderPass(vk.commands, &pass, VK_SUBPASS_CONTENTS_INLINE);
    vkCmdBindPipeline(vk.commands, VK_PIPELINE_BIND_POINT_GRAPHICS, vk.pipeline);
    memset(&viewport, 0, sizeof(viewport));
    /* Viewport and scissor come from the current extent, which is why the pipeline need not be
       made again after a resize. The y of the clip space points down in Vulkan, so the corner at
       -0.5 is the upper one. */
    viewport.width = (float)vk.extent.width;
    viewport.height = (float)vk.extent.height;
    viewport.maxDepth = 1.0f;
    vkCmdSetViewport(vk.commands, 0, 1, &viewport);
    memset(&scissor, 0, sizeof(scissor));
    scissor.extent = vk.extent;
    vkCmdSetScissor(vk.commands, 0, 1, &scissor);
    vkCmdDraw(vk.commands, 3, 1, 0, 0);
    vkCmdEndRenderPass(vk.commands);
    /* The copy has to come after the render pass, as copies are not allowed inside one. The image
       goes from ready-to-present to a transfer source, is copied, and goes back. */
    if (check) {
        VkImageMemoryBarrier barrier;
        VkBufferImageCopy region;
        memset(&barrier, 0, sizeof(barrier));
        barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
        /* Makes the colours written by the render pass visible to the copy; without this the copy
           could read the image before the drawing has reached it. */
        barrier.srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
        barrier.dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
        barrier.oldLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
        barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
        /* No change of ownership: one queue family does all the work. */
        barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.image = vk.images[index];
        barrier.subresourceRange.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
        barrier.subresourceRange.levelCount = 1;
        barrier.subresourceRange.layerCount = 1;
        vkCmdPipelineBarrier(vk.commands, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                             VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, NULL, 0, NULL, 1, &barrier);
        /* The zeros stand for offset 0 and for rows packed without gaps. readbackPixel counts on
           this when it uses the image width as the row length. */
        memset(&region, 0, sizeof(region));
        region.imageSubresource.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
        region.imageSubresource.layerCount = 1;
        region.imageExtent.width = vk.extent.width;
        region.imageExtent.height = vk.extent.height;
        region.imageExtent.depth = 1;
        vkCmdCopyImageToBuffer(vk.commands, vk.images[index], VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                               vk.readback, 1, &region);
        barrier.srcAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
        barrier.dstAccessMask = 0;
        barrier.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
        /* Presenting needs the image in this layout again. No later access is named, because the
           semaphore signalled by the submit covers what the present needs. */
        barrier.newLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
        vkCmdPipelineBarrier(vk.commands, VK_PIPELINE_STAGE_TRANSFER_BIT,
                             VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0, NULL, 0, NULL, 1,
                             &barrier);
    }
    vkEndCommandBuffer(vk.commands);
}

/* The colour at (x, y) of the last checked frame, as 0xRRGGBB. */
static unsigned long readbackPixel(const unsigned char* pixels, uint32_t x, uint32_t y) {
    /* Rows are vk.extent.width pixels long with four bytes each: at a width of 640, pixel (2, 2)
       starts at byte (2 * 640 + 2) * 4 = 5128. */
    const unsigned char* p = pixels + ((size_t)y * vk.extent.width + x) * 4;
    /* The triangle's colour lies in memory as 00 CC FF FF in the BGRA format and as FF CC 00 FF in
       the RGBA one; both come out as 0xFFCC00. Alpha is left out. */
    if (vk.format == VK_FORMAT_B8G8R8A8_UNORM)
        return (unsigned long)p[2] << 16 | (unsigned long)p[1] << 8 | p[0];
    return (unsigned long)p[0] << 16 | (unsigned long)p[1] << 8 | p[2];
}

/* Compares two pixels of the frame just drawn with the expected colours: 1 when both match. The
   middle of the image is inside the triangle and (2, 2), near the upper left corner, shows the
   clear colour. It must run after drawFrame has returned 1 for a checked frame and before the next
   createSwapchain, which frees the buffer. */
static int checkFrame(void) {
    void* mapped = NULL;
    unsigned long centre, corner;
    if (vkMapMemory(vk.device, vk.readbackMemory, 0, vk.readbackSize, 0, &mapped) != VK_SUCCESS)
        return fail("vkMapMemory failed");
    centre = readbackPixel((const unsigned char*)mapped, vk.extent.width / 2, vk.extent.height / 2);
    corner = readbackPixel((const unsigned char*)mapped, 2, 2);
    vkUnmapMemory(vk.device, vk.readbackMemory);
    printf("frame at %ux%u: centre %06lX, corner %06lX\n", vk.extent.width, vk.extent.height,
           centre, corner);
    return centre == TRIANGLE_RGB && corner == CLEAR_RGB;
}

/* Draws and presents one frame: 1 when drawn, 0 when the swapchain must be made again first,
 * -1 on an error. */
static int drawFrame(int check) {
    uint32_t index = 0;
    /* Only the writing of colour has to wait for the image; earlier stages, such as the vertex
       shader, may run before it is handed over. */
    const VkPipelineStageFlags wait = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    VkSubmitInfo submit;
    VkPresentInfoKHR present;
    VkResult result = vkAcquireNextImageKHR(vk.device, vk.swapchain, UINT64_MAX, vk.acquired,
                                            VK_NULL_HANDLE, &index);
    /* No image was acquired and the semaphore will not be signalled, so it is left unused for the
       next try. */
    if (result == VK_ERROR_OUT_OF_DATE_KHR) return 0;
    /* A suboptimal result still hands over an image and signals the semaphore. The frame therefore
       goes on as usual, so that the submit uses up the signal; the present reports the state
       afterwards. */
    if (result != VK_SUCCESS && result != VK_SUBOPTIMAL_KHR) return -1;
    recordFrame(index, check);
    memset(&submit, 0, sizeof(submit));
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.waitSemaphoreCount = 1;
    submit.pWaitSemaphores = &vk.acquired;
    submit.pWaitDstStageMask = &wait;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &vk.commands;
    submit.signalSemaphoreCount = 1;
    submit.pSignalSemaphores = &vk.rendered;
    if (vkQueueSubmit(vk.queue, 1, &submit, VK_NULL_HANDLE) != VK_SUCCESS) return -1;
    memset(&present, 0, sizeof(present));
    present.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
    present.waitSemaphoreCount = 1;
    present.pWaitSemaphores = &vk.rendered;
    present.swapchainCount = 1;
    present.pSwapchains = &vk.swapchain;
    present.pImageIndices = &index;
    result = vkQueuePresentKHR(vk.queue, &present);
    /* One frame in flight: the command buffer and semaphores are free again afterwards. */
    vkQueueWaitIdle(vk.queue);
    /* Here the frame was submitted, but it counts as not drawn: main makes a new swapchain and
       draws the same frame number again. */
    if (result == VK_ERROR_OUT_OF_DATE_KHR || result == VK_SUBOPTIMAL_KHR) return 0;
    return result == VK_SUCCESS ? 1 : -1;
}

/* Works from any point that setup reached, as it tests the handles in vk. Objects go before what
   they were made from: those of the device before the device, then the surface and messenger
   before the instance. main calls it ahead of tovuTerminate, while the window still exists. */
static void destroyVulkan(void) {
    if (vk.device) {
        /* Needed before anything is destroyed, since the GPU may still be working on the last
           submit after an error. */
        vkDeviceWaitIdle(vk.device);
        destroySwapchainImages();
        if (vk.swapchain) vkDestroySwapchainKHR(vk.device, vk.swapchain, NULL);
        if (vk.pipeline) vkDestroyPipeline(vk.device, vk.pipeline, NULL);
        if (vk.layout) vkDestroyPipelineLayout(vk.device, vk.layout, NULL);
        if (vk.renderPass) vkDestroyRenderPass(vk.device, vk.renderPass, NULL);
        if (vk.acquired) vkDestroySemaphore(vk.device, vk.acquired, NULL);
        if (vk.rendered) vkDestroySemaphore(vk.device, vk.rendered, NULL);
        /* Takes the command buffer allocated from it along, so that is not freed separately. */
        if (vk.pool) vkDestroyCommandPool(vk.device, vk.pool, NULL);
        vkDestroyDevice(vk.device, NULL);
    }
    if (vk.instance) {
        if (vk.surface) vkDestroySurfaceKHR(vk.instance, vk.surface, NULL);
        if (vk.messenger) vkDestroyDebugUtilsMessengerEXT(vk.instance, vk.messenger, NULL);
        vkDestroyInstance(vk.instance, NULL);
    }
}

int main(int argc, char** argv) {
    int frames = 0, validate = 0, frame = 0, checked = 0, failed = 0, i;
    TovuWindow* window;
    for (i = 1; i < argc; i++) {
        /* A --frames at the very end, with no number after it, is ignored, as are unknown
           arguments. Text that is not a number becomes 0, which means running until the window is
           closed. */
        if (strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = atoi(argv[++i]);
        else if (strcmp(argv[i], "--validate") == 0)
            validate = 1;
    }
    tovuSetErrorCallback(onError);
    if (!tovuInit()) return 1;
    if (!tovuVulkanSupported()) {
        fprintf(stderr, "vulkan: no Vulkan loader with window surfaces here\n");
        tovuTerminate();
        return 1;
    }
    /* With a NULL instance only the few functions that work without one can be looked up.
       createInstance needs both of these, the second one only when validating. */
    vkCreateInstance = (PFN_vkCreateInstance)tovuGetInstanceProcAddress(NULL, "vkCreateInstance");
    vkEnumerateInstanceLayerProperties =
        (PFN_vkEnumerateInstanceLayerProperties)tovuGetInstanceProcAddress(
            NULL, "vkEnumerateInstanceLayerProperties");
    /* Has to come before the window is created, since hints take effect at creation. */
    tovuWindowHint(TOVU_CLIENT_API, TOVU_NO_API);
    window = tovuCreateWindow(640, 480, "tovu Vulkan triangle", NULL, NULL);
    if (!window) {
        tovuTerminate();
        return 1;
    }
    tovuSetFramebufferSizeCallback(window, onFramebufferSize);
    tovuSetKeyCallback(window, onKey);

    /* The order matters, and the first failure skips the rest: the surface needs the instance, the
       choice of device needs the surface, the format needs the device's gpu, the pipeline needs
       the format, and the swapchain needs the render pass. */
    if (!vkCreateInstance || !createInstance(validate) ||
        tovuCreateWindowSurface(vk.instance, window, NULL, &vk.surface) != VK_SUCCESS ||
        !createDevice() || !chooseFormat() || !createPipeline() || !createSwapchain(window)) {
        destroyVulkan();
        tovuTerminate();
        return 1;
    }

    /* frame counts only frames that were drawn and presented, so one that has to be repeated does
       not use up any of the N. */
    while (!tovuWindowShouldClose(window) && (frames == 0 || frame < frames)) {
        /* Checked: the frame before the resize half-way through, and the last one. */
        const int check = frames > 0 && (frame == frames / 2 - 1 || frame == frames - 1);
        int drawn;
        /* Before the test below, so that a change of size reported by now is dealt with ahead of
           drawing. */
        tovuPollEvents();
        if (framebufferChanged || vk.extent.width == 0) {
            /* Cleared before the swapchain is made, not after, so that a change noted in the
               meantime is not lost. */
            framebufferChanged = 0;
            if (!createSwapchain(window)) break;
            /* Still no area: sleep until something happens instead of spinning. The zero width
               then leads back into createSwapchain on the next round, even if the size callback
               was not called. */
            if (vk.extent.width == 0) {
                tovuWaitEvents();
                continue;
            }
        }
        drawn = drawFrame(check);
        if (drawn < 0) {
            failed = 1;
            fail("drawing failed");
            break;
        }
        if (drawn == 0) {
            /* Out of date: the window changed before tovu said so. */
            printf("swapchain out of date\n");
            /* Uses the callback's flag to get a new swapchain. As frame is not advanced, the same
               number is drawn again and a check due on it is not missed. */
            framebufferChanged = 1;
            continue;
        }
        /* drawFrame has waited for the queue, so the copy is finished. A wrong colour marks the
           run as failed but lets it go on, so the second check is still printed. */
        if (check) {
            checked++;
            if (!checkFrame()) failed = 1;
        }
        frame++;
        /* With N = 10 the frames count from 0: number 4 is checked, the resize follows when frame
           reaches 5, and number 9 is checked at the new size. With N = 1, N / 2 is 0, which frame
           has already passed, so there is no resize. */
        if (frames > 0 && frame == frames / 2) tovuSetWindowSize(window, 480, 360);
    }

    destroyVulkan();
    tovuTerminate();
    if (frames > 0) {
        /* Catches a run that ended early, for instance because the window was closed: with N = 10
           both checks must have happened. N = 1 has only one, as its first frame is also its last. */
        if (checked != (frames >= 2 ? 2 : 1)) failed = 1;
        if (validate) printf("validation messages: %d\n", validationMessages);
        if (validate && validationMessages) failed = 1;
        printf("%s after %d frames and %d swapchains\n", failed ? "FAILED" : "passed", frame,
               vk.swapchainsMade);
    }
    /* The exit status lets a script tell the outcome without reading the output. */
    return failed ? 1 : 0;
}

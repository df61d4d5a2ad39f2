// A small Vulkan client of the library's windows, for the tests of every backend: an instance
// with the extensions tovuGetRequiredInstanceExtensions reports, a device whose queue family
// can present, a surface from tovuCreateWindowSurface and a swapchain of the window's
// framebuffer size, each image cleared to one colour and presented. Every Vulkan function is
// found through tovuGetInstanceProcAddress: the program is not linked with the loader.
#pragma once

// Vulkan records are started as {sType} with the rest zeroed.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#define VK_NO_PROTOTYPES
#include <vulkan/vulkan.h>
// Again after the Vulkan header: this inclusion declares the functions with Vulkan types.
#include <tovu/tovu.h>

#include <cstdint>
#include <string>
#include <vector>

// Holds the Vulkan objects needed to clear window images to one colour and show them. Calls build
// on each other: start makes the instance, surface and device, createSwapchain adds the images,
// and present may then be called repeatedly. createInstance and firstDevice also work without a
// window, for tests that need just an instance. Function pointers are filled in stages as the
// instance and device come to exist, so a member called too early would go through a null pointer.
// Steps that return bool leave their reason in failure, while present hands back the raw VkResult.
// The destructor releases whatever had been created, even after a partial start.
struct VkRenderer {
// Each list names functions once and is expanded twice: into null pointer fields, and into the
// code that loads them. The list a function stands in decides when it is loaded; those here can be
// looked up before an instance exists.
#define TOVU_VK_GLOBAL(X) \
    X(vkCreateInstance)   \
    X(vkEnumerateInstanceLayerProperties)
// Loaded once the instance exists. vkGetDeviceProcAddr has to be in this list, because
// createDevice uses it to load the whole device list.
#define TOVU_VK_INSTANCE(X)                      \
    X(vkDestroyInstance)                         \
    X(vkEnumeratePhysicalDevices)                \
    X(vkGetPhysicalDeviceQueueFamilyProperties)  \
    X(vkGetPhysicalDeviceSurfaceSupportKHR)      \
    X(vkGetPhysicalDeviceSurfaceCapabilitiesKHR) \
    X(vkGetPhysicalDeviceSurfaceFormatsKHR)      \
    X(vkDestroySurfaceKHR)                       \
    X(vkCreateDevice)                            \
    X(vkGetDeviceProcAddr)
// Loaded at the end of device creation, through vkGetDeviceProcAddr, so the pointers belong to
// this one device. destroy calls these functions only when device is set.
#define TOVU_VK_DEVICE(X)       \
    X(vkDestroyDevice)          \
    X(vkGetDeviceQueue)         \
    X(vkCreateSwapchainKHR)     \
    X(vkDestroySwapchainKHR)    \
    X(vkGetSwapchainImagesKHR)  \
    X(vkAcquireNextImageKHR)    \
    X(vkQueuePresentKHR)        \
    X(vkCreateCommandPool)      \
    X(vkDestroyCommandPool)     \
    X(vkAllocateCommandBuffers) \
    X(vkFreeCommandBuffers)     \
    X(vkBeginCommandBuffer)     \
    X(vkEndCommandBuffer)       \
    X(vkCmdPipelineBarrier)     \
    X(vkCmdClearColorImage)     \
    X(vkQueueSubmit)            \
    X(vkQueueWaitIdle)          \
    X(vkDeviceWaitIdle)         \
    X(vkCreateSemaphore)        \
    X(vkDestroySemaphore)
// Gives the field the same name as the Vulkan function, so calls read as ordinary Vulkan calls.
// This works because VK_NO_PROTOTYPES keeps the header from declaring functions of those names.
#define TOVU_VK_FIELD(name) PFN_##name name = nullptr;
    TOVU_VK_GLOBAL(TOVU_VK_FIELD)
    TOVU_VK_INSTANCE(TOVU_VK_FIELD)
    TOVU_VK_DEVICE(TOVU_VK_FIELD)
#undef TOVU_VK_FIELD

    VkInstance instance = VK_NULL_HANDLE;
    VkPhysicalDevice gpu = VK_NULL_HANDLE;
    // Index of the queue family chosen by createDevice; the device queue and the command pool must
    // both use it.
    uint32_t family = 0;
    VkDevice device = VK_NULL_HANDLE;
    VkQueue queue = VK_NULL_HANDLE;
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    VkSwapchainKHR swapchain = VK_NULL_HANDLE;
    VkFormat format = VK_FORMAT_UNDEFINED;
    // Size of the current swapchain's images. A caller can compare it with the framebuffer size,
    // or zero it, to decide that createSwapchain is due.
    VkExtent2D extent{};
    // Owned by the swapchain: they are never destroyed one by one, and the handles are dead once
    // that swapchain is destroyed.
    std::vector<VkImage> images;
    VkCommandPool pool = VK_NULL_HANDLE;
    // The first orders the clear after the image's acquisition, the second orders the presentation
    // after the clear. One pair is enough because present drains the queue before it returns.
    VkSemaphore acquired = VK_NULL_HANDLE, rendered = VK_NULL_HANDLE;
    std::string failure;  // what went wrong, for the test's message

    VkRenderer() = default;
    // A copy would hold the same handles, and both destructors would destroy them.
    VkRenderer(const VkRenderer&) = delete;
    VkRenderer& operator=(const VkRenderer&) = delete;
    ~VkRenderer() {
        // A renderer local to a test body is released here before the fixture's TearDown
        // terminates the library.
        destroy();
    }

    // Returns false so that a failing step can record its message and leave in one statement. A
    // later failure overwrites the earlier message.
    bool fail(const std::string& what) {
        failure = what;
        return false;
    }

    // An instance with the library's extensions (or none, when `withSurfaceExtensions` is false).
    bool createInstance(bool withSurfaceExtensions = true) {
#define TOVU_VK_LOAD_GLOBAL(name) \
    name = reinterpret_cast<PFN_##name>(tovuGetInstanceProcAddress(VK_NULL_HANDLE, #name));
        TOVU_VK_GLOBAL(TOVU_VK_LOAD_GLOBAL)
#undef TOVU_VK_LOAD_GLOBAL
        if (!vkCreateInstance) return fail("no vkCreateInstance");
        uint32_t count = 0;
        const char** names =
            withSurfaceExtensions ? tovuGetRequiredInstanceExtensions(&count) : nullptr;
        // A null list counts as an error only when extensions were asked for; otherwise null with
        // a count of 0 is a valid request for none.
        if (withSurfaceExtensions && !names) return fail("no required extensions");
        VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
        app.apiVersion = VK_API_VERSION_1_0;
        VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
        info.pApplicationInfo = &app;
        info.enabledExtensionCount = count;
        info.ppEnabledExtensionNames = names;
        if (vkCreateInstance(&info, nullptr, &instance) != VK_SUCCESS)
            return fail("vkCreateInstance failed");
// These lookups pass the new instance, so they cannot be merged with the earlier ones made with a
// null handle.
#define TOVU_VK_LOAD_INSTANCE(name) \
    name = reinterpret_cast<PFN_##name>(tovuGetInstanceProcAddress(instance, #name));
        TOVU_VK_INSTANCE(TOVU_VK_LOAD_INSTANCE)
#undef TOVU_VK_LOAD_INSTANCE
        return vkEnumeratePhysicalDevices ? true : fail("no vkEnumeratePhysicalDevices");
    }

    VkPhysicalDevice firstDevice() {
        // Room for one handle only. With two devices the call writes the first and returns
        // VK_INCOMPLETE, which is accepted below; with none it succeeds with a count of 0, which
        // gives a null handle.
        uint32_t count = 1;
        VkPhysicalDevice first = VK_NULL_HANDLE;
        const VkResult result = vkEnumeratePhysicalDevices(instance, &count, &first);
        return (result == VK_SUCCESS || result == VK_INCOMPLETE) && count ? first : VK_NULL_HANDLE;
    }

    // The first device and queue family that tovu says can present and that can present to the
    // surface, a logical device on it with the swapchain extension.
    bool createDevice() {
        gpu = firstDevice();
        if (!gpu) return fail("no physical device");
        uint32_t families = 0;
        vkGetPhysicalDeviceQueueFamilyProperties(gpu, &families, nullptr);
        bool found = false;
        for (family = 0; family < families && !found; family++) {
            VkBool32 surfaceSupport = VK_FALSE;
            vkGetPhysicalDeviceSurfaceSupportKHR(gpu, family, surface, &surfaceSupport);
            found =
                surfaceSupport && tovuGetPhysicalDevicePresentationSupport(instance, gpu, family);
            // Leaves before the loop's increment runs, so family keeps the matching index. If
            // family 1 matches, it stays 1; relying on the loop condition alone would leave it at
            // 2.
            if (found) break;
        }
        if (!found) return fail("no queue family presents");
        const float priority = 1.0f;
        VkDeviceQueueCreateInfo queueInfo{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
        queueInfo.queueFamilyIndex = family;
        queueInfo.queueCount = 1;
        queueInfo.pQueuePriorities = &priority;
        const char* extension = VK_KHR_SWAPCHAIN_EXTENSION_NAME;
        VkDeviceCreateInfo info{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
        info.queueCreateInfoCount = 1;
        info.pQueueCreateInfos = &queueInfo;
        info.enabledExtensionCount = 1;
        info.ppEnabledExtensionNames = &extension;
        if (vkCreateDevice(gpu, &info, nullptr, &device) != VK_SUCCESS)
            return fail("vkCreateDevice failed");
#define TOVU_VK_LOAD_DEVICE(name) \
    name = reinterpret_cast<PFN_##name>(vkGetDeviceProcAddr(device, #name));
        TOVU_VK_DEVICE(TOVU_VK_LOAD_DEVICE)
#undef TOVU_VK_LOAD_DEVICE
        vkGetDeviceQueue(device, family, 0, &queue);
        VkCommandPoolCreateInfo poolInfo{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
        poolInfo.queueFamilyIndex = family;
        poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
        VkSemaphoreCreateInfo semaphoreInfo{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
        if (vkCreateCommandPool(device, &poolInfo, nullptr, &pool) != VK_SUCCESS ||
            vkCreateSemaphore(device, &semaphoreInfo, nullptr, &acquired) != VK_SUCCESS ||
            vkCreateSemaphore(device, &semaphoreInfo, nullptr, &rendered) != VK_SUCCESS)
            return fail("command pool or semaphores failed");
        return true;
    }

    // Instance, surface of the window, device: everything but the swapchain.
    bool start(TovuWindow* window) {
        if (!createInstance()) return false;
        // The surface comes before the device because createDevice asks each queue family whether
        // it can present to this surface.
        const VkResult result = tovuCreateWindowSurface(instance, window, nullptr, &surface);
        if (result != VK_SUCCESS) return fail("tovuCreateWindowSurface: " + std::to_string(result));
        return createDevice();
    }

    // A swapchain of the given size (the window's framebuffer size), replacing any earlier one.
    bool createSwapchain(int width, int height) {
        VkSurfaceCapabilitiesKHR caps{};
        vkGetPhysicalDeviceSurfaceCapabilitiesKHR(gpu, surface, &caps);
        uint32_t count = 0;
        vkGetPhysicalDeviceSurfaceFormatsKHR(gpu, surface, &count, nullptr);
        std::vector<VkSurfaceFormatKHR> formats(count);
        vkGetPhysicalDeviceSurfaceFormatsKHR(gpu, surface, &count, formats.data());
        // Reset so that a second call cannot pass the check below with the format left by the
        // first.
        format = VK_FORMAT_UNDEFINED;
        VkColorSpaceKHR colorSpace = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
        // Unorm, so that the cleared values are the stored ones.
        for (const VkSurfaceFormatKHR& f : formats)
            if (f.format == VK_FORMAT_B8G8R8A8_UNORM || f.format == VK_FORMAT_R8G8B8A8_UNORM) {
                format = f.format;
                // A surface supports formats and colour spaces as pairs, so the colour space is
                // taken from the same entry.
                colorSpace = f.colorSpace;
                break;
            }
        if (format == VK_FORMAT_UNDEFINED) return fail("no unorm surface format");
        // Where the surface fixes the extent it must be the framebuffer size; else it is ours.
        extent = caps.currentExtent.width != 0xFFFFFFFFu
                     ? caps.currentExtent
                     : VkExtent2D{static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
        // Returns before the old swapchain is touched, but extent already holds the surface's
        // size. A 400x300 surface asked for 320x240 fails here and leaves 400x300 in extent.
        if (extent.width != static_cast<uint32_t>(width) ||
            extent.height != static_cast<uint32_t>(height))
            return fail("surface extent " + std::to_string(extent.width) + "x" +
                        std::to_string(extent.height) + " is not the framebuffer size " +
                        std::to_string(width) + "x" + std::to_string(height));
        VkSwapchainCreateInfoKHR info{VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
        info.surface = surface;
        // At least two images, within the surface's limits. A maxImageCount of 0 means no upper
        // limit; a minimum of 1 gives 2, and a maximum of 1 brings that back to 1.
        info.minImageCount = caps.minImageCount < 2 ? 2 : caps.minImageCount;
        if (caps.maxImageCount && info.minImageCount > caps.maxImageCount)
            info.minImageCount = caps.maxImageCount;
        info.imageFormat = format;
        info.imageColorSpace = colorSpace;
        info.imageExtent = extent;
        info.imageArrayLayers = 1;
        // Transfer destination usage is required by vkCmdClearColorImage, which present uses in
        // place of a render pass.
        info.imageUsage = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
        info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
        info.preTransform = caps.currentTransform;
        info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
        // FIFO is the mode every Vulkan surface has to support, so no query is needed.
        info.presentMode = VK_PRESENT_MODE_FIFO_KHR;
        info.clipped = VK_TRUE;
        info.oldSwapchain = swapchain;
        VkSwapchainKHR created = VK_NULL_HANDLE;
        const VkResult result = vkCreateSwapchainKHR(device, &info, nullptr, &created);
        // Passing a swapchain as oldSwapchain retires it even when the creation fails, so it is
        // destroyed before the result is checked. The wait lets work on its images finish first.
        if (swapchain) {
            vkDeviceWaitIdle(device);
            vkDestroySwapchainKHR(device, swapchain, nullptr);
        }
        swapchain = created;
        if (result != VK_SUCCESS) return fail("vkCreateSwapchainKHR: " + std::to_string(result));
        // The driver may create more images than the minimum asked for, so the count is queried
        // before the handles are fetched.
        count = 0;
        vkGetSwapchainImagesKHR(device, swapchain, &count, nullptr);
        images.resize(count);
        vkGetSwapchainImagesKHR(device, swapchain, &count, images.data());
        return true;
    }

    // Clears the next image to the colour (0xRRGGBB) and presents it; the result of the
    // acquisition or the presentation (VK_ERROR_OUT_OF_DATE_KHR asks for a new swapchain).
    VkResult present(uint32_t rgb) {
        uint32_t index = 0;
        VkResult result =
            vkAcquireNextImageKHR(device, swapchain, UINT64_MAX, acquired, VK_NULL_HANDLE, &index);
        // A suboptimal image has still been acquired and its semaphore will be signalled, so the
        // frame goes on. On other results nothing has been recorded or submitted.
        if (result != VK_SUCCESS && result != VK_SUBOPTIMAL_KHR) return result;
        VkCommandBufferAllocateInfo allocInfo{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
        allocInfo.commandPool = pool;
        allocInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        allocInfo.commandBufferCount = 1;
        VkCommandBuffer commands = VK_NULL_HANDLE;
        vkAllocateCommandBuffers(device, &allocInfo, &commands);
        VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
        begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vkBeginCommandBuffer(commands, &begin);
        VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        VkImageMemoryBarrier barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
        barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.image = images[index];
        barrier.subresourceRange = range;
        // An undefined old layout lets the driver discard the previous contents, which is fine as
        // the whole image is about to be cleared. It also suits an image that has never been used.
        barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
        barrier.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
        // The source stage matches the stage at which the submission waits for the acquired
        // semaphore. That chains the two, so the layout change cannot start before the image has
        // been acquired.
        vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT,
                             VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0, nullptr, 1,
                             &barrier);
        VkClearColorValue colour{};
        // Channels go in red, green, blue order whichever of the two formats was chosen. For
        // 0x2080C0 the bytes are 32, 128 and 192, giving about 0.125, 0.502 and 0.753, which a
        // unorm format stores as the same bytes again.
        colour.float32[0] = ((rgb >> 16) & 0xFF) / 255.0f;
        colour.float32[1] = ((rgb >> 8) & 0xFF) / 255.0f;
        colour.float32[2] = (rgb & 0xFF) / 255.0f;
        colour.float32[3] = 1.0f;
        vkCmdClearColorImage(commands, images[index], VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &colour,
                             1, &range);
        barrier.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
        barrier.newLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
        barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
        // No access to name here: the semaphore that presentation waits on makes the clear visible
        // to it.
        barrier.dstAccessMask = 0;
        vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT,
                             VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0, nullptr, 0, nullptr, 1,
                             &barrier);
        vkEndCommandBuffer(commands);
        const VkPipelineStageFlags wait = VK_PIPELINE_STAGE_TRANSFER_BIT;
        VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
        submit.waitSemaphoreCount = 1;
        submit.pWaitSemaphores = &acquired;
        submit.pWaitDstStageMask = &wait;
        submit.commandBufferCount = 1;
        submit.pCommandBuffers = &commands;
        submit.signalSemaphoreCount = 1;
        submit.pSignalSemaphores = &rendered;
        vkQueueSubmit(queue, 1, &submit, VK_NULL_HANDLE);
        VkPresentInfoKHR presentInfo{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
        presentInfo.waitSemaphoreCount = 1;
        presentInfo.pWaitSemaphores = &rendered;
        presentInfo.swapchainCount = 1;
        presentInfo.pSwapchains = &swapchain;
        presentInfo.pImageIndices = &index;
        result = vkQueuePresentKHR(queue, &presentInfo);
        // The command buffer must not be freed while it is executing, and the next call reuses
        // both semaphores, so the queue is emptied first.
        vkQueueWaitIdle(queue);
        vkFreeCommandBuffers(device, pool, 1, &commands);
        return result;
    }

    // Children go before their parents: device objects, then the device, then the surface, which
    // must outlive its swapchain, and the instance last. Each null check covers a start that
    // stopped part-way.
    void destroy() {
        if (device) {
            vkDeviceWaitIdle(device);
            if (swapchain) vkDestroySwapchainKHR(device, swapchain, nullptr);
            if (acquired) vkDestroySemaphore(device, acquired, nullptr);
            if (rendered) vkDestroySemaphore(device, rendered, nullptr);
            if (pool) vkDestroyCommandPool(device, pool, nullptr);
            vkDestroyDevice(device, nullptr);
        }
        if (surface) vkDestroySurfaceKHR(instance, surface, nullptr);
        if (instance) vkDestroyInstance(instance, nullptr);
        // Cleared handles make a second call do nothing, as happens when the destructor follows an
        // explicit destroy.
        swapchain = VK_NULL_HANDLE;
        acquired = rendered = VK_NULL_HANDLE;
        pool = VK_NULL_HANDLE;
        device = VK_NULL_HANDLE;
        surface = VK_NULL_HANDLE;
        instance = VK_NULL_HANDLE;
    }
};

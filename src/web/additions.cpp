// The web backend's part of the API's additions: the platform's name, content scale, full
// screen switched at run time, Vulkan (none in a browser), maximizing (none), key names and raw
// motion.
#include "web/web_internal.h"

#include <cstring>

// The build holds the web backend alone, whose libraries are the browser's own.
bool _tovuPlatformSupported(int platform) {
    return platform == TOVU_PLATFORM_WEB;
}

int _tovuPlatformGetPlatform(void) {
    return TOVU_PLATFORM_WEB;
}

// ---- content scale: devicePixelRatio, the same for every canvas and the screen --------------
void _tovuPlatformGetWindowContentScale(TovuWindow*, float* xscale, float* yscale) {
    *xscale = *yscale = static_cast<float>(_tovuWebDevicePixelRatio());
}

void _tovuPlatformGetMonitorContentScale(TovuMonitor*, float* xscale, float* yscale) {
    *xscale = *yscale = static_cast<float>(_tovuWebDevicePixelRatio());
}

// ---- full screen: the Fullscreen API on the canvas ---------------------------------------
void _tovuPlatformSetWindowMonitor(TovuWindow* window, TovuMonitor*, int, int, int width,
                                   int height) {
    if (window->monitor) {
        if (!_tovuWebRequestFullscreen(window->web.id)) {
            window->monitor = nullptr;
            _tovuInputError(
                TOVU_PLATFORM_ERROR,
                "Web: The browser grants full screen only in answer to the user's "
                "input (a click or a key shortly before); the window stays on the page");
        }
        return;
    }
    _tovuWebExitFullscreen(window->web.id);
    _tovuWebSetCanvasSize(window->web.id, width, height);
}

// ---- Vulkan: browsers have none -----------------------------------------------------------
void* _tovuPlatformLoadModule(const char*) {
    return nullptr;
}

void _tovuPlatformFreeModule(void*) {}

TovuVkVoidFunction _tovuPlatformGetModuleSymbol(void*, const char*) {
    return nullptr;
}

const char* _tovuPlatformGetVulkanSurfaceExtension(void) {
    return nullptr;
}

int _tovuPlatformGetPhysicalDevicePresentationSupport(VkInstance, VkPhysicalDevice, uint32_t) {
    return 0;
}

TovuVkResult _tovuPlatformCreateWindowSurface(VkInstance, TovuWindow*, const VkAllocationCallbacks*,
                                              VkSurfaceKHR*) {
    _tovuInputError(TOVU_API_UNAVAILABLE, "Web: Browsers offer no Vulkan");
    return TOVU_VK_ERROR_EXTENSION_NOT_PRESENT;
}

// ---- maximizing: a canvas has no window-manager state ------------------------------------
void _tovuPlatformMaximizeWindow(TovuWindow*) {
    _tovuInputError(TOVU_FEATURE_UNAVAILABLE, "Web: A canvas cannot be maximized");
}

int _tovuPlatformWindowMaximized(TovuWindow*) {
    return 0;
}

// ---- key names --------------------------------------------------------------------------------
int _tovuPlatformGetKeyScancode(int key) {
    return _tovuWebScancodeOfKey(key);
}

// The user's layout where the browser has told it (navigator.keyboard's layout map), else
// what the key types on a US keyboard.
const char* _tovuPlatformGetScancodeName(int scancode) {
    const char* code = _tovuWebCodeOfScancode(scancode);
    if (!code) {
        _tovuInputError(TOVU_INVALID_VALUE, "Invalid scancode %d", scancode);
        return nullptr;
    }
    char* name = _tovu.web.keyName;
    if (_tovuWebLayoutKey(code, name, sizeof(_tovu.web.keyName))) return name;
    int ignored = 0;
    const int key = _tovuWebKeyFromCode(code, &ignored);
    static constexpr char kKeypad[] = "0123456789./*-+";
    if (key >= TOVU_KEY_APOSTROPHE && key <= TOVU_KEY_GRAVE)
        name[0] = static_cast<char>(key >= TOVU_KEY_A && key <= TOVU_KEY_Z ? key - 'A' + 'a' : key);
    else if (key >= TOVU_KEY_KP_0 && key <= TOVU_KEY_KP_ADD)
        name[0] = kKeypad[key - TOVU_KEY_KP_0];
    else if (key == TOVU_KEY_KP_EQUAL)
        name[0] = '=';
    else
        return nullptr;
    name[1] = '\0';
    return name;
}

// ---- raw motion: the browser gives pointer lock's movements only --------------------------
int _tovuPlatformRawMouseMotionSupported(void) {
    return 0;
}

void _tovuPlatformSetRawMouseMotion(TovuWindow*, bool) {}

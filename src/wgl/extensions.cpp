// WGL extension discovery: which creation and pixel-format paths a window's driver offers.
// The state belongs to the window and outlives its context, so that a recreated window chooses
// its pixel format and makes its second context with what the first context revealed.
#include "win32/win32_internal.h"

namespace {

// Whole-word search in the window's WGL extension list (WGL_EXT_extensions_string first,
// then WGL_ARB_extensions_string for the window's device context).
bool windowHasExtension(const TovuWindow* window, const char* name) {
    const TovuContextWGL& wgl = window->wgl;
    if (wgl.wglGetExtensionsStringEXT) {
        const char* extensions = wgl.wglGetExtensionsStringEXT();
        if (extensions && _tovuStringInExtensionString(name, extensions)) return true;
    }
    if (wgl.wglGetExtensionsStringARB) {
        const char* extensions = wgl.wglGetExtensionsStringARB(wgl.dc);
        if (extensions && _tovuStringInExtensionString(name, extensions)) return true;
    }
    return false;
}

// Through the same lookup as the application's, which refuses the junk some drivers return.
template <typename Proc>
Proc lookup(const char* name) {
    return reinterpret_cast<Proc>(_tovuPlatformGetProcAddress(name));
}

}  // namespace

void _tovuLoadWGLExtensions(TovuWindow* window) {
    TovuContextWGL& wgl = window->wgl;
    const HDC dc = wgl.dc;
    const HGLRC context = wgl.context;
    wgl = TovuContextWGL{};
    wgl.dc = dc;
    wgl.context = context;

    wgl.wglGetExtensionsStringEXT =
        lookup<PFN_tovuWglGetExtensionsStringEXT>("wglGetExtensionsStringEXT");
    if (!wgl.wglGetExtensionsStringEXT) {
        wgl.wglGetExtensionsStringARB =
            lookup<PFN_tovuWglGetExtensionsStringARB>("wglGetExtensionsStringARB");
        if (!wgl.wglGetExtensionsStringARB) return;
    }

    auto has = [window](const char* name) { return windowHasExtension(window, name); };

    wgl.ARB_multisample = has("WGL_ARB_multisample");
    wgl.ARB_framebuffer_sRGB = has("WGL_ARB_framebuffer_sRGB");
    if (has("WGL_ARB_create_context")) {
        wgl.wglCreateContextAttribsARB =
            lookup<PFN_tovuWglCreateContextAttribsARB>("wglCreateContextAttribsARB");
        wgl.ARB_create_context = wgl.wglCreateContextAttribsARB != nullptr;
    }
    if (wgl.ARB_create_context) {
        wgl.ARB_create_context_profile = has("WGL_ARB_create_context_profile");
        wgl.ARB_create_context_robustness = has("WGL_ARB_create_context_robustness");
    }
    if (wgl.ARB_create_context && wgl.ARB_create_context_profile)
        wgl.EXT_create_context_es2_profile = has("WGL_EXT_create_context_es2_profile");
    if (has("WGL_EXT_swap_control")) {
        wgl.wglSwapIntervalEXT = lookup<PFN_tovuWglSwapIntervalEXT>("wglSwapIntervalEXT");
        wgl.EXT_swap_control = wgl.wglSwapIntervalEXT != nullptr;
    }
    if (has("WGL_ARB_pixel_format")) {
        wgl.wglGetPixelFormatAttribivARB =
            lookup<PFN_tovuWglGetPixelFormatAttribivARB>("wglGetPixelFormatAttribivARB");
        wgl.ARB_pixel_format = wgl.wglGetPixelFormatAttribivARB != nullptr;
    }
    wgl.ARB_context_flush_control = has("WGL_ARB_context_flush_control");
}

int _tovuPlatformExtensionSupported(const char* extension) {
    // The core asks only with a current context; without one there is no list to search.
    const TovuWindow* window = _tovuPlatformGetCurrentContext();
    return window && windowHasExtension(window, extension) ? 1 : 0;
}

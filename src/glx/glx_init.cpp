// GLX start-up: version check, extension probing with their entry points, and the screen's GLX
// extension list and entry-point lookup behind the context queries.
#include <type_traits>

#include "glx/glx_internal.h"

namespace {

// Stores a fetched entry point in its typed slot of _tovu.glx.
template <auto Slot>
void storeEntryPoint(TovuGLProc proc) {
    using Type = std::remove_reference_t<decltype(_tovu.glx.*Slot)>;
    _tovu.glx.*Slot = reinterpret_cast<Type>(proc);
}

struct ExtensionProbe {
    const char* extension;
    bool TovuLibraryGLX::*flag;
    const char* entryPoint;  // null: the extension adds no function of its own
    void (*store)(TovuGLProc);
};

// Probed in this order; a flag with an entry point is set only when the entry point is found.
constexpr ExtensionProbe kProbes[] = {
    {"GLX_EXT_swap_control", &TovuLibraryGLX::EXT_swap_control, "glXSwapIntervalEXT",
     storeEntryPoint<&TovuLibraryGLX::glXSwapIntervalEXT>},
    {"GLX_SGI_swap_control", &TovuLibraryGLX::SGI_swap_control, "glXSwapIntervalSGI",
     storeEntryPoint<&TovuLibraryGLX::glXSwapIntervalSGI>},
    {"GLX_MESA_swap_control", &TovuLibraryGLX::MESA_swap_control, "glXSwapIntervalMESA",
     storeEntryPoint<&TovuLibraryGLX::glXSwapIntervalMESA>},
    {"GLX_ARB_multisample", &TovuLibraryGLX::ARB_multisample, nullptr, nullptr},
    {"GLX_ARB_framebuffer_sRGB", &TovuLibraryGLX::ARB_framebuffer_sRGB, nullptr, nullptr},
    {"GLX_ARB_create_context", &TovuLibraryGLX::ARB_create_context, "glXCreateContextAttribsARB",
     storeEntryPoint<&TovuLibraryGLX::glXCreateContextAttribsARB>},
    {"GLX_ARB_create_context_robustness", &TovuLibraryGLX::ARB_create_context_robustness, nullptr,
     nullptr},
    {"GLX_ARB_create_context_profile", &TovuLibraryGLX::ARB_create_context_profile, nullptr,
     nullptr},
    {"GLX_EXT_create_context_es2_profile", &TovuLibraryGLX::EXT_create_context_es2_profile, nullptr,
     nullptr},
    {"GLX_ARB_context_flush_control", &TovuLibraryGLX::ARB_context_flush_control, nullptr, nullptr},
};

}  // namespace

bool _tovuInitContextAPI(void) {
    Display* display = _tovu.x11.display;
    if (!glXQueryExtension(display, &_tovu.glx.errorBase, &_tovu.glx.eventBase)) {
        _tovuInputError(TOVU_API_UNAVAILABLE, "GLX: GLX extension not found");
        return false;
    }
    if (!glXQueryVersion(display, &_tovu.glx.versionMajor, &_tovu.glx.versionMinor)) {
        _tovuInputError(TOVU_API_UNAVAILABLE, "GLX: Failed to query GLX version");
        return false;
    }
    // GLXFBConfigs and glXCreateNewContext arrived with GLX 1.3.
    if (_tovu.glx.versionMajor == 1 && _tovu.glx.versionMinor <= 2) {
        _tovuInputError(TOVU_API_UNAVAILABLE, "GLX: GLX version 1.3 is required");
        return false;
    }

    // The extension probes wait for the first context: reading the extension list loads the
    // driver, and they can report nothing.
    return true;
}

void _tovuProbeContextExtensions(void) {
    if (_tovu.glx.extensionsProbed) return;
    _tovu.glx.extensionsProbed = true;
    // Only what the extension list names is used: some drivers hand out entry points of
    // extensions they do not offer, and those may crash when called.
    for (const ExtensionProbe& probe : kProbes) {
        if (!_tovuX11ExtensionSupported(probe.extension)) continue;
        if (probe.entryPoint) {
            TovuGLProc proc = _tovuX11GetProcAddress(probe.entryPoint);
            if (!proc) continue;
            probe.store(proc);
        }
        _tovu.glx.*probe.flag = true;
    }
}

void _tovuTerminateContextAPI(void) {
    _tovuFree(_tovu.glx.fbconfigs);
    _tovu.glx.fbconfigs = nullptr;
    _tovu.glx.fbconfigCount = 0;
}

int _tovuX11ExtensionSupported(const char* extension) {
    const char* extensions = glXQueryExtensionsString(_tovu.x11.display, _tovu.x11.screen);
    if (!extensions) return 0;
    return _tovuStringInExtensionString(extension, extensions) ? 1 : 0;
}

TovuGLProc _tovuX11GetProcAddress(const char* procname) {
    return reinterpret_cast<TovuGLProc>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(procname)));
}

// GLXFBConfig enumeration: the usable configurations become candidates for the core's choice.
#include <cstring>
#include <memory>

#include "core/fbconfig_table.h"
#include "glx/glx_internal.h"

namespace {

// What every GLXFBConfig answers; samples and sRGB only where their extensions are listed.
constexpr TovuFbConfigAttrib kAttribs[] = {
    {&TovuFbConfig::redBits, GLX_RED_SIZE, false},
    {&TovuFbConfig::greenBits, GLX_GREEN_SIZE, false},
    {&TovuFbConfig::blueBits, GLX_BLUE_SIZE, false},
    {&TovuFbConfig::alphaBits, GLX_ALPHA_SIZE, false},
    {&TovuFbConfig::depthBits, GLX_DEPTH_SIZE, false},
    {&TovuFbConfig::stencilBits, GLX_STENCIL_SIZE, false},
    {&TovuFbConfig::accumRedBits, GLX_ACCUM_RED_SIZE, false},
    {&TovuFbConfig::accumGreenBits, GLX_ACCUM_GREEN_SIZE, false},
    {&TovuFbConfig::accumBlueBits, GLX_ACCUM_BLUE_SIZE, false},
    {&TovuFbConfig::accumAlphaBits, GLX_ACCUM_ALPHA_SIZE, false},
    {&TovuFbConfig::auxBuffers, GLX_AUX_BUFFERS, false},
    {&TovuFbConfig::stereo, GLX_STEREO, true},
    {&TovuFbConfig::doublebuffer, GLX_DOUBLEBUFFER, true},
};
constexpr TovuFbConfigAttrib kSamples[] = {{&TovuFbConfig::samples, GLX_SAMPLES_ARB, false}};
constexpr TovuFbConfigAttrib kSRGB[] = {
    {&TovuFbConfig::sRGB, GLX_FRAMEBUFFER_SRGB_CAPABLE_ARB, false}};

struct CandidatesDeleter {
    void operator()(TovuFbConfig* candidates) const { _tovuFree(candidates); }
};

// One attribute of a GLXFBConfig.
int fbConfigAttrib(GLXFBConfig config, int attrib) {
    int value = 0;
    glXGetFBConfigAttrib(_tovu.x11.display, config, attrib, &value);
    return value;
}

// Translates the screen's usable GLXFBConfigs into candidates, in the server's order. Null (and
// nothing reported) when the server returns none or memory runs out; *count is then 0.
TovuFbConfig* readGLXFBConfigs(unsigned int* count) {
    *count = 0;
    // Samples and sRGB are read only where the extension list names them.
    _tovuProbeContextExtensions();
    // Chromium's GLX forwarding reports no window bit on configurations that work for windows.
    const char* vendor = glXGetClientString(_tovu.x11.display, GLX_VENDOR);
    const bool trustWindowBit = !vendor || std::strcmp(vendor, "Chromium") != 0;

    int nativeCount = 0;
    const XOwner<GLXFBConfig> natives(
        glXGetFBConfigs(_tovu.x11.display, _tovu.x11.screen, &nativeCount));
    if (!natives || nativeCount <= 0) return nullptr;

    // Filled in place, then trimmed to what is used.
    std::unique_ptr<TovuFbConfig, CandidatesDeleter> candidates(
        static_cast<TovuFbConfig*>(_tovuCalloc(nativeCount, sizeof(TovuFbConfig))));
    if (!candidates) return nullptr;
    unsigned int usable = 0;

    for (int i = 0; i < nativeCount; i++) {
        const GLXFBConfig native = natives.get()[i];
        if (fbConfigAttrib(native, GLX_VISUAL_ID) == 0) continue;
        if (!(fbConfigAttrib(native, GLX_RENDER_TYPE) & GLX_RGBA_BIT)) continue;
        if (trustWindowBit && !(fbConfigAttrib(native, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT))
            continue;

        TovuFbConfig& c = candidates.get()[usable++];
        auto read = [native](int attrib) { return fbConfigAttrib(native, attrib); };
        _tovuReadFbConfig(&c, kAttribs, read);
        if (_tovu.glx.ARB_multisample) _tovuReadFbConfig(&c, kSamples, read);
        if (_tovu.glx.ARB_framebuffer_sRGB) _tovuReadFbConfig(&c, kSRGB, read);
        // A visual with alpha is what a compositing manager blends (transparent framebuffers).
        XOwner<XVisualInfo> visual(glXGetVisualFromFBConfig(_tovu.x11.display, native));
        c.transparent = _tovuX11VisualHasAlpha(visual.get());
        // The GLXFBConfig handles belong to the display and stay valid after the list is freed.
        c.handle = reinterpret_cast<uintptr_t>(native);
    }

    if (usable > 0 && usable < static_cast<unsigned int>(nativeCount)) {
        auto* trimmed = static_cast<TovuFbConfig*>(_tovuCalloc(usable, sizeof(TovuFbConfig)));
        if (trimmed) {
            std::memcpy(trimmed, candidates.get(), usable * sizeof(TovuFbConfig));
            candidates.reset(trimmed);
        }
    }
    *count = usable;
    return candidates.release();
}

}  // namespace

bool _tovuGLXSelectFBConfig(const TovuFbConfig* desired, GLXFBConfig* result) {
    // Read once per connection: the server's list does not change while it is open.
    if (!_tovu.glx.fbconfigs) {
        unsigned int count = 0;
        TovuFbConfig* configs = readGLXFBConfigs(&count);
        if (!configs) {
            _tovuInputError(TOVU_API_UNAVAILABLE, "GLX: No GLXFBConfigs returned");
            return false;
        }
        _tovu.glx.fbconfigs = configs;
        _tovu.glx.fbconfigCount = count;
    }

    if (desired->transparent) {
        // The closest among the configurations with an alpha visual, when there are any.
        TovuFbConfig* configs = _tovu.glx.fbconfigs;
        unsigned int count = 0;
        for (unsigned int i = 0; i < _tovu.glx.fbconfigCount; i++)
            if (configs[i].transparent) count++;
        auto* alpha =
            static_cast<TovuFbConfig*>(_tovuCalloc(count ? count : 1, sizeof(TovuFbConfig)));
        if (alpha) {
            count = 0;
            for (unsigned int i = 0; i < _tovu.glx.fbconfigCount; i++)
                if (configs[i].transparent) alpha[count++] = configs[i];
            const TovuFbConfig* found = _tovuChooseFBConfig(desired, alpha, count);
            if (found) *result = reinterpret_cast<GLXFBConfig>(found->handle);
            _tovuFree(alpha);
            if (found) return true;
        }
    }
    const TovuFbConfig* chosen =
        _tovuChooseFBConfig(desired, _tovu.glx.fbconfigs, _tovu.glx.fbconfigCount);
    if (!chosen) return false;
    *result = reinterpret_cast<GLXFBConfig>(chosen->handle);
    return true;
}

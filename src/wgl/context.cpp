// WGL contexts: the pixel format of the window's device context, creation through
// WGL_ARB_create_context when the window's driver is known to offer it (else wglCreateContext),
// and the decision whether a window has to be made again to reach that path.
#include "win32/win32_internal.h"

#include "wgl/wgl_tokens.h"

namespace {

// A flat array of name and value pairs, the form wglCreateContextAttribsARB reads until it meets a
// zero name. Nothing checks the bound in `add`: six pairs take 12 ints and the terminator two
// more, so a further attribute in buildContextAttribs needs kMaxContextAttribs to grow with it.
class AttribList {
public:
    void add(int name, int value) {
        values_[count_++] = name;
        values_[count_++] = value;
    }
    // The terminating pair is already in place: the list starts zero-filled and holds one pair
    // more than the six optional ones.
    const int* data() const { return values_; }

private:
    int values_[wgl::kMaxContextAttribs] = {};
    // Counts ints, not pairs: each `add` moves it by two.
    int count_ = 0;
};

// Turns the wishes into attributes, leaving out each one that was not asked for so that the
// driver's default holds. A debug 3.3 core request gives major 3, minor 3, the debug flag and the
// core profile bit: four pairs, then zeros.
AttribList buildContextAttribs(const TovuWindow* window, const TovuCtxConfig* ctxconfig) {
    const TovuContextWGL& wgl = window->wgl;
    int flags = 0, mask = 0, strategy = 0;

    if (ctxconfig->api == TOVU_OPENGL_API) {
        if (ctxconfig->forward) flags |= wgl::CONTEXT_FORWARD_COMPATIBLE_BIT_ARB;
        if (ctxconfig->profile == TOVU_OPENGL_CORE_PROFILE)
            mask |= wgl::CONTEXT_CORE_PROFILE_BIT_ARB;
        else if (ctxconfig->profile == TOVU_OPENGL_COMPAT_PROFILE)
            mask |= wgl::CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB;
    } else {
        // The one bit serves every OpenGL ES version; the major and minor attributes tell them
        // apart. Forward compatibility and the profile wish are not looked at for ES.
        mask |= wgl::CONTEXT_ES2_PROFILE_BIT_EXT;
    }
    if (ctxconfig->debug) flags |= wgl::CONTEXT_DEBUG_BIT_ARB;

    // Without the robustness extension the wish is dropped rather than refused.
    if (ctxconfig->robustness != TOVU_NO_ROBUSTNESS && wgl.ARB_create_context_robustness) {
        strategy = ctxconfig->robustness == TOVU_NO_RESET_NOTIFICATION
                       ? wgl::NO_RESET_NOTIFICATION_ARB
                       : wgl::LOSE_CONTEXT_ON_RESET_ARB;
        flags |= wgl::CONTEXT_ROBUST_ACCESS_BIT_ARB;
    }

    AttribList list;
    if (ctxconfig->release != TOVU_ANY_RELEASE_BEHAVIOR && wgl.ARB_context_flush_control) {
        list.add(wgl::CONTEXT_RELEASE_BEHAVIOR_ARB, ctxconfig->release == TOVU_RELEASE_BEHAVIOR_NONE
                                                        ? wgl::CONTEXT_RELEASE_BEHAVIOR_NONE_ARB
                                                        : wgl::CONTEXT_RELEASE_BEHAVIOR_FLUSH_ARB);
    }
    // 1.0 is the default request: without a version the driver gives its best compatible one.
    if (ctxconfig->major != 1 || ctxconfig->minor != 0) {
        list.add(wgl::CONTEXT_MAJOR_VERSION_ARB, ctxconfig->major);
        list.add(wgl::CONTEXT_MINOR_VERSION_ARB, ctxconfig->minor);
    }
    if (flags) list.add(wgl::CONTEXT_FLAGS_ARB, flags);
    if (mask) list.add(wgl::CONTEXT_PROFILE_MASK_ARB, mask);
    if (strategy) list.add(wgl::CONTEXT_RESET_NOTIFICATION_STRATEGY_ARB, strategy);
    return list;
}

}  // namespace

// Needs the window's handle to exist, and picks its path by the extension flags already in
// window->wgl, which are loaded again only at the end. A failure leaves the device context, and
// perhaps a context, in window->wgl, where _tovuDestroyContext finds them.
bool _tovuCreateContext(TovuWindow* window, const TovuCtxConfig* ctxconfig,
                        const TovuFbConfig* fbconfig) {
    TovuContextWGL& wgl = window->wgl;
    const HGLRC share = ctxconfig->share ? ctxconfig->share->wgl.context : nullptr;

    // The class has CS_OWNDC: this device context stays the window's until it is destroyed.
    wgl.dc = GetDC(window->win32.handle);
    if (!wgl.dc) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "WGL: Failed to retrieve DC for window");
        return false;
    }

    int pixelFormat = 0;
    if (!_tovuChoosePixelFormatWGL(window, fbconfig, &pixelFormat)) return false;

    PIXELFORMATDESCRIPTOR pfd;
    if (!DescribePixelFormat(wgl.dc, pixelFormat, sizeof(pfd), &pfd)) {
        _tovuInputError(TOVU_PLATFORM_ERROR,
                        "WGL: Failed to retrieve PFD for selected pixel format");
        return false;
    }
    // Windows lets a window's pixel format be set only once. A different format therefore takes a
    // new window, not just a new context, which is why _tovuNeedsRecreationWGL exists.
    if (!SetPixelFormat(wgl.dc, pixelFormat, &pfd)) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "WGL: Failed to set selected pixel format");
        return false;
    }

    if (wgl.ARB_create_context) {
        const AttribList attribs = buildContextAttribs(window, ctxconfig);
        wgl.context = wgl.wglCreateContextAttribsARB(wgl.dc, share, attribs.data());
        if (!wgl.context) {
            _tovuInputError(TOVU_VERSION_UNAVAILABLE, "WGL: Failed to create OpenGL context");
            return false;
        }
    } else {
        wgl.context = wglCreateContext(wgl.dc);
        if (!wgl.context) {
            _tovuInputError(TOVU_VERSION_UNAVAILABLE, "WGL: Failed to create OpenGL context");
            return false;
        }
        // The existing context comes first and the new one second: the second must not have
        // display lists of its own yet, so this happens before the new context is made current.
        if (share && !wglShareLists(share, wgl.context)) {
            _tovuInputError(TOVU_PLATFORM_ERROR,
                            "WGL: Failed to enable sharing with specified OpenGL context");
            return false;
        }
    }

    // wglGetProcAddress works only with a current context, so this has to come before the
    // extensions are loaded.
    _tovuPlatformMakeContextCurrent(window);
    _tovuLoadWGLExtensions(window);
    return true;
}

// Copes with a half-made context, and a second call does nothing, as each handle is cleared once
// released. It must run while the window handle is still valid, since ReleaseDC takes it.
void _tovuDestroyContext(TovuWindow* window) {
    TovuContextWGL& wgl = window->wgl;
    if (wgl.context) {
        wglDeleteContext(wgl.context);
        wgl.context = nullptr;
    }
    if (wgl.dc) {
        ReleaseDC(window->win32.handle, wgl.dc);
        wgl.dc = nullptr;
    }
    // The extension state stays: a recreated window is set up with what this context revealed.
}

// Compares the wishes with the extension flags left by an earlier context and creates nothing
// itself. Returns 0 to keep the window, 1 to make it again, and 2 when a hard requirement cannot
// be met, with the error already reported. A plain 1.0 request without debug, samples or sRGB
// gives 0; 3.3 core with the extensions present gives 1.
int _tovuNeedsRecreationWGL(TovuWindow* window, const TovuCtxConfig* ctxconfig,
                            const TovuFbConfig* fbconfig) {
    const TovuContextWGL& wgl = window->wgl;
    bool required = false;

    if (ctxconfig->api == TOVU_OPENGL_API) {
        if (ctxconfig->forward) {
            if (!wgl.ARB_create_context) {
                _tovuInputError(TOVU_VERSION_UNAVAILABLE,
                                "WGL: A forward compatible OpenGL context requested but "
                                "WGL_ARB_create_context is unavailable");
                return 2;
            }
            required = true;
        }
        if (ctxconfig->profile != TOVU_OPENGL_ANY_PROFILE) {
            if (!wgl.ARB_create_context_profile) {
                _tovuInputError(TOVU_VERSION_UNAVAILABLE,
                                "WGL: OpenGL profile requested but "
                                "WGL_ARB_create_context_profile is unavailable");
                return 2;
            }
            required = true;
        }
        // Only a wish: without the extension it neither fails nor asks for a new window.
        if (ctxconfig->release != TOVU_ANY_RELEASE_BEHAVIOR && wgl.ARB_context_flush_control)
            required = true;
    } else {
        if (!wgl.ARB_create_context || !wgl.ARB_create_context_profile ||
            !wgl.EXT_create_context_es2_profile) {
            _tovuInputError(TOVU_API_UNAVAILABLE,
                            "WGL: OpenGL ES requested but WGL_ARB_create_context_es2_profile "
                            "is unavailable");
            return 2;
        }
        // Even ES 1.0 needs the new window, because wglCreateContext cannot be asked for an ES
        // context.
        required = true;
    }

    // Without the extension a higher version is no error here: 3.3 with no profile or forward flag
    // leaves the result at 0.
    if ((ctxconfig->major != 1 || ctxconfig->minor != 0) && wgl.ARB_create_context) required = true;
    if (ctxconfig->debug && wgl.ARB_create_context) required = true;
    // Samples and sRGB belong to the pixel format, so they matter only where both the feature and
    // the extended format selection are offered.
    if (fbconfig->samples > 0 && wgl.ARB_multisample && wgl.ARB_pixel_format) required = true;
    if (fbconfig->sRGB && wgl.ARB_framebuffer_sRGB && wgl.ARB_pixel_format) required = true;

    return required ? 1 : 0;
}

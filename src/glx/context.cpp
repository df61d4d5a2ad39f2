// GLX contexts: creation (GLX_ARB_create_context or glXCreateNewContext), making current,
// buffer swaps and the swap interval.
#include "glx/glx_internal.h"

#include <tovu/tovu_native.h>

namespace {

GLXContext createPlainContext(GLXFBConfig native, GLXContext share) {
    return glXCreateNewContext(_tovu.x11.display, native, GLX_RGBA_TYPE, share, True);
}

// The capability checks that come before any GLX call; false after reporting.
bool checkContextCapabilities(const TovuCtxConfig* ctxconfig) {
    const TovuLibraryGLX& glx = _tovu.glx;
    if (ctxconfig->api == TOVU_OPENGL_ES_API &&
        !(glx.ARB_create_context && glx.ARB_create_context_profile &&
          glx.EXT_create_context_es2_profile)) {
        _tovuInputError(
            TOVU_API_UNAVAILABLE,
            "GLX: OpenGL ES requested but GLX_EXT_create_context_es2_profile is unavailable");
        return false;
    }
    if (ctxconfig->forward && !glx.ARB_create_context) {
        _tovuInputError(TOVU_VERSION_UNAVAILABLE,
                        "GLX: Forward compatibility requested but GLX_ARB_create_context_profile "
                        "is unavailable");
        return false;
    }
    if (ctxconfig->profile != TOVU_OPENGL_ANY_PROFILE &&
        !(glx.ARB_create_context && glx.ARB_create_context_profile)) {
        _tovuInputError(
            TOVU_VERSION_UNAVAILABLE,
            "GLX: An OpenGL profile requested but GLX_ARB_create_context_profile is unavailable");
        return false;
    }
    return true;
}

}  // namespace

GLXAttribList _tovuGLXBuildContextAttribs(const TovuCtxConfig* ctxconfig) {
    const TovuLibraryGLX& glx = _tovu.glx;
    const bool opengl = ctxconfig->api == TOVU_OPENGL_API;

    int mask = 0;
    if (!opengl)
        mask = GLX_CONTEXT_ES2_PROFILE_BIT_EXT;
    else if (ctxconfig->profile == TOVU_OPENGL_CORE_PROFILE)
        mask = GLX_CONTEXT_CORE_PROFILE_BIT_ARB;
    else if (ctxconfig->profile == TOVU_OPENGL_COMPAT_PROFILE)
        mask = GLX_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB;

    int flags = 0;
    int strategy = 0;
    if (ctxconfig->forward && opengl) flags |= GLX_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB;
    if (ctxconfig->debug) flags |= GLX_CONTEXT_DEBUG_BIT_ARB;
    // Without the robustness extension the request is dropped, not refused.
    if (ctxconfig->robustness != TOVU_NO_ROBUSTNESS && glx.ARB_create_context_robustness) {
        flags |= GLX_CONTEXT_ROBUST_ACCESS_BIT_ARB;
        if (ctxconfig->robustness == TOVU_NO_RESET_NOTIFICATION)
            strategy = GLX_NO_RESET_NOTIFICATION_ARB;
        else if (ctxconfig->robustness == TOVU_LOSE_CONTEXT_ON_RESET)
            strategy = GLX_LOSE_CONTEXT_ON_RESET_ARB;
    }

    GLXAttribList list{};
    if (ctxconfig->release != TOVU_ANY_RELEASE_BEHAVIOR && glx.ARB_context_flush_control) {
        list.add(GLX_CONTEXT_RELEASE_BEHAVIOR_ARB, ctxconfig->release == TOVU_RELEASE_BEHAVIOR_NONE
                                                       ? GLX_CONTEXT_RELEASE_BEHAVIOR_NONE_ARB
                                                       : GLX_CONTEXT_RELEASE_BEHAVIOR_FLUSH_ARB);
    }
    // 1.0 is the default: leaving the version out lets the driver pick its highest
    // compatible one, which a 1.0 request accepts.
    if (ctxconfig->major != 1 || ctxconfig->minor != 0) {
        list.add(GLX_CONTEXT_MAJOR_VERSION_ARB, ctxconfig->major);
        list.add(GLX_CONTEXT_MINOR_VERSION_ARB, ctxconfig->minor);
    }
    if (mask) list.add(GLX_CONTEXT_PROFILE_MASK_ARB, mask);
    if (flags) list.add(GLX_CONTEXT_FLAGS_ARB, flags);
    if (strategy) list.add(GLX_CONTEXT_RESET_NOTIFICATION_STRATEGY_ARB, strategy);
    return list;
}

bool _tovuCreateContext(TovuWindow* window, const TovuCtxConfig* ctxconfig,
                        const TovuFbConfig* fbconfig) {
    Display* display = _tovu.x11.display;
    GLXContext share = ctxconfig->share ? ctxconfig->share->glx.context : nullptr;
    _tovuProbeContextExtensions();

    GLXFBConfig native = nullptr;
    if (!_tovuGLXSelectFBConfig(fbconfig, &native)) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "GLX: Failed to find a suitable GLXFBConfig");
        return false;
    }
    // Owned by the window from here on, also when creation fails below.
    window->glx.visual = glXGetVisualFromFBConfig(display, native);
    if (!window->glx.visual) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "GLX: Failed to retrieve visual for GLXFBConfig");
        return false;
    }
    if (!checkContextCapabilities(ctxconfig)) return false;

    _tovuGrabXErrorHandler();
    GLXContext context = nullptr;
    if (_tovu.glx.ARB_create_context) {
        const GLXAttribList attribs = _tovuGLXBuildContextAttribs(ctxconfig);
        context =
            _tovu.glx.glXCreateContextAttribsARB(display, native, share, True, attribs.values);
        // The fallback decision reads the request's error: wait until the server has answered.
        XSync(display, False);
        // Drivers without profile support refuse a bare version request with GLXBadProfileARB;
        // a legacy context is then the best answer to a request that named no profile.
        if (!context && _tovu.x11.errorCode == _tovu.glx.errorBase + kGLXBadProfileARB &&
            ctxconfig->api == TOVU_OPENGL_API && ctxconfig->profile == TOVU_OPENGL_ANY_PROFILE &&
            !ctxconfig->forward) {
            context = createPlainContext(native, share);
        }
    } else {
        context = createPlainContext(native, share);
    }
    // The release waits for the server, so every error of these requests reaches the trap, not
    // Xlib's default handler (which would end the process).
    _tovuReleaseXErrorHandler();

    window->glx.context = context;
    if (!context) {
        _tovuInputXError(TOVU_VERSION_UNAVAILABLE, "GLX: Failed to create context");
        return false;
    }
    return true;
}

void _tovuDestroyContext(TovuWindow* window) {
    if (window->glx.visual) {
        XFree(window->glx.visual);
        window->glx.visual = nullptr;
    }
    if (window->glx.context) {
        glXDestroyContext(_tovu.x11.display, window->glx.context);
        window->glx.context = nullptr;
    }
}

void _tovuX11MakeContextCurrent(TovuWindow* window) {
    if (window)
        glXMakeCurrent(_tovu.x11.display, window->x11.handle, window->glx.context);
    else
        glXMakeCurrent(_tovu.x11.display, None, nullptr);
    _tovuSetCurrentContext(window);
}

void _tovuX11SwapBuffers(TovuWindow* window) {
    glXSwapBuffers(_tovu.x11.display, window->x11.handle);
}

void _tovuX11SwapInterval(int interval) {
    const TovuLibraryGLX& glx = _tovu.glx;
    TovuWindow* window = _tovuPlatformGetCurrentContext();
    if (glx.EXT_swap_control) {
        // The EXT function names a drawable; without a current window there is none to name.
        if (window) glx.glXSwapIntervalEXT(_tovu.x11.display, window->x11.handle, interval);
    } else if (glx.MESA_swap_control) {
        glx.glXSwapIntervalMESA(static_cast<unsigned int>(interval));
    } else if (glx.SGI_swap_control) {
        // GLX_SGI_swap_control rejects intervals below 1.
        if (interval > 0) glx.glXSwapIntervalSGI(interval);
    }
}

extern "C" TOVUAPI GLXContext tovuGetGLXContext(TovuWindow* window) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);
    _TOVU_REQUIRE_X11_OR_RETURN(nullptr);
    return window ? window->glx.context : nullptr;
}

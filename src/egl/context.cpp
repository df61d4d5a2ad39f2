// EGL contexts for the backends that render through EGL: the display on the caller's native
// display, the configuration closest to the hints (from the configurations translated once per
// connection), creation with EGL_KHR_create_context, window surfaces on the caller's native
// windows, making current, buffer swaps and the swap interval.
#include "egl/egl_internal.h"

#include "core/fbconfig_table.h"

// Drives EGL through the function table defined here, which must be filled before _tovuEGLInit
// runs. Init gets the display and records its version and extension flags in _tovu.egl. The first
// context creation fills the configuration lists there, picks one entry, and turns the flags and
// the request into an attribute list. The resulting config, context and surface are kept in
// window->egl until _tovuEGLDestroyContext, and making current, swapping and size queries read
// them from there. _tovuEGLTerminate drops the lists together with the display, since the kept
// handles belong to that display.
TovuEGLFunctions _tovuEGL;

namespace {

// Returns string literals, so the caller has nothing to free; a code outside the list still yields
// printable text.
const char* eglErrorName(EGLint error) {
    switch (error) {
        case EGL_SUCCESS: return "Success";
        case EGL_NOT_INITIALIZED: return "EGL is not or could not be initialized";
        case EGL_BAD_ACCESS: return "EGL cannot access a requested resource";
        case EGL_BAD_ALLOC: return "EGL failed to allocate resources for the requested operation";
        case EGL_BAD_ATTRIBUTE: return "An unrecognized attribute or attribute value was passed";
        case EGL_BAD_CONTEXT: return "An EGLContext argument does not name a valid EGL context";
        case EGL_BAD_CONFIG: return "An EGLConfig argument does not name a valid configuration";
        case EGL_BAD_CURRENT_SURFACE: return "The current surface is no longer valid";
        case EGL_BAD_DISPLAY: return "An EGLDisplay argument does not name a valid EGL display";
        case EGL_BAD_SURFACE: return "An EGLSurface argument does not name a valid surface";
        case EGL_BAD_MATCH: return "Arguments are inconsistent";
        case EGL_BAD_PARAMETER: return "One or more argument values are invalid";
        case EGL_BAD_NATIVE_PIXMAP: return "A native pixmap argument is not valid";
        case EGL_BAD_NATIVE_WINDOW: return "A native window argument is not valid";
        case EGL_CONTEXT_LOST: return "The application must destroy all contexts and reinitialise";
        default: return "Unknown EGL error";
    }
}

// eglGetError reports on the latest EGL call of this thread and resets the code, so call this
// directly after the failing call: another EGL call in between would replace the reason shown.
void reportEGLError(int code, const char* message) {
    _tovuInputError(code, "%s: %s", message, eglErrorName(_tovuEGL.GetError()));
}

// Asks for the display's own extensions, which EGL answers only once the display is initialized;
// client extensions are in a different string, read with EGL_NO_DISPLAY.
bool hasExtension(const char* name) {
    return _tovuStringInExtensionString(name,
                                        _tovuEGL.QueryString(_tovu.egl.display, EGL_EXTENSIONS));
}

// The query's result is not checked: an attribute this EGL does not know leaves value at its
// initial 0, so it reads as "no bits" or "no samples".
int configAttrib(EGLConfig config, EGLint attrib) {
    EGLint value = 0;
    _tovuEGL.GetConfigAttrib(_tovu.egl.display, config, attrib, &value);
    return value;
}

// What every EGLConfig answers.
constexpr TovuFbConfigAttrib kAttribs[] = {
    {&TovuFbConfig::redBits, EGL_RED_SIZE, false},
    {&TovuFbConfig::greenBits, EGL_GREEN_SIZE, false},
    {&TovuFbConfig::blueBits, EGL_BLUE_SIZE, false},
    {&TovuFbConfig::alphaBits, EGL_ALPHA_SIZE, false},
    {&TovuFbConfig::depthBits, EGL_DEPTH_SIZE, false},
    {&TovuFbConfig::stencilBits, EGL_STENCIL_SIZE, false},
    {&TovuFbConfig::samples, EGL_SAMPLES, false},
};

// The renderable bit of each API class, in the order of the kept lists.
constexpr EGLint kRenderableBits[TOVU_EGL_API_CLASSES] = {
    EGL_OPENGL_BIT, EGL_OPENGL_ES_BIT, EGL_OPENGL_ES2_BIT, EGL_OPENGL_ES3_BIT_KHR};

// Gives the index into kRenderableBits, egl.configs and egl.configCounts, so the three must keep
// one order. OpenGL is 0 whatever its version; for OpenGL ES the major version picks the class:
// 3.2 gives 3, 2.0 gives 2, 1.1 gives 1.
int apiClass(const TovuCtxConfig* ctxconfig) {
    if (ctxconfig->api == TOVU_OPENGL_API) return 0;
    if (ctxconfig->major >= 3) return 3;
    if (ctxconfig->major == 2) return 2;
    return 1;
}

// Also cleans up after a readConfigs that failed halfway, when some lists were allocated and
// others not. Pointers, counts and the flag are reset together, so a later choice reads the
// configurations afresh rather than using freed lists.
void freeConfigs(TovuLibraryEGL& egl) {
    for (int i = 0; i < TOVU_EGL_API_CLASSES; i++) {
        _tovuFree(egl.configs[i]);
        egl.configs[i] = nullptr;
        egl.configCounts[i] = 0;
    }
    egl.configsRead = false;
}

// Translates every configuration that renders into windows once, into one list per API class
// it renders; false when the display offers none or memory runs out. The EGLConfig handles
// stay valid until the display is terminated.
bool readConfigs(TovuLibraryEGL& egl) {
    EGLint count = 0;
    // With no array given, eglGetConfigs stores just the number of configurations, which sizes the
    // allocations below.
    if (!_tovuEGL.GetConfigs(egl.display, nullptr, 0, &count) || count <= 0) return false;
    auto* natives =
        static_cast<EGLConfig*>(_tovuCalloc(static_cast<size_t>(count), sizeof(EGLConfig)));
    if (!natives) return false;
    // Here count goes in as the array's capacity and comes back as the number of handles written,
    // which bounds the loop below.
    _tovuEGL.GetConfigs(egl.display, natives, count, &count);
    bool allocated = true;
    // Each list has room for all configurations, since one class may be rendered by all of them;
    // that is why the filling loop needs no bounds check. For 40 configurations this makes four
    // lists of 40 entries.
    for (int i = 0; i < TOVU_EGL_API_CLASSES; i++) {
        egl.configs[i] = static_cast<TovuFbConfig*>(
            _tovuCalloc(static_cast<size_t>(count), sizeof(TovuFbConfig)));
        allocated = allocated && egl.configs[i];
    }
    if (!allocated) {
        // Just the temporary handle array is freed here; the lists that were allocated stay in egl
        // for the caller to release with freeConfigs.
        _tovuFree(natives);
        return false;
    }

    for (EGLint i = 0; i < count; i++) {
        const EGLConfig native = natives[i];
        // Leaves out configurations whose colour buffer is not RGB, such as luminance ones, for
        // which the red, green and blue sizes mean nothing.
        if (configAttrib(native, EGL_COLOR_BUFFER_TYPE) != EGL_RGB_BUFFER) continue;
        if (!(configAttrib(native, EGL_SURFACE_TYPE) & EGL_WINDOW_BIT)) continue;
        const EGLint renderable = configAttrib(native, EGL_RENDERABLE_TYPE);

        // Zeroed first, so the fields that kAttribs does not cover read as absent when the chooser
        // compares them.
        TovuFbConfig c{};
        _tovuReadFbConfig(&c, kAttribs,
                          [native](int attrib) { return configAttrib(native, attrib); });
        // EGL window surfaces are always double-buffered; EGL has no accumulation buffers,
        // auxiliary buffers or stereo, and sRGB is a property of the surface, not the config.
        c.doublebuffer = 1;
        c.handle = reinterpret_cast<uintptr_t>(native);
        // A configuration is copied into the list of each class it renders: one with the ES2 and
        // ES3 bits lands in lists 2 and 3. The counts start at 0 because the record is zeroed or
        // freeConfigs has reset them.
        for (int api = 0; api < TOVU_EGL_API_CLASSES; api++)
            if (renderable & kRenderableBits[api]) egl.configs[api][egl.configCounts[api]++] = c;
    }
    _tovuFree(natives);
    egl.configsRead = true;
    return true;
}

// A zero-terminated EGL attribute list of (name, value) pairs.
struct EGLAttribList {
    // Room for nine pairs and the terminator. buildContextAttribs adds at most seven: two for the
    // version, one for the profile, one for the flags, two for robustness and one for the release
    // behaviour, so 14 values and EGL_NONE. Raise this when adding more.
    static constexpr int capacity = 20;
    EGLint values[capacity];
    int count;
    // Needs three free places, for the pair and the EGL_NONE after it. At count 16 the pair goes
    // to 16 and 17 and the terminator to 18; at count 18 the pair is dropped without notice. The
    // next add overwrites the terminator, so the list is properly ended after each call.
    void add(EGLint name, EGLint value) {
        if (count + 3 > capacity) return;
        values[count++] = name;
        values[count++] = value;
        values[count] = EGL_NONE;
    }
};

// The capability checks that come before any context is made; false after reporting.
bool checkContextCapabilities(const TovuCtxConfig* ctxconfig) {
    if (_tovu.egl.KHR_create_context) return true;
    if (ctxconfig->forward) {
        _tovuInputError(TOVU_VERSION_UNAVAILABLE,
                        "EGL: Forward compatibility requested but EGL_KHR_create_context is "
                        "unavailable");
        return false;
    }
    if (ctxconfig->profile != TOVU_OPENGL_ANY_PROFILE) {
        _tovuInputError(TOVU_VERSION_UNAVAILABLE,
                        "EGL: An OpenGL profile requested but EGL_KHR_create_context is "
                        "unavailable");
        return false;
    }
    return true;
}

// Expects checkContextCapabilities to have passed, because forward compatibility and profiles are
// not reported here when the extension is missing.
EGLAttribList buildContextAttribs(const TovuCtxConfig* ctxconfig) {
    const TovuLibraryEGL& egl = _tovu.egl;
    const bool opengl = ctxconfig->api == TOVU_OPENGL_API;
    EGLAttribList list{};
    // EGL_NONE is not zero, so a zeroed array is not yet an ended list; this makes a list without
    // pairs valid.
    list.values[0] = EGL_NONE;

    if (!egl.KHR_create_context) {
        // Without the extension just the major version can be named, and for OpenGL ES alone: a
        // 3.1 request asks for 3. Desktop GL gets an empty list, and debug, robustness and release
        // requests are left out.
        if (!opengl) list.add(EGL_CONTEXT_CLIENT_VERSION, ctxconfig->major);
        return list;
    }
    // 1.0 is the default of desktop GL: leaving the version out lets the driver pick its
    // highest compatible one.
    if (!opengl || ctxconfig->major != 1 || ctxconfig->minor != 0) {
        // OpenGL ES names its version even for 1.0, while desktop GL does so for anything else:
        // 3.3 adds 3 and 3, 1.0 adds nothing.
        list.add(EGL_CONTEXT_MAJOR_VERSION_KHR, ctxconfig->major);
        list.add(EGL_CONTEXT_MINOR_VERSION_KHR, ctxconfig->minor);
    }
    if (opengl && ctxconfig->profile == TOVU_OPENGL_CORE_PROFILE)
        list.add(EGL_CONTEXT_OPENGL_PROFILE_MASK_KHR, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT_KHR);
    else if (opengl && ctxconfig->profile == TOVU_OPENGL_COMPAT_PROFILE)
        list.add(EGL_CONTEXT_OPENGL_PROFILE_MASK_KHR,
                 EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT_KHR);

    EGLint flags = 0;
    if (opengl && ctxconfig->forward) flags |= EGL_CONTEXT_OPENGL_FORWARD_COMPATIBLE_BIT_KHR;
    if (ctxconfig->debug) flags |= EGL_CONTEXT_OPENGL_DEBUG_BIT_KHR;
    // A zero mask is EGL's default, so the pair is written just when a flag was asked for.
    if (flags) list.add(EGL_CONTEXT_FLAGS_KHR, flags);

    // Robustness by the EGL 1.5 names (desktop GL knows only these), else by the extension's
    // for OpenGL ES; without either the request is dropped, not refused, as with GLX.
    if (ctxconfig->robustness != TOVU_NO_ROBUSTNESS) {
        const EGLint strategy = ctxconfig->robustness == TOVU_LOSE_CONTEXT_ON_RESET
                                    ? EGL_LOSE_CONTEXT_ON_RESET
                                    : EGL_NO_RESET_NOTIFICATION;
        // The minor number counts only within major version 1: 1.4 fails, 1.5 and 2.0 pass.
        const bool egl15 = egl.versionMajor > 1 || egl.versionMinor >= 5;
        if (egl15) {
            list.add(EGL_CONTEXT_OPENGL_ROBUST_ACCESS, EGL_TRUE);
            list.add(EGL_CONTEXT_OPENGL_RESET_NOTIFICATION_STRATEGY, strategy);
        } else if (!opengl && egl.EXT_create_context_robustness) {
            list.add(EGL_CONTEXT_OPENGL_ROBUST_ACCESS_EXT, EGL_TRUE);
            list.add(EGL_CONTEXT_OPENGL_RESET_NOTIFICATION_STRATEGY_EXT, strategy);
        }
    }
    if (ctxconfig->release != TOVU_ANY_RELEASE_BEHAVIOR && egl.KHR_context_flush_control) {
        list.add(EGL_CONTEXT_RELEASE_BEHAVIOR_KHR, ctxconfig->release == TOVU_RELEASE_BEHAVIOR_NONE
                                                       ? EGL_CONTEXT_RELEASE_BEHAVIOR_NONE_KHR
                                                       : EGL_CONTEXT_RELEASE_BEHAVIOR_FLUSH_KHR);
    }
    return list;
}

}  // namespace

// The lists are read once and reused by later contexts until _tovuEGLTerminate. If reading fails,
// the partial lists are released and configsRead stays false, so the next call tries again. The
// result is the EGLConfig handle itself, not a pointer into the lists.
bool _tovuEGLChooseConfig(const TovuCtxConfig* ctxconfig, const TovuFbConfig* desired,
                          EGLConfig* result) {
    TovuLibraryEGL& egl = _tovu.egl;
    if (!egl.configsRead && !readConfigs(egl)) {
        freeConfigs(egl);
        _tovuInputError(TOVU_API_UNAVAILABLE, "EGL: No EGLConfigs returned");
        return false;
    }
    const int api = apiClass(ctxconfig);
    const TovuFbConfig* chosen =
        _tovuChooseFBConfig(desired, egl.configs[api], egl.configCounts[api]);
    if (!chosen) {
        _tovuInputError(TOVU_FORMAT_UNAVAILABLE, "EGL: Failed to find a suitable EGLConfig");
        return false;
    }
    *result = reinterpret_cast<EGLConfig>(chosen->handle);
    return true;
}

// The platform call is used when it was bound and the client extension string names the platform;
// that string is null on an EGL without client extensions, hence the test before searching it.
// Otherwise eglGetDisplay gets the native display and EGL works out its kind.
bool _tovuEGLInit(const TovuEGLPlatform* platform) {
    TovuLibraryEGL& egl = _tovu.egl;
    const char* client = _tovuEGL.QueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (_tovuEGL.GetPlatformDisplayEXT && client &&
        (_tovuStringInExtensionString(platform->extensionKHR, client) ||
         _tovuStringInExtensionString(platform->extensionEXT, client))) {
        egl.display =
            _tovuEGL.GetPlatformDisplayEXT(platform->platform, platform->display, nullptr);
    } else {
        egl.display = _tovuEGL.GetDisplay(static_cast<EGLNativeDisplayType>(platform->display));
    }
    if (egl.display == EGL_NO_DISPLAY) {
        reportEGLError(TOVU_API_UNAVAILABLE, "EGL: Failed to get an EGL display");
        return false;
    }
    EGLint major = 0, minor = 0;
    if (!_tovuEGL.Initialize(egl.display, &major, &minor)) {
        reportEGLError(TOVU_API_UNAVAILABLE, "EGL: Failed to initialize EGL");
        // The display was never initialized, so forgetting it keeps _tovuEGLTerminate from making
        // calls on it.
        egl.display = EGL_NO_DISPLAY;
        return false;
    }
    egl.versionMajor = major;
    egl.versionMinor = minor;
    // Read after eglInitialize, which the display's extension string depends on.
    // buildContextAttribs and checkContextCapabilities consult these stored flags instead of
    // searching the string again.
    egl.KHR_create_context = hasExtension("EGL_KHR_create_context");
    egl.EXT_create_context_robustness = hasExtension("EGL_EXT_create_context_robustness");
    egl.KHR_context_flush_control = hasExtension("EGL_KHR_context_flush_control");
    egl.KHR_gl_colorspace = hasExtension("EGL_KHR_gl_colorspace");
    return true;
}

// The lists are freed before the record is overwritten, which would lose their pointers. Releasing
// this thread's current context comes before eglTerminate because EGL puts off destroying a
// context or surface that is still current.
void _tovuEGLTerminate(void) {
    TovuLibraryEGL& egl = _tovu.egl;
    freeConfigs(egl);
    if (egl.display != EGL_NO_DISPLAY) {
        _tovuEGL.MakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        _tovuEGL.Terminate(egl.display);
    }
    egl = TovuLibraryEGL{};
}

// On failure, whatever was already made stays in window->egl: when the surface fails, the context
// is still recorded there, and _tovuEGLDestroyContext releases it.
bool _tovuEGLCreateContext(TovuWindow* window, const TovuCtxConfig* ctxconfig,
                           const TovuFbConfig* fbconfig, void* native) {
    EGLDisplay display = _tovu.egl.display;
    if (!checkContextCapabilities(ctxconfig)) return false;
    // The bound API is per-thread state that eglCreateContext reads to decide which kind of
    // context to make, so it is set before creation each time.
    if (!_tovuEGL.BindAPI(ctxconfig->api == TOVU_OPENGL_API ? EGL_OPENGL_API : EGL_OPENGL_ES_API)) {
        reportEGLError(TOVU_API_UNAVAILABLE, "EGL: Failed to bind the client API");
        return false;
    }
    // Stored in the window because context and surface are both created from this configuration,
    // which keeps them compatible when made current together.
    if (!_tovuEGLChooseConfig(ctxconfig, fbconfig, &window->egl.config)) return false;

    const EGLAttribList attribs = buildContextAttribs(ctxconfig);
    EGLContext share = ctxconfig->share ? ctxconfig->share->egl.context : EGL_NO_CONTEXT;
    window->egl.context =
        _tovuEGL.CreateContext(display, window->egl.config, share, attribs.values);
    if (window->egl.context == EGL_NO_CONTEXT) {
        // Failed handles are stored as null, which is what _tovuEGLDestroyContext tests before
        // destroying.
        window->egl.context = nullptr;
        reportEGLError(TOVU_VERSION_UNAVAILABLE, "EGL: Failed to create context");
        return false;
    }
    window->egl.surface =
        _tovuEGL.CreateWindowSurface(display, window->egl.config, native, nullptr);
    if (window->egl.surface == EGL_NO_SURFACE) {
        window->egl.surface = nullptr;
        reportEGLError(TOVU_PLATFORM_ERROR, "EGL: Failed to create window surface");
        return false;
    }
    return true;
}

// Handles that were never made are skipped, and the record is cleared afterwards, so a second call
// finds nothing to destroy.
void _tovuEGLDestroyContext(TovuWindow* window) {
    EGLDisplay display = _tovu.egl.display;
    if (window->egl.surface) _tovuEGL.DestroySurface(display, window->egl.surface);
    if (window->egl.context) _tovuEGL.DestroyContext(display, window->egl.context);
    window->egl = TovuContextEGL{};
}

// A null window releases the thread's current context and empties the current-context slot. The
// slot changes only after EGL has agreed; on failure it keeps naming the previous window.
void _tovuEGLMakeContextCurrent(TovuWindow* window) {
    EGLDisplay display = _tovu.egl.display;
    const bool made =
        window ? _tovuEGL.MakeCurrent(display, window->egl.surface, window->egl.surface,
                                      window->egl.context)
               : _tovuEGL.MakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (!made) {
        reportEGLError(TOVU_PLATFORM_ERROR, "EGL: Failed to make context current");
        return;
    }
    _tovuSetCurrentContext(window);
}

bool _tovuEGLSwapBuffers(TovuWindow* window) {
    if (_tovuEGL.SwapBuffers(_tovu.egl.display, window->egl.surface)) return true;
    reportEGLError(TOVU_PLATFORM_ERROR, "EGL: Failed to swap buffers");
    return false;
}

// A failed query leaves its value at 0, so callers get 0 rather than an unset number.
void _tovuEGLSurfaceSize(TovuWindow* window, int* width, int* height) {
    EGLint w = 0, h = 0;
    _tovuEGL.QuerySurface(_tovu.egl.display, window->egl.surface, EGL_WIDTH, &w);
    _tovuEGL.QuerySurface(_tovu.egl.display, window->egl.surface, EGL_HEIGHT, &h);
    *width = w;
    *height = h;
}

// Needs a current context, and fills with whatever clear colour that context has set. The function
// is looked up through EGL on each call, so nothing here links to a GL library.
bool _tovuEGLClearColorBuffer(void) {
    using ClearFun = void (*)(unsigned int);
    constexpr unsigned int kColorBufferBit = 0x00004000;
    auto clear = reinterpret_cast<ClearFun>(_tovuEGL.GetProcAddress("glClear"));
    if (!clear) return false;
    clear(kColorBufferBit);
    return true;
}

// EGL applies the interval to the surface current on the calling thread and clamps it to the
// configuration's limits, so a context has to be made current first.
void _tovuEGLSwapInterval(int interval) {
    _tovuEGL.SwapInterval(_tovu.egl.display, interval);
}

// Searches the display's extensions, then the client ones, which belong to no display and are
// missing from the first string.
int _tovuEGLExtensionSupported(const char* extension) {
    return hasExtension(extension) ||
           _tovuStringInExtensionString(extension,
                                        _tovuEGL.QueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS));
}

// A non-null result does not prove the function is supported: EGL may return an address for a name
// the context lacks, so check the version or extension as well.
TovuGLProc _tovuEGLGetProcAddress(const char* procname) {
    return reinterpret_cast<TovuGLProc>(_tovuEGL.GetProcAddress(procname));
}

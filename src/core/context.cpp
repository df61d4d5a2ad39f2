// Reading back what a new context really is, the current context, buffer swaps, extensions and
// entry points.
#include "internal.h"
#include "gl_calls.h"

#include <cstdio>
#include <cstring>
#include <string_view>

// Version strings of OpenGL ES contexts start with one of these, trailing space included
// (OpenGL ES 1.x common and common-lite profiles, then every later version).
constexpr std::string_view esPrefixes[] = {"OpenGL ES-CM ", "OpenGL ES-CL ", "OpenGL ES "};

// Desktop OpenGL is assumed until a prefix matches, so api is set even when the parse fails. One
// converted number is enough for success: "OpenGL ES 3.2 Mesa" gives the ES API, 3 and 2, the scan
// stops at the space, and revision keeps the caller's value. The version pointer must not be null.
bool _tovuParseVersionString(const char* version, int* api, int* major, int* minor, int* revision) {
    *api = TOVU_OPENGL_API;
    const std::string_view text(version);
    for (std::string_view prefix : esPrefixes) {
        // The view keeps the original text while version moves past the prefix, because the scan
        // below must start at the first digit.
        if (text.starts_with(prefix)) {
            version += prefix.size();
            *api = TOVU_OPENGL_ES_API;
            break;
        }
    }

    // An empty rest makes the scan answer EOF, which converted nothing either.
    return std::sscanf(version, "%d.%d.%d", major, minor, revision) >= 1;
}

// Needs a current context, since glGetString answers null without one. Both failures are reported
// here, so the caller only has to pass the false on.
static bool readVersionString(int* api, int* major, int* minor, int* revision) {
    *api = TOVU_OPENGL_API;

    const char* version = reinterpret_cast<const char*>(glGetString(TOVU_GL_VERSION));
    if (!version) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Failed to retrieve context version string");
        return false;
    }
    if (!_tovuParseVersionString(version, api, major, minor, revision)) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "No version found in context version string");
        return false;
    }
    return true;
}

static int readInteger(unsigned int name) {
    // A query that GL rejects leaves the variable alone, so it reads as 0: no flag bits set, or an
    // empty extension list.
    int value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Maps the reset-notification strategy of GL_ARB_robustness / GL_EXT_robustness.
static void readRobustness(TovuWindow* window) {
    // A strategy other than the two below leaves the stored robustness as it was.
    const int strategy = readInteger(TOVU_GL_RESET_NOTIFICATION_STRATEGY_ARB);
    if (strategy == TOVU_GL_LOSE_CONTEXT_ON_RESET_ARB)
        window->context.robustness = TOVU_LOSE_CONTEXT_ON_RESET;
    else if (strategy == TOVU_GL_NO_RESET_NOTIFICATION_ARB)
        window->context.robustness = TOVU_NO_RESET_NOTIFICATION;
}

// Fills window->context from the context that is current, so the new context must be made current
// first. The steps build on each other: the version decides how extensions are listed, and the
// extension answers decide what else may be queried. On failure the fields already written stay
// written.
bool _tovuRefreshContextAttribs(const TovuCtxConfig* ctxconfig) {
    TovuWindow* window = _tovuPlatformGetCurrentContext();
    if (!window) {
        _tovuInputError(TOVU_NO_CURRENT_CONTEXT, nullptr);
        return false;
    }
    TovuContextAttribs& context = window->context;

    if (!readVersionString(&context.api, &context.major, &context.minor, &context.revision))
        return false;

    // This must come before the first tovuExtensionSupported call below, which for version 3 and
    // later reads the list through this pointer. Core profiles no longer answer the single
    // extension string that it would otherwise fall back to.
    if (context.major >= 3) {
        context.GetStringi =
            reinterpret_cast<TovuGetStringiFun>(tovuGetProcAddress("glGetStringi"));
        if (!context.GetStringi) {
            _tovuInputError(TOVU_PLATFORM_ERROR, "Entry point retrieval is broken");
            return false;
        }
    }

    if (context.api == TOVU_OPENGL_API) {
        if (context.major >= 3) {
            const int flags = readInteger(TOVU_GL_CONTEXT_FLAGS);
            // Forward and debug are only ever switched on here; without the matching bit they keep
            // the value they had.
            if (flags & TOVU_GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT) context.forward = true;
            // Without the debug bit, the context counts as a debug one only if it lists the
            // extension and the caller also asked for debugging.
            if (flags & TOVU_GL_CONTEXT_FLAG_DEBUG_BIT)
                context.debug = true;
            else if (tovuExtensionSupported("GL_ARB_debug_output") && ctxconfig->debug)
                context.debug = true;
        }

        // Profiles begin with 3.2, so 3.1 skips this query while 3.2 and 4.0 make it. If neither
        // mask bit is set, the compatibility extension decides, and without that the profile stays
        // unchanged.
        if (context.major > 3 || (context.major == 3 && context.minor >= 2)) {
            const int mask = readInteger(TOVU_GL_CONTEXT_PROFILE_MASK);
            if (mask & TOVU_GL_CONTEXT_COMPATIBILITY_PROFILE_BIT)
                context.profile = TOVU_OPENGL_COMPAT_PROFILE;
            else if (mask & TOVU_GL_CONTEXT_CORE_PROFILE_BIT)
                context.profile = TOVU_OPENGL_CORE_PROFILE;
            else if (tovuExtensionSupported("GL_ARB_compatibility"))
                context.profile = TOVU_OPENGL_COMPAT_PROFILE;
        }

        if (tovuExtensionSupported("GL_ARB_robustness")) readRobustness(window);
    } else {
        if (tovuExtensionSupported("GL_EXT_robustness")) readRobustness(window);
    }

    // Asked outside the API branches because the extension exists for both OpenGL and OpenGL ES.
    if (tovuExtensionSupported("GL_KHR_context_flush_control")) {
        const int behavior = readInteger(TOVU_GL_CONTEXT_RELEASE_BEHAVIOR);
        if (behavior == TOVU_GL_NONE)
            context.release = TOVU_RELEASE_BEHAVIOR_NONE;
        else if (behavior == TOVU_GL_CONTEXT_RELEASE_BEHAVIOR_FLUSH)
            context.release = TOVU_RELEASE_BEHAVIOR_FLUSH;
    }

    return true;
}

// Finds whole words only. Looking for "GL_EXT_foo" in "GL_EXT_foobar GL_EXT_foo", the first hit is
// followed by "b" and is passed over; the second follows a space and ends at the terminator, so
// the answer is true.
bool _tovuStringInExtensionString(const char* string, const char* extensions) {
    // An empty name would be found everywhere without ever moving the search on.
    if (!string || !*string || !extensions) return false;

    const size_t length = std::strlen(string);
    const char* start = extensions;
    for (;;) {
        const char* where = std::strstr(start, string);
        if (!where) return false;

        // A word starts at the list's start or after a space; the place the search moved on
        // to is no word start ("GG" holds no "G").
        const char* terminator = where + length;
        // The test for the list's start comes first, which keeps where[-1] from reading before the
        // string.
        if ((where == extensions || where[-1] == ' ') &&
            (*terminator == ' ' || *terminator == '\0'))
            return true;

        start = terminator;
    }
}

extern "C" TOVUAPI void tovuMakeContextCurrent(TovuWindow* window) {
    _TOVU_REQUIRE_INIT();

    if (window && window->noContext) {
        _tovuInputError(TOVU_NO_WINDOW_CONTEXT, nullptr);
        return;
    }
    // Also covers a null window when no context is current. Any other null window goes on to the
    // backend.
    if (_tovuPlatformGetCurrentContext() == window) return;
    _tovuPlatformMakeContextCurrent(window);
}

extern "C" TOVUAPI TovuWindow* tovuGetCurrentContext(void) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);
    return _tovuPlatformGetCurrentContext();
}

// The window must not be null, as it is read straight away. Unlike the swap interval, this does
// not ask for the window's context to be current.
extern "C" TOVUAPI void tovuSwapBuffers(TovuWindow* window) {
    _TOVU_REQUIRE_INIT();
    if (window->noContext) {
        _tovuInputError(TOVU_NO_WINDOW_CONTEXT, nullptr);
        return;
    }
    _tovuPlatformSwapBuffers(window);
}

extern "C" TOVUAPI void tovuSwapInterval(int interval) {
    _TOVU_REQUIRE_INIT();

    if (!_tovuPlatformGetCurrentContext()) {
        _tovuInputError(TOVU_NO_CURRENT_CONTEXT, nullptr);
        return;
    }
    _tovuPlatformSwapInterval(interval);
}

// Unreadable is kept apart from absent because only absent lets the search go on to the platform's
// list; unreadable has already reported its error and ends the lookup.
enum class ListAnswer { absent, present, unreadable };

// Looks the name up in the client API's own extension list.
static ListAnswer clientExtensionSupported(const TovuWindow* window, const char* extension) {
    if (window->context.major >= 3 && window->context.GetStringi) {
        const int count = readInteger(TOVU_GL_NUM_EXTENSIONS);
        for (int i = 0; i < count; i++) {
            const char* en = reinterpret_cast<const char*>(
                window->context.GetStringi(TOVU_GL_EXTENSIONS, static_cast<unsigned int>(i)));
            if (!en) {
                _tovuInputError(TOVU_PLATFORM_ERROR, "Failed to retrieve extension string %i", i);
                return ListAnswer::unreadable;
            }
            // Each entry is one complete name here, so a plain comparison does; the single string
            // of older contexts needs the word search below.
            if (std::strcmp(en, extension) == 0) return ListAnswer::present;
        }
        return ListAnswer::absent;
    }

    const char* extensions = reinterpret_cast<const char*>(glGetString(TOVU_GL_EXTENSIONS));
    if (!extensions) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Failed to retrieve extension string");
        return ListAnswer::unreadable;
    }
    return _tovuStringInExtensionString(extension, extensions) ? ListAnswer::present
                                                               : ListAnswer::absent;
}

// Answers 1 or 0, and 0 also stands for every error. It is used while a new context's attributes
// are still being read, so it relies only on the version and GetStringi stored by then.
extern "C" TOVUAPI int tovuExtensionSupported(const char* extension) {
    _TOVU_REQUIRE_INIT_OR_RETURN(0);

    const TovuWindow* window = _tovuPlatformGetCurrentContext();
    if (!window) {
        _tovuInputError(TOVU_NO_CURRENT_CONTEXT, nullptr);
        return 0;
    }
    if (!extension || !*extension) {
        _tovuInputError(TOVU_INVALID_VALUE, nullptr);
        return 0;
    }

    switch (clientExtensionSupported(window, extension)) {
        case ListAnswer::present: return 1;
        case ListAnswer::unreadable: return 0;
        case ListAnswer::absent: break;
    }
    // Then the context API's own list (GLX or WGL extensions).
    return _tovuPlatformExtensionSupported(extension) ? 1 : 0;
}

extern "C" TOVUAPI TovuGLProc tovuGetProcAddress(const char* procname) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);

    // Entry points can depend on the context, so one must be current even for a name that every
    // driver has.
    if (!_tovuPlatformGetCurrentContext()) {
        _tovuInputError(TOVU_NO_CURRENT_CONTEXT, nullptr);
        return nullptr;
    }
    // The system's lookup compares the name without checking it.
    if (!procname) {
        _tovuInputError(TOVU_INVALID_VALUE, "Null function name");
        return nullptr;
    }
    return _tovuPlatformGetProcAddress(procname);
}

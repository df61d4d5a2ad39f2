// The EGL module's parts of the core records, for every backend that renders through EGL. EGL's
// handles are named by the typedefs EGL uses, so the core compiles without any EGL header.
#pragma once

typedef void* EGLDisplay;
typedef void* EGLConfig;
typedef void* EGLContext;
typedef void* EGLSurface;

struct TovuFbConfig;

// The configurations that render each client API into windows, translated once per connection
// at the first context: OpenGL, OpenGL ES 1, 2 and 3.
enum { TOVU_EGL_API_CLASSES = 4 };

struct TovuLibraryEGL {
    EGLDisplay display;
    TovuFbConfig* configs[TOVU_EGL_API_CLASSES];
    unsigned int configCounts[TOVU_EGL_API_CLASSES];
    bool configsRead;
    int versionMajor, versionMinor;
    bool KHR_create_context;
    bool EXT_create_context_robustness;
    bool KHR_context_flush_control;
    bool KHR_gl_colorspace;
};

struct TovuContextEGL {
    EGLConfig config;
    EGLContext context;
    EGLSurface surface;
    int swapInterval;
};

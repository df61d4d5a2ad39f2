// Helpers shared by the GLX tests: reading back what a GLX context or configuration really is,
// straight from GLX.
#pragma once

#include <GL/glx.h>
#include <tovu/tovu.h>

#include "support/error_log.h"

// The GLXFBConfig a context was made for, found again by its id.
inline GLXFBConfig configOfContext(Display* display, int screen, GLXContext context) {
    int id = 0;
    if (glXQueryContext(display, context, GLX_FBCONFIG_ID, &id) != Success) return nullptr;
    const int attribs[] = {GLX_FBCONFIG_ID, id, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, screen, attribs, &count);
    GLXFBConfig config = count > 0 ? configs[0] : nullptr;
    if (configs) XFree(configs);
    return config;
}

inline int configAttrib(Display* display, GLXFBConfig config, int attrib) {
    int value = -12345;
    glXGetFBConfigAttrib(display, config, attrib, &value);
    return value;
}

// True when the screen offers a window-capable RGBA configuration with that double-buffer value.
inline bool serverOffersDoublebuffer(Display* display, int screen, int doublebuffer) {
    int count = 0;
    GLXFBConfig* configs = glXGetFBConfigs(display, screen, &count);
    bool found = false;
    for (int i = 0; i < count && !found; i++) {
        found = configAttrib(display, configs[i], GLX_VISUAL_ID) != 0 &&
                (configAttrib(display, configs[i], GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) &&
                (configAttrib(display, configs[i], GLX_RENDER_TYPE) & GLX_RGBA_BIT) &&
                configAttrib(display, configs[i], GLX_DOUBLEBUFFER) == doublebuffer;
    }
    if (configs) XFree(configs);
    return found;
}

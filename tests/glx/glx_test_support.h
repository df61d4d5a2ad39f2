// Helpers shared by the GLX tests: recording reported errors and reading back what a GLX context
// or configuration really is, straight from GLX.
#pragma once

#include <GL/glx.h>
#include <tovu/tovu.h>

#include <string>
#include <vector>

struct ReportedError {
    int code;
    std::string description;
};

// Every error the library reports while a test runs.
inline std::vector<ReportedError>& reportedErrors() {
    static std::vector<ReportedError> errors;
    return errors;
}

inline void recordError(int code, const char* description) {
    reportedErrors().push_back({code, description ? description : ""});
}

// The recorded errors as text, for failure messages.
inline std::string describeErrors() {
    std::string text;
    for (const ReportedError& e : reportedErrors())
        text += std::to_string(e.code) + " " + e.description + "\n";
    return text;
}

// Starts a fresh record of errors.
inline void watchErrors() {
    reportedErrors().clear();
    tovuSetErrorCallback(recordError);
}

inline bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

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

// Configuration filtering under Chromium's GLX forwarding, which reports no window bit on
// configurations that do work for windows. This program stands between the library and libGL
// for two GLX calls, so the vendor string and the window bit can be changed on real Mesa.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "glx/glx_internal.h"
#include "glx_test_support.h"
#include "support/servers.h"
#include "support/x11_connection.h"

namespace {

bool claimChromium;
bool hideWindowBit;

template <typename Fn>
Fn realGLX(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

void dropKeptConfigurations() {
    _tovuFree(_tovu.glx.fbconfigs);
    _tovu.glx.fbconfigs = nullptr;
    _tovu.glx.fbconfigCount = 0;
}

}  // namespace

extern "C" const char* glXGetClientString(Display* display, int name) {
    static const auto real = realGLX<const char* (*)(Display*, int)>("glXGetClientString");
    if (name == GLX_VENDOR && claimChromium) return "Chromium";
    return real(display, name);
}

extern "C" int glXGetFBConfigAttrib(Display* display, GLXFBConfig config, int attribute,
                                    int* value) {
    static const auto real =
        realGLX<int (*)(Display*, GLXFBConfig, int, int*)>("glXGetFBConfigAttrib");
    const int result = real(display, config, attribute, value);
    if (hideWindowBit && attribute == GLX_DRAWABLE_TYPE) *value &= ~GLX_WINDOW_BIT;
    return result;
}

namespace {

TEST(GlxVendor, ChromiumConfigurationsWithoutWindowBitStayCandidates) {
    XServer server = XServer::xvfb();
    ASSERT_TRUE(server.ok());
    ManualX11Connection connection(server.display());
    Display* display = connection.display();
    ASSERT_NE(display, nullptr);
    watchErrors();

    struct Case {
        const char* what;
        bool chromium, hidden, chosen;
    };
    constexpr Case kCases[] = {
        {"Mesa as it is", false, false, true},
        {"no window bit anywhere", false, true, false},
        {"Chromium without window bits", true, true, true},
        {"Chromium with window bits", true, false, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        claimChromium = c.chromium;
        hideWindowBit = c.hidden;
        // Each case stands for a connection of its own: the translated list is kept for the
        // life of one connection, so it is read again here.
        dropKeptConfigurations();
        TovuFbConfig desired{};
        desired.redBits = desired.greenBits = desired.blueBits = desired.alphaBits = 8;
        desired.depthBits = 24;
        desired.stencilBits = 8;
        desired.doublebuffer = 1;
        GLXFBConfig chosen = nullptr;
        EXPECT_EQ(_tovuGLXSelectFBConfig(&desired, &chosen), c.chosen);
        if (c.chosen) {
            // Configurations without an X visual are never taken, whatever the vendor.
            EXPECT_NE(configAttrib(display, chosen, GLX_VISUAL_ID), 0);
        }
    }
    claimChromium = hideWindowBit = false;
    dropKeptConfigurations();
    EXPECT_TRUE(reportedErrors().empty()) << describeErrors();
    tovuSetErrorCallback(nullptr);
}

}  // namespace

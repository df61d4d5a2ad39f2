// Vulkan on the library's windows with Mesa's software driver (lavapipe), on X11 (Xvfb with
// openbox) and on Wayland (weston headless): the instance extensions reported, a surface and a
// swapchain of the framebuffer size, each image cleared to a known colour, presented and read
// back from the window system (XGetImage of the window; weston's screenshot); the swapchain
// recreated after a resize and in full screen; the errors of the surface and presentation
// calls; and no GLX or EGL context call for a window without a context, counted by
// interposition (GLX by name in this program, EGL in the backend's table of loaded functions).
// clang-format off: gtest before the X headers, whose macros (None, Bool) it would not survive
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on
#include <dlfcn.h>

#include "vulkan/vk_renderer.h"

#include <GL/glx.h>
#include <tovu/tovu_native.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "support/error_log.h"
#include "support/servers.h"
#include "wayland/screenshot.h"
#include "wayland/wayland_env.h"
#include "wayland/wayland_internal.h"

// ---- GLX calls counted by name --------------------------------------------------------------
static std::map<std::string, int> glxCalls;

// Counts the call under its name, then finds the next definition of that symbol after this
// program's own with RTLD_NEXT, so the wrapper reaches the real library and not itself. Fun has to
// be the exact function type of the named symbol, since the cast checks nothing; the wrappers
// below take it from their own declaration with decltype.
template <typename Fun>
static Fun realGLX(const char* name) {
    glxCalls[name]++;
    return reinterpret_cast<Fun>(dlsym(RTLD_NEXT, name));
}

extern "C" {
// C linkage keeps the plain symbol name, which is what lets this definition stand in front of the
// GLX library's. A wrapper has to match the declaration in glx.h and pass its own name as the
// string, or the count and the forwarded call go to another function.
GLXFBConfig* glXGetFBConfigs(Display* d, int screen, int* count) {
    return realGLX<decltype(&glXGetFBConfigs)>("glXGetFBConfigs")(d, screen, count);
}
XVisualInfo* glXGetVisualFromFBConfig(Display* d, GLXFBConfig config) {
    return realGLX<decltype(&glXGetVisualFromFBConfig)>("glXGetVisualFromFBConfig")(d, config);
}
GLXContext glXCreateNewContext(Display* d, GLXFBConfig c, int type, GLXContext share, Bool direct) {
    return realGLX<decltype(&glXCreateNewContext)>("glXCreateNewContext")(d, c, type, share,
                                                                          direct);
}
Bool glXMakeCurrent(Display* d, GLXDrawable drawable, GLXContext context) {
    return realGLX<decltype(&glXMakeCurrent)>("glXMakeCurrent")(d, drawable, context);
}
void glXSwapBuffers(Display* d, GLXDrawable drawable) {
    realGLX<decltype(&glXSwapBuffers)>("glXSwapBuffers")(d, drawable);
}
void glXDestroyContext(Display* d, GLXContext context) {
    realGLX<decltype(&glXDestroyContext)>("glXDestroyContext")(d, context);
}
// A mere query is counted too, so the zero that contextCalls must give for a window without a
// context is stricter than "no context was created".
const char* glXQueryExtensionsString(Display* d, int screen) {
    return realGLX<decltype(&glXQueryExtensionsString)>("glXQueryExtensionsString")(d, screen);
}
}

// ---- EGL calls counted in the Wayland backend's table --------------------------------------
static int eglCalls;
// The table as it was before the replacement. It has static storage because the lambdas below must
// convert to plain function pointers and so cannot capture anything.
static TovuEGLFunctions realEGL;

// Saves the whole table first and then overwrites single entries, so entries not replaced here
// keep working uncounted. Run it once on a given table: a second run would copy the counting
// lambdas into realEGL, and each of them would then call itself without end.
static void countEGL() {
    realEGL = _tovuEGL;
    // The comma operator evaluates the increment first and yields the real call's result, so the
    // lambda keeps the return type of the entry it replaces.
    _tovuEGL.BindAPI = [](EGLenum api) { return eglCalls++, realEGL.BindAPI(api); };
    _tovuEGL.GetConfigs = [](EGLDisplay d, EGLConfig* c, EGLint n, EGLint* count) {
        return eglCalls++, realEGL.GetConfigs(d, c, n, count);
    };
    _tovuEGL.CreateContext = [](EGLDisplay d, EGLConfig c, EGLContext s, const EGLint* a) {
        return eglCalls++, realEGL.CreateContext(d, c, s, a);
    };
    _tovuEGL.CreateWindowSurface = [](EGLDisplay d, EGLConfig c, void* w, const EGLint* a) {
        return eglCalls++, realEGL.CreateWindowSurface(d, c, w, a);
    };
    _tovuEGL.MakeCurrent = [](EGLDisplay d, EGLSurface r, EGLSurface w, EGLContext c) {
        return eglCalls++, realEGL.MakeCurrent(d, r, w, c);
    };
    _tovuEGL.SwapBuffers = [](EGLDisplay d, EGLSurface s) {
        return eglCalls++, realEGL.SwapBuffers(d, s);
    };
    _tovuEGL.DestroyContext = [](EGLDisplay d, EGLContext c) {
        return eglCalls++, realEGL.DestroyContext(d, c);
    };
    _tovuEGL.DestroySurface = [](EGLDisplay d, EGLSurface s) {
        return eglCalls++, realEGL.DestroySurface(d, s);
    };
}

namespace {

// Both colours are written as 0xRRGGBB with three different channels, here 0x20, 0x80 and 0xC0. An
// image with red and blue exchanged would be 0xC08020, which matches neither constant.
constexpr uint32_t kFirstColour = 0x2080C0;
constexpr uint32_t kSecondColour = 0xC04010;

// Adds both counters so that tests need not know the backend: on X11 countEGL never runs and
// eglCalls stays 0, so there the sum comes from the GLX wrappers alone.
int contextCalls() {
    int total = eglCalls;
    for (const auto& [name, count] : glxCalls) total += count;
    return total;
}

// One test parameter. The name picks the branch in SetUp and becomes the test's suffix; the
// extension is expected both in the reported list and in the error text for an instance that lacks
// it.
struct Backend {
    const char* name;
    const char* surfaceExtension;
};

class VulkanSurfaces : public ::testing::TestWithParam<Backend> {
protected:
    // The server has to be running and set as the default before tovuInit, which connects to it. A
    // failed ASSERT leaves only this function, but GoogleTest then skips the test body and still
    // calls TearDown.
    void SetUp() override {
        wayland_ = std::string(GetParam().name) == "wayland";
        if (wayland_) {
            weston_ = WaylandCompositor::westonHeadless(1280, 1024);
            ASSERT_TRUE(weston_.ok());
            weston_.makeDefault();
            setenv("TOVU_PLATFORM", "wayland", 1);
        } else {
            xvfb_ = XServer::xvfb(1024, 768);
            ASSERT_TRUE(xvfb_.ok());
            xvfb_.makeDefault();
            // Xvfb brings no window manager of its own, and on X11 iconifying and full screen are
            // requests to one. It starts before tovuInit so that the library finds it at once.
            wm_ = startWindowManager(xvfb_.display());
            ASSERT_TRUE(wm_.running());
            setenv("TOVU_PLATFORM", "x11", 1);
        }
        watchErrors();
        ASSERT_TRUE(tovuInit());
        // This machine has no joysticks, which the start reports.
        reportedErrors().clear();
        // Only after tovuInit, because countEGL copies the table as it stands at that moment. The
        // counters are cleared last, so calls made while the library started do not count against
        // the test.
        if (wayland_) countEGL();
        glxCalls.clear();
        eglCalls = 0;
    }
    // Runs after the test body's locals, such as its VkRenderer, are gone and before the fixture's
    // members are destroyed, so the library closes its connection while the server is still there.
    void TearDown() override {
        tovuTerminate();
        tovuSetErrorCallback(nullptr);
    }

    // Resets the hints first so that none set earlier leak in. The hints set here stay in force
    // afterwards, so a test that wants an OpenGL window next has to call tovuDefaultWindowHints
    // itself.
    TovuWindow* vulkanWindow(int width, int height, TovuMonitor* monitor = nullptr) {
        tovuDefaultWindowHints();
        tovuWindowHint(TOVU_CLIENT_API, TOVU_NO_API);
        tovuWindowHint(TOVU_DECORATED, TOVU_FALSE);
        return tovuCreateWindow(width, height, "Vulkan", monitor, nullptr);
    }

    // Pumps events for a while so that the window system has shown what was presented.
    static void settle(double seconds = 0.3) {
        // Works to a deadline, not a number of rounds: with at least 10 ms per round, the default
        // 0.3 s gives at most about 30 polls.
        const double end = tovuGetTime() + seconds;
        while (tovuGetTime() < end) pumpBriefly();
    }
    // The sleep keeps waiting loops from spinning and gives them their time limit: 200 rounds last
    // at least two seconds before a test gives up.
    static void pumpBriefly() {
        tovuPollEvents();
        usleep(10000);
    }

    // Presents the colour until the presentation succeeds, recreating the swapchain at the
    // framebuffer size where it is out of date; then lets the window system show it.
    static ::testing::AssertionResult presentColour(VkRenderer& vk, TovuWindow* window,
                                                    uint32_t rgb) {
        for (int attempt = 0; attempt < 5; attempt++) {
            // Polling comes before the size is read, so that a resize already waiting in the queue
            // is taken into account in this attempt.
            tovuPollEvents();
            int width = 0, height = 0;
            tovuGetFramebufferSize(window, &width, &height);
            // The swapchain is kept while its extent still fits. After a resize from 320x240 to
            // 480x360 the width 320 differs from 480, and a new one is made; the last condition
            // covers the first call, when there is none yet.
            if (vk.extent.width != static_cast<uint32_t>(width) ||
                vk.extent.height != static_cast<uint32_t>(height) || !vk.swapchain) {
                if (!vk.createSwapchain(width, height))
                    return ::testing::AssertionFailure() << vk.failure;
            }
            VkResult result = VK_SUCCESS;
            // Two frames: a FIFO swapchain shows the first once the second is queued.
            for (int frame = 0; frame < 3 && result == VK_SUCCESS; frame++) {
                // The loop ends at the first result other than VK_SUCCESS, so a stale swapchain is
                // not presented to again before it has been replaced.
                result = vk.present(rgb);
                tovuPollEvents();
            }
            if (result == VK_SUCCESS) {
                settle();
                return ::testing::AssertionSuccess();
            }
            // A suboptimal swapchain still presents, but it is retried like an outdated one
            // because its image may not match the window exactly. Any other result is a real
            // failure and ends the attempts.
            if (result != VK_ERROR_OUT_OF_DATE_KHR && result != VK_SUBOPTIMAL_KHR)
                return ::testing::AssertionFailure() << "present: " << result;
            // A zero extent differs from any non-empty framebuffer size, so the next attempt makes
            // a new swapchain even if the window's size has not changed.
            vk.extent = {};
        }
        return ::testing::AssertionFailure() << "the swapchain stayed out of date";
    }

    // The window's pixels as the window system shows them are all the colour, over exactly
    // the framebuffer size.
    ::testing::AssertionResult shows(TovuWindow* window, uint32_t rgb) {
        int width = 0, height = 0;
        tovuGetFramebufferSize(window, &width, &height);
        // A Wayland client cannot read back what the compositor shows, so there the colour is
        // searched for in a picture of the whole output; on X11 the window itself is read.
        if (wayland_) {
            const Screenshot shot = Screenshot::take();
            if (!shot.ok()) return ::testing::AssertionFailure() << "no screenshot";
            // Example of the clipping below: a 320 pixel wide window found at x = 1100 in a shot
            // 1280 wide can show only 1280 - 1100 = 180 columns, so min(320, 180) = 180 is the
            // width expected of the box.
            const Screenshot::Box box = shot.find(rgb);
            // weston places windows at random: the part beyond the output's edge is not shown.
            if (box.width == 0 || box.width != std::min(width, shot.width - box.x) ||
                box.height != std::min(height, shot.height - box.y))
                return ::testing::AssertionFailure()
                       << "colour " << std::hex << rgb << std::dec << " covers " << box.width << "x"
                       << box.height << " at " << box.x << "," << box.y << " of the " << shot.width
                       << "x" << shot.height << " output, not " << width << "x" << height;
            return ::testing::AssertionSuccess();
        }
        Display* display = tovuGetX11Display();
        // Waits until the server has handled what this connection sent, so the image is not read
        // ahead of it.
        XSync(display, False);
        // The rectangle asked for has to lie within the window and on the screen, and the window
        // has to be viewable; otherwise the server answers with a BadMatch error and there is no
        // image.
        XImage* image =
            XGetImage(display, tovuGetX11Window(window), 0, 0, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!image) return ::testing::AssertionFailure() << "XGetImage failed";
        int wrong = 0;
        unsigned long sample = 0;
        // Every seventh pixel in both directions is enough to find a wrong area without reading
        // all of them: for 320x240 that is 46 columns by 35 rows, 1610 samples.
        for (int y = 0; y < height; y += 7)
            for (int x = 0; x < width; x += 7) {
                // Keeps the 24 colour bits; the top byte of a 32-bit pixel is not part of the
                // colour and may hold anything.
                const unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFF;
                // The increment runs only for a differing pixel, and its old value is 0 only for
                // the first, so sample keeps the first wrong colour while wrong counts them all.
                if (pixel != rgb && wrong++ == 0) sample = pixel;
            }
        XDestroyImage(image);
        if (wrong)
            return ::testing::AssertionFailure()
                   << wrong << " pixels differ, such as " << std::hex << sample << " for " << rgb;
        return ::testing::AssertionSuccess();
    }

    bool wayland_ = false;
    // Members are destroyed in reverse order: the window manager goes before the X server it is
    // connected to, and the environment object goes last.
    BackendEnvironment environment_;
    WaylandCompositor weston_;
    XServer xvfb_;
    ChildProcess wm_;
};

TEST_P(VulkanSurfaces, ReportTheBackendsInstanceExtensions) {
    EXPECT_TRUE(tovuVulkanSupported());
    // Starts from a value that cannot be right, so the 2 below must have been written by the call.
    uint32_t count = 99;
    const char** names = tovuGetRequiredInstanceExtensions(&count);
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(names[0], "VK_KHR_surface");
    EXPECT_STREQ(names[1], GetParam().surfaceExtension);
    // The same array for the life of the library.
    EXPECT_EQ(tovuGetRequiredInstanceExtensions(&count), names);
    EXPECT_TRUE(reportedNothing());
}

TEST_P(VulkanSurfaces, ClearedImageReachesTheWindow) {
    TovuWindow* window = vulkanWindow(320, 240);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_CLIENT_API), TOVU_NO_API);
    // No context was made, so there is no version to report and the attribute reads 0.
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_CONTEXT_VERSION_MAJOR), 0);
    VkRenderer vk;
    ASSERT_TRUE(vk.start(window)) << vk.failure;
    EXPECT_TRUE(presentColour(vk, window, kFirstColour));
    EXPECT_EQ(vk.extent.width, 320u);
    EXPECT_EQ(vk.extent.height, 240u);
    EXPECT_TRUE(shows(window, kFirstColour));
    EXPECT_TRUE(reportedNothing());
}

TEST_P(VulkanSurfaces, SwapchainRecreatedAtTheNewFramebufferSize) {
    TovuWindow* window = vulkanWindow(320, 240);
    ASSERT_NE(window, nullptr);
    // Static because the callback must be a plain function pointer and cannot capture locals. They
    // are reset by hand since the test runs once per backend, and in one process the second run
    // would otherwise start with 480 and skip the wait.
    static int fbWidth, fbHeight;
    fbWidth = fbHeight = 0;
    tovuSetFramebufferSizeCallback(window, [](TovuWindow*, int w, int h) {
        fbWidth = w;
        fbHeight = h;
    });
    VkRenderer vk;
    ASSERT_TRUE(vk.start(window)) << vk.failure;
    ASSERT_TRUE(presentColour(vk, window, kFirstColour));

    tovuSetWindowSize(window, 480, 360);
    // The new size arrives as an event some time after the request, so the loop waits for the
    // callback. If it never comes, the loop still ends and the checks below fail.
    for (int i = 0; i < 200 && fbWidth != 480; i++) pumpBriefly();
    EXPECT_EQ(fbWidth, 480);
    EXPECT_EQ(fbHeight, 360);
    // A different colour from before the resize, so an image left over from the old swapchain
    // cannot pass for the new one.
    EXPECT_TRUE(presentColour(vk, window, kSecondColour));
    EXPECT_EQ(vk.extent.width, 480u);
    EXPECT_EQ(vk.extent.height, 360u);
    EXPECT_TRUE(shows(window, kSecondColour));
    EXPECT_TRUE(reportedNothing());
}

TEST_P(VulkanSurfaces, FullScreenSwapchainHasTheMonitorsSize) {
    TovuMonitor* monitor = tovuGetPrimaryMonitor();
    const TovuVidMode* mode = tovuGetVideoMode(monitor);
    ASSERT_NE(mode, nullptr);
    TovuWindow* window = vulkanWindow(mode->width, mode->height, monitor);
    ASSERT_NE(window, nullptr);
    VkRenderer vk;
    ASSERT_TRUE(vk.start(window)) << vk.failure;
    // Gives the window system time to finish the switch to full screen before presentColour reads
    // the framebuffer size.
    settle();
    ASSERT_TRUE(presentColour(vk, window, kSecondColour));
    EXPECT_EQ(vk.extent.width, static_cast<uint32_t>(mode->width));
    EXPECT_EQ(vk.extent.height, static_cast<uint32_t>(mode->height));
    EXPECT_TRUE(shows(window, kSecondColour));
    EXPECT_TRUE(reportedNothing());
}

// On a scale-2 output the framebuffer has twice the window's size in pixels, and the library
// gives the surface that buffer scale: the swapchain's image covers the window exactly.
TEST_P(VulkanSurfaces, ScaledOutputTakesTheFramebufferSizedSwapchain) {
    if (!wayland_) GTEST_SKIP() << "the X11 backend has no output scale";
    // SetUp has already started the library on an unscaled compositor. It is shut down before that
    // compositor is replaced, and started again only once the scaled one is the default. The EGL
    // counters are not installed again, as this test reads no counts.
    tovuTerminate();
    weston_ = WaylandCompositor::westonHeadless(1280, 1024, {"--scale=2"});
    ASSERT_TRUE(weston_.ok());
    weston_.makeDefault();
    ASSERT_TRUE(tovuInit());
    reportedErrors().clear();
    TovuWindow* window = vulkanWindow(200, 150);
    ASSERT_NE(window, nullptr);
    // The surface learns its output, and so its scale, once a first frame shows it.
    VkRenderer vk;
    ASSERT_TRUE(vk.start(window)) << vk.failure;
    ASSERT_TRUE(presentColour(vk, window, kFirstColour));
    int width = 0, height = 0;
    // Waits for the scale to reach the framebuffer: 200x150 in window units becomes 400x300 pixels
    // at scale 2, while the window's own size stays the same.
    for (int i = 0; i < 200 && width != 400; i++) {
        pumpBriefly();
        tovuGetFramebufferSize(window, &width, &height);
    }
    ASSERT_EQ(width, 400);
    ASSERT_EQ(height, 300);
    EXPECT_TRUE(presentColour(vk, window, kSecondColour));
    EXPECT_EQ(vk.extent.width, 400u);
    EXPECT_TRUE(shows(window, kSecondColour));
    EXPECT_TRUE(reportedNothing());
}

TEST_P(VulkanSurfaces, WindowWithoutContextMakesNoContextCall) {
    TovuWindow* window = vulkanWindow(200, 150);
    ASSERT_NE(window, nullptr);
    // Resizing, iconifying and restoring are run on purpose, since each is a place where a backend
    // could touch a context that does not exist.
    tovuSetWindowSize(window, 260, 190);
    tovuIconifyWindow(window);
    settle(0.1);
    tovuRestoreWindow(window);
    settle(0.1);
    // Context functions refuse it and change nothing.
    tovuMakeContextCurrent(window);
    EXPECT_TRUE(reportedOnly(TOVU_NO_WINDOW_CONTEXT, "The specified window has no context"));
    EXPECT_EQ(tovuGetCurrentContext(), nullptr);
    tovuSwapBuffers(window);
    EXPECT_TRUE(reportedOnly(TOVU_NO_WINDOW_CONTEXT, "The specified window has no context"));
    tovuDestroyWindow(window);
    TovuWindow* full = vulkanWindow(640, 480, tovuGetPrimaryMonitor());
    ASSERT_NE(full, nullptr);
    tovuDestroyWindow(full);
    // Checked after both windows are destroyed, so the zero covers their whole life: creation,
    // changes, the refused context calls, full screen and destruction.
    EXPECT_EQ(contextCalls(), 0);
    EXPECT_TRUE(reportedNothing());

    // The counters see a window with a context.
    tovuDefaultWindowHints();
    TovuWindow* gl = tovuCreateWindow(200, 150, "GL", nullptr, nullptr);
    ASSERT_NE(gl, nullptr);
    // Without this check, the zero above could also mean that the library's calls never passed
    // through the counters.
    EXPECT_GT(contextCalls(), 0);
}

TEST_P(VulkanSurfaces, SurfaceAndPresentationErrors) {
    tovuDefaultWindowHints();
    TovuWindow* gl = tovuCreateWindow(200, 150, "GL", nullptr, nullptr);
    ASSERT_NE(gl, nullptr);
    TovuWindow* window = vulkanWindow(200, 150);
    ASSERT_NE(window, nullptr);
    VkRenderer vk;
    ASSERT_TRUE(vk.createInstance()) << vk.failure;
    // The second instance is made without the surface extensions, to provoke the errors about a
    // missing extension; the first one is complete.
    VkRenderer bare;
    ASSERT_TRUE(bare.createInstance(false)) << bare.failure;
    VkSurfaceKHR junk;
    // Filled as bytes because a surface handle is a pointer on some platforms and a 64-bit integer
    // on others. The pattern is not VK_NULL_HANDLE, so a null handle afterwards shows that the
    // failing call wrote it.
    std::memset(&junk, 0x55, sizeof(junk));
    // The text depends on the backend; on X11 it reads "X11: The Vulkan instance lacks
    // VK_KHR_xcb_surface".
    const std::string missing = std::string(wayland_ ? "Wayland" : "X11") +
                                ": The Vulkan instance lacks " + GetParam().surfaceExtension;

    // One failing call to tovuCreateWindowSurface: its arguments, the VkResult it returns, and the
    // library error it reports alongside. With nullSurface set, the output pointer itself is null.
    struct Case {
        const char* what;
        VkInstance instance;
        TovuWindow* window;
        bool nullSurface;
        VkResult result;
        int error;
        std::string description;
    };
    // Each row breaks one condition and keeps the other arguments valid, so the result and the
    // error can be tied to that condition. A new row should do the same.
    const Case cases[] = {
        {"a window with a context", vk.instance, gl, false, VK_ERROR_NATIVE_WINDOW_IN_USE_KHR,
         TOVU_INVALID_VALUE, "Vulkan: A window with a context cannot have a Vulkan surface"},
        {"an instance without the surface extensions", bare.instance, window, false,
         VK_ERROR_EXTENSION_NOT_PRESENT, TOVU_API_UNAVAILABLE, missing},
        {"a null instance", VK_NULL_HANDLE, window, false, VK_ERROR_INITIALIZATION_FAILED,
         TOVU_INVALID_VALUE, "Null Vulkan instance, window or surface"},
        {"a null window", vk.instance, nullptr, false, VK_ERROR_INITIALIZATION_FAILED,
         TOVU_INVALID_VALUE, "Null Vulkan instance, window or surface"},
        {"a null surface", vk.instance, window, true, VK_ERROR_INITIALIZATION_FAILED,
         TOVU_INVALID_VALUE, "Null Vulkan instance, window or surface"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each case, so a null handle written by one case cannot make the next one
        // pass.
        VkSurfaceKHR surface = junk;
        EXPECT_EQ(tovuCreateWindowSurface(c.instance, c.window, nullptr,
                                          c.nullSurface ? nullptr : &surface),
                  c.result);
        // With a null output pointer the call has nowhere to write, and surface still holds the
        // junk value.
        if (!c.nullSurface) {
            EXPECT_EQ(surface, VK_NULL_HANDLE);
        }
        EXPECT_TRUE(reportedOnly(c.error, c.description));
    }

    EXPECT_FALSE(tovuGetPhysicalDevicePresentationSupport(bare.instance, bare.firstDevice(), 0));
    EXPECT_TRUE(reportedOnly(TOVU_API_UNAVAILABLE, missing));
    EXPECT_FALSE(tovuGetPhysicalDevicePresentationSupport(vk.instance, VK_NULL_HANDLE, 0));
    EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE, "Null Vulkan instance or physical device"));
    // The same question with a complete instance and a real device succeeds, so the refusals above
    // come from their arguments and not from the machine.
    EXPECT_TRUE(tovuGetPhysicalDevicePresentationSupport(vk.instance, vk.firstDevice(), 0));
    EXPECT_EQ(tovuGetInstanceProcAddress(vk.instance, nullptr), nullptr);
    EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE, "Null function name"));
    EXPECT_EQ(tovuGetRequiredInstanceExtensions(nullptr), nullptr);
    EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE, "Null extension count"));
    // The loader's own entry point, through itself and without an instance.
    EXPECT_NE(tovuGetInstanceProcAddress(VK_NULL_HANDLE, "vkGetInstanceProcAddr"), nullptr);
    EXPECT_EQ(tovuGetInstanceProcAddress(vk.instance, "vkNoSuchFunction"), nullptr);

    // A window sharing with one that has no context.
    tovuDefaultWindowHints();
    // The hints were reset because vulkanWindow left TOVU_NO_API set; this window asks for a
    // context, and only the one it should share with has none.
    EXPECT_EQ(tovuCreateWindow(200, 150, "Shared", nullptr, window), nullptr);
    EXPECT_TRUE(reportedOnly(TOVU_NO_WINDOW_CONTEXT, "The window to share with has no context"));
}

#ifdef TOVU_VULKAN_EXAMPLE
// The example on this backend: its triangle checked before and after its resize, the
// validation layer reporting nothing over the run.
TEST_P(VulkanSurfaces, ExampleRunsWithTheValidationLayerSilent) {
    // The example runs as a child process and inherits the server and platform that SetUp put in
    // the environment. Its error output is merged into the pipe so that it appears in the failure
    // message.
    const std::string command = std::string(TOVU_VULKAN_EXAMPLE) + " --frames 20 --validate 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe)) output += buffer;
    // pclose returns the wait status, which is 0 only for a normal exit with code 0; a crash gives
    // another value. It also waits for the child to end.
    EXPECT_EQ(pclose(pipe), 0) << output;
    // The newline is part of each text so that a number has to end there: "validation messages: 0"
    // alone would also match a longer line.
    for (const char* line : {"frame at 640x480: centre FFCC00, corner 003366\n",
                             "frame at 480x360: centre FFCC00, corner 003366\n",
                             "validation messages: 0\n", "passed after 20 frames"})
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
}
#endif

// Runs each test above once per backend, with x11 or wayland as the suffix of its name. GoogleTest
// allows only letters, digits and underscores there, so a new backend's name has to keep to them.
INSTANTIATE_TEST_SUITE_P(Backends, VulkanSurfaces,
                         ::testing::Values(Backend{"x11", "VK_KHR_xcb_surface"},
                                           Backend{"wayland", "VK_KHR_wayland_surface"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

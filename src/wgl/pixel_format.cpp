// Pixel formats: every usable format of the window's device context becomes a candidate for the
// core's choice, read through WGL_ARB_pixel_format when the driver offers it (which also knows
// multisampling and sRGB) and through DescribePixelFormat otherwise.
#include "win32/win32_internal.h"

#include <memory>

#include "wgl/wgl_tokens.h"

namespace {

// The array comes from _tovuCalloc, so it has to go back through _tovuFree rather than delete[];
// unique_ptr runs this on each return path of the chooser and skips it for a null array.
struct CandidatesDeleter {
    void operator()(TovuFbConfig* candidates) const { _tovuFree(candidates); }
};
using Candidates = std::unique_ptr<TovuFbConfig[], CandidatesDeleter>;

// False for formats that cannot serve an accelerated RGBA OpenGL window.
bool readExtendedFormat(TovuWindow* window, int n, TovuFbConfig* u) {
    // Each attribute is a separate driver query, and a failed one reads as 0. Support, window
    // drawing and RGBA type therefore have to be confirmed by the driver before a format passes.
    auto attrib = [window, n](int name) { return _tovuPixelFormatAttribWGL(window, n, name); };

    // The rejecting tests all run before the first write to u. The caller offers the same slot to
    // the next format after a false return and relies on it still being zeroed.
    if (!attrib(wgl::SUPPORT_OPENGL_ARB) || !attrib(wgl::DRAW_TO_WINDOW_ARB)) return false;
    if (attrib(wgl::PIXEL_TYPE_ARB) != wgl::TYPE_RGBA_ARB) return false;
    if (attrib(wgl::ACCELERATION_ARB) == wgl::NO_ACCELERATION_ARB) return false;

    u->redBits = attrib(wgl::RED_BITS_ARB);
    u->greenBits = attrib(wgl::GREEN_BITS_ARB);
    u->blueBits = attrib(wgl::BLUE_BITS_ARB);
    u->alphaBits = attrib(wgl::ALPHA_BITS_ARB);
    u->depthBits = attrib(wgl::DEPTH_BITS_ARB);
    u->stencilBits = attrib(wgl::STENCIL_BITS_ARB);
    u->accumRedBits = attrib(wgl::ACCUM_RED_BITS_ARB);
    u->accumGreenBits = attrib(wgl::ACCUM_GREEN_BITS_ARB);
    u->accumBlueBits = attrib(wgl::ACCUM_BLUE_BITS_ARB);
    u->accumAlphaBits = attrib(wgl::ACCUM_ALPHA_BITS_ARB);
    u->auxBuffers = attrib(wgl::AUX_BUFFERS_ARB);
    u->stereo = attrib(wgl::STEREO_ARB) ? 1 : 0;
    u->doublebuffer = attrib(wgl::DOUBLE_BUFFER_ARB) ? 1 : 0;
    // The two extension tokens are queried only when the driver lists their extension; otherwise
    // samples and sRGB keep the zero from the cleared array.
    if (window->wgl.ARB_multisample) u->samples = attrib(wgl::SAMPLES_ARB);
    if (window->wgl.ARB_framebuffer_sRGB)
        u->sRGB = attrib(wgl::FRAMEBUFFER_SRGB_CAPABLE_ARB) ? 1 : 0;
    return true;
}

// Applies the same acceptance rules from a PIXELFORMATDESCRIPTOR. That structure has no
// multisample or sRGB fields, so samples and sRGB stay 0 here.
bool readLegacyFormat(TovuWindow* window, int n, TovuFbConfig* u) {
    PIXELFORMATDESCRIPTOR pfd;
    if (!DescribePixelFormat(window->wgl.dc, n, sizeof(pfd), &pfd)) return false;

    if (!(pfd.dwFlags & PFD_DRAW_TO_WINDOW) || !(pfd.dwFlags & PFD_SUPPORT_OPENGL)) return false;
    // The generic (Microsoft software) implementation, unless an MCD accelerates it.
    if ((pfd.dwFlags & PFD_GENERIC_FORMAT) && !(pfd.dwFlags & PFD_GENERIC_ACCELERATED))
        return false;
    if (pfd.iPixelType != PFD_TYPE_RGBA) return false;

    u->redBits = pfd.cRedBits;
    u->greenBits = pfd.cGreenBits;
    u->blueBits = pfd.cBlueBits;
    u->alphaBits = pfd.cAlphaBits;
    u->depthBits = pfd.cDepthBits;
    u->stencilBits = pfd.cStencilBits;
    u->accumRedBits = pfd.cAccumRedBits;
    u->accumGreenBits = pfd.cAccumGreenBits;
    u->accumBlueBits = pfd.cAccumBlueBits;
    u->accumAlphaBits = pfd.cAccumAlphaBits;
    u->auxBuffers = pfd.cAuxBuffers;
    u->stereo = (pfd.dwFlags & PFD_STEREO) ? 1 : 0;
    u->doublebuffer = (pfd.dwFlags & PFD_DOUBLEBUFFER) ? 1 : 0;
    return true;
}

}  // namespace

// Asks for one attribute of the main plane (layer 0). A missing entry point and a failed query
// both give 0, which callers cannot tell from a real value of 0.
int _tovuPixelFormatAttribWGL(TovuWindow* window, int pixelFormat, int attrib) {
    const PFN_tovuWglGetPixelFormatAttribivARB query = window->wgl.wglGetPixelFormatAttribivARB;
    int value = 0;
    if (!query || !query(window->wgl.dc, pixelFormat, 0, 1, &attrib, &value)) return 0;
    return value;
}

// Compacts the acceptable formats into an array and lets the core pick one. The result is written
// only when true is returned; each false return has already reported an error.
bool _tovuChoosePixelFormatWGL(TovuWindow* window, const TovuFbConfig* desired, int* result) {
    const bool extended = window->wgl.ARB_pixel_format;
    // Format 1 serves only to ask for the count. The ARB query ignores the format index for this
    // attribute, and DescribePixelFormat with a null descriptor returns the highest index.
    const int nativeCount =
        extended ? _tovuPixelFormatAttribWGL(window, 1, wgl::NUMBER_PIXEL_FORMATS_ARB)
                 : DescribePixelFormat(window->wgl.dc, 1, sizeof(PIXELFORMATDESCRIPTOR), nullptr);

    Candidates candidates;
    // With no formats or a failed allocation, candidates stays null, the loop below does not run,
    // and both cases end in the usable == 0 error.
    if (nativeCount > 0)
        candidates.reset(
            static_cast<TovuFbConfig*>(_tovuCalloc(nativeCount, sizeof(TovuFbConfig))));

    unsigned int usable = 0;
    // Native format numbers start at 1, slots at 0. If formats 2 and 3 of five are rejected, slots
    // 0, 1 and 2 hold formats 1, 4 and 5, and usable ends at 3.
    for (int n = 1; candidates && n <= nativeCount; n++) {
        TovuFbConfig* u = &candidates[usable];
        const bool ok =
            extended ? readExtendedFormat(window, n, u) : readLegacyFormat(window, n, u);
        if (!ok) continue;  // nothing was written: the slot is taken by the next format
        // Skipped formats break the link between slot and format number, so the native number
        // travels in the handle and is read back from the chosen entry.
        u->handle = static_cast<uintptr_t>(n);
        usable++;
    }

    if (usable == 0) {
        _tovuInputError(TOVU_API_UNAVAILABLE, "WGL: The driver does not appear to support OpenGL");
        return false;
    }

    const TovuFbConfig* closest = _tovuChooseFBConfig(desired, candidates.get(), usable);
    if (!closest) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "WGL: Failed to find a suitable pixel format");
        return false;
    }
    *result = static_cast<int>(closest->handle);
    return true;
}

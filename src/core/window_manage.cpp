// Window management: size limits, aspect ratio, icon, attention, focus, opacity and the
// attributes an existing window may change. Every argument is checked here, before the backend
// sees it.
#include "internal.h"

#include <climits>

namespace {

// The largest side any backend can hold (X11 sizes are 16-bit signed).
constexpr int kMaxLimit = 32767;

bool validLimit(int size) {
    return size == TOVU_DONT_CARE || (size >= 0 && size <= kMaxLimit);
}

// A maximum must leave room for a window: 0 is no size, and one below the minimum none at all.
bool validRange(int minimum, int maximum) {
    if (!validLimit(minimum) || !validLimit(maximum)) return false;
    if (maximum == TOVU_DONT_CARE) return true;
    return maximum > 0 && (minimum == TOVU_DONT_CARE || maximum >= minimum);
}

// Icons go to the window system as 32-bit pixels, so every size's byte count must fit an int.
bool validIconImage(const TovuImage& image) {
    if (image.width <= 0 || image.height <= 0) return false;
    const long long bytes = static_cast<long long>(image.width) * image.height * 4;
    return bytes <= INT_MAX;
}

}  // namespace

extern "C" TOVUAPI void tovuSetWindowSizeLimits(TovuWindow* window, int minwidth, int minheight,
                                                int maxwidth, int maxheight) {
    _TOVU_REQUIRE_INIT();
    if (!validRange(minwidth, maxwidth) || !validRange(minheight, maxheight)) {
        _tovuInputError(TOVU_INVALID_VALUE, "Invalid window size limits");
        return;
    }
    window->minwidth = minwidth;
    window->minheight = minheight;
    window->maxwidth = maxwidth;
    window->maxheight = maxheight;
    // Kept for when a full-screen window is windowed again.
    if (window->monitor) return;
    _tovuPlatformSetWindowSizeLimits(window, minwidth, minheight, maxwidth, maxheight);
}

extern "C" TOVUAPI void tovuSetWindowAspectRatio(TovuWindow* window, int numer, int denom) {
    _TOVU_REQUIRE_INIT();
    const bool removed = numer == TOVU_DONT_CARE && denom == TOVU_DONT_CARE;
    if (!removed && (numer <= 0 || denom <= 0)) {
        _tovuInputError(TOVU_INVALID_VALUE, "Invalid window aspect ratio");
        return;
    }
    window->numer = numer;
    window->denom = denom;
    if (window->monitor) return;
    _tovuPlatformSetWindowAspectRatio(window, numer, denom);
}

extern "C" TOVUAPI void tovuSetWindowIcon(TovuWindow* window, int count, const TovuImage* images) {
    _TOVU_REQUIRE_INIT();
    if (count < 0 || (count > 0 && !images)) {
        _tovuInputError(TOVU_INVALID_VALUE, "Invalid icon image count");
        return;
    }
    for (int i = 0; i < count; i++) {
        if (!images[i].pixels) {
            _tovuInputError(TOVU_INVALID_VALUE, "Invalid image");
            return;
        }
        if (!validIconImage(images[i])) {
            _tovuInputError(TOVU_INVALID_VALUE, "Invalid image dimensions");
            return;
        }
    }
    _tovuPlatformSetWindowIcon(window, count, images);
}

extern "C" TOVUAPI void tovuRequestWindowAttention(TovuWindow* window) {
    _TOVU_REQUIRE_INIT();
    _tovuPlatformRequestWindowAttention(window);
}

extern "C" TOVUAPI void tovuFocusWindow(TovuWindow* window) {
    _TOVU_REQUIRE_INIT();
    _tovuPlatformFocusWindow(window);
}

extern "C" TOVUAPI void tovuSetWindowOpacity(TovuWindow* window, float opacity) {
    _TOVU_REQUIRE_INIT();
    // Written so that NaN fails too.
    if (!(opacity >= 0.0f && opacity <= 1.0f)) {
        _tovuInputError(TOVU_INVALID_VALUE, "Invalid window opacity");
        return;
    }
    if (_tovuPlatformSetWindowOpacity(window, opacity)) window->opacity = opacity;
}

extern "C" TOVUAPI float tovuGetWindowOpacity(TovuWindow* window) {
    _TOVU_REQUIRE_INIT_OR_RETURN(0.0f);
    return window->opacity;
}

extern "C" TOVUAPI void tovuSetWindowAttrib(TovuWindow* window, int attrib, int value) {
    _TOVU_REQUIRE_INIT();
    const bool on = value != TOVU_FALSE;
    bool* field = nullptr;
    switch (attrib) {
        case TOVU_DECORATED: field = &window->decorated; break;
        case TOVU_RESIZABLE: field = &window->resizable; break;
        case TOVU_FLOATING: field = &window->floating; break;
        case TOVU_AUTO_ICONIFY: field = &window->autoIconify; break;
        case TOVU_FOCUS_ON_SHOW: field = &window->focusOnShow; break;
        default: _tovuInputError(TOVU_INVALID_ENUM, "Invalid window attribute"); return;
    }
    if (*field == on) return;
    *field = on;
    // Auto-iconify and focus-on-show are read by the library when they matter.
    if (attrib == TOVU_DECORATED || attrib == TOVU_RESIZABLE || attrib == TOVU_FLOATING)
        _tovuPlatformSetWindowAttrib(window, attrib, on);
}

// Content scale on X11: the desktop's one DPI setting, the Xft.dpi resource that xrdb (or the
// desktop's settings daemon) writes into the root window's RESOURCE_MANAGER property, over the
// default 96. The property is read at start and again whenever it changes (a PropertyNotify on
// the root window), and every window then follows the one value.
#include "x11/x11_internal.h"

#include <cstring>

namespace {

// The largest RESOURCE_MANAGER the library reads: desktops keep a few kilobytes there.
constexpr size_t kMaxResourceBytes = 1 << 20;
constexpr float kDefaultDpi = 96.f;
// Beyond this a value is taken for garbage rather than a display (scale 100).
constexpr double kMaxDpi = 9600.0;

bool blank(char c) {
    return c == ' ' || c == '\t';
}

// A plain decimal number ("192", "144.5") filling [begin, end) apart from blanks around it;
// -1 for anything else (signs, exponents, other characters, nothing, too many digits).
double parseDecimal(const char* begin, const char* end) {
    while (begin < end && blank(*begin)) begin++;
    while (end > begin && (blank(end[-1]) || end[-1] == '\r')) end--;
    if (begin == end) return -1;
    double value = 0;
    int digits = 0;
    const char* p = begin;
    for (; p < end && *p >= '0' && *p <= '9'; p++) {
        if (++digits > 9) return -1;
        value = value * 10 + (*p - '0');
    }
    if (p < end && *p == '.') {
        p++;
        double unit = 0.1;
        int fraction = 0;
        for (; p < end && *p >= '0' && *p <= '9'; p++) {
            if (++fraction <= 9) value += (*p - '0') * unit;
            unit /= 10;
            digits++;
        }
    }
    if (p != end || digits == 0) return -1;
    return value;
}

// Reads the desktop's scale from the root window under the error trap.
float readDesktopScale() {
    _tovuGrabXErrorHandler();
    TovuPropertyReaderX11 reader;
    reader.read(_tovu.x11.root, XA_RESOURCE_MANAGER, false, kMaxResourceBytes);
    _tovuReleaseXErrorHandler();
    const auto text = reader.items<8>(XA_STRING);
    if (!text) return 1.f;
    return _tovuScaleFromResources(reinterpret_cast<const char*>(text->data()), text->size());
}

}  // namespace

float _tovuScaleFromResources(const char* text, size_t length) {
    static constexpr char kName[] = "Xft.dpi";
    constexpr size_t kNameLength = sizeof(kName) - 1;
    double dpi = -1;
    const char* const end = text + length;
    for (const char* line = text; line < end;) {
        const char* lineEnd = line;
        while (lineEnd < end && *lineEnd != '\n') lineEnd++;
        const char* p = line;
        while (p < lineEnd && blank(*p)) p++;
        if (static_cast<size_t>(lineEnd - p) > kNameLength &&
            std::memcmp(p, kName, kNameLength) == 0) {
            p += kNameLength;
            while (p < lineEnd && blank(*p)) p++;
            // The last entry of the name wins, as in a resource database; a malformed one too.
            if (p < lineEnd && *p == ':') dpi = parseDecimal(p + 1, lineEnd);
        }
        line = lineEnd + 1;
    }
    if (!(dpi > 0) || dpi > kMaxDpi) return 1.f;
    return static_cast<float>(dpi / kDefaultDpi);
}

void _tovuX11InitContentScale(void) {
    // The root's property changes come to this client from now on, so that no change after the
    // read below can be missed.
    XSelectInput(_tovu.x11.display, _tovu.x11.root, PropertyChangeMask);
    _tovu.x11.contentScale = readDesktopScale();
}

bool _tovuX11HandleDesktopScaleEvent(const XEvent* event) {
    if (event->type != PropertyNotify || event->xproperty.window != _tovu.x11.root) return false;
    if (event->xproperty.atom == XA_RESOURCE_MANAGER) _tovu.x11.contentScaleChanged = true;
    return true;
}

void _tovuX11StartContentScale(TovuWindow* window, TovuWndConfig* wndconfig) {
    window->x11.contentScale = _tovu.x11.contentScale;
    if (wndconfig->scaleToMonitor && !wndconfig->monitor)
        _tovuScaleWindowSize(&wndconfig->width, &wndconfig->height, _tovu.x11.contentScale);
}

void _tovuX11RefreshChangedContentScale(void) {
    if (!_tovu.x11.contentScaleChanged) return;
    _tovu.x11.contentScaleChanged = false;
    const float scale = readDesktopScale();
    _tovu.x11.contentScale = scale;

    // A callback may destroy any window; the walk starts again from the head when the one
    // whose callback ran is gone. Each window takes the new value before its callback, so this
    // ends.
    bool restart = true;
    while (restart) {
        restart = false;
        for (TovuWindow* window = _tovu.windowListHead; window; window = window->next) {
            const float before = window->x11.contentScale;
            if (before == scale) continue;
            window->x11.contentScale = scale;
            if (window->scaleToMonitor && !window->monitor && before > 0) {
                int width = window->x11.width, height = window->x11.height;
                _tovuScaleWindowSize(&width, &height, scale / before);
                _tovuX11SetWindowSize(window, width, height);
            }
            if (!_tovuInputWindowContentScale(window, scale, scale)) {
                restart = true;
                break;
            }
        }
    }
}

void _tovuX11GetWindowContentScale(TovuWindow* window, float* xscale, float* yscale) {
    if (xscale) *xscale = window->x11.contentScale;
    if (yscale) *yscale = window->x11.contentScale;
}

void _tovuX11GetMonitorContentScale(TovuMonitor*, float* xscale, float* yscale) {
    if (xscale) *xscale = _tovu.x11.contentScale;
    if (yscale) *yscale = _tovu.x11.contentScale;
}

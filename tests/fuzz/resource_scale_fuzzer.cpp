// The desktop's resources (RESOURCE_MANAGER on the root window, which any client may write):
// the content scale read from its Xft.dpi entry. The text is in a buffer of exactly its length,
// so that a read past it is caught.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "x11/x11_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char* text = static_cast<char*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(text, data, size);
    const float scale = _tovuScaleFromResources(text, size);
    // A scale the library can multiply sizes by: positive, finite, at most 100 (9600 dpi).
    if (!(scale > 0) || !std::isfinite(scale) || scale > 100) std::abort();
    // Without the name there is no entry: the default.
    if (std::string_view(text, size).find("Xft.dpi") == std::string_view::npos && scale != 1)
        std::abort();
    std::free(text);
    return 0;
}

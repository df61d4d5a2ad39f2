// What a GL driver hands back as strings: the version string and the extension list. The
// input's first line is the name looked for, the rest the list (and, whole, a version string).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/internal.h"

namespace {

// Whether the name is one of the list's space-separated entries.
bool referenceContains(std::string_view name, std::string_view list) {
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(' ', start);
        if (end == std::string_view::npos) end = list.size();
        if (list.substr(start, end - start) == name) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Both strings arrive zero-terminated: stop at the first zero, as the driver's reader would.
    const std::string input(reinterpret_cast<const char*>(data),
                            strnlen(reinterpret_cast<const char*>(data), size));

    int api = -1, major = -1, minor = -1, revision = -1;
    if (_tovuParseVersionString(input.c_str(), &api, &major, &minor, &revision)) {
        const bool es = input.starts_with("OpenGL ES ") || input.starts_with("OpenGL ES-CM ") ||
                        input.starts_with("OpenGL ES-CL ");
        if (api != (es ? TOVU_OPENGL_ES_API : TOVU_OPENGL_API)) abort();
    }

    const size_t cut = input.find('\n');
    if (cut == std::string::npos) return 0;
    const std::string name = input.substr(0, cut);
    const std::string list = input.substr(cut + 1);
    const bool found = _tovuStringInExtensionString(name.c_str(), list.c_str());
    // Names with spaces are no extension names; the reference only speaks for the others.
    if (!name.empty() && name.find(' ') == std::string::npos &&
        found != referenceContains(name, list))
        abort();
    if (name.empty() && found) abort();
    return 0;
}

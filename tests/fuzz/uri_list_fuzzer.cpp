// The URI list a drop source sends (text/uri-list, XDND): split, comments dropped, "file://" cut
// and %XX escapes decoded. Checked against a plain split written here.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/internal.h"
#include "linux/uri_list.h"

namespace {

// The list's lines: cut at every carriage return and line feed, empty lines and comments left out.
std::vector<std::string_view> referencePieces(std::string_view text) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); i++) {
        if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
            if (i > start && text[start] != '#') pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int count = -1;
    char** paths = _tovuSplitUriList(text, &count);
    if (!paths) abort();

    const std::vector<std::string_view> pieces = referencePieces(text);
    if (count != static_cast<int>(pieces.size())) abort();
    for (int i = 0; i < count; i++) {
        std::string_view expected = pieces[static_cast<size_t>(i)];
        if (expected.starts_with("file://")) expected.remove_prefix(7);
        const std::string_view path(paths[i]);
        // Decoding only ever shortens; without escapes the path is the piece itself, up to a
        // zero byte, which ends a path handed on as a C string (as a decoded %00 does).
        if (path.size() > expected.size()) abort();
        if (expected.find('%') == std::string_view::npos &&
            path != expected.substr(0, expected.find('\0')))
            abort();
    }
    if (paths[count] != nullptr) abort();
    _tovuFreeUriList(paths, count);
    return 0;
}

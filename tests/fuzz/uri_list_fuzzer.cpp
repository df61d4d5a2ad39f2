// The URI list a drop source sends (text/uri-list, XDND): split, comments and other hosts' files
// dropped, local file URIs made paths and %XX escapes decoded. Checked against a plain split
// written here.
#include <cstdint>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "core/internal.h"
#include "linux/uri_list.h"

namespace {

bool localHost(std::string_view host) {
    char own[256] = {};
    gethostname(own, sizeof(own) - 1);
    auto lower = [](std::string_view name) {
        std::string folded(name);
        for (char& c : folded) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        return folded;
    };
    return host.empty() || lower(host) == "localhost" || lower(host) == lower(own);
}

// The list's lines: cut at every carriage return and line feed, empty lines, comments and other
// hosts' files left out; a local file URI as its path.
std::vector<std::string_view> referencePieces(std::string_view text) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); i++) {
        if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
            std::string_view piece = text.substr(start, i - start);
            start = i + 1;
            if (piece.empty() || piece[0] == '#') continue;
            if (piece.starts_with("file://")) {
                piece.remove_prefix(7);
                const size_t slash = piece.find('/');
                if (slash == std::string_view::npos || !localHost(piece.substr(0, slash))) continue;
                piece.remove_prefix(slash);
            }
            pieces.push_back(piece);
        }
    }
    return pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int count = -1;
    char** paths = _tovuSplitUriList(text, &count);
    const std::vector<std::string_view> pieces = referencePieces(text);
    // A list that names nothing gives no array.
    if (pieces.empty()) {
        if (paths || count != 0) abort();
        return 0;
    }
    if (!paths) abort();

    if (count != static_cast<int>(pieces.size())) abort();
    for (int i = 0; i < count; i++) {
        const std::string_view expected = pieces[static_cast<size_t>(i)];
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

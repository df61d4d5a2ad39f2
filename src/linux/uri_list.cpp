// Splitting a drop's URI list (uri_list.h).
#include "linux/uri_list.h"

#include <unistd.h>

#include "core/internal.h"

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Copies a piece into a zero-filled buffer of at least its length plus one, decoding %XX
// escapes (RFC 3986). The output is never longer than the piece.
void decodeUri(std::string_view piece, char* path) {
    size_t out = 0;
    for (size_t i = 0; i < piece.size(); i++) {
        if (piece[i] == '%' && i + 2 < piece.size()) {
            // The value of the hexadecimal digits up to the first other character: "%4z" is 4,
            // "%zz" is 0, which ends the path there.
            int value = 0;
            for (size_t k = i + 1; k <= i + 2; k++) {
                const int digit = hexDigit(piece[k]);
                if (digit < 0) break;
                value = value * 16 + digit;
            }
            path[out++] = static_cast<char>(value);
            i += 2;
        } else {
            path[out++] = piece[i];
        }
    }
}

// Calls visit for each piece of the list that is not a comment: the text cut at every run of
// carriage returns and line feeds.
template <typename Visit>
void forEachUri(std::string_view text, Visit&& visit) {
    constexpr std::string_view kCuts = "\r\n";
    size_t start = text.find_first_not_of(kCuts);
    while (start != std::string_view::npos) {
        size_t end = text.find_first_of(kCuts, start);
        if (end == std::string_view::npos) end = text.size();
        // Not substr: its range check throws, which would tie the library to the C++ run-time.
        const std::string_view piece(text.data() + start, end - start);
        if (piece.front() != '#') visit(piece);
        start = text.find_first_not_of(kCuts, end);
    }
}

bool sameHost(std::string_view first, std::string_view second) {
    if (first.size() != second.size()) return false;
    for (size_t i = 0; i < first.size(); i++) {
        char a = first[i], b = second[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// What a piece names for the application: a file URI's local path (its host empty, localhost or
// this machine's name), another URI as it is; false for another machine's file, which is no path
// here.
bool uriText(std::string_view piece, std::string_view hostName, std::string_view* text) {
    constexpr std::string_view kFileScheme = "file://";
    *text = piece;
    if (!piece.starts_with(kFileScheme)) return true;
    piece.remove_prefix(kFileScheme.size());
    const size_t slash = piece.find('/');
    if (slash == std::string_view::npos) return false;
    const std::string_view host(piece.data(), slash);
    if (!host.empty() && !sameHost(host, "localhost") && !sameHost(host, hostName)) return false;
    *text = std::string_view(piece.data() + slash, piece.size() - slash);
    return true;
}

}  // namespace

char** _tovuSplitUriList(std::string_view text, int* count) {
    *count = 0;
    char host[256] = {};
    if (gethostname(host, sizeof(host) - 1) != 0) host[0] = 0;
    const std::string_view hostName(host);

    // Counted first, so that a list of thousands of entries takes one array allocation.
    int pieces = 0;
    forEachUri(text, [&](std::string_view piece) {
        std::string_view kept;
        pieces += uriText(piece, hostName, &kept);
    });
    if (pieces == 0) return nullptr;
    char** paths = static_cast<char**>(_tovuCalloc(static_cast<size_t>(pieces) + 1, sizeof(char*)));
    if (!paths) return nullptr;

    forEachUri(text, [&](std::string_view piece) {
        std::string_view kept;
        if (!uriText(piece, hostName, &kept)) return;
        char* path = static_cast<char*>(_tovuCalloc(kept.size() + 1, 1));
        if (!path) return;
        decodeUri(kept, path);
        paths[(*count)++] = path;
    });
    return paths;
}

void _tovuFreeUriList(char** paths, int count) {
    if (!paths) return;
    for (int i = 0; i < count; i++) _tovuFree(paths[i]);
    _tovuFree(paths);
}

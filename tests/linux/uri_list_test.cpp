// The URI list of a drop, split and decoded without a window system: the same splitting serves
// the X11 and the Wayland drop.
#include "linux/uri_list.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/internal.h"

namespace {

std::vector<std::string> split(std::string_view text) {
    int count = -1;
    char** paths = _tovuSplitUriList(text, &count);
    std::vector<std::string> result;
    EXPECT_NE(paths, nullptr);
    if (!paths) return result;
    for (int i = 0; i < count; i++) result.emplace_back(paths[i]);
    _tovuFreeUriList(paths, count);
    return result;
}

TEST(SplitUriList, SplitsAndDecodes) {
    using Paths = std::vector<std::string>;
    struct Case {
        const char* name;
        std::string_view text;
        Paths paths;
    };
    const Case cases[] = {
        {"two CR LF lines",
         "file:///tmp/a%20b.txt\r\nfile:///home/c\r\n",
         {"/tmp/a b.txt", "/home/c"}},
        {"comment, escape, lone LF",
         "# a comment\r\nfile:///x/%C3%BC%20y\nfile:///z",
         {"/x/\xC3\xBC y", "/z"}},
        {"runs of line ends make no empty pieces",
         "\r\n\r\n\n\rfile:///a\n\n\r\r\nfile:///b\r\n",
         {"/a", "/b"}},
        {"other schemes stay whole",
         "http://host/p%41th\r\nsmb://s/x",
         {"http://host/pAth", "smb://s/x"}},
        {"only seven characters go", "file://localhost/tmp/x", {"localhost/tmp/x"}},
        {"the scheme is case-sensitive", "FILE:///tmp/x", {"FILE:///tmp/x"}},
        {"percent at the end is copied", "file:///a%", {"/a%"}},
        {"percent with one character left is copied", "file:///a%4", {"/a%4"}},
        {"hex stops at the first non-digit",
         "file:///a%4zb",
         {"/a\x04"
          "b"}},
        {"no digits give a zero byte, ending the path", "file:///a%zzb", {"/a"}},
        {"%00 ends the path", "file:///a%00b\r\nfile:///next", {"/a", "/next"}},
        {"upper and lower case hex", "file:///%4a%4A", {"/JJ"}},
        {"a percent escape does not run past the piece", "file:///a%2\r\n0", {"/a%2", "0"}},
        {"only comments", "# one\r\n#two\r\n", {}},
        {"empty", "", {}},
        {"embedded zero byte ends that path only",
         std::string_view("file:///a\0b\r\nfile:///c", 22),
         {"/a", "/c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(split(c.text), c.paths);
    }
}

TEST(SplitUriList, ThousandsOfEntries) {
    std::string text;
    for (int i = 0; i < 20000; i++) text += "file:///tmp/entry%20" + std::to_string(i) + "\r\n";
    const std::vector<std::string> paths = split(text);
    ASSERT_EQ(paths.size(), 20000u);
    EXPECT_EQ(paths.front(), "/tmp/entry 0");
    EXPECT_EQ(paths[12345], "/tmp/entry 12345");
    EXPECT_EQ(paths.back(), "/tmp/entry 19999");
}

}  // namespace

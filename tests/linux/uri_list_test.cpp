// The URI list of a drop, split and decoded without a window system: the same splitting serves
// the X11 and the Wayland drop.
#include "linux/uri_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/internal.h"

namespace {

// The paths of the list; a list that names nothing gives no array at all.
std::vector<std::string> split(std::string_view text) {
    // Starts at -1 so that a call which returns null without writing the count fails the check
    // below: null is then true while count == 0 is false.
    int count = -1;
    char** paths = _tovuSplitUriList(text, &count);
    std::vector<std::string> result;
    // Null and a zero count must come together; either one alone fails the calling test, which
    // still runs on.
    EXPECT_EQ(paths == nullptr, count == 0) << count;
    if (!paths) return result;
    for (int i = 0; i < count; i++) result.emplace_back(paths[i]);
    _tovuFreeUriList(paths, count);
    return result;
}

TEST(SplitUriList, SplitsAndDecodes) {
    using Paths = std::vector<std::string>;
    struct Case {
        const char* name;
        // A view carries its own length, so one row can hold a zero byte in mid-text; its 22
        // counts 9 + 1 + 1 + 2 + 9 characters.
        std::string_view text;
        Paths paths;
    };
    // In the "%4zb" row the z is used up with the escape, leaving byte 4 and then b. That expected
    // literal is in two pieces because \x04b would read b as another hex digit.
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
        {"localhost is this machine", "file://localhost/tmp/x", {"/tmp/x"}},
        {"in any case", "file://LocalHost/tmp/x", {"/tmp/x"}},
        {"another machine's file is no path here",
         "file:///a\r\nfile://elsewhere.example/tmp/x\r\nfile:///b",
         {"/a", "/b"}},
        {"a host without a path names nothing", "file://localhost", {}},
        {"only line ends", "\r\n", {}},
        {"only line ends and another host's file", "\r\n\r\nfile://elsewhere/x\r\n", {}},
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

// The machine's own name, as gethostname gives it, counts as local too.
TEST(SplitUriList, TheMachinesOwnNameIsLocal) {
    // Zero-filled and passed one byte short, so the name stays terminated even if gethostname
    // truncates it.
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof(host) - 1), 0);
    ASSERT_NE(host[0], 0);
    EXPECT_EQ(split(std::string("file://") + host + "/tmp/own%20file\r\n"),
              std::vector<std::string>{"/tmp/own file"});
}

TEST(SplitUriList, ThousandsOfEntries) {
    std::string text;
    for (int i = 0; i < 20000; i++) text += "file:///tmp/entry%20" + std::to_string(i) + "\r\n";
    const std::vector<std::string> paths = split(text);
    // Stops here on a wrong count, since front() and index 12345 need the entries to exist.
    ASSERT_EQ(paths.size(), 20000u);
    EXPECT_EQ(paths.front(), "/tmp/entry 0");
    // Entry i carries the number i, so a lost or reordered piece before the middle shows here.
    EXPECT_EQ(paths[12345], "/tmp/entry 12345");
    EXPECT_EQ(paths.back(), "/tmp/entry 19999");
}

}  // namespace

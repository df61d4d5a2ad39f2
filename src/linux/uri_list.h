// The file list of a drop (text/uri-list, RFC 2483), taken apart without any window system: both
// Linux backends receive drops in this form.
#pragma once

#include <string_view>

// Splits a text/uri-list into decoded paths: the text cut at every run of carriage returns and
// line feeds, comments left out, "file://" cut and %XX escapes decoded. The array and every path
// are allocated with _tovuCalloc and released with _tovuFreeUriList.
char** _tovuSplitUriList(std::string_view text, int* count);
void _tovuFreeUriList(char** paths, int count);

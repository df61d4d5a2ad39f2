// The file list of a drop (text/uri-list, RFC 2483), taken apart without any window system: both
// Linux backends receive drops in this form.
#pragma once

#include <string_view>

// Splits a text/uri-list into decoded paths: the text cut at every run of carriage returns and
// line feeds, comments left out, %XX escapes decoded. A file URI becomes its path when its host
// is empty, localhost or this machine's name (gethostname), and is left out for another host;
// other URIs stay whole. Null when the list names nothing (no drop is reported then) or memory
// runs out. The array and every path are allocated with _tovuCalloc and released with
// _tovuFreeUriList.
char** _tovuSplitUriList(std::string_view text, int* count);
void _tovuFreeUriList(char** paths, int count);

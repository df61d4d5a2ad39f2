// The system clipboard as UTF-8 text.
#include "internal.h"

extern "C" TOVUAPI void tovuSetClipboardString(TovuWindow* window, const char* string) {
    _TOVU_REQUIRE_INIT();
    // The backends copy the string with a length taken from it.
    if (!string) {
        _tovuInputError(TOVU_INVALID_VALUE, "Invalid clipboard string");
        return;
    }
    _tovuPlatformSetClipboardString(window, string);
}

extern "C" TOVUAPI const char* tovuGetClipboardString(TovuWindow* window) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);
    return _tovuPlatformGetClipboardString(window);
}

// Key names: what a key types in the current layout, for showing key bindings to the user.
#include "internal.h"

namespace {

// The keys that type a character: the US printable range, the two non-US keys and the keypad's
// digits and operators. Space and the keypad's Enter type nothing worth a name.
bool typesCharacter(int key) {
    return (key >= TOVU_KEY_APOSTROPHE && key <= TOVU_KEY_GRAVE) || key == TOVU_KEY_NON_US_1 ||
           key == TOVU_KEY_NON_US_2 || (key >= TOVU_KEY_KP_0 && key <= TOVU_KEY_KP_ADD) ||
           key == TOVU_KEY_KP_EQUAL;
}

}  // namespace

extern "C" TOVUAPI const char* tovuGetKeyName(int key, int scancode) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);
    if (key != TOVU_KEY_UNKNOWN) {
        if (key < 0 || key > TOVU_KEY_LAST) {
            _tovuInputError(TOVU_INVALID_ENUM, "Invalid key %d", key);
            return nullptr;
        }
        if (!typesCharacter(key)) return nullptr;
        scancode = _tovuPlatformGetKeyScancode(key);
        if (scancode < 0) return nullptr;
    } else if (scancode < 0) {
        _tovuInputError(TOVU_INVALID_VALUE, "Invalid scancode %d", scancode);
        return nullptr;
    }
    return _tovuPlatformGetScancodeName(scancode);
}

extern "C" TOVUAPI int tovuGetKeyScancode(int key) {
    _TOVU_REQUIRE_INIT_OR_RETURN(-1);
    if (key < TOVU_KEY_SPACE || key > TOVU_KEY_LAST) {
        _tovuInputError(TOVU_INVALID_ENUM, "Invalid key %d", key);
        return -1;
    }
    return _tovuPlatformGetKeyScancode(key);
}

// The UTF-8 form of a code point in `out` (at least five bytes), empty for one that is no
// character.
void _tovuEncodeUtf8(unsigned int codepoint, char* out) {
    if (codepoint < 0x80) {
        out[0] = static_cast<char>(codepoint);
        out[1] = '\0';
    } else if (codepoint < 0x800) {
        out[0] = static_cast<char>(0xC0 | (codepoint >> 6));
        out[1] = static_cast<char>(0x80 | (codepoint & 0x3F));
        out[2] = '\0';
    } else if (codepoint < 0x10000) {
        if (codepoint >= 0xD800 && codepoint <= 0xDFFF) {
            out[0] = '\0';
            return;
        }
        out[0] = static_cast<char>(0xE0 | (codepoint >> 12));
        out[1] = static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (codepoint & 0x3F));
        out[3] = '\0';
    } else if (codepoint < 0x110000) {
        out[0] = static_cast<char>(0xF0 | (codepoint >> 18));
        out[1] = static_cast<char>(0x80 | ((codepoint >> 12) & 0x3F));
        out[2] = static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
        out[3] = static_cast<char>(0x80 | (codepoint & 0x3F));
        out[4] = '\0';
    } else {
        out[0] = '\0';
    }
}

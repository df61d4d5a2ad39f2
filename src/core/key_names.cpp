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

// A key's name: the code point's UTF-8 form through the library's one encoder, empty for a
// code point that is no character (which the encoder would replace).
void _tovuEncodeNameUtf8(unsigned int codepoint, char* out) {
    if (codepoint > 0x10FFFF || (codepoint >= 0xD800 && codepoint <= 0xDFFF)) {
        out[0] = '\0';
        return;
    }
    out[_tovuEncodeUtf8(out, codepoint)] = '\0';
}

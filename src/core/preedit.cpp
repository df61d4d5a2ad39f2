// Input-method composition: the preedit callback, the text cursor, cancelling, the text input
// mode, and the one intake that makes whatever an input method sends safe to hand out.
#include "internal.h"

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Decodes one well-formed UTF-8 sequence at text[0..length) (no overlong forms, surrogates or
// values past U+10FFFF); answers its length, or 0 when the bytes there are malformed.
size_t decodeUtf8(const unsigned char* text, size_t length, uint32_t* codepoint) {
    const unsigned char lead = text[0];
    if (lead < 0x80) {
        *codepoint = lead;
        return 1;
    }
    size_t size = 0;
    uint32_t value = 0, minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        size = 2, value = lead & 0x1Fu, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        size = 3, value = lead & 0x0Fu, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        size = 4, value = lead & 0x07u, minimum = 0x10000;
    } else {
        return 0;
    }
    if (size > length) return 0;
    for (size_t i = 1; i < size; i++) {
        if ((text[i] & 0xC0) != 0x80) return 0;
        value = (value << 6) | (text[i] & 0x3Fu);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *codepoint = value;
    return size;
}

int clampTo(int value, int low, int high) {
    return value < low ? low : value > high ? high : value;
}

}  // namespace

size_t _tovuEncodeUtf8(char* out, uint32_t codepoint) {
    if (codepoint > 0x10FFFF || (codepoint >= 0xD800 && codepoint <= 0xDFFF))
        codepoint = kReplacement;
    if (codepoint < 0x80) {
        out[0] = static_cast<char>(codepoint);
        return 1;
    }
    if (codepoint < 0x800) {
        out[0] = static_cast<char>(0xC0 | (codepoint >> 6));
        out[1] = static_cast<char>(0x80 | (codepoint & 0x3F));
        return 2;
    }
    if (codepoint < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (codepoint >> 12));
        out[1] = static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (codepoint & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (codepoint >> 18));
    out[1] = static_cast<char>(0x80 | ((codepoint >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (codepoint & 0x3F));
    return 4;
}

bool _tovuInputPreedit(TovuWindow* window, const char* text, size_t length, int caret,
                       int selectionStart, int selectionLength) {
    // On the stack: no allocation while events are dispatched, and a callback that causes
    // another composition call does not overwrite the text it is reading.
    char clean[TOVU_PREEDIT_MAX_BYTES + 1];
    size_t used = 0;
    int characters = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t read = 0;
    while (text && read < length && bytes[read]) {
        uint32_t codepoint = kReplacement;
        size_t size = decodeUtf8(bytes + read, length - read, &codepoint);
        // A malformed byte is one replacement character; decoding goes on after it.
        if (size == 0) size = 1;
        char encoded[4];
        const size_t encodedSize = _tovuEncodeUtf8(encoded, codepoint);
        if (used + encodedSize > TOVU_PREEDIT_MAX_BYTES) break;
        for (size_t i = 0; i < encodedSize; i++) clean[used + i] = encoded[i];
        used += encodedSize;
        read += size;
        characters++;
    }
    clean[used] = '\0';

    if (used == 0) {
        if (!window->preeditShown) return true;
        window->preeditShown = false;
        return _tovuCallWindow(window, window->preeditCallback, static_cast<const char*>(clean), 0,
                               0, 0);
    }
    window->preeditShown = true;
    caret = clampTo(caret, 0, characters);
    selectionStart = clampTo(selectionStart, 0, characters);
    selectionLength = clampTo(selectionLength, 0, characters - selectionStart);
    return _tovuCallWindow(window, window->preeditCallback, static_cast<const char*>(clean), caret,
                           selectionStart, selectionLength);
}

void _tovuChangeTextInput(TovuWindow* window, bool enabled) {
    if (window->textInputOff == !enabled) return;
    window->textInputOff = !enabled;
    _tovuPlatformSetTextInput(window, enabled);
    // A composition cut off by switching input off ends for the application too.
    if (!enabled) _tovuInputPreedit(window, "", 0, 0, 0, 0);
}

extern "C" TOVUAPI TovuPreeditFun tovuSetPreeditCallback(TovuWindow* window,
                                                         TovuPreeditFun callback) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);
    const TovuPreeditFun previous = window->preeditCallback;
    window->preeditCallback = callback;
    // Only having a callback or not decides the input style.
    if (!previous != !callback) _tovuPlatformUpdatePreeditStyle(window);
    return previous;
}

extern "C" TOVUAPI void tovuSetPreeditCursorRectangle(TovuWindow* window, int x, int y, int width,
                                                      int height) {
    _TOVU_REQUIRE_INIT();
    if (width < 0 || height < 0) {
        _tovuInputError(TOVU_INVALID_VALUE, "Invalid preedit cursor rectangle");
        return;
    }
    window->preeditCursor = {x, y, width, height};
    _tovuPlatformSetPreeditCursorRectangle(window);
}

extern "C" TOVUAPI void tovuResetPreedit(TovuWindow* window) {
    _TOVU_REQUIRE_INIT();
    _tovuPlatformResetPreedit(window);
    // Whatever the input method reported while cancelling, the application sees the end once.
    _tovuInputPreedit(window, "", 0, 0, 0, 0);
}

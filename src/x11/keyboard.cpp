// X key codes to key tokens, X modifier state to modifier bits.
#include "x11/x11_internal.h"

#include <X11/XKBlib.h>

#include <cstring>

namespace {

void freeKeyboard(XkbDescPtr desc) {
    XkbFreeKeyboard(desc, 0, True);
}

int tokenFromKeyCode(int keycode) {
    if (keycode < 8 || keycode > 255) return TOVU_KEY_UNKNOWN;

    Display* display = _tovu.x11.display;
    if (_tovu.x11.xkb.available) {
        const KeyCode code = static_cast<KeyCode>(keycode);
        return _tovuKeyTokenFromKeysyms(
            static_cast<unsigned int>(XkbKeycodeToKeysym(display, code, 0, 0)),
            static_cast<unsigned int>(XkbKeycodeToKeysym(display, code, 0, 1)));
    }
    // Asking for a key code outside the server's range is a BadValue error, which Xlib's
    // default handler answers by ending the process.
    int minKeycode = 0, maxKeycode = 0;
    XDisplayKeycodes(display, &minKeycode, &maxKeycode);
    if (keycode < minKeycode || keycode > maxKeycode) return TOVU_KEY_UNKNOWN;

    int width = 0;
    XOwner<KeySym> keysyms(XGetKeyboardMapping(display, static_cast<KeyCode>(keycode), 1, &width));
    const KeySym keysym = keysyms && width > 0 ? keysyms.get()[0] : NoSymbol;
    return _tovuKeyTokenFromKeysyms(static_cast<unsigned int>(keysym), NoSymbol);
}

}  // namespace

void _tovuX11BuildKeyCodeTableFrom(const XkbDescRec* desc) {
    short* keyCodes = _tovu.x11.keyCodes;
    for (int i = 0; i < 256; i++) keyCodes[i] = TOVU_KEY_UNKNOWN;

    // Without a description or its key names every key goes through its keysyms below.
    if (desc && desc->names && desc->names->keys) {
        for (int keycode = desc->min_key_code; keycode <= desc->max_key_code; keycode++) {
            char name[XkbKeyNameLength + 1];
            std::memcpy(name, desc->names->keys[keycode].name, XkbKeyNameLength);
            name[XkbKeyNameLength] = '\0';
            if (keycode >= 0 && keycode <= 255)
                keyCodes[keycode] = static_cast<short>(_tovuKeyTokenFromXkbName(name));
        }
    }

    for (int keycode = 0; keycode < 256; keycode++) {
        if (keyCodes[keycode] < 0)
            keyCodes[keycode] = static_cast<short>(tokenFromKeyCode(keycode));
    }
}

void _tovuX11BuildKeyCodeTable(void) {
    XOwner<XkbDescRec, freeKeyboard> desc;
    if (_tovu.x11.xkb.available) {
        // Only the key-code range and the key names: asking for the whole keyboard would make
        // the server compile a complete keymap. Trapped: a server that refuses the request must
        // not end the process.
        Display* display = _tovu.x11.display;
        _tovuGrabXErrorHandler();
        desc.reset(XkbGetMap(display, 0, XkbUseCoreKbd));
        if (desc && XkbGetNames(display, XkbKeyNamesMask, desc.get()) != Success) desc.reset();
        _tovuReleaseXErrorHandler();
    }
    _tovuX11BuildKeyCodeTableFrom(desc.get());
}

int _tovuX11LookupKeyToken(int keycode) {
    if (keycode < 0 || keycode > 255) return TOVU_KEY_UNKNOWN;
    return _tovu.x11.keyCodes[keycode];
}

int _tovuX11ModifiersFromState(unsigned int state) {
    int mods = 0;
    if (state & ShiftMask) mods |= TOVU_MOD_SHIFT;
    if (state & ControlMask) mods |= TOVU_MOD_CONTROL;
    if (state & Mod1Mask) mods |= TOVU_MOD_ALT;
    if (state & Mod4Mask) mods |= TOVU_MOD_SUPER;
    return mods;
}

// X key codes to key tokens, X modifier state to modifier bits.
#include "x11/x11_internal.h"

#include "linux/dead_keys.h"

#include <X11/XKBlib.h>

#include <cstring>

namespace {

// Deleter for the XOwner in buildKeyCodeTable, adapting XkbFreeKeyboard to the single-argument
// form a deleter needs.
void freeKeyboard(XkbDescPtr desc) {
    // With the last argument True the component mask is ignored: the description itself goes along
    // with everything attached to it, including names added later by XkbGetNames. The pointer is
    // dead afterwards.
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

    // Num Lock's modifier is whichever the keyboard map binds it to; Mod2 is the common one.
    _tovu.x11.numLockMask = Mod2Mask;
    if (_tovu.x11.xkb.available) {
        const unsigned int mask = XkbKeysymToModifiers(_tovu.x11.display, XK_Num_Lock);
        if (mask) _tovu.x11.numLockMask = mask;
    }
}

int _tovuX11GetKeyScancode(int key) {
    for (int keycode = 0; keycode < 256; keycode++)
        if (_tovu.x11.keyCodes[keycode] == key) return keycode;
    return -1;
}

const char* _tovuX11GetScancodeName(int scancode) {
    if (scancode < 8 || scancode > 255) {
        _tovuInputError(TOVU_INVALID_VALUE, "X11: Invalid scancode %d", scancode);
        return nullptr;
    }
    // The key's first level in the active group, from Xlib's copy of the keyboard map.
    Display* display = _tovu.x11.display;
    KeySym keysym = NoSymbol;
    // The keypad's digits and operators are its second level (the first is what it does
    // without Num Lock).
    const int token = _tovu.x11.keyCodes[scancode];
    const int level = token >= TOVU_KEY_KP_0 && token <= TOVU_KEY_KP_EQUAL ? 1 : 0;
    if (_tovu.x11.xkb.available) {
        const KeyCode code = static_cast<KeyCode>(scancode);
        keysym = XkbKeycodeToKeysym(display, code, _tovu.x11.keyboardGroup, level);
        // A key with fewer groups than the keyboard types its first group's symbols.
        if (keysym == NoSymbol) keysym = XkbKeycodeToKeysym(display, code, 0, level);
    } else {
        int minKeycode = 0, maxKeycode = 0;
        XDisplayKeycodes(display, &minKeycode, &maxKeycode);
        if (scancode < minKeycode || scancode > maxKeycode) return nullptr;
        int width = 0;
        XOwner<KeySym> keysyms(
            XGetKeyboardMapping(display, static_cast<KeyCode>(scancode), 1, &width));
        if (keysyms && width > level) keysym = keysyms.get()[level];
    }
    if (keysym == NoSymbol) return nullptr;
    long long codepoint = _tovuDeadKeyCharacter(static_cast<unsigned int>(keysym));
    if (codepoint < 0) codepoint = _tovuKeySym2Unicode(static_cast<unsigned int>(keysym));
    // Keys that type nothing visible have no name.
    if (codepoint <= 0x20 || (codepoint >= 0x7F && codepoint <= 0x9F)) return nullptr;
    _tovuEncodeNameUtf8(static_cast<unsigned int>(codepoint), _tovu.x11.keyName);
    return _tovu.x11.keyName[0] ? _tovu.x11.keyName : nullptr;
}

// Follows layout and group changes (setxkbmap, a group switch) so that key names stay true.
void _tovuX11SelectKeyboardEvents(void) {
    if (!_tovu.x11.xkb.available) return;
    Display* display = _tovu.x11.display;
    XkbSelectEvents(display, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                    XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
    XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask,
                          XkbGroupStateMask);
    XkbStateRec state;
    if (XkbGetState(display, XkbUseCoreKbd, &state) == Success)
        _tovu.x11.keyboardGroup = state.group;
}

bool _tovuX11HandleKeyboardEvent(XEvent* event) {
    if (!_tovu.x11.xkb.available || event->type != _tovu.x11.xkb.eventBase) return false;
    XkbEvent* xkb = reinterpret_cast<XkbEvent*>(event);
    switch (xkb->any.xkb_type) {
        case XkbStateNotify: _tovu.x11.keyboardGroup = xkb->state.group; break;
        case XkbNewKeyboardNotify:
        case XkbMapNotify:
            // Xlib's copy of the map is refreshed here; new key names answer from it.
            XkbRefreshKeyboardMapping(&xkb->map);
            _tovuX11BuildKeyCodeTable();
            break;
        default: break;
    }
    return true;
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
    if (state & LockMask) mods |= TOVU_MOD_CAPS_LOCK;
    if (state & _tovu.x11.numLockMask) mods |= TOVU_MOD_NUM_LOCK;
    return mods;
}

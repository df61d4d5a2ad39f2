// Input-method composition through XIM: the style of each window's input context (on-the-spot
// with preedit callbacks when the application draws the composition, over-the-spot at the
// text cursor otherwise, the method's own window as the fallback), its focus, the spot
// location, cancelling, and text input switched off.
#include "x11/x11_internal.h"

#include <cstring>

namespace {

// These three combinations are the whole set of styles used here. They are compared as complete
// values, so a method offering XIMPreeditPosition with a status area, for instance, does not match
// kOverTheSpot.
constexpr unsigned long kOnTheSpot = XIMPreeditCallbacks | XIMStatusNothing;
constexpr unsigned long kOverTheSpot = XIMPreeditPosition | XIMStatusNothing;
constexpr unsigned long kRoot = XIMPreeditNothing | XIMStatusNothing;
// Counted in code points. preeditDraw fills the window's text and highlighted arrays up to this
// index, so both must hold at least this many entries; the stack buffers here are sized from it
// too.
constexpr int kPreeditCapacity = 1024;

// The spot is the baseline's start: the bottom left of the text cursor.
XPoint spotOf(const TovuWindow* window) {
    XPoint spot;
    spot.x = static_cast<short>(window->preeditCursor.x);
    // With a cursor at y = 100 and a height of 16, the spot lies at y = 116. XPoint holds 16-bit
    // coordinates, hence the casts.
    spot.y = static_cast<short>(window->preeditCursor.y + window->preeditCursor.height);
    return spot;
}

// Both flags are needed: the shared one tells _tovuX11FlushPreedit that a walk over the windows is
// worthwhile, the window's own one tells it which of them to report.
void markDirty(TovuWindow* window) {
    window->x11.preedit.dirty = true;
    _tovu.x11.preeditDirty = true;
}

// XIM callbacks: the composition is only recorded here; _tovuX11FlushPreedit hands it out.
int preeditStart(XIC, XPointer clientData, XPointer) {
    auto* window = reinterpret_cast<TovuWindow*>(clientData);
    window->x11.preedit.length = 0;
    window->x11.preedit.caret = 0;
    // No limit on the composition's length (-1): the window keeps what fits.
    return -1;
}

// Marked dirty although nothing is left, so that the flush reports an empty composition and the
// application can take the old one down.
Bool preeditDone(XIC, XPointer clientData, XPointer) {
    auto* window = reinterpret_cast<TovuWindow*>(clientData);
    window->x11.preedit.length = 0;
    window->x11.preedit.caret = 0;
    markDirty(window);
    return True;
}

// Decodes the draw call's text (multibyte text in the UTF-8 locale, or wide characters) into
// code points; malformed bytes become U+FFFD. Answers how many were written.
int decodeDrawText(const XIMText* text, uint32_t* out, int capacity) {
    if (!text || text->length == 0) return 0;
    // The XIM length counts characters, not bytes, so it limits the code points written; the
    // multibyte loop below also stops at the terminating NUL.
    const int wanted = text->length < capacity ? text->length : capacity;
    if (text->encoding_is_wchar) {
        if (!text->string.wide_char) return 0;
        for (int i = 0; i < wanted; i++) out[i] = static_cast<uint32_t>(text->string.wide_char[i]);
        return wanted;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text->string.multi_byte);
    if (!bytes) return 0;
    int count = 0;
    size_t at = 0;
    while (count < wanted && bytes[at]) {
        const unsigned char lead = bytes[at];
        uint32_t value = 0xFFFD;
        size_t size = 1;
        if (lead < 0x80) {
            value = lead;
        } else {
            // The lead byte's high bits give the sequence length. A stray continuation byte or an
            // impossible lead gives 0, so the loop below does not run and the value stays U+FFFD.
            const size_t expected = (lead & 0xE0) == 0xC0   ? 2
                                    : (lead & 0xF0) == 0xE0 ? 3
                                    : (lead & 0xF8) == 0xF0 ? 4
                                                            : 0;
            uint32_t decoded = expected == 2   ? lead & 0x1Fu
                               : expected == 3 ? lead & 0x0Fu
                                               : lead & 0x07u;
            size_t i = 1;
            // E3 81 82 starts with 3 from the lead, becomes 0xC1 and then 0x3042. A NUL is not a
            // continuation byte, so a sequence cut short by the end of the string stops here
            // without reading past it.
            for (; i < expected && (bytes[at + i] & 0xC0) == 0x80; i++)
                decoded = (decoded << 6) | (bytes[at + i] & 0x3Fu);
            // The core rejects overlong forms and surrogates; here only the length is checked.
            if (expected && i == expected) {
                value = decoded;
                size = expected;
            }
        }
        out[count++] = value;
        // After a malformed sequence only one byte is skipped, so decoding resumes at the very
        // next one: E3 41 gives U+FFFD and then "A".
        at += size;
    }
    return count;
}

// The method replaces chg_length characters at chg_first with the text (XIM 13.5.6.3.2).
Bool preeditDraw(XIC, XPointer clientData, XPointer callData) {
    auto* window = reinterpret_cast<TovuWindow*>(clientData);
    const auto* draw = reinterpret_cast<const XIMPreeditDrawCallbackStruct*>(callData);
    auto& preedit = window->x11.preedit;
    if (!draw) return True;

    // The range comes from the input method, so it is forced into the recorded text: first ends up
    // within 0..length, and removed within what follows first. The tail computed below therefore
    // cannot be negative.
    int first = draw->chg_first < 0 ? 0 : draw->chg_first;
    if (first > preedit.length) first = preedit.length;
    int removed = draw->chg_length < 0 ? 0 : draw->chg_length;
    if (removed > preedit.length - first) removed = preedit.length - first;

    uint32_t inserted[kPreeditCapacity];
    const int insertedCount = decodeDrawText(draw->text, inserted, kPreeditCapacity);
    const int tail = preedit.length - first - removed;
    // What no longer fits after the insertion is dropped from the end.
    int keptTail = tail;
    // With first = 10, 20 inserted and a tail of 1010, the sum is 1040, so the tail is cut to 994
    // and the total is exactly 1024. If the insertion alone passes the capacity, the result is
    // negative and becomes 0 below.
    if (first + insertedCount + keptTail > kPreeditCapacity)
        keptTail = kPreeditCapacity - first - insertedCount;
    if (keptTail < 0) keptTail = 0;
    // The tail must move before the new characters are written, or they would overwrite it.
    // Replacing 2 characters at 1 in a text of 5 with 3 new ones moves the last 2 from index 3 to
    // index 4, and the length becomes 6. The ranges can overlap, which is why this is memmove.
    std::memmove(preedit.text + first + insertedCount, preedit.text + first + removed,
                 static_cast<size_t>(keptTail) * sizeof(uint32_t));
    // The highlight flags run parallel to the text and must make the same move, or they would mark
    // the wrong characters.
    std::memmove(preedit.highlighted + first + insertedCount, preedit.highlighted + first + removed,
                 static_cast<size_t>(keptTail));
    const int fitting =
        insertedCount < kPreeditCapacity - first ? insertedCount : kPreeditCapacity - first;
    for (int i = 0; i < fitting; i++) {
        preedit.text[first + i] = inserted[i];
        // Feedback has one entry per character of the draw text. Reverse and highlight both count
        // as highlighted; other feedback, such as underline, does not.
        const XIMFeedback feedback =
            draw->text && draw->text->feedback ? draw->text->feedback[i] : 0;
        preedit.highlighted[first + i] = (feedback & (XIMReverse | XIMHighlight)) != 0;
    }
    preedit.length = first + fitting + keptTail;
    preedit.caret = draw->caret;
    markDirty(window);
    return True;
}

// Moves the recorded caret as the method asks. Directions without a case leave it where it is, but
// the window is still marked dirty.
Bool preeditCaret(XIC, XPointer clientData, XPointer callData) {
    auto* window = reinterpret_cast<TovuWindow*>(clientData);
    auto* caret = reinterpret_cast<XIMPreeditCaretCallbackStruct*>(callData);
    if (!caret) return True;
    auto& preedit = window->x11.preedit;
    switch (caret->direction) {
        case XIMForwardChar: preedit.caret++; break;
        case XIMBackwardChar: preedit.caret--; break;
        case XIMLineStart: preedit.caret = 0; break;
        case XIMLineEnd: preedit.caret = preedit.length; break;
        case XIMAbsolutePosition: preedit.caret = caret->position; break;
        default: break;
    }
    // The limits apply after the move: a step forward from 3 in a text of 3 gives 4 and is brought
    // back to 3.
    if (preedit.caret < 0) preedit.caret = 0;
    if (preedit.caret > preedit.length) preedit.caret = preedit.length;
    // The structure also carries the answer: the method reads the caret's resulting position from
    // it.
    caret->position = preedit.caret;
    markDirty(window);
    return True;
}

// The window pointer is handed to the callbacks as their client data, so the window must outlive
// the context. A null result makes the caller try the next style.
XIC createOnTheSpot(TovuWindow* window) {
    const Window handle = window->x11.handle;
    XICCallback start{reinterpret_cast<XPointer>(window), preeditStart};
    XICCallback done{reinterpret_cast<XPointer>(window), preeditDone};
    XICCallback draw{reinterpret_cast<XPointer>(window), preeditDraw};
    XICCallback caret{reinterpret_cast<XPointer>(window), preeditCaret};
    XPoint spot = spotOf(window);
    // The list holds pointers to the callback structures and the spot, so these locals must stay
    // alive until XCreateIC has taken the values. XFree then releases the list alone.
    XVaNestedList attributes = XVaCreateNestedList(
        0, XNPreeditStartCallback, &start, XNPreeditDoneCallback, &done, XNPreeditDrawCallback,
        &draw, XNPreeditCaretCallback, &caret, XNSpotLocation, &spot, nullptr);
    if (!attributes) return nullptr;
    XIC context = XCreateIC(_tovu.x11.inputMethod, XNInputStyle, kOnTheSpot, XNClientWindow, handle,
                            XNFocusWindow, handle, XNPreeditAttributes, attributes, nullptr);
    XFree(attributes);
    return context;
}

XIC createOverTheSpot(TovuWindow* window) {
    const Window handle = window->x11.handle;
    // XIM makes a font set mandatory for this style, though the method draws with its own.
    if (!_tovu.x11.imFontSet) {
        char** missing = nullptr;
        int missingCount = 0;
        char* fallback = nullptr;
        // Created on first use and shared by the contexts of all windows until
        // _tovuX11ReleaseInputMethodFontSet. If creation fails the field stays null, and the next
        // context of this style tries again.
        _tovu.x11.imFontSet =
            XCreateFontSet(_tovu.x11.display, "fixed,*", &missing, &missingCount, &fallback);
        // The list of missing charsets can be filled even when the font set was created, so it is
        // freed in either case. The fallback string belongs to the font set and is not freed.
        if (missing) XFreeStringList(missing);
    }
    if (!_tovu.x11.imFontSet) return nullptr;
    XPoint spot = spotOf(window);
    XVaNestedList attributes =
        XVaCreateNestedList(0, XNSpotLocation, &spot, XNFontSet, _tovu.x11.imFontSet, nullptr);
    if (!attributes) return nullptr;
    XIC context =
        XCreateIC(_tovu.x11.inputMethod, XNInputStyle, kOverTheSpot, XNClientWindow, handle,
                  XNFocusWindow, handle, XNPreeditAttributes, attributes, nullptr);
    XFree(attributes);
    return context;
}

// Takes no preedit attributes, since the method shows the composition in its own window and needs
// no spot, font set or callbacks.
XIC createRoot(TovuWindow* window) {
    const Window handle = window->x11.handle;
    return XCreateIC(_tovu.x11.inputMethod, XNInputStyle, kRoot, XNClientWindow, handle,
                     XNFocusWindow, handle, nullptr);
}

bool focusedForText(const TovuWindow* window) {
    return _tovu.focusedWindow == window && !window->textInputOff;
}

// Drops the record without reporting it. The shared dirty flag may stay set, which costs the flush
// only a walk that finds this window unmarked.
void clearPreedit(TovuWindow* window) {
    window->x11.preedit.length = 0;
    window->x11.preedit.caret = 0;
    window->x11.preedit.dirty = false;
}

}  // namespace

// Records which of the three styles the open input method offers, for _tovuX11CreateInputContext
// to choose from. False means that none is offered or the query failed; the flags are reset first,
// so a failed query leaves no earlier answers behind.
bool _tovuX11ReadInputMethodStyles(void) {
    XIMStyles* styles = nullptr;
    _tovu.x11.imOnTheSpot = _tovu.x11.imOverTheSpot = _tovu.x11.imRoot = false;
    // XGetIMValues returns null on success, otherwise the name of the first value it could not
    // obtain.
    if (XGetIMValues(_tovu.x11.inputMethod, XNQueryInputStyle, &styles, nullptr) != nullptr)
        return false;
    if (!styles) return false;
    for (unsigned short i = 0; i < styles->count_styles; i++) {
        const XIMStyle style = styles->supported_styles[i];
        if (style == kOnTheSpot) _tovu.x11.imOnTheSpot = true;
        if (style == kOverTheSpot) _tovu.x11.imOverTheSpot = true;
        if (style == kRoot) _tovu.x11.imRoot = true;
    }
    XFree(styles);
    return _tovu.x11.imOnTheSpot || _tovu.x11.imOverTheSpot || _tovu.x11.imRoot;
}

void _tovuX11ReleaseInputMethodFontSet(void) {
    if (_tovu.x11.imFontSet) XFreeFontSet(_tovu.x11.display, _tovu.x11.imFontSet);
    // Cleared so that a repeated call does nothing and the next over-the-spot context builds a new
    // set.
    _tovu.x11.imFontSet = nullptr;
}

void _tovuX11CreateInputContext(TovuWindow* window) {
    XIC context = nullptr;
    unsigned long style = 0;
    // The wanted style first; a method that refuses a context of it gets the next one.
    if (window->preeditCallback && _tovu.x11.imOnTheSpot) {
        context = createOnTheSpot(window);
        style = kOnTheSpot;
    }
    if (!context && _tovu.x11.imOverTheSpot) {
        context = createOverTheSpot(window);
        style = kOverTheSpot;
    }
    if (!context && _tovu.x11.imRoot) {
        context = createRoot(window);
        style = kRoot;
    }
    window->x11.inputContext = context;
    // 0 equals none of the three styles and stands for a window without a context.
    window->x11.inputStyle = context ? style : 0;
    clearPreedit(window);
    // The window may have gained the focus before this context existed, so the focus is passed on
    // here as well as in _tovuX11InputContextFocus.
    if (context && focusedForText(window)) XSetICFocus(context);
}

// With text input off, a focus gain does nothing and the context stays unfocused; a focus loss is
// passed on regardless.
void _tovuX11InputContextFocus(TovuWindow* window, bool focused) {
    XIC context = window->x11.inputContext;
    if (!context) return;
    if (focused && !window->textInputOff)
        XSetICFocus(context);
    else if (!focused)
        XUnsetICFocus(context);
}

// Reports an empty composition at once instead of leaving it to the flush. The record is cleared
// first, so a later flush does not bring the old text back. The result is that of
// _tovuInputPreedit; the flush stops using its window pointer when that is false, and callers here
// need the same care.
bool _tovuX11EndPreeditOnFocusLoss(TovuWindow* window) {
    clearPreedit(window);
    return _tovuInputPreedit(window, "", 0, 0, 0, 0);
}

void _tovuX11FlushPreedit(void) {
    // A callback may destroy any window; the walk then starts again from the list's head.
    bool restarted = true;
    while (restarted && _tovu.x11.preeditDirty) {
        restarted = false;
        _tovu.x11.preeditDirty = false;
        for (TovuWindow* window = _tovu.windowListHead; window; window = window->next) {
            auto& preedit = window->x11.preedit;
            if (!preedit.dirty) continue;
            // Cleared before the callback runs, so that a change recorded during it marks the
            // window again.
            preedit.dirty = false;
            // Room for four UTF-8 bytes per code point and the terminator: 4097 bytes.
            char text[kPreeditCapacity * 4 + 1];
            size_t used = 0;
            // The segment and the caret are counted in code points, while used counts bytes: three
            // kana make 9 bytes but a length of 3.
            int selectionStart = 0, selectionLength = 0;
            bool inSegment = false, segmentDone = false;
            for (int i = 0; i < preedit.length; i++) {
                used += _tovuEncodeUtf8(text + used, preedit.text[i]);
                // The first run of highlighted characters is the segment being converted.
                if (preedit.highlighted[i] && !segmentDone) {
                    if (!inSegment) selectionStart = i;
                    inSegment = true;
                    selectionLength++;
                } else if (inSegment) {
                    segmentDone = true;
                }
            }
            text[used] = '\0';
            if (!_tovuInputPreedit(window, text, used, preedit.caret, selectionStart,
                                   selectionLength)) {
                restarted = true;
                break;
            }
        }
    }
}

// Needed when the preedit callback is set or removed, since that decides between on-the-spot and
// the other styles. A window without a context is left alone.
void _tovuX11UpdatePreeditStyle(TovuWindow* window) {
    if (!window->x11.inputContext) return;
    const unsigned long wanted = window->preeditCallback && _tovu.x11.imOnTheSpot ? kOnTheSpot
                                 : _tovu.x11.imOverTheSpot                        ? kOverTheSpot
                                                                                  : kRoot;
    if (wanted == window->x11.inputStyle) return;
    // An input context's style is fixed when it is created, so a change of style means a new
    // context.
    XDestroyIC(window->x11.inputContext);
    window->x11.inputContext = nullptr;
    // The composition went with the old context; the new callback starts with none.
    window->preeditShown = false;
    _tovuX11CreateInputContext(window);
}

void _tovuX11SetPreeditCursorRectangle(TovuWindow* window) {
    XIC context = window->x11.inputContext;
    // The root style was created without a spot, so there is nothing to move.
    if (!context || window->x11.inputStyle == kRoot) return;
    XPoint spot = spotOf(window);
    XVaNestedList attributes = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
    if (!attributes) return;
    XSetICValues(context, XNPreeditAttributes, attributes, nullptr);
    XFree(attributes);
}

void _tovuX11ResetPreedit(TovuWindow* window) {
    XIC context = window->x11.inputContext;
    if (!context) return;
    // The answer is the composition the method dropped, which is not committed.
    char* dropped = Xutf8ResetIC(context);
    if (dropped) XFree(dropped);
    // Cleared after the reset, so that whatever the preedit callbacks record during it is
    // discarded too.
    clearPreedit(window);
}

void _tovuX11SetTextInput(TovuWindow* window, bool enabled) {
    XIC context = window->x11.inputContext;
    if (!context) return;
    if (enabled) {
        // Asks only for the window focus, so the result does not depend on whether textInputOff
        // has been updated yet. A window without focus gets its context focused later, by
        // _tovuX11InputContextFocus.
        if (_tovu.focusedWindow == window) XSetICFocus(context);
        return;
    }
    // The composition is dropped before the context loses focus, so that it is neither committed
    // nor still there when text input is switched on again.
    char* dropped = Xutf8ResetIC(context);
    if (dropped) XFree(dropped);
    XUnsetICFocus(context);
    clearPreedit(window);
}

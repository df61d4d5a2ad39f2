// Input-method composition through IMM32, loaded at run time: the composition messages, the
// composition and candidate window positions, cancelling, and the input context detached while
// text input is off.
#include "win32/win32_internal.h"

#include <imm.h>

namespace {

// UTF-16 units of a composition read at most; the core cuts the UTF-8 text shorter still.
constexpr int kCompositionUnits = TOVU_PREEDIT_MAX_BYTES;

template <typename Pointer>
void loadEntryPoint(HMODULE module, const char* name, Pointer* target) {
    *target = reinterpret_cast<Pointer>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

HIMC toHimc(TovuHIMC context) {
    return static_cast<HIMC>(context);
}

// Reads one of the context's strings into units[0..capacity); answers the unit count (0 when
// the method has none or fails). The method answers the byte size first.
int readString(HIMC context, DWORD kind, void* out, int capacityBytes) {
    const auto& imm = _tovu.win32.imm32;
    const LONG size = imm.ImmGetCompositionStringW(context, kind, nullptr, 0);
    if (size <= 0) return 0;
    const LONG wanted = size < capacityBytes ? size : capacityBytes;
    const LONG got = imm.ImmGetCompositionStringW(context, kind, out, static_cast<DWORD>(wanted));
    if (got <= 0) return 0;
    return got < wanted ? got : wanted;
}

// Whether a unit starts a character (a low surrogate after a high one does not).
bool startsCharacter(const wchar_t* units, int index) {
    return !(index > 0 && units[index] >= 0xDC00 && units[index] <= 0xDFFF &&
             units[index - 1] >= 0xD800 && units[index - 1] <= 0xDBFF);
}

// UTF-16 to UTF-8 (lone surrogates as U+FFFD); answers the byte count.
size_t toUtf8(const wchar_t* units, int count, char* out) {
    size_t used = 0;
    for (int i = 0; i < count; i++) {
        uint32_t codepoint = units[i];
        if (codepoint >= 0xD800 && codepoint <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            codepoint = 0x10000 + ((codepoint - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            i++;
        }
        used += _tovuEncodeUtf8(out + used, codepoint);
    }
    return used;
}

// The characters (code points) before a UTF-16 offset.
int charactersBefore(const wchar_t* units, int count, int offset) {
    int characters = 0;
    for (int i = 0; i < offset && i < count; i++)
        if (startsCharacter(units, i)) characters++;
    return characters;
}

bool sendComposition(TovuWindow* window, HIMC context) {
    const auto& imm = _tovu.win32.imm32;
    wchar_t units[kCompositionUnits];
    unsigned char attributes[kCompositionUnits];
    const int count = readString(context, GCS_COMPSTR, units, static_cast<int>(sizeof(units))) / 2;
    const int attributeCount = readString(context, GCS_COMPATTR, attributes, count);
    const LONG cursor = imm.ImmGetCompositionStringW(context, GCS_CURSORPOS, nullptr, 0);

    // The segment being converted: the first run of target attributes.
    int first = -1, end = -1;
    for (int i = 0; i < attributeCount; i++) {
        const bool target =
            attributes[i] == ATTR_TARGET_CONVERTED || attributes[i] == ATTR_TARGET_NOTCONVERTED;
        if (target && first < 0) first = i;
        if (target) end = i + 1;
        if (!target && first >= 0) break;
    }
    char text[kCompositionUnits * 3 + 1];
    const size_t used = toUtf8(units, count, text);
    const int caret = charactersBefore(units, count, cursor < 0 ? 0 : static_cast<int>(cursor));
    const int start = first < 0 ? 0 : charactersBefore(units, count, first);
    const int length = first < 0 ? 0 : charactersBefore(units, count, end) - start;
    return _tovuInputPreedit(window, text, used, caret, start, length);
}

// The committed text goes to the character callbacks, after the composition's end.
bool sendResult(TovuWindow* window, HIMC context) {
    if (!_tovuInputPreedit(window, "", 0, 0, 0, 0)) return false;
    wchar_t units[kCompositionUnits];
    const int count =
        readString(context, GCS_RESULTSTR, units, static_cast<int>(sizeof(units))) / 2;
    const int mods = _tovuKeyModsWin32();
    for (int i = 0; i < count; i++) {
        uint32_t codepoint = units[i];
        if (codepoint >= 0xD800 && codepoint <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            codepoint = 0x10000 + ((codepoint - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            i++;
        } else if (codepoint >= 0xD800 && codepoint <= 0xDFFF) {
            continue;
        }
        if (!_tovuInputChar(window, codepoint, mods, true)) return false;
    }
    return true;
}

void placeWindows(TovuWindow* window, HIMC context) {
    const auto& imm = _tovu.win32.imm32;
    const auto& r = window->preeditCursor;
    COMPOSITIONFORM composition{};
    composition.dwStyle = CFS_POINT;
    composition.ptCurrentPos = {r.x, r.y};
    imm.ImmSetCompositionWindow(context, &composition);
    // The candidate list opens below the cursor and never covers it.
    CANDIDATEFORM candidate{};
    candidate.dwIndex = 0;
    candidate.dwStyle = CFS_EXCLUDE;
    candidate.ptCurrentPos = {r.x, r.y + r.height};
    candidate.rcArea = {r.x, r.y, r.x + r.width, r.y + r.height};
    imm.ImmSetCandidateWindow(context, &candidate);
}

}  // namespace

void _tovuLoadImm32Win32(void) {
    auto& imm = _tovu.win32.imm32;
    imm.instance = LoadLibraryW(L"imm32.dll");
    if (!imm.instance) return;
    loadEntryPoint(imm.instance, "ImmGetContext", &imm.ImmGetContext);
    loadEntryPoint(imm.instance, "ImmReleaseContext", &imm.ImmReleaseContext);
    loadEntryPoint(imm.instance, "ImmGetCompositionStringW", &imm.ImmGetCompositionStringW);
    loadEntryPoint(imm.instance, "ImmSetCompositionWindow", &imm.ImmSetCompositionWindow);
    loadEntryPoint(imm.instance, "ImmSetCandidateWindow", &imm.ImmSetCandidateWindow);
    loadEntryPoint(imm.instance, "ImmNotifyIME", &imm.ImmNotifyIME);
    loadEntryPoint(imm.instance, "ImmAssociateContext", &imm.ImmAssociateContext);
    if (!imm.ImmGetContext || !imm.ImmReleaseContext || !imm.ImmGetCompositionStringW ||
        !imm.ImmSetCompositionWindow || !imm.ImmSetCandidateWindow || !imm.ImmNotifyIME ||
        !imm.ImmAssociateContext) {
        FreeLibrary(imm.instance);
        imm = {};
    }
}

void _tovuFreeImm32Win32(void) {
    if (_tovu.win32.imm32.instance) FreeLibrary(_tovu.win32.imm32.instance);
    _tovu.win32.imm32 = {};
}

bool _tovuHandleImeMessageWin32(TovuWindow* window, UINT message, WPARAM wParam, LPARAM lParam,
                                LRESULT* result) {
    const auto& imm = _tovu.win32.imm32;
    // Without a preedit callback the input method draws the composition itself (the default
    // handling), and its committed text arrives as WM_CHAR.
    if (!imm.ImmGetContext || !window->preeditCallback) return false;
    HWND handle = window->win32.handle;
    switch (message) {
        case WM_IME_SETCONTEXT:
            // The application draws the composition: the method's own window stays hidden.
            *result = DefWindowProcW(handle, message, wParam,
                                     lParam & ~static_cast<LPARAM>(ISC_SHOWUICOMPOSITIONWINDOW));
            return true;
        case WM_IME_STARTCOMPOSITION: *result = 0; return true;
        case WM_IME_COMPOSITION: {
            *result = 0;
            HIMC context = toHimc(imm.ImmGetContext(handle));
            if (!context) return true;
            bool alive = true;
            if (lParam & GCS_RESULTSTR) alive = sendResult(window, context);
            if (alive && (lParam & GCS_COMPSTR)) alive = sendComposition(window, context);
            // The context belongs to the window's handle, which outlives a destroyed record
            // only in name: it is released against the handle read before the callbacks.
            imm.ImmReleaseContext(handle, context);
            return true;
        }
        case WM_IME_ENDCOMPOSITION:
            *result = 0;
            _tovuInputPreedit(window, "", 0, 0, 0, 0);
            return true;
        default: return false;
    }
}

void _tovuPlatformUpdatePreeditStyle(TovuWindow*) {
    // The style is read from the callback with every input-method message.
}

void _tovuPlatformSetPreeditCursorRectangle(TovuWindow* window) {
    const auto& imm = _tovu.win32.imm32;
    if (!imm.ImmGetContext) return;
    HIMC context = toHimc(imm.ImmGetContext(window->win32.handle));
    if (!context) return;
    placeWindows(window, context);
    imm.ImmReleaseContext(window->win32.handle, context);
}

void _tovuPlatformResetPreedit(TovuWindow* window) {
    const auto& imm = _tovu.win32.imm32;
    if (!imm.ImmGetContext) return;
    HIMC context = toHimc(imm.ImmGetContext(window->win32.handle));
    if (!context) return;
    imm.ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
    imm.ImmReleaseContext(window->win32.handle, context);
}

void _tovuPlatformSetTextInput(TovuWindow* window, bool enabled) {
    const auto& imm = _tovu.win32.imm32;
    if (!imm.ImmAssociateContext) return;
    auto& win32 = window->win32;
    if (!enabled && !win32.contextDetached) {
        win32.detachedContext = imm.ImmAssociateContext(win32.handle, nullptr);
        win32.contextDetached = true;
    } else if (enabled && win32.contextDetached) {
        imm.ImmAssociateContext(win32.handle, toHimc(win32.detachedContext));
        win32.detachedContext = nullptr;
        win32.contextDetached = false;
    }
}

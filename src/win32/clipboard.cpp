// Plain-text clipboard through CF_UNICODETEXT; UTF-8 at the library's boundary.
#include "win32/win32_internal.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// Scope owner for GlobalLock/GlobalUnlock.
class GlobalLockGuard {
public:
    // A null handle or a failed lock leaves data_ null; callers test data(), and the destructor
    // then skips the unlock, keeping locks and unlocks paired.
    explicit GlobalLockGuard(HGLOBAL memory)
        : memory_(memory), data_(memory ? GlobalLock(memory) : nullptr) {}
    ~GlobalLockGuard() {
        if (data_) GlobalUnlock(memory_);
    }
    GlobalLockGuard(const GlobalLockGuard&) = delete;
    GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;
    void* data() const { return data_; }

private:
    HGLOBAL memory_;
    void* data_;
};

// Closes the clipboard however the function leaves.
class OpenedClipboard {
public:
    // Opening fails while another window holds the clipboard. The result is remembered so that the
    // destructor closes only what this object opened.
    explicit OpenedClipboard(HWND owner) : open_(OpenClipboard(owner) != FALSE) {}
    ~OpenedClipboard() {
        if (open_) CloseClipboard();
    }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;
    explicit operator bool() const { return open_; }

private:
    bool open_;
};

// Another program's clipboard text need not be terminated inside its block: convert at most
// what the block holds.
char* utf8FromClipboardText(const wchar_t* text, size_t blockBytes) {
    // Whole UTF-16 units only: a block of 7 bytes has a capacity of 3, and the odd byte is never
    // read.
    const size_t capacity = blockBytes / sizeof(wchar_t);
    const size_t length = wcsnlen(text, capacity);
    // A length below the capacity means a terminator was found inside the block, so the text can
    // be converted in place. Otherwise "abc" in a 6-byte block gives length 3 and capacity 3, and
    // is copied into 4 units to gain a terminator.
    if (length < capacity) return _tovuUTF8FromWideWin32(text);

    wchar_t* terminated = static_cast<wchar_t*>(_tovuCalloc(length + 1, sizeof(wchar_t)));
    if (!terminated) return nullptr;
    std::memcpy(terminated, text, length * sizeof(wchar_t));
    terminated[length] = L'\0';
    char* result = _tovuUTF8FromWideWin32(terminated);
    _tovuFree(terminated);
    return result;
}

}  // namespace

// The text is converted and copied before the clipboard is opened, so a failure up to that point
// leaves the existing clipboard contents alone and the clipboard is held only briefly.
void _tovuPlatformSetClipboardString(TovuWindow* window, const char* string) {
    wchar_t* wide = _tovuWideFromUTF8Win32(string);
    if (!wide) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Win32: Failed to convert string to UTF-16");
        return;
    }

    // Size in bytes with the terminator, which CF_UNICODETEXT requires: "Hi" needs (2 + 1) * 2 =
    // 6.
    const size_t size = (std::wcslen(wide) + 1) * sizeof(wchar_t);
    // SetClipboardData expects a movable block, which has to be locked to get an address for the
    // copy.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory) {
        _tovuFree(wide);
        _tovuInputError(TOVU_PLATFORM_ERROR,
                        "Win32: Failed to allocate global handle for clipboard");
        return;
    }

    bool copied = false;
    // The guard lives only as long as this if statement, so the block is unlocked before it is
    // freed or handed to the system.
    if (GlobalLockGuard lock(memory); lock.data()) {
        std::memcpy(lock.data(), wide, size);
        copied = true;
    }
    _tovuFree(wide);
    if (!copied) {
        GlobalFree(memory);
        _tovuInputError(TOVU_PLATFORM_ERROR,
                        "Win32: Failed to allocate global handle for clipboard");
        return;
    }

    OpenedClipboard clipboard(window->win32.handle);
    if (!clipboard) {
        GlobalFree(memory);
        _tovuInputError(TOVU_PLATFORM_ERROR, "Win32: Failed to open clipboard");
        return;
    }

    // Emptying also makes the window that opened the clipboard its owner, so it has to come before
    // SetClipboardData.
    EmptyClipboard();
    // From here the system owns the memory, unless it refuses it.
    if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
}

// The returned string belongs to the library and lasts until a later call finds text to convert. A
// call that cannot open the clipboard or finds no text leaves the stored string in place.
const char* _tovuPlatformGetClipboardString(TovuWindow* window) {
    // Carries the result out of the inner scope. Converted means only that a conversion was
    // attempted; its null result is checked after the switch.
    enum class Outcome { NotOpened, NoText, Converted };
    Outcome outcome = Outcome::NotOpened;
    {
        // Errors are reported after the clipboard is closed again, so that an error callback
        // may use the clipboard itself.
        OpenedClipboard clipboard(window->win32.handle);
        if (clipboard) {
            // This handle stays the clipboard's property: it is locked but not freed, and is used
            // only while the clipboard is open. The lock is declared after the clipboard object,
            // so it is released first.
            HANDLE memory = GetClipboardData(CF_UNICODETEXT);
            GlobalLockGuard lock(memory);
            outcome = Outcome::NoText;
            if (lock.data()) {
                // The old string goes first and the field is overwritten at once, so a failed
                // conversion stores null rather than a pointer to freed memory.
                _tovuFree(_tovu.win32.clipboardString);
                _tovu.win32.clipboardString = utf8FromClipboardText(
                    static_cast<const wchar_t*>(lock.data()), GlobalSize(memory));
                outcome = Outcome::Converted;
            }
        }
    }

    switch (outcome) {
        case Outcome::NotOpened:
            _tovuInputError(TOVU_PLATFORM_ERROR, "Win32: Failed to open clipboard");
            return nullptr;
        case Outcome::NoText:
            _tovuInputError(TOVU_FORMAT_UNAVAILABLE,
                            "Win32: Failed to convert clipboard to string");
            return nullptr;
        case Outcome::Converted: break;
    }
    if (!_tovu.win32.clipboardString) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Win32: Failed to convert wide string to UTF-8");
        return nullptr;
    }
    return _tovu.win32.clipboardString;
}

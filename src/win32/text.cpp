// UTF-8 (the library's boundary) to and from UTF-16 (the Win32 API). Callers free with _tovuFree.
#include "win32/win32_internal.h"

wchar_t* _tovuWideFromUTF8Win32(const char* source) {
    if (!source) return nullptr;
    // The count includes the terminator, so even "" yields a real, one-unit buffer.
    const int count = MultiByteToWideChar(CP_UTF8, 0, source, -1, nullptr, 0);
    if (count == 0) return nullptr;

    auto* target = static_cast<wchar_t*>(_tovuCalloc(count, sizeof(wchar_t)));
    if (!target) return nullptr;
    if (!MultiByteToWideChar(CP_UTF8, 0, source, -1, target, count)) {
        _tovuFree(target);
        return nullptr;
    }
    return target;
}

char* _tovuUTF8FromWideWin32(const wchar_t* source) {
    if (!source) return nullptr;
    const int size = WideCharToMultiByte(CP_UTF8, 0, source, -1, nullptr, 0, nullptr, nullptr);
    if (size == 0) return nullptr;

    auto* target = static_cast<char*>(_tovuCalloc(size, 1));
    if (!target) return nullptr;
    if (!WideCharToMultiByte(CP_UTF8, 0, source, -1, target, size, nullptr, nullptr)) {
        _tovuFree(target);
        return nullptr;
    }
    return target;
}

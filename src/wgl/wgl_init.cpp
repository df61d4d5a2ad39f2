// opengl32 for the library's lifetime, and entry-point lookup for the current context.
#include "win32/win32_internal.h"

bool _tovuInitContextAPI(void) {
    if (!_tovuInitTLS()) return false;

    // Linked already; loaded by name as well so that GetProcAddress can supply what
    // wglGetProcAddress refuses (the OpenGL 1.1 functions opengl32 exports itself).
    _tovu.wgl.instance = LoadLibraryW(L"opengl32.dll");
    if (!_tovu.wgl.instance) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "WGL: Failed to load opengl32.dll");
        return false;
    }
    return true;
}

void _tovuTerminateContextAPI(void) {
    if (_tovu.wgl.instance) {
        FreeLibrary(_tovu.wgl.instance);
        _tovu.wgl.instance = nullptr;
    }
    _tovuTerminateTLS();
}

namespace {

// Some drivers answer wglGetProcAddress with small integers or -1 instead of null for names
// they do not know; none of those is a callable address.
bool isFailedLookup(PROC proc) {
    const intptr_t value = reinterpret_cast<intptr_t>(proc);
    return value == -1 || (value >= 0 && value <= 3);
}

}  // namespace

TovuGLProc _tovuPlatformGetProcAddress(const char* procname) {
    PROC proc = wglGetProcAddress(procname);
    if (isFailedLookup(proc)) proc = nullptr;
    if (!proc && _tovu.wgl.instance) proc = GetProcAddress(_tovu.wgl.instance, procname);
    return reinterpret_cast<TovuGLProc>(proc);
}

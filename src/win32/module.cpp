// Shared libraries loaded at run time (the Vulkan loader).
#include "win32/win32_internal.h"

void* _tovuPlatformLoadModule(const char* name) {
    return LoadLibraryA(name);
}

void _tovuPlatformFreeModule(void* module) {
    if (module) FreeLibrary(static_cast<HMODULE>(module));
}

TovuVkVoidFunction _tovuPlatformGetModuleSymbol(void* module, const char* name) {
    return reinterpret_cast<TovuVkVoidFunction>(
        reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name)));
}

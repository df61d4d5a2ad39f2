// Shared libraries loaded at run time by both backends (the Vulkan loader, libX11-xcb).
#include "linux/linux_services.h"

#include <dlfcn.h>

void* _tovuPlatformLoadModule(const char* name) {
    return dlopen(name, RTLD_LAZY | RTLD_LOCAL);
}

void _tovuPlatformFreeModule(void* module) {
    if (module) dlclose(module);
}

TovuVkVoidFunction _tovuPlatformGetModuleSymbol(void* module, const char* name) {
    return reinterpret_cast<TovuVkVoidFunction>(dlsym(module, name));
}

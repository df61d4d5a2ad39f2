// The Windows build's version string: fixed when the DLL is compiled, valid before tovuInit.
#include "core/internal.h"

// The toolchain token names the compiler and, for the 64-bit DLL, its target; the 32-bit
// DLL's token predates the 64-bit build and stays as it was.
#if defined(__MINGW32__) && defined(__x86_64__)
#define TOVU_TOOLCHAIN "MinGW-w64-x86_64"
#elif defined(__MINGW32__)
#define TOVU_TOOLCHAIN "MinGW-w64"
#elif defined(_MSC_VER)
#define TOVU_TOOLCHAIN "VisualC"
#elif defined(__clang__)
#define TOVU_TOOLCHAIN "Clang"
#else
#define TOVU_TOOLCHAIN "GCC"
#endif

const char* _tovuPlatformGetVersionString(void) {
    return _TOVU_VERSION_NUMBER " Win32 WGL " TOVU_TOOLCHAIN " DLL";
}

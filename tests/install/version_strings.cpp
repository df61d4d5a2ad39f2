// Prints every version the library states, for check-version: its numbers, its version string
// and, in the Linux build, the version string the Windows backend's source compiles to.
#include <tovu/tovu.h>

#include <cstdio>

#if defined(TOVU_WITH_WIN32_VERSION)
const char* _tovuPlatformGetVersionString(void);
#endif

int main() {
    int major = -1, minor = -1, revision = -1;
    tovuGetVersion(&major, &minor, &revision);
    std::printf("numbers %d.%d.%d\n", major, minor, revision);
    std::printf("library %s\n", tovuGetVersionString());
#if defined(TOVU_WITH_WIN32_VERSION)
    std::printf("win32 %s\n", _tovuPlatformGetVersionString());
#endif
    return 0;
}

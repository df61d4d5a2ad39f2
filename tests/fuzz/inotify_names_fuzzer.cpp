// The records read from the inotify descriptor that watches for new joystick devices: each a
// header with a name length, then the name. Every name handed on must lie inside the buffer,
// zero-terminated.
#include <sys/inotify.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "linux/linux_services.h"

namespace {

const char* bufferStart;
const char* bufferEnd;

void checkName(const char* name) {
    if (name < bufferStart || name >= bufferEnd) abort();
    if (!memchr(name, 0, static_cast<size_t>(bufferEnd - name))) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // As the library reads it: into a buffer aligned for the records (malloc's alignment is
    // more than enough), of exactly the size read, so a read past it is seen.
    char* buffer = static_cast<char*>(malloc(size ? size : 1));
    memcpy(buffer, data, size);
    bufferStart = buffer;
    bufferEnd = buffer + size;
    _tovuForEachInotifyName(buffer, size, checkName);
    free(buffer);
    return 0;
}

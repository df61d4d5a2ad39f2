// The per-thread current-context slot.
#include "linux/linux_services.h"

#include <pthread.h>

bool _tovuInitTLS(void) {
    if (pthread_key_create(&_tovu.contextKey, nullptr) != 0) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "POSIX: Failed to create context TLS");
        return false;
    }
    _tovu.contextKeyCreated = true;
    return true;
}

void _tovuTerminateTLS(void) {
    // A key number the library never obtained may belong to another part of the process.
    if (!_tovu.contextKeyCreated) return;
    pthread_key_delete(_tovu.contextKey);
    _tovu.contextKeyCreated = false;
}

// Both also guard against a key never created: key 0 may well be another component's.
void _tovuSetCurrentContext(TovuWindow* window) {
    if (_tovu.contextKeyCreated) pthread_setspecific(_tovu.contextKey, window);
}

TovuWindow* _tovuPlatformGetCurrentContext(void) {
    if (!_tovu.contextKeyCreated) return nullptr;
    return static_cast<TovuWindow*>(pthread_getspecific(_tovu.contextKey));
}

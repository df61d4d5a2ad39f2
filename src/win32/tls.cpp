// The per-thread current-context slot: a TLS index whose value on each thread is the window
// whose context is current there.
#include "win32/win32_internal.h"

bool _tovuInitTLS(void) {
    const DWORD slot = TlsAlloc();
    if (slot == TLS_OUT_OF_INDEXES) {
        _tovuInputError(TOVU_PLATFORM_ERROR, "Win32: Failed to allocate TLS index");
        return false;
    }
    _tovu.contextSlot = slot;
    _tovu.contextSlotAllocated = true;
    return true;
}

void _tovuTerminateTLS(void) {
    // An index the library never obtained may belong to another part of the process.
    if (!_tovu.contextSlotAllocated) return;
    TlsFree(_tovu.contextSlot);
    _tovu.contextSlotAllocated = false;
}

// Both guard against a slot never allocated for the same reason: index 0 may be someone else's.
void _tovuSetCurrentContext(TovuWindow* window) {
    if (_tovu.contextSlotAllocated) TlsSetValue(_tovu.contextSlot, window);
}

TovuWindow* _tovuPlatformGetCurrentContext(void) {
    if (!_tovu.contextSlotAllocated) return nullptr;
    return static_cast<TovuWindow*>(TlsGetValue(_tovu.contextSlot));
}

// Scope owner for a device context on a display adapter (CreateDCW "DISPLAY"), shared by the
// monitor and gamma code.
#pragma once

#include "win32/win32_internal.h"

class AdapterDC {
public:
    explicit AdapterDC(const wchar_t* adapterName)
        : dc_(CreateDCW(L"DISPLAY", adapterName, nullptr, nullptr)) {}
    ~AdapterDC() {
        if (dc_) DeleteDC(dc_);
    }
    AdapterDC(const AdapterDC&) = delete;
    AdapterDC& operator=(const AdapterDC&) = delete;
    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HDC dc_;
};

// Translating a native framebuffer configuration into the core's record: each context API
// (GLX, EGL) names its attributes in one constant table of pairs, read the same way.
#pragma once

#include "core/internal.h"

// One field of TovuFbConfig and the native attribute that answers it; a flag attribute reads
// as 0 or 1.
struct TovuFbConfigAttrib {
    int TovuFbConfig::*field;
    int attrib;
    bool flag;
};

// Fills the fields the table names with `read(attrib)`, the native configuration's answer.
template <typename Read, size_t N>
void _tovuReadFbConfig(TovuFbConfig* config, const TovuFbConfigAttrib (&table)[N], Read read) {
    for (const TovuFbConfigAttrib& entry : table) {
        const int value = read(entry.attrib);
        config->*entry.field = entry.flag ? (value ? 1 : 0) : value;
    }
}

// The framebuffer the default hints ask for, as the record the context backends choose with.
#pragma once

#include "core/internal.h"

inline TovuFbConfig defaultFramebuffer() {
    TovuFbConfig fb{};
    fb.redBits = fb.greenBits = fb.blueBits = fb.alphaBits = 8;
    fb.depthBits = 24;
    fb.stencilBits = 8;
    fb.doublebuffer = 1;
    return fb;
}

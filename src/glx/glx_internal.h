// What the GLX files share with one another (and with their tests).
#pragma once

#include <GL/glx.h>

#include "x11/x11_internal.h"

// GLX_ARB_create_context_profile adds this error, at the extension's error base plus 13.
constexpr int kGLXBadProfileARB = 13;

// A zero-terminated GLX attribute list of (name, value) pairs with room for fourteen ints: the
// five optional pairs glXCreateContextAttribsARB is given and the terminating pair. It is kept
// terminated after every add, so `values` can be passed on at any time.
struct GLXAttribList {
    static constexpr int capacity = 14;
    int values[capacity];
    int count;  // ints in use, the terminator not counted

    // Appends a pair; false (and the list unchanged) when the terminator would no longer fit.
    bool add(int name, int value) {
        if (count + 4 > capacity) return false;
        values[count++] = name;
        values[count++] = value;
        values[count] = 0;
        values[count + 1] = 0;
        return true;
    }
};

// The attribute list for glXCreateContextAttribsARB: release behaviour, version, profile mask,
// flags and reset strategy, each only when requested and supported.
GLXAttribList _tovuGLXBuildContextAttribs(const TovuCtxConfig* ctxconfig);

// Reads the screen's GLX extension list into the flags and entry points of _tovu.glx, once per
// connection; every context creation calls it first.
void _tovuProbeContextExtensions(void);

// Chooses the GLXFBConfig closest to the desired configuration; false when none is suitable
// (a missing configuration list has been reported already).
bool _tovuGLXSelectFBConfig(const TovuFbConfig* desired, GLXFBConfig* result);

// Rendered pixels read back, for the context tests of every backend: what the current context
// drew, and (on X11) what reached the window itself. Colours are 0xRRGGBB.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif
#include <GL/gl.h>

#ifndef _WIN32
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

// Clears the current context's colour buffer to the colour, fully opaque.
inline void clearToColor(unsigned long rgb) {
    glClearColor(((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f,
                 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// The colour at (x, y) of the current context's read buffer.
inline unsigned long readFramebufferPixel(int x, int y) {
    unsigned char rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return static_cast<unsigned long>(rgba[0]) << 16 | static_cast<unsigned long>(rgba[1]) << 8 |
           rgba[2];
}

#ifndef _WIN32
// The colour at (x, y) of the X window, as the server holds it; 0xFFFFFFFF when it cannot be
// read (no 24-bit colour is that).
inline unsigned long readWindowPixel(Display* display, Window window, int x, int y) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFFFFFFFFul;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}
#endif

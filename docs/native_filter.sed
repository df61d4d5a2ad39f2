# Lets the documentation see both platforms' branches of tovu_native.h: the Windows branch's
# condition becomes true and its #else goes, so one #if holds both, and the X11, GLX and EGL
# accessors show without their system headers. Lines keep their numbers.
s/^#if defined(_WIN32)$/#if 1/
s/^#else$//
s/^#if !defined(_WIN32) && defined([A-Za-z0-9_]*) && !defined(TOVU_NATIVE_[A-Z]*_DECLARED)$/#if 1/

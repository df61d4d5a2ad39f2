# Lets the documentation see both platforms' branches of tovu_native.h: the Windows branch's
# condition becomes true and its #else goes, so one #if holds both, and the EGL accessors show
# without EGL's header. Lines keep their numbers.
s/^#if defined(_WIN32)$/#if 1/
s/^#else$//
s/^#if defined(EGL_VERSION_1_0)$/#if 1/

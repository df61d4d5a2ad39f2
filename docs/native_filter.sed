# Lets the documentation see both platforms' branches of tovu_native.h: the Windows branch's
# condition becomes true and its #else goes, so one #if holds both. Lines keep their numbers.
s/^#if defined(_WIN32)$/#if 1/
s/^#else$//

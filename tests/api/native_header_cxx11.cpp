// The native header's include orders as strict C++11 (the cases are in native_header.c).
#include "native_header.c"

// The Vulkan include orders as strict C++11 (the cases are in vulkan_header.c).
#include "vulkan_header.c"

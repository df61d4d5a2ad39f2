# The Vulkan headers for the Vulkan example and tests (the library itself needs none): Debian's
# libvulkan-dev installs them under /usr/include. They declare nothing of Linux, so the Windows
# builds use them too, through a folder of links that holds them alone (the whole of
# /usr/include would mix the C library's headers into mingw's). TOVU_VULKAN_HEADERS is that
# folder, or empty without the headers.
set(TOVU_VULKAN_HEADERS "")
find_path(TOVU_VULKAN_SYSTEM_HEADERS vulkan/vulkan.h PATHS /usr/include NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
if(TOVU_VULKAN_SYSTEM_HEADERS)
  set(TOVU_VULKAN_HEADERS ${PROJECT_BINARY_DIR}/vulkan-headers)
  file(MAKE_DIRECTORY ${TOVU_VULKAN_HEADERS})
  foreach(part vulkan vk_video)
    if(EXISTS ${TOVU_VULKAN_SYSTEM_HEADERS}/${part} AND NOT EXISTS ${TOVU_VULKAN_HEADERS}/${part})
      file(CREATE_LINK ${TOVU_VULKAN_SYSTEM_HEADERS}/${part} ${TOVU_VULKAN_HEADERS}/${part}
           SYMBOLIC)
    endif()
  endforeach()
endif()

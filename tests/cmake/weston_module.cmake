# tovu_weston_module(<target> VARIABLE <var> SOURCES <c files> PACKAGES <pkg-config names>
#                    [PROTOCOLS <xml files>] PURPOSE <text>)
# Builds a weston module of the project's own (a test peer, never shipped) and puts its path in
# <var> in the caller's scope, or an empty string when libweston's development files are
# missing. weston runs as a program of the build machine's own architecture, so the module is
# built with the machine's own C compiler and without the build's flags: an i386 or sanitized
# module would not load. Each protocol gives a server header (<name>-server-protocol.h) and its
# code in the module's folder.
function(tovu_weston_module target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "VARIABLE;PURPOSE" "SOURCES;PACKAGES;PROTOCOLS")
  find_program(TOVU_HOST_CC NAMES cc gcc)
  execute_process(COMMAND dpkg-architecture -qDEB_BUILD_MULTIARCH OUTPUT_VARIABLE multiarch
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT multiarch)
    set(multiarch x86_64-linux-gnu)
  endif()
  execute_process(
    COMMAND env PKG_CONFIG_LIBDIR=/usr/lib/${multiarch}/pkgconfig:/usr/share/pkgconfig
            pkg-config --cflags --libs ${arg_PACKAGES}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE found ERROR_QUIET)
  if(NOT found EQUAL 0 OR NOT TOVU_HOST_CC)
    message(WARNING "libweston-10-dev is missing: ${arg_PURPOSE} will fail")
    set(${arg_VARIABLE} "" PARENT_SCOPE)
    return()
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target})
  file(MAKE_DIRECTORY ${dir})
  set(generated)
  foreach(xml ${arg_PROTOCOLS})
    get_filename_component(name ${xml} NAME_WE)
    add_custom_command(
      OUTPUT ${dir}/${name}-server-protocol.h ${dir}/${name}-protocol.c
      COMMAND ${WAYLAND_SCANNER} server-header ${xml} ${dir}/${name}-server-protocol.h
      COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${dir}/${name}-protocol.c
      DEPENDS ${xml}
      VERBATIM)
    list(APPEND generated ${dir}/${name}-server-protocol.h)
    list(APPEND code ${dir}/${name}-protocol.c)
  endforeach()
  set(module ${dir}/${target}.so)
  add_custom_command(
    OUTPUT ${module}
    COMMAND ${TOVU_HOST_CC} -std=c11 -D_GNU_SOURCE -O2 -g -Wall -Wextra -Werror -fPIC -shared
            -I${dir} -o ${module} ${arg_SOURCES} ${code} ${flags}
    DEPENDS ${arg_SOURCES} ${generated} ${code}
    COMMENT "Building the weston module ${target}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${module})
  set(${arg_VARIABLE} ${module} PARENT_SCOPE)
endfunction()

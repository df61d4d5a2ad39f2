# Protocol glue for the Wayland backend, generated at build time with wayland-scanner: the client
# headers and the interface descriptions of the core protocol and of the extensions the backend
# binds. The library links no Wayland library: the generated code's calls resolve to the
# library's own forwarders (src/wayland/loader.cpp), so the interface data is generated here too.
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
find_file(WAYLAND_CORE_XML wayland.xml PATHS /usr/share/wayland NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(WAYLAND_PROTOCOLS_DIR stable/xdg-shell/xdg-shell.xml PATHS /usr/share/wayland-protocols
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)

set(TOVU_WAYLAND_GENERATED_DIR ${PROJECT_BINARY_DIR}/wayland-protocols)
file(MAKE_DIRECTORY ${TOVU_WAYLAND_GENERATED_DIR})
set(TOVU_WAYLAND_GENERATED)

# tovu_wayland_protocol(name xml [CODE_ONLY]) generates <name>-client-protocol.h and
# <name>-protocol.c (its private code: hidden interface data).
function(tovu_wayland_protocol name xml)
  set(code ${TOVU_WAYLAND_GENERATED_DIR}/${name}-protocol.c)
  set(header ${TOVU_WAYLAND_GENERATED_DIR}/${name}-client-protocol.h)
  add_custom_command(OUTPUT ${code} COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
                     DEPENDS ${xml} VERBATIM)
  set(outputs ${code})
  if(NOT "CODE_ONLY" IN_LIST ARGN)
    add_custom_command(OUTPUT ${header} COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header}
                       DEPENDS ${xml} VERBATIM)
    list(APPEND outputs ${header})
  endif()
  set(TOVU_WAYLAND_GENERATED ${TOVU_WAYLAND_GENERATED} ${outputs} PARENT_SCOPE)
endfunction()

# The core protocol's client header is the system's (wayland-client-protocol.h).
tovu_wayland_protocol(wayland ${WAYLAND_CORE_XML} CODE_ONLY)
set(dir ${WAYLAND_PROTOCOLS_DIR})
tovu_wayland_protocol(xdg-shell ${dir}/stable/xdg-shell/xdg-shell.xml)
tovu_wayland_protocol(viewporter ${dir}/stable/viewporter/viewporter.xml)
tovu_wayland_protocol(xdg-output ${dir}/unstable/xdg-output/xdg-output-unstable-v1.xml)
tovu_wayland_protocol(relative-pointer
                      ${dir}/unstable/relative-pointer/relative-pointer-unstable-v1.xml)
tovu_wayland_protocol(pointer-constraints
                      ${dir}/unstable/pointer-constraints/pointer-constraints-unstable-v1.xml)
tovu_wayland_protocol(fractional-scale ${dir}/staging/fractional-scale/fractional-scale-v1.xml)
tovu_wayland_protocol(xdg-decoration
                      ${dir}/unstable/xdg-decoration/xdg-decoration-unstable-v1.xml)
tovu_wayland_protocol(xdg-activation ${dir}/staging/xdg-activation/xdg-activation-v1.xml)

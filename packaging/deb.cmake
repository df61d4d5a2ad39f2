# Debian packages through CPack, from any Linux build directory:
#   cpack -G DEB --config <build>/CPackConfig.cmake
# gives libtovu3 (the shared library) and libtovu-dev (headers, development link, CMake package,
# pkg-config file), with the run-time dependencies found by dpkg-shlibdeps.
if(NOT CMAKE_SYSTEM_NAME STREQUAL Linux)
  return()
endif()

set(TOVU_DEB_RUNTIME libtovu${PROJECT_VERSION_MAJOR})
set(TOVU_DEB_DEVELOPMENT libtovu-dev)
set(TOVU_DEB_RELEASE 1)
set(TOVU_PACKAGE_MAINTAINER "tovu developers <tovu@example.org>"
    CACHE STRING "Maintainer field of the Debian packages")

# The files every Debian package carries in /usr/share/doc/<package>: the copyright notice and
# the changelog, compressed as Debian policy asks (gzip -9n: no name, no time stamp). Only the
# packages install them: a plain cmake --install leaves them out.
find_program(TOVU_GZIP gzip)
if(TOVU_GZIP)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog.Debian @ONLY)
  execute_process(COMMAND ${TOVU_GZIP} -9nc ${PROJECT_BINARY_DIR}/packaging/changelog.Debian
                  OUTPUT_FILE ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz)
  foreach(component runtime development)
    if(component STREQUAL runtime)
      set(package ${TOVU_DEB_RUNTIME})
    else()
      set(package ${TOVU_DEB_DEVELOPMENT})
    endif()
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
            COMPONENT ${component} EXCLUDE_FROM_ALL)
  endforeach()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tovu)
set(CPACK_PACKAGE_VERSION ${TOVU_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "tovu developers")
set(CPACK_PACKAGE_CONTACT "${TOVU_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TOVU_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The i386 build is packaged for i386, whatever the machine that builds it.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
endif()

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${TOVU_DEB_RUNTIME})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The synopsis, then the long description; CPack indents it and marks the empty line.
set(TOVU_DEB_ABOUT "tovu gives interactive graphics programs windows with OpenGL or OpenGL ES
contexts, keyboard, text, mouse and file-drop input, monitors with video
modes and gamma ramps, the clipboard, joysticks and a high-resolution timer,
through one flat C API. It runs on X11 with GLX.
")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "windowing library for OpenGL applications
${TOVU_DEB_ABOUT}
This package contains the shared library.")
# dpkg runs ldconfig once after all packages are unpacked.
file(WRITE ${PROJECT_BINARY_DIR}/packaging/triggers "activate-noawait ldconfig\n")

# The symbols file, written from the symbol map: every function and version node with the package
# release that brought it, so that dpkg-shlibdeps gives a program the lowest libtovu3 that has
# every function it uses (one using an addition needs the release that added it).
file(STRINGS ${TOVU_EXPORT_MAP} map_lines)
set(symbols "libtovu.so.${PROJECT_VERSION_MAJOR} ${TOVU_DEB_RUNTIME} #MINVER#\n")
string(APPEND symbols "* Build-Depends-Package: ${TOVU_DEB_DEVELOPMENT}\n")
set(release "")
set(node "")
foreach(line IN LISTS map_lines)
  if(line MATCHES "^/\\* release ([0-9.]+) \\*/$")
    set(release ${CMAKE_MATCH_1})
  elseif(line MATCHES "^([A-Z][A-Z0-9_.]*) {$")
    set(node ${CMAKE_MATCH_1})
    if(NOT release)
      message(FATAL_ERROR "exports.map: node ${node} has no release mark before it")
    endif()
    string(APPEND symbols " ${node}@${node} ${release}\n")
  elseif(line MATCHES "^ +(tovu[A-Za-z0-9]+);$")
    string(APPEND symbols " ${CMAKE_MATCH_1}@${node} ${release}\n")
  elseif(line MATCHES "^}")
    set(release "")
  endif()
endforeach()
file(WRITE ${PROJECT_BINARY_DIR}/packaging/symbols "${symbols}")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/packaging/triggers
    ${PROJECT_BINARY_DIR}/packaging/symbols)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb-finish.cmake)

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${TOVU_DEB_DEVELOPMENT})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${TOVU_DEB_RUNTIME} (= ${TOVU_PACKAGE_VERSION}-${TOVU_DEB_RELEASE})")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "windowing library for OpenGL applications (development files)
${TOVU_DEB_ABOUT}
This package contains the headers, the CMake package and the pkg-config file.")

include(CPack)

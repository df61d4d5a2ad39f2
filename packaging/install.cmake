# Install rules: the two public headers, the library (run-time files and development links), a
# CMake package (tovu::tovu) and a pkg-config file. Every path inside the installed files is
# relative to where they land, so an installed tree keeps working when it is moved.
include(CMakePackageConfigHelpers)

# Libraries go into the multiarch folder where the toolchain names one (Debian: lib/x86_64-linux-gnu,
# lib/i386-linux-gnu), so the two Linux builds can share one prefix; elsewhere GNUInstallDirs decides.
if(CMAKE_SYSTEM_NAME STREQUAL Linux AND CMAKE_LIBRARY_ARCHITECTURE AND NOT DEFINED CMAKE_INSTALL_LIBDIR)
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries")
endif()
include(GNUInstallDirs)

# Linux: libtovu.so.X.Y.Z and its SONAME link (run-time), libtovu.so (development).
# Windows: the DLL into bin/, its import library into lib/; names from the target's output name.
install(TARGETS tovu EXPORT tovuTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
                NAMELINK_COMPONENT development
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/tovu/tovu.h ${PROJECT_SOURCE_DIR}/include/tovu/tovu_native.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tovu COMPONENT development)

# The package's version is the package release (3.1.1.1). find_package(tovu 3.1 CONFIG) accepts
# any 3.x from 3.1 on, refuses 4.x, and a library built for another pointer size.
set(TOVU_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tovu)
install(EXPORT tovuTargets NAMESPACE tovu:: DESTINATION ${TOVU_CMAKE_DIR} COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/tovuConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/packaging/tovuConfig.cmake
                              INSTALL_DESTINATION ${TOVU_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/packaging/tovuConfigVersion.cmake
                                 VERSION ${TOVU_PACKAGE_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/packaging/tovuConfig.cmake
              ${PROJECT_BINARY_DIR}/packaging/tovuConfigVersion.cmake
        DESTINATION ${TOVU_CMAKE_DIR} COMPONENT development)

# tovu.pc finds the prefix from its own folder (${pcfiledir}); the library name to link is the
# import library's on Windows (tovu-32, tovu-64).
set(TOVU_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH TOVU_PC_TO_PREFIX /${TOVU_PC_DIR} /)
string(REGEX REPLACE "/$" "" TOVU_PC_TO_PREFIX "${TOVU_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/tovu.pc.in ${PROJECT_BINARY_DIR}/packaging/tovu.pc.in @ONLY)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/packaging/tovu.pc
     INPUT ${PROJECT_BINARY_DIR}/packaging/tovu.pc.in)
install(FILES ${PROJECT_BINARY_DIR}/packaging/tovu.pc DESTINATION ${TOVU_PC_DIR}
        COMPONENT development)

# Joystick tests: the library's own file and device calls run against umockdev's testbed, with a
# handler in the test answering for the kernel's joystick driver. Needs umockdev's library and,
# at run time, its preload library for the build's architecture (umockdev-wrapper loads it).
# The i386 build has no umockdev-1.0.pc (Debian's libumockdev-dev is not co-installable across
# architectures): it takes the architecture-independent header from the native package and the
# i386 run-time library directly.
find_package(PkgConfig QUIET)
set(_joystick_mock_libs "")
if(PKG_CONFIG_FOUND)
  pkg_check_modules(UMOCKDEV QUIET IMPORTED_TARGET umockdev-1.0)
  if(UMOCKDEV_FOUND)
    set(_joystick_mock_libs PkgConfig::UMOCKDEV)
  else()
    pkg_check_modules(JOYSTICK_GOBJECT QUIET IMPORTED_TARGET gobject-2.0)
    find_path(UMOCKDEV_INCLUDE_DIR umockdev.h PATHS /usr/include/umockdev-1.0 NO_CMAKE_FIND_ROOT_PATH)
    find_library(UMOCKDEV_LIBRARY NAMES umockdev libumockdev.so.0)
    if(JOYSTICK_GOBJECT_FOUND AND UMOCKDEV_INCLUDE_DIR AND UMOCKDEV_LIBRARY)
      add_library(tovu_umockdev INTERFACE)
      target_include_directories(tovu_umockdev INTERFACE ${UMOCKDEV_INCLUDE_DIR})
      target_link_libraries(tovu_umockdev INTERFACE ${UMOCKDEV_LIBRARY} PkgConfig::JOYSTICK_GOBJECT)
      set(_joystick_mock_libs tovu_umockdev)
    endif()
  endif()
endif()
find_program(UMOCKDEV_WRAPPER umockdev-wrapper)
# umockdev-wrapper preloads it by name, so the loader needs one built for this architecture.
find_library(UMOCKDEV_PRELOAD NAMES libumockdev-preload.so.0)

if(NOT _joystick_mock_libs OR NOT UMOCKDEV_WRAPPER OR NOT UMOCKDEV_PRELOAD)
  message(STATUS "umockdev not found for this architecture: the joystick tests are not built")
  return()
endif()

tovu_test(tovu_linux_joystick_test
          SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/joystick_test.cpp
                  ${CMAKE_CURRENT_SOURCE_DIR}/joystick_mock.cpp
          LIBS tovu_linux_objects tovu_test_support ${_joystick_mock_libs}
          TIMEOUT 120
          WRAPPER ${UMOCKDEV_WRAPPER})
target_compile_definitions(tovu_linux_joystick_test PRIVATE
                           TOVU_PLATFORM_HEADER="dispatch/linux_platform.h")
# umockdev makes its testbed under TMPDIR; keep it inside the build tree.
set_property(TEST tovu_linux_joystick_test APPEND PROPERTY
             ENVIRONMENT "TMPDIR=${CMAKE_CURRENT_BINARY_DIR}")

# Gamepads through the public API: identities, hats, mappings, connection events, rumble.
tovu_test(tovu_linux_joystick_gamepad_test
          SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/joystick_gamepad_test.cpp
                  ${CMAKE_CURRENT_SOURCE_DIR}/joystick_mock.cpp
          LIBS tovu_linux_objects tovu_test_support ${_joystick_mock_libs}
          TIMEOUT 120
          WRAPPER ${UMOCKDEV_WRAPPER})
target_compile_definitions(tovu_linux_joystick_gamepad_test PRIVATE
                           TOVU_PLATFORM_HEADER="dispatch/linux_platform.h")
set_property(TEST tovu_linux_joystick_gamepad_test APPEND PROPERTY
             ENVIRONMENT "TMPDIR=${CMAKE_CURRENT_BINARY_DIR}")

# The mocked-device tests again under memcheck: an event number beyond a device's counts or a
# name without terminator would otherwise write or read past the slot's arrays without failing
# anything. (The tests on Xvfb load Mesa through the dynamic loader, which memcheck misreads.)
# The sanitizer build has no memcheck run: valgrind cannot run a program built with
# AddressSanitizer, which checks the same accesses itself.
find_program(VALGRIND valgrind)
if(VALGRIND AND NOT TOVU_SANITIZE)
  add_test(NAME tovu_linux_joystick_memcheck
           COMMAND ${UMOCKDEV_WRAPPER} ${VALGRIND} -q --error-exitcode=9
                   $<TARGET_FILE:tovu_linux_joystick_test>
                   --gtest_filter=-JoysticksThroughTheLibrary.*)
  set_tests_properties(tovu_linux_joystick_memcheck PROPERTIES TIMEOUT 300
                       ENVIRONMENT "TMPDIR=${CMAKE_CURRENT_BINARY_DIR}")
endif()

# The joysticks example against the same mocked devices (tests/examples).
if(TOVU_BUILD_EXAMPLES)
  tovu_test(tovu_example_joysticks_test
            SOURCES ${PROJECT_SOURCE_DIR}/tests/examples/joysticks_test.cpp
                    ${CMAKE_CURRENT_SOURCE_DIR}/joystick_mock.cpp
            LIBS tovu_test_support ${_joystick_mock_libs}
            TIMEOUT 120
            WRAPPER ${UMOCKDEV_WRAPPER})
  target_compile_definitions(tovu_example_joysticks_test PRIVATE
                             TOVU_EXAMPLES_DIR="$<TARGET_FILE_DIR:tovu_example_joysticks>")
  add_dependencies(tovu_example_joysticks_test tovu_example_joysticks)
  set_property(TEST tovu_example_joysticks_test APPEND PROPERTY
               ENVIRONMENT "TMPDIR=${CMAKE_CURRENT_BINARY_DIR}")

  tovu_test(tovu_example_gamepad_test
            SOURCES ${PROJECT_SOURCE_DIR}/tests/examples/gamepad_test.cpp
                    ${CMAKE_CURRENT_SOURCE_DIR}/joystick_mock.cpp
            LIBS tovu_test_support ${_joystick_mock_libs}
            TIMEOUT 120
            WRAPPER ${UMOCKDEV_WRAPPER})
  target_compile_definitions(tovu_example_gamepad_test PRIVATE
                             TOVU_EXAMPLES_DIR="$<TARGET_FILE_DIR:tovu_example_gamepad>")
  add_dependencies(tovu_example_gamepad_test tovu_example_gamepad)
  set_property(TEST tovu_example_gamepad_test APPEND PROPERTY
               ENVIRONMENT "TMPDIR=${CMAKE_CURRENT_BINARY_DIR}")
endif()

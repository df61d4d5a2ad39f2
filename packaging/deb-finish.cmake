# Run by CPack once the packages are made, to finish what CPack cannot express:
# - CPack gives every library package postinst and postrm scripts that call ldconfig; the
#   package's ldconfig trigger already does that, and a postrm would keep the package listed
#   after apt remove (removed, configuration files left). They are taken out.
# - Both packages are "Multi-Arch: same", so the amd64 and i386 builds install side by side
#   (their only common files, headers and documents, are identical).
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name ${deb} NAME)
  if(NOT name MATCHES "^libtovu(-dev|[0-9]+)_.*\\.deb$")
    continue()
  endif()
  set(tree ${deb}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${deb} ${tree} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-deb could not unpack ${deb}")
  endif()
  file(REMOVE ${tree}/DEBIAN/postinst ${tree}/DEBIAN/postrm)
  file(READ ${tree}/DEBIAN/control control)
  string(REGEX REPLACE "\nMaintainer:" "\nMulti-Arch: same\nMaintainer:" control "${control}")
  file(WRITE ${tree}/DEBIAN/control "${control}")
  execute_process(COMMAND dpkg-deb --root-owner-group --build ${tree} ${deb}
                  OUTPUT_QUIET RESULT_VARIABLE failed)
  file(REMOVE_RECURSE ${tree})
  if(failed)
    message(FATAL_ERROR "dpkg-deb could not rebuild ${deb}")
  endif()
endforeach()

# Run by CPack once the packages are made, to finish what CPack cannot express:
# - CPack gives every library package postinst and postrm scripts that call ldconfig; the
#   package's ldconfig trigger already does that, and a postrm would keep the package listed
#   after apt remove (removed, configuration files left). They are taken out.
# - Both packages are "Multi-Arch: same", so the amd64 and i386 builds install side by side
#   (their only common files, headers and documents, are identical).
# - A package's files stay where it puts them: its tovu.pc names the prefix /usr outright, so
#   pkg-config leaves out the system folders instead of printing them as relative paths.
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
  file(GLOB_RECURSE pc_files ${tree}/usr/lib/*/pkgconfig/tovu.pc)
  foreach(pc IN LISTS pc_files)
    file(READ ${pc} text)
    string(REGEX REPLACE "(^|\n)prefix=[^\n]*" "\\1prefix=/usr" text "${text}")
    file(WRITE ${pc} "${text}")
  endforeach()
  # The checksums of the package's regular files, the changed one included.
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${tree} ${tree}/usr/*)
  list(SORT files)
  set(sums "")
  foreach(f IN LISTS files)
    if(NOT IS_SYMLINK ${tree}/${f})
      file(MD5 ${tree}/${f} sum)
      string(APPEND sums "${sum}  ${f}\n")
    endif()
  endforeach()
  file(WRITE ${tree}/DEBIAN/md5sums "${sums}")
  execute_process(COMMAND dpkg-deb --root-owner-group --build ${tree} ${deb}
                  OUTPUT_QUIET RESULT_VARIABLE failed)
  file(REMOVE_RECURSE ${tree})
  if(failed)
    message(FATAL_ERROR "dpkg-deb could not rebuild ${deb}")
  endif()
endforeach()

# What `cmake --install` puts where, and the release packages:
#   (cd build-win && cpack -G ZIP)   the programs at the top of the zip, with
#                                    README, manuals as text, LICENSE.txt,
#                                    and the example in example\
#   (cd build && cpack -G DEB)       /usr/bin, the manual pages gzipped, and
#                                    copyright, changelog, README and the
#                                    example under /usr/share/doc/zendril
#
# The programs and their manual pages. Everything below goes by these two
# lists: installing, stripping, gzipping, the manuals as text in the zip.
set(zendril_programs zendril zendril-export)
set(zendril_manual_pages doc/zendril.1 doc/zendril-export.1)

set(zendril_description "List the VOR and NDB radio navaids of an FS5 world3.bgl scenery file")
set(package_dir ${CMAKE_BINARY_DIR}/package)
file(MAKE_DIRECTORY ${package_dir}/example)
# The documents below are written when CMake configures; a change to one of
# their sources configures again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/packaging/copyright.in
  ${PROJECT_SOURCE_DIR}/packaging/windows-notices.txt ${PROJECT_SOURCE_DIR}/packaging/LGPL-3
  ${PROJECT_SOURCE_DIR}/packaging/GPL-3
  ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/examples/README.md)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)

# A README as a package carries it: without the pictures and the links to
# files of the source tree, which no package holds (a link to a heading or
# a web page stays), and without what only the source tree has (between
# <!-- source-tree --> and <!-- /source-tree -->); what is for this package
# alone (in <!-- zip ... --> or <!-- deb ... -->) shown, and the commands
# typed where this package puts the programs and the example. In CR LF for
# the zip, for Notepad.
function(packaged_readme source destination)
  file(READ ${source} text)
  string(REGEX REPLACE "!\\[[^]]*\\]\\([^)]*\\)\n\n?" "" text "${text}")
  string(REGEX REPLACE "\\[([^]]*)\\]\\(([^):#][^):]*)\\)" "\\1" text "${text}")
  string(REGEX REPLACE "<!-- source-tree -->\n[^<]*(<[^!][^<]*)*<!-- /source-tree -->\n" "" text
    "${text}")
  if(WIN32)
    set(package zip)
    set(other deb)
  else()
    set(package deb)
    set(other zip)
  endif()
  # (Such a block holds no >: its comment ends at the first.)
  string(REGEX REPLACE "<!-- ${other}\n[^>]*-->\n" "" text "${text}")
  string(REGEX REPLACE "<!-- ${package}\n([^>]*)-->\n" "\\1" text "${text}")
  if(WIN32)
    string(REPLACE "cd examples\n" "cd example\n" text "${text}")
    string(REPLACE "../build/zendril" "..\\zendril" text "${text}")
    string(REPLACE "`examples/`" "`example\\`" text "${text}")
    string(REPLACE "`man zendril-export`" "`zendril-export.txt`" text "${text}")
    string(REPLACE "`man zendril`" "`zendril.txt`" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
  else()
    string(REPLACE "cd examples\n" "cd ~/fs5\n" text "${text}")
    string(REPLACE "../build/zendril" "zendril" text "${text}")
    string(REPLACE "`examples/`" "`/usr/share/doc/zendril/examples/`" text "${text}")
  endif()
  file(WRITE ${destination} "${text}")
endfunction()
packaged_readme(${PROJECT_SOURCE_DIR}/README.md ${package_dir}/README.md)
packaged_readme(${PROJECT_SOURCE_DIR}/examples/README.md ${package_dir}/example/README.md)
set(example_files ${PROJECT_SOURCE_DIR}/examples/world3.bgl ${package_dir}/example/README.md)

# The manual pages as plain text, for systems without man.
find_program(ZENDRIL_GROFF groff)
set(manual_texts "")
if(ZENDRIL_GROFF)
  foreach(page IN LISTS zendril_manual_pages)
    cmake_path(GET page STEM name)
    set(text ${CMAKE_BINARY_DIR}/${name}.txt)
    add_custom_command(OUTPUT ${text}
      COMMAND ${CMAKE_COMMAND} -DGROFF=${ZENDRIL_GROFF} -DINPUT=${PROJECT_SOURCE_DIR}/${page}
        -DOUTPUT=${text} -P ${PROJECT_SOURCE_DIR}/cmake/manual_text.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/${page} ${PROJECT_SOURCE_DIR}/cmake/manual_text.cmake
      COMMENT "Manual page ${page} as plain text")
    list(APPEND manual_texts ${text})
  endforeach()
  add_custom_target(zendril_manual_text ALL DEPENDS ${manual_texts})
endif()

if(WIN32)
  # Unpacked in the folder that holds WORLD3.BGL, the zip puts the programs
  # right beside it; the example has a folder of its own, so that it can
  # never land on a real WORLD3.BGL.
  install(TARGETS ${zendril_programs} RUNTIME DESTINATION .)
  install(FILES ${package_dir}/README.md DESTINATION .)
  if(ZENDRIL_GROFF)
    install(FILES ${manual_texts} DESTINATION .)
  else()
    message(WARNING "groff not found: the zip will not hold the manuals as text")
  endif()
  # The licence with the notices of all else the zip carries: the example's
  # data, the compiler's runtime inside the .exe, the lakes' table and the
  # texts of the GNU LGPL it is under and of the GPL that adds to. CR LF,
  # for Notepad.
  file(READ ${PROJECT_SOURCE_DIR}/packaging/windows-notices.txt notices_text)
  file(READ ${PROJECT_SOURCE_DIR}/packaging/LGPL-3 lgpl_text)
  file(READ ${PROJECT_SOURCE_DIR}/packaging/GPL-3 gpl_text)
  set(rule "------------------------------------------------------------------------------")
  string(APPEND notices_text "\n\n${rule}\nThe GNU Lesser General Public License, version 3\n${rule}\n\n"
    "${lgpl_text}\n\n${rule}\nThe GNU General Public License, version 3\n${rule}\n\n${gpl_text}")
  string(REPLACE "\n" "\r\n" windows_license "${license_text}${notices_text}")
  file(WRITE ${package_dir}/LICENSE.txt "${windows_license}")
  install(FILES ${package_dir}/LICENSE.txt DESTINATION .)
  install(FILES ${example_files} DESTINATION example)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  include(GNUInstallDirs)
  install(TARGETS ${zendril_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Stripped as Debian strips a program: its symbols, and the compilers'
  # notes in .comment and .note too.
  foreach(program IN LISTS zendril_programs)
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")
endif()")
  endforeach()

  # Manual pages and the changelog go gzipped, as Debian has them: gzip -9n,
  # no name or time stamp inside.
  find_program(ZENDRIL_GZIP gzip)
  if(NOT ZENDRIL_GZIP)
    message(STATUS "gzip not found: the manual pages and the changelog are installed uncompressed")
  endif()
  set(gzipped_files "")
  function(install_documents destination)
    foreach(source IN LISTS ARGN)
      if(NOT ZENDRIL_GZIP)
        install(FILES ${source} DESTINATION ${destination})
        continue()
      endif()
      cmake_path(GET source FILENAME name)
      set(gzipped ${package_dir}/${name}.gz)
      add_custom_command(OUTPUT ${gzipped}
        COMMAND ${CMAKE_COMMAND} -DGZIP=${ZENDRIL_GZIP} -DINPUT=${source} -DOUTPUT=${gzipped}
          -P ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
        DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
        COMMENT "Compressing ${name}")
      install(FILES ${gzipped} DESTINATION ${destination})
      set_property(GLOBAL APPEND PROPERTY zendril_gzipped_files ${gzipped})
    endforeach()
  endfunction()
  foreach(page IN LISTS zendril_manual_pages)
    cmake_path(GET page EXTENSION LAST_ONLY section)
    string(SUBSTRING ${section} 1 -1 section)
    install_documents(${CMAKE_INSTALL_MANDIR}/man${section} ${PROJECT_SOURCE_DIR}/${page})
  endforeach()
  install_documents(${CMAKE_INSTALL_DOCDIR} ${PROJECT_SOURCE_DIR}/packaging/changelog)
  get_property(gzipped_files GLOBAL PROPERTY zendril_gzipped_files)
  if(gzipped_files)
    add_custom_target(zendril_gzipped_documents ALL DEPENDS ${gzipped_files})
  endif()

  # Debian's machine-readable copyright file: the licence as the body of a
  # field, each line indented, an empty line as " .".
  string(FIND "${license_text}" "Permission is hereby granted" permission_at)
  string(SUBSTRING "${license_text}" ${permission_at} -1 expat_text)
  string(STRIP "${expat_text}" expat_text)
  string(REPLACE "\n\n" "\n.\n" expat_text "${expat_text}")
  string(REPLACE "\n" "\n " expat_text " ${expat_text}")
  set(ZENDRIL_EXPAT_TEXT "${expat_text}")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${package_dir}/copyright @ONLY)
  install(FILES ${package_dir}/copyright ${package_dir}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${example_files} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # dpkg-shlibdeps works out Depends from what the binary links against.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

set(CPACK_PACKAGE_NAME zendril)
set(CPACK_PACKAGE_VENDOR "the zendril authors")
set(CPACK_PACKAGE_CONTACT "zendril developers <dev@zendril.invalid>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "zendril developers <dev@zendril.invalid>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${zendril_description}")
# CPack puts the summary above this as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "zendril reads world3.bgl, the world scenery file of the FS5 flight
simulator (1993), and lists the VOR stations (with their ILS) and the NDBs
it holds: frequency, identifier, name, latitude and longitude, as a text
report or as CSV lines, optionally limited to a box of whole degrees, with
hex dumps of the raw records for exploring the file. zendril-export writes
the same stations for today's map, GIS and GPS tools: GeoJSON, KML, GPX and
CSV, maps as SVG or as an offline HTML page, and a nav.dat for X-Plane 11
and 12, FlightGear and Little Navmap (xplane) or for X-Plane 8.10 to 10.52
(xplane810). An example world3.bgl written from public-domain navaid data
is in /usr/share/doc/zendril/examples.")
# For the test that the description names every format.
file(WRITE ${package_dir}/description.txt
  "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n${CPACK_DEBIAN_PACKAGE_DESCRIPTION}\n")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Installed programs are stripped of their symbols and debugging data.
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build[^/]*/;/\\\\.git/")
include(CPack)

# What `cmake --install` puts where, and the release packages:
#   (cd build-win && cpack -G ZIP)   zendril.exe, README, manual as text, example
#   (cd build && cpack -G DEB)       /usr/bin/zendril, manual page, example
set(zendril_description "List the VOR and NDB radio navaids of an FS5 world3.bgl scenery file")

# The manual page as plain text, for systems without man.
find_program(ZENDRIL_GROFF groff)
if(ZENDRIL_GROFF)
  set(manual_text ${CMAKE_BINARY_DIR}/zendril.txt)
  add_custom_command(OUTPUT ${manual_text}
    COMMAND ${CMAKE_COMMAND} -DGROFF=${ZENDRIL_GROFF} -DINPUT=${PROJECT_SOURCE_DIR}/doc/zendril.1
      -DOUTPUT=${manual_text} -P ${PROJECT_SOURCE_DIR}/cmake/manual_text.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/zendril.1 ${PROJECT_SOURCE_DIR}/cmake/manual_text.cmake
    COMMENT "Manual page as plain text")
  add_custom_target(zendril_manual_text ALL DEPENDS ${manual_text})
endif()

set(example_files ${PROJECT_SOURCE_DIR}/examples/world3.bgl ${PROJECT_SOURCE_DIR}/examples/README.md)
if(WIN32)
  # The zip unpacks to one folder: the program with its documents, and the
  # example in a folder of its own so that it never lands on a real
  # WORLD3.BGL.
  install(TARGETS zendril RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION .)
  if(ZENDRIL_GROFF)
    install(FILES ${manual_text} DESTINATION .)
  else()
    message(WARNING "groff not found: the zip will not hold the manual as text")
  endif()
  install(FILES ${example_files} DESTINATION example)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  include(GNUInstallDirs)
  install(TARGETS zendril RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES doc/zendril.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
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
set(CPACK_PACKAGE_VENDOR "zendril developers")
set(CPACK_PACKAGE_CONTACT "zendril developers <dev@zendril.invalid>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "zendril developers <dev@zendril.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${zendril_description}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${zendril_description}
 zendril reads world3.bgl, the world scenery file of the FS5 flight
 simulator (1993), and lists the VOR stations (with their ILS) and the NDBs
 it holds: frequency, identifier, name, latitude and longitude, as a text
 report or as CSV lines, optionally limited to a box of whole degrees, with
 hex dumps of the raw records for exploring the file. An example world3.bgl
 written from public-domain navaid data is in /usr/share/doc/zendril/examples.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SOURCE_IGNORE_FILES "/build[^/]*/;/\\\\.git/")
include(CPack)

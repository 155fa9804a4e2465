# Installing the real program and the capture tool with what a desktop and a distribution expect
# beside them (manual pages, a desktop entry, AppStream metainfo, the licence, a changelog; the
# icons come from cmake/icons.cmake), and a Debian package of the same (cpack -G DEB in the build
# tree).
if(WIN32 OR NOT TARGET tarnive OR NOT TARGET tarnive-capture)
  return()
endif()

include(GNUInstallDirs)
# The desktop entry, the metainfo and the icon share the application's name. It is reverse-DNS,
# as AppStream wants, under the reserved top-level domain of the maintainers' address.
set(TARNIVE_APP_ID invalid.tarnive.tarnive)
set(CPACK_PACKAGE_CONTACT "Tarnive maintainers <maintainers@tarnive.invalid>")

install(TARGETS tarnive tarnive-capture RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/cmake/tarnive.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        RENAME ${TARNIVE_APP_ID}.desktop)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/tarnive.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME ${TARNIVE_APP_ID}.metainfo.xml)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian copyright file (machine-readable format) made from LICENSE, so the two never differ.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE tarnive_license)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
if(NOT tarnive_license MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "LICENSE: no \"Copyright (c) ...\" line followed by the licence's text")
endif()
set(TARNIVE_COPYRIGHT ${CMAKE_MATCH_1})
string(STRIP "${CMAKE_MATCH_2}" tarnive_license_text)
# Continuation lines start with a space; an empty line is written as a lone full stop.
string(REPLACE "\n\n" "\n.\n" tarnive_license_text "${tarnive_license_text}")
string(REPLACE "\n" "\n " tarnive_license_text "${tarnive_license_text}")
set(TARNIVE_LICENSE_TEXT " ${tarnive_license_text}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/copyright.in ${CMAKE_BINARY_DIR}/package/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The manual pages and the changelog, compressed as Debian installs them: gzip -9n keeps no name
# and no time stamp, so the same text always gives the same bytes.
find_program(TARNIVE_GZIP gzip REQUIRED)
set(tarnive_compressed)
function(tarnive_compress source compressed)
  add_custom_command(OUTPUT ${compressed}
                     COMMAND ${TARNIVE_GZIP} -9n -c ${source} > ${compressed}
                     DEPENDS ${source}
                     VERBATIM)
  set(tarnive_compressed ${tarnive_compressed} ${compressed} PARENT_SCOPE)
endfunction()
foreach(page tarnive tarnive-capture)
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page}.1.in ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  tarnive_compress(${CMAKE_BINARY_DIR}/man/${page}.1 ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
tarnive_compress(${CMAKE_SOURCE_DIR}/cmake/changelog ${CMAKE_BINARY_DIR}/package/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/package/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
add_custom_target(tarnive_documents ALL DEPENDS ${tarnive_compressed})

set(CPACK_PACKAGE_NAME tarnive)
set(CPACK_PACKAGE_VENDOR "Tarnive")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time graphics demo: a wire-frame cube among the stars")
# Wrapped by hand: the package's long description is shown as it is, in 80 columns.
file(READ ${CMAKE_SOURCE_DIR}/cmake/description.txt CPACK_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGE_INSTALL_DIRECTORY tarnive)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_TARNIVE_STRIP ${CMAKE_STRIP})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Graphics programs in /usr/bin (Debian's games section is for programs in /usr/games).
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The library dependencies come from the binaries themselves (dpkg-shlibdeps, from dpkg-dev);
# cmake/package_checks.cmake stops a package that would be made without them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program's GL calls go through a table filled from libOpenGL and libGLU, which it opens at
# run time (its own GL names stand in front of theirs), so no linked library names them either.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libopengl0, libglu1-mesa")
# Mesa's drivers are loaded at run time, so no linked library names them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/package_checks.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/package_strip.cmake)
include(CPack)

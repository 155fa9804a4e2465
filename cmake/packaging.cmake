# Installing the real program and the capture tool, with a desktop entry so that a desktop's menu
# can start the demo, and a Debian package of the same (cpack -G DEB in the build tree).
if(WIN32 OR NOT TARGET tarnive OR NOT TARGET tarnive-capture)
  return()
endif()

include(GNUInstallDirs)
install(TARGETS tarnive tarnive-capture RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/cmake/tarnive.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME tarnive)
set(CPACK_PACKAGE_VENDOR "Tarnive")
set(CPACK_PACKAGE_CONTACT "Tarnive maintainers <maintainers@tarnive.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time graphics demo: a wire-frame cube among the stars")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Draws a wire-frame cube inside two clouds of stars in software into a 320x240 frame buffer and "
       "shows it in an OpenGL window at a whole-number scale. The pointer steers the view; F1 to F5 change "
       "the scale, M moves the window, Escape or a mouse button ends it. Also installs tarnive-capture, "
       "which renders the demo without a display into PNG or animated GIF files.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY tarnive)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The library dependencies come from the binaries themselves (dpkg-shlibdeps, from dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Mesa's drivers are loaded at run time, so no linked library names them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)

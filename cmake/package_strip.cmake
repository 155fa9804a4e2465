# Run by cpack on the staged files before it makes a package (CPACK_PRE_BUILD_SCRIPTS). CPack has
# already stripped the programs' symbols (CPACK_STRIP_FILES); this also drops the compiler's notes
# in .comment and .note, which nothing reads at run time, as Debian does for its own packages.
if(NOT CPACK_TARNIVE_STRIP)
  message(FATAL_ERROR "no strip program was found when the build was configured (binutils)")
endif()
file(GLOB tarnive_programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*")
foreach(program ${tarnive_programs})
  execute_process(COMMAND ${CPACK_TARNIVE_STRIP} --remove-section=.comment --remove-section=.note ${program}
                  RESULT_VARIABLE stripped)
  if(NOT stripped EQUAL 0)
    message(FATAL_ERROR "${CPACK_TARNIVE_STRIP} could not strip ${program}")
  endif()
endforeach()

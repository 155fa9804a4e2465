# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE). A Debian package takes its
# dependencies from dpkg-shlibdeps, and CPack needs `file` to find the binaries it reads; without
# the first, CPack would make a package that depends on nothing and only say so in passing. Stop
# with the reason instead, and name the Debian package that brings the tool.
if(CPACK_GENERATOR STREQUAL "DEB")
  foreach(tool_and_package "dpkg-shlibdeps;dpkg-dev" "file;file")
    list(GET tool_and_package 0 tool)
    list(GET tool_and_package 1 package)
    unset(tarnive_tool)
    find_program(tarnive_tool ${tool} NO_CACHE NO_DEFAULT_PATH PATHS ENV PATH)
    if(NOT tarnive_tool)
      message(FATAL_ERROR "cpack -G DEB needs ${tool} to list the package's library dependencies, and "
                          "it is not on the PATH. Install the Debian package ${package} "
                          "(apt-get install ${package}), then run cpack again.")
    endif()
  endforeach()
endif()

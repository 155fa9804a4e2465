# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix-threads compilers).
# Everything of the toolchain's own runtime is linked in statically, so the programs need no DLL
# beyond the system's own (KERNEL32, USER32, GDI32, OPENGL32, GLU32) and its C runtime.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TARNIVE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARNIVE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARNIVE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TARNIVE_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TARNIVE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

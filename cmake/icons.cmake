# The program's icon, made at build time by the capture tool from the program's own picture: the
# usual hicolor sizes, installed for desktops and named by the desktop entry, and the small ones
# built into the X11 program as its windows' icon. Included from tools/, beside the capture tool.
if(WIN32 OR CMAKE_CROSSCOMPILING)
  return()
endif()
include(GNUInstallDirs)

set(TARNIVE_ICON_SIZES 16 22 24 32 48 64 128 256)
set(TARNIVE_WINDOW_ICON_SIZES 16 32 48)
# The pointer near the window's top-left corner turns the cube onto a corner, its six-sided
# outline centred, and keeps the title label outside the icon's square; 40 passes of spin.
set(TARNIVE_ICON_RUN --pointer 540,240 --passes 40)

set(tarnive_icon_folder ${CMAKE_BINARY_DIR}/icons)
set(tarnive_icon_arguments)
set(tarnive_icon_files)
set(tarnive_icon_folders)
foreach(size ${TARNIVE_ICON_SIZES})
  set(folder ${tarnive_icon_folder}/${size}x${size})
  list(APPEND tarnive_icon_folders ${folder})
  list(APPEND tarnive_icon_arguments --icon ${size}:${folder}/tarnive.png)
  list(APPEND tarnive_icon_files ${folder}/tarnive.png)
endforeach()
add_custom_command(OUTPUT ${tarnive_icon_files}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${tarnive_icon_folders}
                   COMMAND tarnive-capture ${TARNIVE_ICON_RUN} ${tarnive_icon_arguments}
                   DEPENDS tarnive-capture
                   COMMENT "Making the icons with tarnive-capture"
                   VERBATIM)
add_custom_target(tarnive_icons ALL DEPENDS ${tarnive_icon_files})
foreach(size ${TARNIVE_ICON_SIZES})
  install(FILES ${tarnive_icon_folder}/${size}x${size}/tarnive.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The window icon's pixels, read back from the same files into a source of the X11 layer.
find_path(TARNIVE_STB_IMAGE_INCLUDE_DIR stb_image.h PATHS /usr/include/stb REQUIRED)
add_executable(tarnive_icon_source ${CMAKE_SOURCE_DIR}/tools/icon_source.cpp)
target_include_directories(tarnive_icon_source SYSTEM PRIVATE ${TARNIVE_STB_IMAGE_INCLUDE_DIR})
set(tarnive_window_icon_files)
foreach(size ${TARNIVE_WINDOW_ICON_SIZES})
  list(APPEND tarnive_window_icon_files ${tarnive_icon_folder}/${size}x${size}/tarnive.png)
endforeach()
set(tarnive_window_icon_source ${CMAKE_CURRENT_BINARY_DIR}/window_icon_pixels.cpp)
add_custom_command(OUTPUT ${tarnive_window_icon_source}
                   COMMAND tarnive_icon_source ${tarnive_window_icon_source} ${tarnive_window_icon_files}
                   DEPENDS tarnive_icon_source ${tarnive_window_icon_files}
                   COMMENT "Building the window icon into the X11 layer"
                   VERBATIM)
add_library(tarnive_window_icon STATIC ${tarnive_window_icon_source})

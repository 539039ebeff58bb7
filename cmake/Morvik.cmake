# Shared build helpers.
#
# morvik_pch: one precompiled header with the Qt and standard headers most
# files include; every target reuses it.
add_library(morvik_pch STATIC "${CMAKE_SOURCE_DIR}/cmake/pch_dummy.cpp")
target_link_libraries(morvik_pch PUBLIC Qt6::Widgets Qt6::Gui Qt6::Core)
target_precompile_headers(morvik_pch PRIVATE "${CMAKE_SOURCE_DIR}/cmake/pch.h")
set_target_properties(morvik_pch PROPERTIES AUTOMOC OFF)

# The same without QtWidgets, for libraries that must not use widgets.
add_library(morvik_pch_gui STATIC "${CMAKE_SOURCE_DIR}/cmake/pch_dummy.cpp")
target_link_libraries(morvik_pch_gui PUBLIC Qt6::Gui Qt6::Core)
target_precompile_headers(morvik_pch_gui PRIVATE "${CMAKE_SOURCE_DIR}/cmake/pch_gui.h")
set_target_properties(morvik_pch_gui PROPERTIES AUTOMOC OFF)

function(morvik_use_pch target)
  target_precompile_headers(${target} REUSE_FROM morvik_pch)
endfunction()

# morvik_add_library(<name> [NO_WIDGETS] [EXCLUDE_DIRS <subfolders...>] [DEPS <targets...>])
# A static library from every .cpp/.h below the current source folder, leaving
# out the EXCLUDE_DIRS subfolders (libraries of their own). NO_WIDGETS links
# QtCore and QtGui only.
function(morvik_add_library name)
  cmake_parse_arguments(ARG "NO_WIDGETS" "" "DEPS;EXCLUDE_DIRS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.ui")
  list(FILTER _src EXCLUDE REGEX "/main\\.cpp$")
  foreach(_dir IN LISTS ARG_EXCLUDE_DIRS)
    list(FILTER _src EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/")
  endforeach()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  if(ARG_NO_WIDGETS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} Qt6::Gui Qt6::Core)
    target_precompile_headers(${name} REUSE_FROM morvik_pch_gui)
  else()
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} Qt6::Widgets Qt6::Gui Qt6::Core)
    morvik_use_pch(${name})
  endif()
endfunction()

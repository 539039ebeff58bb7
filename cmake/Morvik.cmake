# Shared build helpers.
#
# morvik_pch: one precompiled header with the Qt and standard headers most
# files include; every target reuses it.
add_library(morvik_pch STATIC "${CMAKE_SOURCE_DIR}/cmake/pch_dummy.cpp")
target_link_libraries(morvik_pch PUBLIC Qt6::Widgets Qt6::Gui Qt6::Core)
target_precompile_headers(morvik_pch PRIVATE "${CMAKE_SOURCE_DIR}/cmake/pch.h")
set_target_properties(morvik_pch PROPERTIES AUTOMOC OFF)

function(morvik_use_pch target)
  target_precompile_headers(${target} REUSE_FROM morvik_pch)
endfunction()

# morvik_add_library(<name> [DEPS <targets...>])
# A static library from every .cpp/.h below the current source folder.
function(morvik_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.ui")
  list(FILTER _src EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Qt6::Widgets Qt6::Gui Qt6::Core)
  morvik_use_pch(${name})
endfunction()

# The fuzz targets: one per reader of outside data, each <name>_fuzzer.cpp
# with the libraries it links. fuzz/CMakeLists.txt builds them as libFuzzer
# programs (MORVIK_FUZZ); tests/fuzz/ builds the same entry functions as
# replay programs that run the kept inputs in every test run.
set(MORVIK_FUZZ_TARGETS
  layout_file layout_print legacy_layout rtf image metafile special_text
  designer_container copy_text ini_file encrypted_files key_file user_list
  report_definition update_pack access_file update_file scan_frame)
set(MORVIK_FUZZ_LIBS_layout_file layout_engine)
set(MORVIK_FUZZ_LIBS_layout_print layout_engine)
set(MORVIK_FUZZ_LIBS_legacy_layout layout_engine)
set(MORVIK_FUZZ_LIBS_rtf layout_engine)
set(MORVIK_FUZZ_LIBS_image layout_engine)
set(MORVIK_FUZZ_LIBS_metafile platform)
set(MORVIK_FUZZ_LIBS_special_text designer_core)
set(MORVIK_FUZZ_LIBS_designer_container designer_core)
set(MORVIK_FUZZ_LIBS_copy_text designer_core)
set(MORVIK_FUZZ_LIBS_ini_file common)
set(MORVIK_FUZZ_LIBS_encrypted_files common)
set(MORVIK_FUZZ_LIBS_key_file common)
set(MORVIK_FUZZ_LIBS_user_list app_users)
set(MORVIK_FUZZ_LIBS_report_definition reports)
set(MORVIK_FUZZ_LIBS_update_pack online)
set(MORVIK_FUZZ_LIBS_update_file online)
set(MORVIK_FUZZ_LIBS_access_file platform)
set(MORVIK_FUZZ_LIBS_scan_frame capture)
# The helper programs a target runs.
set(MORVIK_FUZZ_HELPERS_access_file morvik-access)

# The setup every target shares.
if(NOT TARGET fuzz_support)
  add_library(fuzz_support STATIC "${CMAKE_SOURCE_DIR}/fuzz/fuzz_support.cpp" "${CMAKE_SOURCE_DIR}/fuzz/fuzz_support.h")
  target_link_libraries(fuzz_support PUBLIC common Qt6::Widgets)
  target_compile_definitions(fuzz_support PRIVATE MORVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set_target_properties(fuzz_support PROPERTIES AUTOMOC OFF)
endif()

# morvik_add_fuzz_program(<program> <target> [<more sources>...]): the
# target's entry function with the shared setup, linked with its libraries.
function(morvik_add_fuzz_program program target)
  add_executable(${program} "${CMAKE_SOURCE_DIR}/fuzz/${target}_fuzzer.cpp" ${ARGN})
  target_link_libraries(${program} PRIVATE ${MORVIK_FUZZ_LIBS_${target}} fuzz_support)
  set_target_properties(${program} PROPERTIES AUTOMOC OFF)
  if(MORVIK_FUZZ_HELPERS_${target})
    add_dependencies(${program} ${MORVIK_FUZZ_HELPERS_${target}})
  endif()
endfunction()

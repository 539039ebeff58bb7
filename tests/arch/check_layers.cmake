# Checks that every library of the tree looks only down its floors, or, with
# -DCHECK=names, that no class or struct name is defined in two libraries.
#
#   cmake -DROOT=<source tree> -DQT_INCLUDE_DIR=<Qt's include folder> -P check_layers.cmake
#   cmake -DROOT=<source tree> -DCHECK=names -P check_layers.cmake
#
# Reads every morvik_add_library (and target_link_libraries of those
# libraries) in the CMakeLists.txt of the floor folders, and every
# #include of the libraries' sources. Fails, naming the file and the include
# (or the library and the dependency), when
#  - a library includes a file of, or links, a library on a higher floor;
#  - a library built with NO_WIDGETS includes a Qt Widgets header or a header
#    of a UI library, or links one.
# tests/, tools/ and the build folders sit beside the floors and are not read.
#
# The names check reads the libraries and every folder of tools/ (a library
# of its own). Fails, naming both files, when a class or struct defined at
# namespace scope (not in an unnamed namespace) has the name, namespaces
# included, of one defined in another library: a program linking both would
# hold two definitions of one class, and one of them would be wrong for the
# code of the other.
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "check_layers: ROOT is not set")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

# The floors, from the bottom. A library missing here takes the floor of the
# longest name in the table that its own name starts with, followed by "_"
# (app_users: app; reports_ui: reports).
set(_floor_table
  platform 0
  common 1
  common_ui 2
  designer_fields 2
  layout_engine 3
  database 4
  database_card_data 4
  database_settings 4
  database_ui 5
  capture 6
  capture_ui 6
  records 7
  designer 8
  reports 8
  online 8
  app 9)
set(_i 0)
list(LENGTH _floor_table _n)
while(_i LESS _n)
  list(GET _floor_table ${_i} _name)
  math(EXPR _j "${_i} + 1")
  list(GET _floor_table ${_j} _floor)
  set(FLOOR_OF_${_name} ${_floor})
  math(EXPR _i "${_i} + 2")
endwhile()

# Sets ${out} to the floor of the library, or to "" when it has none.
function(floor_of library out)
  set(_name "${library}")
  while(TRUE)
    if(DEFINED FLOOR_OF_${_name})
      set(${out} "${FLOOR_OF_${_name}}" PARENT_SCOPE)
      return()
    endif()
    string(FIND "${_name}" "_" _at REVERSE)
    if(_at LESS 1)
      set(${out} "" PARENT_SCOPE)
      return()
    endif()
    string(SUBSTRING "${_name}" 0 ${_at} _name)
  endwhile()
endfunction()

# A UI library: common_ui, the designer's field dialogs, any <name>_ui.
function(is_ui_library library out)
  if(library STREQUAL "common_ui" OR library STREQUAL "designer_fields" OR library MATCHES "_ui$")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The Qt Widgets headers: the names in QtWidgets/ that QtGui and QtCore lack.
set(_widget_headers "")
if(CHECK STREQUAL "names")
  # Not needed for names.
elseif(QT_INCLUDE_DIR AND IS_DIRECTORY "${QT_INCLUDE_DIR}/QtWidgets")
  file(GLOB _widget_headers RELATIVE "${QT_INCLUDE_DIR}/QtWidgets" "${QT_INCLUDE_DIR}/QtWidgets/*")
  foreach(_module QtGui QtCore)
    file(GLOB _other RELATIVE "${QT_INCLUDE_DIR}/${_module}" "${QT_INCLUDE_DIR}/${_module}/*")
    if(_other)
      list(REMOVE_ITEM _widget_headers ${_other})
    endif()
  endforeach()
else()
  message(FATAL_ERROR "check_layers: no QtWidgets folder under QT_INCLUDE_DIR '${QT_INCLUDE_DIR}'")
endif()

# The CMakeLists.txt of the floor folders.
set(_lists "")
file(GLOB _top RELATIVE "${ROOT}" "${ROOT}/*")
foreach(_dir IN LISTS _top)
  if(NOT IS_DIRECTORY "${ROOT}/${_dir}" OR _dir MATCHES "^(\\..*|build.*|tests|tools|bench|cmake|data|scripts)$")
    continue()
  endif()
  file(GLOB_RECURSE _found "${ROOT}/${_dir}/CMakeLists.txt")
  list(APPEND _lists ${_found})
endforeach()

# Splits the argument text of a CMake call into words (comments dropped).
function(call_words text out)
  string(REGEX REPLACE "#[^\n]*" "" text "${text}")
  string(REGEX REPLACE "[ \t\r\n]+" ";" text "${text}")
  list(FILTER text EXCLUDE REGEX "^$")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(_libraries "")
foreach(_list IN LISTS _lists)
  file(READ "${_list}" _text)
  get_filename_component(_dir "${_list}" DIRECTORY)
  file(RELATIVE_PATH _reldir "${ROOT}" "${_dir}")
  string(REGEX MATCHALL "morvik_add_library\\([^)]*\\)" _calls "${_text}")
  foreach(_call IN LISTS _calls)
    string(REGEX REPLACE "^morvik_add_library\\(([^)]*)\\)$" "\\1" _args "${_call}")
    call_words("${_args}" _words)
    list(POP_FRONT _words _name)
    set(_mode "")
    set(LIB_${_name}_DIR "${_reldir}")
    set(LIB_${_name}_LIST "${_list}")
    set(LIB_${_name}_NO_WIDGETS FALSE)
    set(LIB_${_name}_EXCLUDE "")
    set(LIB_${_name}_DEPS "")
    foreach(_word IN LISTS _words)
      if(_word STREQUAL "NO_WIDGETS")
        set(LIB_${_name}_NO_WIDGETS TRUE)
      elseif(_word STREQUAL "DEPS" OR _word STREQUAL "EXCLUDE_DIRS")
        set(_mode "${_word}")
      elseif(_mode STREQUAL "DEPS")
        list(APPEND LIB_${_name}_DEPS "${_word}")
      elseif(_mode STREQUAL "EXCLUDE_DIRS")
        list(APPEND LIB_${_name}_EXCLUDE "${_reldir}/${_word}")
      endif()
    endforeach()
    list(APPEND _libraries "${_name}")
  endforeach()
endforeach()

# What else the libraries link.
foreach(_list IN LISTS _lists)
  file(READ "${_list}" _text)
  string(REGEX MATCHALL "target_link_libraries\\([^)]*\\)" _calls "${_text}")
  foreach(_call IN LISTS _calls)
    string(REGEX REPLACE "^target_link_libraries\\(([^)]*)\\)$" "\\1" _args "${_call}")
    call_words("${_args}" _words)
    list(POP_FRONT _words _name)
    if(NOT _name IN_LIST _libraries)
      continue()
    endif()
    foreach(_word IN LISTS _words)
      if(NOT _word MATCHES "^(PUBLIC|PRIVATE|INTERFACE)$")
        list(APPEND LIB_${_name}_DEPS "${_word}")
      endif()
    endforeach()
  endforeach()
endforeach()

# Sets ${out} to the library whose folder holds the path (relative to ROOT)
# most closely and does not leave it out; "" for none.
function(owner_of path out)
  set(_best "")
  set(_best_length -1)
  foreach(_lib IN LISTS _libraries)
    set(_dir "${LIB_${_lib}_DIR}")
    if(_dir STREQUAL "")
      set(_inside TRUE)
    else()
      string(FIND "${path}" "${_dir}/" _at)
      if(_at EQUAL 0)
        set(_inside TRUE)
      else()
        set(_inside FALSE)
      endif()
    endif()
    if(NOT _inside)
      continue()
    endif()
    foreach(_excluded IN LISTS LIB_${_lib}_EXCLUDE)
      string(FIND "${path}" "${_excluded}/" _at)
      if(_at EQUAL 0)
        set(_inside FALSE)
      endif()
    endforeach()
    string(LENGTH "${_dir}" _length)
    if(_inside AND _length GREATER _best_length)
      set(_best "${_lib}")
      set(_best_length ${_length})
    endif()
  endforeach()
  set(${out} "${_best}" PARENT_SCOPE)
endfunction()

# The sources below a library's folder that belong to it and to none of the
# libraries in its subfolders.
function(owned_sources library out)
  set(_dir "${ROOT}")
  if(NOT LIB_${library}_DIR STREQUAL "")
    set(_dir "${ROOT}/${LIB_${library}_DIR}")
  endif()
  file(GLOB_RECURSE _all "${_dir}/*.cpp" "${_dir}/*.h")
  set(_mine "")
  foreach(_source IN LISTS _all)
    file(RELATIVE_PATH _rel "${ROOT}" "${_source}")
    owner_of("${_rel}" _owner)
    if(_owner STREQUAL library)
      list(APPEND _mine "${_source}")
    endif()
  endforeach()
  set(${out} "${_mine}" PARENT_SCOPE)
endfunction()

# The classes and structs a source defines at namespace scope, each as its
# name with its namespaces ("platform::HelperProcess"); those in an unnamed
# namespace are left out (they are the file's own).
function(class_definitions source out)
  set(_found "")
  file(STRINGS "${source}" _probe REGEX "^(class|struct)[ \t]+[A-Za-z_]")
  if(NOT _probe)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  file(READ "${source}" _text)
  # One list item per line: the characters CMake lists treat specially are
  # written otherwise (";" as "<SEMI>").
  string(REPLACE ";" "<SEMI>" _text "${_text}")
  string(REPLACE "[" "(" _text "${_text}")
  string(REPLACE "]" ")" _text "${_text}")
  string(REPLACE "\\" "/" _text "${_text}")
  string(REPLACE "\n" ";" _lines "${_text}")
  set(_depth 0)
  set(_names "")   # the open namespaces, "-" for an unnamed one
  set(_opened "")  # the depth each was opened at
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^[ \t]*#")
      continue()
    endif()
    string(REGEX REPLACE "\"([^\"/]|/.)*\"" "\"\"" _code "${_line}")
    string(REGEX REPLACE "'([^'/]|/.)*'" "''" _code "${_code}")
    string(REGEX REPLACE "//.*$" "" _code "${_code}")
    list(LENGTH _names _open)
    if(_code MATCHES "^namespace([ \t]+([A-Za-z_][A-Za-z0-9_:]*))?[ \t]*{")
      if(CMAKE_MATCH_2)
        list(APPEND _names "${CMAKE_MATCH_2}")
      else()
        list(APPEND _names "-")
      endif()
      list(APPEND _opened ${_depth})
    elseif(_depth EQUAL _open AND _code MATCHES "^(class|struct)[ \t]+([A-Za-z_][A-Za-z0-9_:]*)(.*)$")
      set(_name "${CMAKE_MATCH_2}")
      set(_rest "${CMAKE_MATCH_3}")
      # A declaration ("class X;") defines nothing; a specialisation
      # ("struct hash<...>") is no name of its own.
      if(NOT "-" IN_LIST _names AND NOT _rest MATCHES "^[ \t]*(<SEMI>|<)")
        string(REPLACE ";" "::" _scope "${_names}")
        if(_scope)
          set(_name "${_scope}::${_name}")
        endif()
        list(APPEND _found "${_name}")
      endif()
    endif()
    string(REGEX MATCHALL "{" _opens "${_code}")
    string(REGEX MATCHALL "}" _closes "${_code}")
    list(LENGTH _opens _n_open)
    list(LENGTH _closes _n_close)
    math(EXPR _depth "${_depth} + ${_n_open} - ${_n_close}")
    # Namespaces whose brace has closed.
    while(_opened)
      list(GET _opened -1 _at)
      if(_depth GREATER _at)
        break()
      endif()
      list(POP_BACK _opened)
      list(POP_BACK _names)
    endwhile()
  endforeach()
  set(${out} "${_found}" PARENT_SCOPE)
endfunction()

if(CHECK STREQUAL "names")
  set(_faults "")
  # Each folder of tools/ is a library of its own here.
  file(GLOB _tools RELATIVE "${ROOT}/tools" "${ROOT}/tools/*")
  foreach(_tool IN LISTS _tools)
    if(IS_DIRECTORY "${ROOT}/tools/${_tool}")
      set(LIB_${_tool}_DIR "tools/${_tool}")
      set(LIB_${_tool}_EXCLUDE "")
      list(APPEND _libraries "${_tool}")
    endif()
  endforeach()
  set(_defined "")
  foreach(_lib IN LISTS _libraries)
    owned_sources("${_lib}" _sources)
    foreach(_source IN LISTS _sources)
      file(RELATIVE_PATH _rel "${ROOT}" "${_source}")
      class_definitions("${_source}" _classes)
      foreach(_class IN LISTS _classes)
        string(MAKE_C_IDENTIFIER "${_class}" _key)
        if(DEFINED DEF_${_key}_LIB AND NOT DEF_${_key}_LIB STREQUAL _lib)
          list(APPEND _faults
               "${_rel}: class or struct ${_class} of ${_lib} is also defined in ${DEF_${_key}_FILE} of ${DEF_${_key}_LIB}: give each library's types their own name or namespace")
        elseif(NOT DEFINED DEF_${_key}_LIB)
          set(DEF_${_key}_LIB "${_lib}")
          set(DEF_${_key}_FILE "${_rel}")
          list(APPEND _defined "${_class}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  list(LENGTH _defined _count)
  if(_faults)
    foreach(_fault IN LISTS _faults)
      message("${_fault}")
    endforeach()
    list(LENGTH _faults _fault_count)
    message(FATAL_ERROR "check_layers: ${_fault_count} name(s) defined in two libraries")
  endif()
  message("check_layers: ${_count} class and struct names, each defined in one library")
  return()
endif()

set(_faults "")
set(_rule "a library includes and links only libraries on its own floor or below")
set(_widget_rule "a library built with NO_WIDGETS uses no widgets")

foreach(_lib IN LISTS _libraries)
  floor_of("${_lib}" _floor)
  if(_floor STREQUAL "")
    file(RELATIVE_PATH _rel "${ROOT}" "${LIB_${_lib}_LIST}")
    list(APPEND _faults "${_rel}: library ${_lib} stands on no floor: add it to the floor table")
    continue()
  endif()

  foreach(_dep IN LISTS LIB_${_lib}_DEPS)
    if(_dep MATCHES "^Qt6?::Widgets$" AND LIB_${_lib}_NO_WIDGETS)
      list(APPEND _faults "${_lib}: links ${_dep} (${_widget_rule})")
      continue()
    endif()
    if(_dep MATCHES "::|^\\$|^\"|^-" OR NOT _dep IN_LIST _libraries)
      continue()
    endif()
    floor_of("${_dep}" _dep_floor)
    if(NOT _dep_floor STREQUAL "" AND _dep_floor GREATER _floor)
      list(APPEND _faults
           "${_lib}: links ${_dep}, which stands above it (floor ${_dep_floor} over ${_floor}: ${_rule})")
    endif()
    is_ui_library("${_dep}" _dep_is_ui)
    if(LIB_${_lib}_NO_WIDGETS AND _dep_is_ui)
      list(APPEND _faults "${_lib}: links the UI library ${_dep} (${_widget_rule})")
    endif()
  endforeach()

  owned_sources("${_lib}" _sources)
  foreach(_source IN LISTS _sources)
    file(RELATIVE_PATH _rel "${ROOT}" "${_source}")
    file(STRINGS "${_source}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    get_filename_component(_source_dir "${_rel}" DIRECTORY)
    foreach(_line IN LISTS _lines)
      string(STRIP "${_line}" _line)
      if(_line MATCHES "include[ \t]*\"([^\"]+)\"")
        set(_target "${CMAKE_MATCH_1}")
        set(_shown "#include \"${_target}\"")
        if(EXISTS "${ROOT}/${_source_dir}/${_target}")
          set(_path "${_source_dir}/${_target}")
        else()
          set(_path "${_target}")
        endif()
        owner_of("${_path}" _target_lib)
        if(_target_lib STREQUAL "")
          continue()
        endif()
        floor_of("${_target_lib}" _target_floor)
        if(NOT _target_floor STREQUAL "" AND _target_floor GREATER _floor)
          list(APPEND _faults
               "${_rel}: ${_shown} reaches up from ${_lib} (floor ${_floor}) to ${_target_lib} (floor ${_target_floor}): ${_rule}")
        endif()
        is_ui_library("${_target_lib}" _target_is_ui)
        if(LIB_${_lib}_NO_WIDGETS AND _target_is_ui)
          list(APPEND _faults
               "${_rel}: ${_shown} is a header of the UI library ${_target_lib} in ${_lib}: ${_widget_rule}")
        endif()
      elseif(LIB_${_lib}_NO_WIDGETS AND _line MATCHES "include[ \t]*<([^>]+)>")
        set(_target "${CMAKE_MATCH_1}")
        string(REGEX REPLACE "^QtWidgets/" "" _name "${_target}")
        if(_target MATCHES "^QtWidgets(/|$)" OR _name IN_LIST _widget_headers)
          list(APPEND _faults
               "${_rel}: #include <${_target}> is a Qt Widgets header in ${_lib}: ${_widget_rule}")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

list(LENGTH _libraries _library_count)
if(_faults)
  foreach(_fault IN LISTS _faults)
    message("${_fault}")
  endforeach()
  list(LENGTH _faults _count)
  message(FATAL_ERROR "check_layers: ${_count} fault(s) in ${_library_count} libraries")
endif()
message("check_layers: ${_library_count} libraries look only down")

# Read by ctest, not by cmake: the top build folder's TEST_INCLUDE_FILES, so
# that it runs before ctest reads any test of the build.
#
# MORVIK_TEST_TIME_SCALE (a positive number with at most two decimals; 1 when
# unset or empty) multiplies the TIMEOUT of every test, rounded up to whole
# seconds; the journeys' harness multiplies its own time limits by it too. A
# slow or busy machine sets it above 1.
#
# ctest has no multiplier of its own and, while it reads the tests, no
# command that reads a test's properties back; so set_tests_properties is
# wrapped here. The wrapper changes the value after TIMEOUT and hands every
# argument on as it came, bracket-quoted, so that a value holding ";" (an
# ENVIRONMENT list) stays one argument. At the default nothing is wrapped.

set(_morvik_time_scale "$ENV{MORVIK_TEST_TIME_SCALE}")
if(_morvik_time_scale STREQUAL "")
  set(_morvik_time_scale 1)
endif()
if(NOT _morvik_time_scale MATCHES "^([0-9]+)(\\.([0-9]?[0-9]?))?$")
  message(FATAL_ERROR "MORVIK_TEST_TIME_SCALE=\"${_morvik_time_scale}\" is not a positive number "
                      "with at most two decimals")
endif()
set(_morvik_whole "${CMAKE_MATCH_1}")
set(_morvik_hundredths "${CMAKE_MATCH_3}00")
string(SUBSTRING "${_morvik_hundredths}" 0 2 _morvik_hundredths)
# Leading zeros would read as octal to math().
string(REGEX REPLACE "^0+([0-9])" "\\1" _morvik_whole "${_morvik_whole}")
string(REGEX REPLACE "^0([0-9])" "\\1" _morvik_hundredths "${_morvik_hundredths}")
math(EXPR MORVIK_TIME_SCALE_PERCENT "${_morvik_whole} * 100 + ${_morvik_hundredths}")
if(MORVIK_TIME_SCALE_PERCENT LESS_EQUAL 0)
  message(FATAL_ERROR "MORVIK_TEST_TIME_SCALE=\"${_morvik_time_scale}\" is not a positive number")
endif()

if(NOT MORVIK_TIME_SCALE_PERCENT EQUAL 100)
  function(set_tests_properties)
    set(_call "_set_tests_properties(")
    set(_timeout_next FALSE)
    math(EXPR _last "${ARGC} - 1")
    foreach(_i RANGE 0 ${_last})
      set(_value "${ARGV${_i}}")
      if(_timeout_next AND _value MATCHES "^[0-9]+$")
        math(EXPR _value "(${_value} * ${MORVIK_TIME_SCALE_PERCENT} + 99) / 100")
      endif()
      set(_timeout_next FALSE)
      if(_value STREQUAL "TIMEOUT")
        set(_timeout_next TRUE)
      endif()
      string(APPEND _call " [=======[${_value}]=======]")
    endforeach()
    string(APPEND _call ")")
    cmake_language(EVAL CODE "${_call}")
  endfunction()
endif()

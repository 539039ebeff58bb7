# No time limit of a test that MORVIK_TEST_TIME_SCALE does not reach: every
# wait for a process, a socket, a state or a deadline in the C++ tests below
# ROOT takes its limit through ScaledMs (tests/support/time_scale.h). Named
# here: a QProcess or socket wait with a fixed limit of a second or more, or
# with none (Qt's 30 s), and a QTest::qWaitFor, QDeadlineTimer, elapsed()
# comparison, semaphore or worker wait with a fixed number. A shorter wait
# in a loop (a poll) is no limit.
cmake_minimum_required(VERSION 3.20)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<folder> -P check_waits.cmake")
endif()
file(GLOB_RECURSE _files LIST_DIRECTORIES false RELATIVE "${ROOT}" "${ROOT}/*.cpp" "${ROOT}/*.h")
set(_fixed
    "waitFor(Finished|Started|ReadyRead|BytesWritten|Connected|Disconnected)\\(([0-9][0-9][0-9][0-9]+)?\\)"
    "qWaitFor\\(.*, *[0-9]+\\)+"
    "QDeadlineTimer [A-Za-z_]+\\([0-9]"
    "elapsed\\(\\) *[<>]=? *[0-9][0-9][0-9][0-9]"
    "tryAcquire\\([0-9]+, *[0-9]"
    "(WaitForWorkerJobs|waitForDone)\\([0-9]")
string(ASCII 1 _semicolon)
string(ASCII 2 _open)
string(ASCII 3 _close)
set(_found FALSE)
foreach(_file IN LISTS _files)
  if(_file MATCHES "^(arch|fixtures)/")
    continue()
  endif()
  # The file's lines as a list: each ";", "[" and "]" of the code (which a
  # list would take as its own) is kept as a control character meanwhile.
  file(READ "${ROOT}/${_file}" _text)
  if(NOT _text MATCHES "waitFor|QDeadlineTimer|elapsed\\(\\)|tryAcquire|waitForDone|WaitForWorkerJobs")
    continue()
  endif()
  string(REPLACE ";" "${_semicolon}" _text "${_text}")
  string(REPLACE "[" "${_open}" _text "${_text}")
  string(REPLACE "]" "${_close}" _text "${_text}")
  string(REPLACE "\n" ";" _lines "${_text}")
  set(_number 0)
  foreach(_line IN LISTS _lines)
    math(EXPR _number "${_number} + 1")
    foreach(_pattern IN LISTS _fixed)
      if(_line MATCHES "${_pattern}")
        string(REPLACE "${_semicolon}" ";" _shown "${_line}")
        string(REPLACE "${_open}" "[" _shown "${_shown}")
        string(REPLACE "${_close}" "]" _shown "${_shown}")
        string(STRIP "${_shown}" _shown)
        message(STATUS "${_file}:${_number}: a fixed time limit: ${_shown}")
        set(_found TRUE)
        break()
      endif()
    endforeach()
  endforeach()
endforeach()
if(_found)
  message(FATAL_ERROR "Take each limit above through ScaledMs (tests/support/time_scale.h).")
endif()
message(STATUS "every time limit of the tests below ${ROOT} is scaled")

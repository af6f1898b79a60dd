# cmake -DCTEST=<ctest> -DBUILD=<build folder> -DSCHEDULE=<TestSchedule.cmake> -P <this file>
# Fails naming each test that the schedule gives a cost or a lock and that no test of the build
# bears (a renamed test would lose its place at the front silently).
execute_process(COMMAND ${CTEST} --test-dir ${BUILD} -N OUTPUT_VARIABLE listed
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed (${status}):\n${listed}")
endif()
file(STRINGS ${SCHEDULE} lines REGEX "^  ([0-9]+ )?[A-Za-z0-9_/]+\\.[A-Za-z0-9_/]+\\)?$")
set(missing "")
set(count 0)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^  ([0-9]+ )?([^)]+)\\)?$" "\\2" name "${line}")
  math(EXPR count "${count} + 1")
  # A parameterised test's line goes on with "  # GetParam() = ...".
  string(FIND "${listed}" ": ${name}\n" at)
  string(FIND "${listed}" ": ${name}  #" param)
  if(at EQUAL -1 AND param EQUAL -1)
    string(APPEND missing "  ${name}\n")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${SCHEDULE} names no test")
endif()
if(missing)
  message(FATAL_ERROR "${SCHEDULE} names tests that the build has not:\n${missing}")
endif()
message(STATUS "${count} names of ${SCHEDULE}, each a test of the build")

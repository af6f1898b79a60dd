# Precompiled headers: the standard library's common headers, and for the test programs
# GoogleTest's, are compiled once per tree, not once per unit. Two donor targets compile them,
# without a module's definitions, with the flags of their users (position-independent code for
# libraries, executables for tests, the tests' own options), and every user reuses theirs. No
# project header is precompiled: a unit sees no layer it does not include, and the headers'
# exception sites keep the QEL_MODULE of the unit that includes them.
option(QEL_PCH "Precompile the common headers" ON)

set(_QEL_PCH_SYSTEM
  <algorithm> <atomic> <chrono> <cstddef> <cstdint> <cstring> <exception> <functional>
  <iosfwd> <istream> <limits> <list> <map> <memory> <mutex> <optional> <ostream> <set>
  <sstream> <stdexcept> <string> <string_view> <tuple> <type_traits> <unordered_map>
  <utility> <vector>)
set(_QEL_PCH_TESTS <gtest/gtest.h> <gmock/gmock.h>)

function(_qel_pch_donors)
  set(source ${CMAKE_BINARY_DIR}/qel_pch_donor.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Compiles the precompiled header only.\n")
  add_library(qel_pch_library OBJECT ${source})
  target_precompile_headers(qel_pch_library PRIVATE ${_QEL_PCH_SYSTEM})
  add_library(qel_pch_tests OBJECT ${source})
  set_target_properties(qel_pch_tests PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(qel_pch_tests PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE}
    ${_qel_tests_options})
  target_link_libraries(qel_pch_tests PRIVATE GTest::gtest GTest::gmock)
  target_precompile_headers(qel_pch_tests PRIVATE ${_QEL_PCH_SYSTEM} ${_QEL_PCH_TESTS})
endfunction()

# The donor whose header a target reuses, empty for none: test programs take the tests' header,
# the product's libraries the libraries'. Test support libraries, the product's executables, the
# plug-ins (which hide their symbols) and the benchmarks have flags of their own and few sources.
function(_qel_pch_donor target out)
  set(${out} "" PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
  get_target_property(disabled ${target} DISABLE_PRECOMPILE_HEADERS)
  if(dir MATCHES "^${CMAKE_SOURCE_DIR}/bench(/|$)" OR target MATCHES "^qel_pch_" OR visibility
     OR disabled)
    return()
  endif()
  if(type STREQUAL "EXECUTABLE" AND target MATCHES "_tests$")
    set(${out} qel_pch_tests PARENT_SCOPE)
  elseif(type MATCHES "^(OBJECT|STATIC|SHARED|MODULE)_LIBRARY$"
         AND NOT target MATCHES "(_test_support|^qel_test_engine_leaks)$")
    set(${out} qel_pch_library PARENT_SCOPE)
  endif()
endfunction()

function(_qel_pch_use target)
  _qel_pch_donor(${target} donor)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(donor AND sources)
    target_precompile_headers(${target} REUSE_FROM ${donor})
  endif()
endfunction()

# Gives every target of the tree its precompiled header. After every target exists.
function(qel_precompile_headers)
  if(QEL_PCH)
    _qel_pch_donors()
    qel_each_target(${CMAKE_SOURCE_DIR} _qel_pch_use)
  endif()
endfunction()

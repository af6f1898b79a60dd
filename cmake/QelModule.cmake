# One call declares a framework module; one declares its tests.
add_library(qel_includes INTERFACE)
target_include_directories(qel_includes INTERFACE ${CMAKE_SOURCE_DIR})

# qel_module(<name> SOURCES ... [DEPENDS ...])
# Compiles the sources into an object library that feeds libqelframework.so.
# QEL_MODULE names the module in every message built by its code.
function(qel_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPENDS" ${ARGN})
  if(NOT M_SOURCES)
    return()
  endif()
  add_library(qel_${name} OBJECT ${M_SOURCES})
  target_link_libraries(qel_${name} PUBLIC qel_includes ace)
  target_compile_definitions(qel_${name} PRIVATE QEL_MODULE="${name}")
  foreach(d IN LISTS M_DEPENDS)
    if(TARGET qel_${d})
      target_link_libraries(qel_${name} PUBLIC qel_${d})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY QEL_FRAMEWORK_MODULES ${name})
endfunction()

# One GoogleTest executable per module, labelled with the module's name.
# qel_tests(<label> <sources...> [LIBS <extra link libraries...>])
function(qel_tests label)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY QEL_TEST_LABELS ${label})
  set_property(GLOBAL PROPERTY QEL_TEST_SOURCES_${label} ${T_UNPARSED_ARGUMENTS})
  set_property(GLOBAL PROPERTY QEL_TEST_LIBS_${label} ${T_LIBS})
  set_property(GLOBAL PROPERTY QEL_TEST_DIR_${label} ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# Test executables are made once the framework library exists.
function(qel_finish_tests)
  get_property(labels GLOBAL PROPERTY QEL_TEST_LABELS)
  foreach(label IN LISTS labels)
    get_property(srcs GLOBAL PROPERTY QEL_TEST_SOURCES_${label})
    get_property(dir GLOBAL PROPERTY QEL_TEST_DIR_${label})
    get_property(libs GLOBAL PROPERTY QEL_TEST_LIBS_${label})
    if(NOT srcs)
      continue()
    endif()
    set(abs)
    foreach(s IN LISTS srcs)
      list(APPEND abs ${dir}/${s})
    endforeach()
    add_executable(${label}_tests ${abs})
    target_compile_definitions(${label}_tests PRIVATE QEL_MODULE="${label}")
    target_link_libraries(${label}_tests PRIVATE qelframework GTest::gtest GTest::gtest_main GTest::gmock ${libs})
    gtest_discover_tests(${label}_tests
      PROPERTIES LABELS ${label}
      DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  endforeach()
endfunction()

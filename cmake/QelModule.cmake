# One call declares a framework module; one declares its tests.
add_library(qel_includes INTERFACE)
target_include_directories(qel_includes INTERFACE ${CMAKE_SOURCE_DIR})

# Layers are the framework modules and the parts built on them (host, plug-ins). Each names its
# folder and the layers whose headers it includes; the "layering" test checks the includes
# against that (scripts/check_layers.sh). A dependency must have been declared before: the tree
# is added bottom layer first, so a misspelt or misplaced name fails at configuration.
function(_qel_declare_layer name kind)
  foreach(d IN LISTS ARGN)
    get_property(known GLOBAL PROPERTY QEL_LAYERS)
    if(NOT d IN_LIST known OR (kind STREQUAL "module" AND NOT TARGET qel_${d}))
      message(FATAL_ERROR "${kind} '${name}' depends on '${d}', which is no module declared "
                          "before it.")
    endif()
  endforeach()
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY QEL_LAYERS ${name})
  set_property(GLOBAL PROPERTY QEL_LAYER_FOLDER_${name} ${folder})
  set_property(GLOBAL PROPERTY QEL_LAYER_DEPENDS_${name} ${ARGN})
endfunction()

# qel_module(<name> SOURCES ... [DEPENDS ...] [LIBS ...])
# Compiles the sources once, into the object library qel_<name>_objects, whose objects make both
# the module's part of libqelframework.so and qel_<name>, a static library that links the static
# libraries of the modules it depends on and nothing else. A module of headers only is an
# interface library. QEL_MODULE names the module in every message built by its code. DEPENDS
# names every module whose headers it includes, platform included; LIBS the outside libraries
# its code calls, which the framework library links.
function(qel_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPENDS;LIBS" ${ARGN})
  _qel_declare_layer(${name} module ${M_DEPENDS})
  if(NOT M_SOURCES)
    add_library(qel_${name} INTERFACE)
    target_link_libraries(qel_${name} INTERFACE qel_includes ace)
    foreach(d IN LISTS M_DEPENDS)
      target_link_libraries(qel_${name} INTERFACE qel_${d})
    endforeach()
    return()
  endif()
  add_library(qel_${name}_objects OBJECT ${M_SOURCES})
  target_link_libraries(qel_${name}_objects PUBLIC qel_includes ace)
  target_compile_definitions(qel_${name}_objects PRIVATE QEL_MODULE="${name}")
  add_library(qel_${name} STATIC $<TARGET_OBJECTS:qel_${name}_objects>)
  target_link_libraries(qel_${name} PUBLIC qel_includes ace Threads::Threads ${CMAKE_DL_LIBS}
    ${M_LIBS})
  foreach(d IN LISTS M_DEPENDS)
    if(TARGET qel_${d}_objects)
      target_link_libraries(qel_${name}_objects PUBLIC qel_${d}_objects)
    endif()
    target_link_libraries(qel_${name} PUBLIC qel_${d})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY QEL_FRAMEWORK_MODULES ${name})
  set_property(GLOBAL APPEND PROPERTY QEL_FRAMEWORK_LIBS ${M_LIBS})
endfunction()

# qel_link_module(<target> <module>)
# Links the target with every object of the module and the static libraries of the modules it
# depends on: a call from the module's code, or from the target's, into a module it does not
# depend on is an undefined reference.
function(qel_link_module target name)
  target_link_libraries(${target} PRIVATE qel_${name}_objects)
  get_property(depends GLOBAL PROPERTY QEL_LAYER_DEPENDS_${name})
  foreach(d IN LISTS depends)
    target_link_libraries(${target} PRIVATE qel_${d})
  endforeach()
endfunction()

# qel_layer(<name> DEPENDS ...)
# Declares the current folder as a layer outside the framework library (a host part, a
# plug-in) for the include check; its targets are made as usual.
function(qel_layer name)
  cmake_parse_arguments(L "" "" "DEPENDS" ${ARGN})
  _qel_declare_layer(${name} layer ${L_DEPENDS})
endfunction()

# Writes the layers, one a line ("<name> <folder> <dependency>..."), and registers the check
# with its own tests under the label "layering", with the check that the module's test programs
# link their modules alone (scripts/check_module_links.sh). After qel_finish_tests.
function(qel_finish_layers)
  get_property(layers GLOBAL PROPERTY QEL_LAYERS)
  set(text "")
  foreach(l IN LISTS layers)
    get_property(folder GLOBAL PROPERTY QEL_LAYER_FOLDER_${l})
    get_property(depends GLOBAL PROPERTY QEL_LAYER_DEPENDS_${l})
    list(JOIN depends " " depends)
    string(APPEND text "${l} ${folder} ${depends}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/layers.txt CONTENT "${text}" @ONLY)
  add_test(NAME layering
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/check_layers.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/layers.txt)
  add_test(NAME layering_check_finds_strays
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/tests/check_layers_test.sh ${CMAKE_SOURCE_DIR}
            ${CMAKE_COMMAND} ${CMAKE_CXX_COMPILER})
  get_property(alone GLOBAL PROPERTY QEL_ALONE_TEST_PROGRAMS)
  get_property(plugins GLOBAL PROPERTY QEL_PLUGIN_TEST_PROGRAMS)
  list(TRANSFORM alone REPLACE "(.+)" "$<TARGET_FILE:\\1>")
  list(TRANSFORM plugins REPLACE "(.+)" "$<TARGET_FILE:\\1>")
  add_test(NAME layering_module_tests_link_alone
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/check_module_links.sh ${alone} -- ${plugins})
  set_tests_properties(layering layering_check_finds_strays layering_module_tests_link_alone
    PROPERTIES LABELS layering)
endfunction()

# One GoogleTest executable per module, labelled with the module's name.
# qel_tests(<label> [<sources...>] [LIBS <libraries...>] [DEFINITIONS <definitions...>]
#           [DEPENDS <targets built first...>] [FIREBIRD] [PLUGINS]
#           [SANITIZED_PROCESSORS <n> [SANITIZED_TESTS <regex>]] [LINK_OPTIONS <options...>])
# Sources are relative to the current folder. LINK_OPTIONS go to the program's link. FIREBIRD
# wires the program to the host's
# Firebird plug-in (cmake/FirebirdTests.cmake). A later call for the same label adds to it, so a
# folder may add to the tests that a helper such as qel_plugin declared. Every test program links
# the shared test support (qel_test_support). A framework module's tests link the module alone
# (qel_link_module), so a test that calls a layer the module does not depend on fails to link;
# tests that may call more name it in LIBS. A program that loads plug-ins into its own process
# (PLUGINS, FIREBIRD) links libqelframework.so instead, as the host does: the plug-ins link it
# too, and one process holds one copy of the framework's state. So do the tests of what is no
# framework module. The programs are made at the end of the top-level folder, once the framework
# library and every named target exist. In the AddressSanitizer tree each test of a program with
# SANITIZED_PROCESSORS may take 900 s, and counts as <n> of ctest's parallel jobs (tests that run
# hosts of many threads); with SANITIZED_TESTS only the tests whose names match the expression
# count so, and the program's other tests as one job each. Those tests also take one slot of the
# resource `hosts`, which a ctest run given a resource file (the Makefile's sanitized runs) holds
# to a number at once; a run without one does not count it.
function(qel_tests label)
  cmake_parse_arguments(T "FIREBIRD;PLUGINS" "SANITIZED_PROCESSORS;SANITIZED_TESTS"
    "LIBS;DEFINITIONS;DEPENDS;LINK_OPTIONS" ${ARGN})
  get_property(labels GLOBAL PROPERTY QEL_SUITE_LABELS)
  if(NOT label IN_LIST labels)
    set_property(GLOBAL APPEND PROPERTY QEL_SUITE_LABELS ${label})
  endif()
  foreach(s IN LISTS T_UNPARSED_ARGUMENTS)
    set_property(GLOBAL APPEND PROPERTY QEL_SUITE_SOURCES_${label} ${CMAKE_CURRENT_SOURCE_DIR}/${s})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY QEL_SUITE_LIBS_${label} ${T_LIBS})
  set_property(GLOBAL APPEND PROPERTY QEL_SUITE_DEFINITIONS_${label} ${T_DEFINITIONS})
  set_property(GLOBAL APPEND PROPERTY QEL_SUITE_DEPENDS_${label} ${T_DEPENDS})
  set_property(GLOBAL APPEND PROPERTY QEL_SUITE_LINK_OPTIONS_${label} ${T_LINK_OPTIONS})
  if(T_FIREBIRD)
    set_property(GLOBAL PROPERTY QEL_SUITE_FIREBIRD_${label} ON)
  endif()
  if(T_FIREBIRD OR T_PLUGINS)
    set_property(GLOBAL PROPERTY QEL_SUITE_PLUGINS_${label} ON)
  endif()
  if(T_SANITIZED_PROCESSORS AND QEL_SANITIZE AND T_SANITIZED_TESTS)
    set_property(GLOBAL PROPERTY QEL_SUITE_PROPERTIES_${label} TIMEOUT 900)
    set_property(GLOBAL PROPERTY QEL_SUITE_WEIGHTS_${label}
      ${T_SANITIZED_PROCESSORS} ${T_SANITIZED_TESTS})
  elseif(T_SANITIZED_PROCESSORS AND QEL_SANITIZE)
    set_property(GLOBAL PROPERTY QEL_SUITE_PROPERTIES_${label}
      PROCESSORS ${T_SANITIZED_PROCESSORS} TIMEOUT 900)
  endif()
endfunction()

# Test programs and their support libraries carry line tables only (-g1): enough for a
# sanitizer's report and a debugger's backtrace, at about a third of the disk that full
# debugging information takes over some fifty programs. In the release tree they are optimised
# for debugging (-Og), not at -O2: the persistence templates the tests instantiate make most of
# the tree's compile time, which -O2 more than doubles for programs whose speed nothing measures
# (the benchmarks keep the product's flags). The product's own objects keep -O2.
set(_qel_tests_options $<$<CONFIG:RelWithDebInfo,Debug>:-g1> $<$<CONFIG:RelWithDebInfo>:-Og>)

# Calls <command>(<target>) for every target made in <dir> or in a folder under it.
function(qel_each_target dir command)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    cmake_language(CALL ${command} ${t})
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(s IN LISTS subdirs)
    qel_each_target(${s} ${command})
  endforeach()
endfunction()

function(_qel_test_line_table t)
  get_target_property(type ${t} TYPE)
  if(t MATCHES "(_tests|_test_support|^qel_test_engine_leaks)$" AND NOT type STREQUAL "INTERFACE_LIBRARY")
    target_compile_options(${t} PRIVATE ${_qel_tests_options})
  endif()
endfunction()

# Gives the test targets under <dir> their options.
function(qel_test_line_tables dir)
  qel_each_target(${dir} _qel_test_line_table)
endfunction()

# The jobs and the slot of `hosts` that each of the label's tests named by its SANITIZED_TESTS
# takes: a file ctest reads after the tests that gtest_discover_tests found, whose names it lists
# in <program>_TESTS.
function(_qel_test_weights label)
  get_property(weights GLOBAL PROPERTY QEL_SUITE_WEIGHTS_${label})
  if(NOT weights)
    return()
  endif()
  list(GET weights 0 processors)
  list(GET weights 1 names)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${label}_tests_weights.cmake)
  file(WRITE ${file} "foreach(t IN LISTS ${label}_tests_TESTS)
  if(t MATCHES [=[${names}]=])
    set_tests_properties(\"\${t}\" PROPERTIES PROCESSORS ${processors} RESOURCE_GROUPS hosts:1)
  endif()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# Test executables are made once the framework library exists.
function(qel_finish_tests)
  get_property(modules GLOBAL PROPERTY QEL_FRAMEWORK_MODULES)
  get_property(labels GLOBAL PROPERTY QEL_SUITE_LABELS)
  foreach(label IN LISTS labels)
    get_property(srcs GLOBAL PROPERTY QEL_SUITE_SOURCES_${label})
    get_property(libs GLOBAL PROPERTY QEL_SUITE_LIBS_${label})
    get_property(definitions GLOBAL PROPERTY QEL_SUITE_DEFINITIONS_${label})
    get_property(depends GLOBAL PROPERTY QEL_SUITE_DEPENDS_${label})
    get_property(link_options GLOBAL PROPERTY QEL_SUITE_LINK_OPTIONS_${label})
    get_property(firebird GLOBAL PROPERTY QEL_SUITE_FIREBIRD_${label})
    get_property(plugins GLOBAL PROPERTY QEL_SUITE_PLUGINS_${label})
    get_property(properties GLOBAL PROPERTY QEL_SUITE_PROPERTIES_${label})
    if(NOT srcs)
      continue()
    endif()
    add_executable(${label}_tests ${srcs})
    # A module's tests on plug-ins are a program of their own, named as the module's code.
    string(REGEX REPLACE "_(firebird|plugins)$" "" module "${label}")
    # Every test program may read the host's statement catalogue.
    target_compile_definitions(${label}_tests PRIVATE QEL_MODULE="${module}"
      QEL_HOST_DB_DIR="${CMAKE_SOURCE_DIR}/host/db" ${definitions})
    # What the tests name comes first: its static libraries call the framework.
    target_link_libraries(${label}_tests PRIVATE qel_test_support ${libs} GTest::gtest
      GTest::gtest_main GTest::gmock)
    if(label IN_LIST modules AND NOT plugins)
      qel_link_module(${label}_tests ${label})
      set_property(GLOBAL APPEND PROPERTY QEL_ALONE_TEST_PROGRAMS ${label}_tests)
    else()
      target_link_libraries(${label}_tests PRIVATE qelframework)
      if(plugins)
        set_property(GLOBAL APPEND PROPERTY QEL_PLUGIN_TEST_PROGRAMS ${label}_tests)
      endif()
    endif()
    if(depends)
      add_dependencies(${label}_tests ${depends})
    endif()
    if(link_options)
      target_link_options(${label}_tests PRIVATE ${link_options})
    endif()
    if(firebird)
      qel_firebird_test_program(${label}_tests)
    endif()
    gtest_discover_tests(${label}_tests
      PROPERTIES LABELS ${label} ${properties}
      DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    _qel_test_weights(${label})
  endforeach()
  # Read after the discovered tests: the long ones' costs and the locks some tests share.
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
    ${CMAKE_SOURCE_DIR}/cmake/TestSchedule.cmake)
  add_test(NAME test_schedule_names
    COMMAND ${CMAKE_COMMAND} -DCTEST=${CMAKE_CTEST_COMMAND} -DBUILD=${CMAKE_BINARY_DIR}
            -DSCHEDULE=${CMAKE_SOURCE_DIR}/cmake/TestSchedule.cmake
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckTestSchedule.cmake)
endfunction()

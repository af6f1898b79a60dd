# qel_plugin(<name> DEPENDS <layers...>)
# Declares a plug-in folder: its classes (C*.cpp) as a library shared by lib<name>.so and the
# tests, the library with its exports file (nothing but its two entry points is visible), and
# the tests (label <name>), which see the built library's path as QEL_PLUGIN_FILE.
function(qel_plugin name)
  cmake_parse_arguments(P "" "" "DEPENDS" ${ARGN})
  qel_layer(${name} DEPENDS ${P_DEPENDS})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/C*.cpp)
  file(GLOB exports CONFIGURE_DEPENDS ${dir}/*Plugin.cpp)
  file(GLOB tests CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/tests/*.cpp)
  set(map ${CMAKE_SOURCE_DIR}/class_b/dhcp/plugin_exports.map)

  add_library(qel_${name}_lib STATIC ${sources})
  target_link_libraries(qel_${name}_lib PUBLIC qelframework)
  target_compile_definitions(qel_${name}_lib PRIVATE QEL_MODULE="${name}")
  set_target_properties(qel_${name}_lib PROPERTIES CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

  add_library(${name} MODULE ${exports})
  target_link_libraries(${name} PRIVATE qel_${name}_lib)
  target_compile_definitions(${name} PRIVATE QEL_MODULE="${name}")
  target_link_options(${name} PRIVATE -Wl,--version-script=${map})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${QEL_PLUGIN_DIR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON LINK_DEPENDS ${map})

  qel_tests(${name} ${tests} LIBS qel_${name}_lib DEPENDS ${name}
    DEFINITIONS QEL_PLUGIN_FILE="$<TARGET_FILE:${name}>")
endfunction()

# Plug-in libraries that exercise the loader, built for the tests only (never installed): each
# is the framework's fixture source with its behaviour fixed by definitions, and all land in
# QEL_FIXTURE_PLUGIN_DIR.
# qel_fixture_plugin(<name> <definitions...>) makes fixture_<name>, the library <name>.so.
set(QEL_FIXTURE_PLUGIN_DIR ${CMAKE_BINARY_DIR}/test-plugins)
function(qel_fixture_plugin name)
  add_library(fixture_${name} MODULE
    ${CMAKE_SOURCE_DIR}/class_a/extended/tests/plugins/FixturePlugin.cpp)
  set_target_properties(fixture_${name} PROPERTIES
    PREFIX "" OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${QEL_FIXTURE_PLUGIN_DIR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_compile_definitions(fixture_${name} PRIVATE QEL_MODULE="fixture" FIXTURE_NAME="${name}" ${ARGN})
  target_link_libraries(fixture_${name} PRIVATE qelframework)
endfunction()

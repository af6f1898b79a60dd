# Every product header compiles alone: one generated unit per header ("#include" of it and
# nothing else), built without the precompiled header, so that a header that leans on what its
# includer happened to include first fails the build. The release tree checks with g++ and
# build-asan/, which clang compiles, with clang (the Makefile turns QEL_HEADER_CHECK on there);
# a sanitizer's tree otherwise leaves it out, since the compiler, not the sanitizer, is what it
# tests, and build-tsan/ is g++'s as build/ is. The units keep no code worth optimising or
# debugging, and ccache keeps them while their headers stay as they are.
if(QEL_SANITIZE OR QEL_TSAN)
  set(_qel_header_check_default OFF)
else()
  set(_qel_header_check_default ON)
endif()
option(QEL_HEADER_CHECK "Compile every product header alone" ${_qel_header_check_default})

# Product headers: those of the framework, the plug-ins, the host and the portable layer, not
# their tests'; the .inl files are parts of their headers.
function(qel_check_headers_alone)
  if(NOT QEL_HEADER_CHECK)
    return()
  endif()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
    ${CMAKE_SOURCE_DIR}/platform/*.h ${CMAKE_SOURCE_DIR}/class_a/*.h
    ${CMAKE_SOURCE_DIR}/class_b/*.h ${CMAKE_SOURCE_DIR}/host/*.h)
  list(FILTER headers EXCLUDE REGEX "(^|/)tests/")
  list(SORT headers)
  set(dir ${CMAKE_BINARY_DIR}/headers_alone)
  set(units)
  foreach(h IN LISTS headers)
    set(unit ${dir}/${h}.cpp)
    # Written only when it changes, so that a new configuration rebuilds nothing.
    file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${h}\"\n")
    list(APPEND units ${unit})
  endforeach()
  add_library(qel_headers_alone OBJECT EXCLUDE_FROM_ALL ${units})
  target_link_libraries(qel_headers_alone PRIVATE qel_includes ace)
  if(FIREBIRD_INCLUDE_DIR)
    target_include_directories(qel_headers_alone SYSTEM PRIVATE ${FIREBIRD_INCLUDE_DIR})
  endif()
  target_compile_definitions(qel_headers_alone PRIVATE QEL_MODULE="headers_alone")
  target_compile_options(qel_headers_alone PRIVATE -O0 -g0)
  set_target_properties(qel_headers_alone PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
endfunction()

# Tests against the host's Firebird plug-in: the test program loads the plug-in as the host does
# and checks what it wrote with isql. qel_tests(... FIREBIRD) calls this once the program is made.
# Sets QEL_FIREBIRD_FOUND, with QEL_PRST_FB_ENGINE and QEL_PRST_ISQL, in the caller's scope.
# The embedded engine (QEL_PRST_FB_ENGINE) and isql (QEL_PRST_ISQL), searched where Debian and
# Firebird's own packages put them; the host's database plug-in requires both.
macro(qel_firebird_engine_find)
  find_file(QEL_PRST_FB_ENGINE libEngine12.so
    PATHS /usr/lib/x86_64-linux-gnu/firebird/3.0/plugins /usr/lib/firebird/3.0/plugins
          /usr/lib64/firebird/plugins /opt/firebird/plugins
    NO_DEFAULT_PATH)
  find_program(QEL_PRST_ISQL NAMES isql-fb isql-fb3
    PATHS /usr/bin /usr/lib/x86_64-linux-gnu/firebird/3.0/bin)
  # The server program that tests start on a port of their own (firebird3.0-server).
  find_program(QEL_FB_SERVER_PROGRAM NAMES firebird PATHS /usr/sbin /opt/firebird/bin
    NO_DEFAULT_PATH)
endmacro()

macro(_qel_firebird_find)
  set(QEL_FIREBIRD_FOUND OFF)
  if(TARGET qeldatabase)
    qel_firebird_engine_find()
    if(QEL_PRST_FB_ENGINE AND QEL_PRST_ISQL)
      set(QEL_FIREBIRD_FOUND ON)
    endif()
  endif()
endmacro()

# The plug-in's, isql's and the server's paths (QEL_DB_PLUGIN, QEL_ISQL, QEL_FB_SERVER, empty
# when the server is not installed) for the target's sources; a test-only
# library compiled into such a program needs the same. The tests' databases made once per build
# are kept in QEL_TEST_DB_TEMPLATES, stamped with the framework's and the engine's files
# (class_a/standard/tests/support/DatabaseTemplate.h).
function(qel_firebird_definitions target)
  _qel_firebird_find()
  if(QEL_FIREBIRD_FOUND)
    target_compile_definitions(${target} PRIVATE
      QEL_DB_PLUGIN="$<TARGET_FILE:qeldatabase>" QEL_ISQL="${QEL_PRST_ISQL}"
      QEL_TEST_DB_TEMPLATES="${CMAKE_BINARY_DIR}/test-databases"
      QEL_FRAMEWORK_LIBRARY="$<TARGET_FILE:qelframework>" QEL_FB_ENGINE="${QEL_PRST_FB_ENGINE}"
      QEL_FB_SERVER="$<$<BOOL:${QEL_FB_SERVER_PROGRAM}>:${QEL_FB_SERVER_PROGRAM}>")
  endif()
endfunction()

function(qel_firebird_test_program target)
  _qel_firebird_find()
  if(NOT TARGET ${target} OR NOT QEL_FIREBIRD_FOUND)
    return()
  endif()
  get_filename_component(_engine_dir ${QEL_PRST_FB_ENGINE} DIRECTORY)
  add_dependencies(${target} qeldatabase)
  qel_firebird_definitions(${target})
  # The engine is linked as well: a sanitizer's leak check cannot read the thread-local storage
  # of an engine that the client only loads at run time.
  target_link_options(${target} PRIVATE -Wl,--no-as-needed ${QEL_PRST_FB_ENGINE}
    -Wl,--as-needed -Wl,-rpath,${_engine_dir})
  target_link_libraries(${target} PRIVATE qel_test_engine_leaks)
endfunction()

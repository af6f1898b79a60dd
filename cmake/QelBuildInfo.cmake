# Writes OUT, a header with the version (VERSION) and the commit SOURCE is checked out at, with
# "-modified" when its tracked files differ from that commit, or "unknown" outside a git work
# tree. Run at every build (host/CMakeLists.txt); the file is rewritten only when its text
# changes, so that nothing is rebuilt for a build of the same commit.
execute_process(COMMAND git -C "${SOURCE}" rev-parse HEAD
  OUTPUT_VARIABLE _commit OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE _failed ERROR_QUIET)
if(_failed OR _commit STREQUAL "")
  set(_commit "unknown")
else()
  execute_process(COMMAND git -C "${SOURCE}" diff --quiet HEAD --
    RESULT_VARIABLE _modified ERROR_QUIET)
  if(_modified)
    string(APPEND _commit "-modified")
  endif()
endif()
set(_text "// Written by cmake/QelBuildInfo.cmake at build time.
#pragma once
#define QEL_VERSION \"${VERSION}\"
#define QEL_COMMIT \"${_commit}\"
")
set(_old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" _old)
endif()
if(NOT _old STREQUAL _text)
  file(WRITE "${OUT}" "${_text}")
endif()

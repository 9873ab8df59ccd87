# Writes the version header: the project version, and for a build from a git checkout the commit it was built
# from (with -dirty for uncommitted changes). Rewritten only when the text changes, so that an unchanged
# version does not rebuild anything. Run at every build:
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -DVERSION=... -P write_version.cmake
set(text "${VERSION}")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND ${GIT_EXECUTABLE} -C "${SOURCE_DIR}" rev-parse --short=9 HEAD
                  RESULT_VARIABLE status OUTPUT_VARIABLE commit ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(status EQUAL 0 AND commit)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C "${SOURCE_DIR}" diff --quiet HEAD --
                    RESULT_VARIABLE dirty ERROR_QUIET)
    if(NOT dirty EQUAL 0)
      string(APPEND commit "-dirty")
    endif()
    set(text "${VERSION} (git ${commit})")
  endif()
endif()
set(content "// Generated at build time from the CMake project version; do not edit.
#pragma once
#define VK6_VERSION \"${VERSION}\"
#define VK6_VERSION_TEXT \"${text}\"
")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL content)
  file(WRITE "${OUTPUT}" "${content}")
endif()

# Writes the source of the build's record (see BuildInfo.h): run with cmake -P at every
# build, it rewrites OUTPUT only when its text changes, so that an unchanged tree rebuilds
# nothing. Takes -DOUTPUT=, -DSOURCE_DIR=, -DVERSION=, -DCOMPILER= and -DGIT= (may be empty).
cmake_policy(VERSION 3.25)
set(commit "")
set(modified false)
if(GIT)
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE commit RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(failed)
    set(commit "")
  else()
    # No optional locks: a build must not hold the index lock while someone commits.
    execute_process(COMMAND "${GIT}" --no-optional-locks -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
                    OUTPUT_VARIABLE changes RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND NOT changes STREQUAL "")
      set(modified true)
    endif()
  endif()
endif()

set(text "// Written by study/sweeps/BuildInfo.cmake at every build; do not edit.
#include \"BuildInfo.h\"

namespace vantorel::study {

const char* ProgramVersion() { return \"${VERSION}\"; }
const char* SourceCommit() { return \"${commit}\"; }
bool SourceModified() { return ${modified}; }
const char* CompilerName() { return \"${COMPILER}\"; }

}  // namespace vantorel::study
")

set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()

# Runs study/sweeps/BuildInfo.cmake as a build does, on git work trees of its own, and checks the
# source it writes: the commit, whether tracked files changed, "unknown" outside a work
# tree, and a file left untouched when its text would not change.
# Takes -DSCRIPT=, -DWORK= (a scratch directory) and -DGIT=.
cmake_policy(VERSION 3.25)
if(NOT GIT)
  message(STATUS "git not found: nothing to check")
  return()
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/repo" "${WORK}/plain")
# git must not find the work tree around the scratch directory.
set(ENV{GIT_CEILING_DIRECTORIES} "${WORK}")
set(out "${WORK}/BuildInfoValues.cpp")

function(git)
  execute_process(COMMAND "${GIT}" -C "${WORK}/repo" -c user.name=test -c user.email=test@example.invalid ${ARGN}
                  RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
  if(failed)
    message(FATAL_ERROR "git ${ARGN} failed")
  endif()
endfunction()

function(write source_dir)
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${out}" "-DSOURCE_DIR=${source_dir}" -DVERSION=1.2.3
                          "-DCOMPILER=Some 4.5" "-DGIT=${GIT}" -P "${SCRIPT}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "the script failed")
  endif()
endfunction()

# `expected` must be in the written source.
function(expect what expected)
  file(READ "${out}" text)
  string(FIND "${text}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what}: no `${expected}` in\n${text}")
  endif()
endfunction()

function(age_file)
  execute_process(COMMAND touch -d "2001-02-03 04:05:06" "${out}")
endfunction()
function(expect_rewritten what rewritten)
  file(TIMESTAMP "${out}" stamp "%Y")
  if(rewritten AND stamp STREQUAL "2001")
    message(FATAL_ERROR "${what}: the file was not rewritten")
  elseif(NOT rewritten AND NOT stamp STREQUAL "2001")
    message(FATAL_ERROR "${what}: the file was rewritten with the same text")
  endif()
endfunction()

file(WRITE "${WORK}/repo/tracked.txt" "one\n")
git(init -q)
git(add tracked.txt)
git(commit -q -m first)
execute_process(COMMAND "${GIT}" -C "${WORK}/repo" rev-parse --short=12 HEAD OUTPUT_VARIABLE head
                OUTPUT_STRIP_TRAILING_WHITESPACE)

write("${WORK}/repo")
expect("clean tree" "const char* SourceCommit() { return \"${head}\"; }")
expect("clean tree" "bool SourceModified() { return false; }")
expect("clean tree" "const char* ProgramVersion() { return \"1.2.3\"; }")
expect("clean tree" "const char* CompilerName() { return \"Some 4.5\"; }")

age_file()
write("${WORK}/repo")
expect_rewritten("the same values" FALSE)

file(WRITE "${WORK}/repo/untracked.txt" "new\n")
write("${WORK}/repo")
expect_rewritten("an untracked file" FALSE)

file(WRITE "${WORK}/repo/tracked.txt" "two\n")
write("${WORK}/repo")
expect_rewritten("a changed tracked file" TRUE)
expect("a changed tracked file" "bool SourceModified() { return true; }")
expect("a changed tracked file" "const char* SourceCommit() { return \"${head}\"; }")

age_file()
write("${WORK}/plain")
expect_rewritten("outside a work tree" TRUE)
expect("outside a work tree" "const char* SourceCommit() { return \"\"; }")
expect("outside a work tree" "bool SourceModified() { return false; }")
file(REMOVE_RECURSE "${WORK}")

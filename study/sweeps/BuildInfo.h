#pragma once
// What a build was made from, recorded when it was built: the program's version, the
// commit of the source tree and whether the tree had uncommitted changes, and the compiler.
#include <string>

namespace vantorel::study {

// The version of the project, e.g. "0.5.0".
const char* ProgramVersion();

// The commit of the source tree, abbreviated to 12 hexadecimal digits; empty when the
// tree was not a git work tree (or git was not found).
const char* SourceCommit();

// True when tracked files differed from the commit (untracked files do not count).
bool SourceModified();

// The compiler's id and version, e.g. "GNU 12.2.0".
const char* CompilerName();

// One line for --version and the app's About box, e.g.
// "vantorel 0.5.0 (commit 1a2b3c4d5e6f, GNU 12.2.0)",
// "vantorel 0.5.0 (commit 1a2b3c4d5e6f with uncommitted changes, GNU 12.2.0)" or
// "vantorel 0.5.0 (unknown commit, GNU 12.2.0)".
std::string VersionLine();

}  // namespace vantorel::study

/*
 * Joins the build's version, commit and compiler into one line, mentioning uncommitted changes
 * only where a commit is known.
 */
#include "BuildInfo.h"

namespace vantorel::study {

std::string VersionLine() {
  const std::string commit = SourceCommit();
  std::string source = commit.empty() ? "unknown commit" : "commit " + commit;
  if (!commit.empty() && SourceModified()) source += " with uncommitted changes";
  return std::string("vantorel ") + ProgramVersion() + " (" + source + ", " + CompilerName() + ")";
}

}  // namespace vantorel::study

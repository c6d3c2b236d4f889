// The build's record: the project's version, the commit as 12 hexadecimal digits (or
// none), the compiler, and the one line made of them.
#include <gtest/gtest.h>

#include <string>

#include "BuildInfo.h"

namespace vantorel::study {
namespace {

TEST(BuildInfo, TheVersionLineHoldsTheRecordedValues) {
  EXPECT_STREQ(ProgramVersion(), VANTOREL_PROJECT_VERSION);
  const std::string commit = SourceCommit();
  EXPECT_TRUE(commit.empty() ||
              (commit.size() == 12 && commit.find_first_not_of("0123456789abcdef") == std::string::npos))
      << commit;
  EXPECT_NE(std::string(CompilerName()), "");
  const std::string source = commit.empty()     ? "unknown commit"
                             : SourceModified() ? "commit " + commit + " with uncommitted changes"
                                                : "commit " + commit;
  EXPECT_EQ(VersionLine(),
            std::string("vantorel ") + VANTOREL_PROJECT_VERSION + " (" + source + ", " + CompilerName() + ")");
}

}  // namespace
}  // namespace vantorel::study

// The build's record: the project's version, the commit as 12 hexadecimal digits (or
// none), the compiler, and the one line made of them.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "BuildInfo.h"

namespace vantorel::study {
namespace {

TEST(BuildInfo, TheVersionLineHoldsTheRecordedValues) {
  EXPECT_STREQ(ProgramVersion(), VANTOREL_PROJECT_VERSION);
  const std::string commit = SourceCommit();
  EXPECT_TRUE(commit.empty() || std::regex_match(commit, std::regex("[0-9a-f]{12}"))) << commit;
  EXPECT_NE(std::string(CompilerName()), "");
  const std::string source = commit.empty()     ? "unknown commit"
                             : SourceModified() ? "commit " + commit + " with uncommitted changes"
                                                : "commit " + commit;
  EXPECT_EQ(VersionLine(),
            std::string("vantorel ") + VANTOREL_PROJECT_VERSION + " (" + source + ", " + CompilerName() + ")");
}

}  // namespace
}  // namespace vantorel::study

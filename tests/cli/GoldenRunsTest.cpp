// Fixed runs whose complete output is checked in: any change to a single number of any
// trajectory (an optimisation that is not exact, a reordered draw) fails here.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CliProcess.h"

namespace vantorel::testing {
namespace {

struct GoldenCase {
  std::string name;
  std::vector<std::string> args;
};

std::vector<GoldenCase> ReadCases() {
  std::vector<GoldenCase> cases;
  std::ifstream in(std::string(VANTOREL_GOLDEN_DIR) + "/cases.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t colon = line.find(':');
    GoldenCase c{line.substr(0, colon), {"run"}};
    std::istringstream words(line.substr(colon + 1));
    for (std::string word; words >> word;) c.args.push_back(word);
    cases.push_back(c);
  }
  return cases;
}

TEST(GoldenRuns, OutputEqualsTheCheckedInTrajectories) {
  const auto cases = ReadCases();
  ASSERT_FALSE(cases.empty());
  for (const GoldenCase& c : cases) {
    const CliResult r = RunCli(c.args);
    ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
    const std::string expected = ReadFile(std::string(VANTOREL_GOLDEN_DIR) + "/" + c.name + ".csv");
    ASSERT_FALSE(expected.empty()) << c.name;
    const auto got = Lines(r.out);
    const auto want = Lines(expected);
    ASSERT_EQ(got.size(), want.size()) << c.name;
    for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << c.name << " line " << i + 1;
  }
}

}  // namespace
}  // namespace vantorel::testing

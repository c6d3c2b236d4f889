// `summarize` through the real executable: figures against a hand computation, refusals
// of pooled columns and bad rows, the formats, and checked writes.
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "CliProcess.h"

namespace vantorel::testing {
namespace {

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Two tax settings, two and four replicates; one replicate never reached a majority.
const char* kSummary =
    "task,migration,tax,replicate,start_state,mean_altruist_share,first_majority_generation\n"
    "1,0.1,on,1,5,0.2,\n2,0.1,on,2,6,0.4,10\n"
    "3,0.1,off,1,7,0.1,30\n4,0.1,off,2,8,0.2,20\n5,0.1,off,3,9,0.3,40\n6,0.1,off,4,10,0.4,25\n";

std::map<std::string, std::string> Row(const std::string& csv, size_t index) {
  const auto lines = Lines(csv);
  const auto names = Fields(lines.at(0));
  auto values = Fields(lines.at(index));
  values.resize(names.size());
  std::map<std::string, std::string> row;
  for (size_t i = 0; i < names.size(); ++i) row[names[i]] = values[i];
  return row;
}

TEST(SummarizeCommand, GroupsMatchAHandComputation) {
  const std::string path = ScratchPath("summary.csv");
  WriteText(path, kSummary);
  const CliResult r =
      RunCli({"summarize", path, "--by", "tax", "--stat", "mean_altruist_share,first_majority_generation"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(Lines(r.out).size(), 3u);
  auto off = Row(r.out, 1), on = Row(r.out, 2);
  EXPECT_EQ(off["tax"], "off");
  EXPECT_EQ(off["rows"], "4");
  EXPECT_EQ(on["mean_altruist_share_n"], "2");
  EXPECT_NEAR(std::stod(on["mean_altruist_share_mean"]), 0.3, 1e-15);
  EXPECT_NEAR(std::stod(on["mean_altruist_share_sd"]), std::sqrt(0.02), 1e-15);
  EXPECT_NEAR(std::stod(on["mean_altruist_share_se"]), 0.1, 1e-15);
  EXPECT_NEAR(std::stod(on["mean_altruist_share_ci_high"]), 0.3 + 12.706204736 * 0.1, 1e-8);
  // Four values 0.1 to 0.4: sd sqrt(0.05 / 3), t(0.975, 3) = 3.182446305.
  EXPECT_NEAR(std::stod(off["mean_altruist_share_ci_low"]), 0.25 - 3.182446305 * std::sqrt(0.05 / 3) / 2, 1e-8);
  EXPECT_EQ(on["first_majority_generation_n"], "1");
  EXPECT_EQ(on["first_majority_generation_reached"], "0.5");
  EXPECT_EQ(on["first_majority_generation_sd"], "");
  EXPECT_EQ(off["first_majority_generation_reached"], "1");
  EXPECT_EQ(off["first_majority_generation_median"], "27.5");

  const CliResult markdown =
      RunCli({"summarize", path, "--by", "tax", "--stat", "mean_altruist_share", "--format", "markdown"});
  ASSERT_EQ(markdown.exitCode, 0) << markdown.err;
  EXPECT_EQ(Lines(markdown.out).at(0).substr(0, 16), "| tax | rows | m");
  EXPECT_EQ(Lines(markdown.out).at(2).substr(0, 21), "| off | 4 | 4 | 0.25 ");
  const CliResult latex =
      RunCli({"summarize", path, "--by", "tax", "--format", "latex", "--stat", "mean_altruist_share"});
  EXPECT_NE(latex.out.find("\\begin{tabular}{lrrrrrrr}"), std::string::npos) << latex.out;
  EXPECT_NE(latex.out.find("mean\\_altruist\\_share\\_mean"), std::string::npos) << latex.out;
}

TEST(SummarizeCommand, RefusesPoolingAndBadRows) {
  const std::string path = ScratchPath("refuse.csv");
  WriteText(path, kSummary);
  const std::string mixed = ScratchPath("mixed.csv");
  WriteText(mixed, std::string(kSummary) + "7,0.2,on,1,11,0.5,\n");
  const std::string huge = ScratchPath("huge.csv");
  WriteText(huge, std::string(kSummary) + "7,0.1,on,3,11,1e308,\n");
  const std::string ragged = ScratchPath("ragged.csv");
  WriteText(ragged, std::string(kSummary) + "7,0.1,on\n");
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  const std::vector<Case> cases = {
      {{"summarize", path}, "--by tax"},
      {{"summarize", mixed, "--by", "tax"}, "--by tax,migration"},
      {{"summarize", huge, "--by", "tax"}, "line 8"},
      {{"summarize", ragged, "--by", "tax"}, "line 8"},
      {{"summarize", path, "--by", "tax", "--stat", "replicate"}, "--stat replicate"},
      {{"summarize", path, "--by", "kappa"}, "--by kappa"},
      {{"summarize", path, "--by", "tax", "--format", "html"}, "--format html"},
      {{"summarize", path, "--by", "tax", "--burn-in", "5"}, "--burn-in"},
  };
  for (const Case& c : cases) {
    const CliResult r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.mentions;
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.mentions << ": " << r.err;
  }
}

TEST(SummarizeCommand, ARunFileGivesTheSweepsFiguresForTheSameWindow) {
  const std::string dir = ScratchPath("summarize-trajectories");
  const CliResult sweep =
      RunCli({"sweep", "--agents", "40", "--groups", "4", "--generations", "80", "--initial-altruists", "0.6",
              "--mutation", "0.05", "--replicates", "1", "--burn-in", "30", "--trajectories", dir});
  ASSERT_EQ(sweep.exitCode, 0) << sweep.err;
  auto task = Row(sweep.out, 1);
  const CliResult r = RunCli({"summarize", dir + "/task-1.csv", "--burn-in", "30", "--stat",
                              "mean_altruist_share,sd_altruist_share,altruist_episodes,corr_altruists_seg_level"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto runs = Row(r.out, 1);
  for (const char* stat :
       {"mean_altruist_share", "sd_altruist_share", "altruist_episodes", "corr_altruists_seg_level"}) {
    EXPECT_EQ(runs[std::string(stat) + "_mean"], task[stat]) << stat;
  }
  const CliResult beyond = RunCli({"summarize", dir + "/task-1.csv", "--burn-in", "80"});
  EXPECT_EQ(beyond.exitCode, 2);
  EXPECT_NE(beyond.err.find("--burn-in 80"), std::string::npos) << beyond.err;
}

int RunShell(const std::string& command) {
  const int status = std::system(("sh -c \"" + command + "\" 2>/dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SummarizeCommand, AFailedWriteSaysSoAndLeavesTheOldFile) {
  const std::string path = ScratchPath("write.csv");
  WriteText(path, kSummary);
  const std::string out = ScratchPath("written.csv");
  WriteText(out, "old");
  const std::string cli = VANTOREL_CLI_PATH;
  EXPECT_EQ(RunShell("'" + cli + "' summarize '" + path + "' --by tax > /dev/full"), 1);
  EXPECT_EQ(RunShell("ulimit -f 0; trap '' XFSZ; exec '" + cli + "' summarize '" + path + "' --by tax --force --output '" +
                     out + "'"),
            1);
  EXPECT_EQ(ReadFile(out), "old");
  EXPECT_EQ(RunShell("'" + cli + "' summarize '" + path + "' --by tax --force --output '" + out + "'"), 0);
  EXPECT_NE(ReadFile(out), "old");
}

TEST(PlotLauncher, WithoutThePlotProgramSaysWhy) {
  const std::string dir = ScratchPath("lonely");
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(VANTOREL_CLI_PATH, dir + "/vantorel-cli");
  std::filesystem::permissions(dir + "/vantorel-cli", std::filesystem::perms::owner_all);
  EXPECT_EQ(RunShell("'" + dir + "/vantorel-cli' plot --help"), 1);
  const std::string err = ScratchPath("lonely.err");
  RunShell("'" + dir + "/vantorel-cli' plot --help 2>'" + err + "'");
  EXPECT_NE(ReadFile(err).find("vantorel-plot"), std::string::npos) << ReadFile(err);
}

}  // namespace
}  // namespace vantorel::testing

// Files of earlier versions through the real executable: those kept in tests/data/VERSION/
// (written by that version's build) and files of this version with a column taken out, as
// a version before the column would have written them. Each reader takes what its job
// needs, leaves out with one note what it would only have added, and refuses what its job
// needs, naming the column and why it is missing; resume and merge stay strict.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CliProcess.h"
#include "Columns.h"
#include "SummaryColumns.h"
#include "Statistics.h"

namespace vantorel::testing {
namespace {

namespace fs = std::filesystem;

// Every folder of files kept from an earlier version.
std::vector<fs::path> KeptVersions() {
  std::vector<fs::path> folders;
  for (const fs::directory_entry& entry : fs::directory_iterator(VANTOREL_DATA_DIR)) {
    if (entry.is_directory()) folders.push_back(entry.path());
  }
  std::sort(folders.begin(), folders.end());
  return folders;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

// The file at `from` with the column `name` taken out of every line (the files here hold
// no quoted commas), written to `to` with a copy of its record.
std::string Without(const std::string& from, const std::string& name, const std::string& to) {
  const std::vector<std::string> lines = Lines(ReadFile(from));
  const std::vector<std::string> header = Fields(lines.at(0));
  const auto at = static_cast<size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  EXPECT_LT(at, header.size()) << name;
  std::string text;
  for (const std::string& line : lines) {
    std::vector<std::string> fields = Fields(line);
    fields.erase(fields.begin() + static_cast<std::ptrdiff_t>(at));
    for (size_t i = 0; i < fields.size(); ++i) text += (i ? "," : "") + fields[i];
    text += "\n";
  }
  WriteFile(to, text);
  fs::copy_file(from + ".toml", to + ".toml", fs::copy_options::overwrite_existing);
  return to;
}

// The built-in summary columns this version writes that a header lacks.
std::vector<std::string> AddedSince(const std::string& headerLine) {
  const std::vector<std::string> header = Fields(headerLine);
  std::vector<std::string> added;
  for (const study::SummaryColumn& c : study::SummaryColumns()) {
    if (std::find(header.begin(), header.end(), c.info.name) == header.end()) added.push_back(c.info.name);
  }
  return added;
}

// Lines of standard error that name `path`.
int NotesAbout(const CliResult& r, const std::string& path) {
  const std::vector<std::string> lines = Lines(r.err);
  return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                        [&](const std::string& line) { return line.find(path) != std::string::npos; }));
}

TEST(EarlierVersions, SummarizeReadsEveryKeptFile) {
  for (const fs::path& folder : KeptVersions()) {
    SCOPED_TRACE(folder.string());
    for (const char* run : {"run.csv", "run.csv.gz"}) {
      const CliResult r = RunCli({"summarize", (folder / run).string()});
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(Lines(r.out).size(), 2u) << r.out;
    }
    const std::string sweep = (folder / "sweep.csv").string();
    const CliResult summary = RunCli({"summarize", sweep, "--by", "migration,tax"});
    ASSERT_EQ(summary.exitCode, 0) << summary.err;
    EXPECT_EQ(Lines(summary.out).size(), 5u) << summary.out;
    // Its first passages: reached by 1, 0, 2 and 2 of 3 at migration 0.1 with tax off and on,
    // 0.3 off and on (tests/data/*/README.md).
    for (const char* stat : {"first_majority_generation", "first_reach_altruist_share_0.5"}) {
      const CliResult compact =
          RunCli({"summarize", sweep, "--by", "migration,tax", "--stat", stat, "--compact", "--format", "markdown"});
      ASSERT_EQ(compact.exitCode, 0) << compact.err;
      const std::vector<std::string> rows = Lines(compact.out);
      ASSERT_EQ(rows.size(), 6u) << compact.out;
      EXPECT_TRUE(rows[2].ends_with("| reached 1 of 3 |")) << rows[2];
      EXPECT_TRUE(rows[3].ends_with("| reached 0 of 3 |")) << rows[3];
      EXPECT_NE(rows[4].find("| median "), std::string::npos) << rows[4];
      EXPECT_TRUE(rows[4].ends_with(" (reached 2 of 3) |")) << rows[4];
    }
  }
}

TEST(EarlierVersions, AKeptSweepIsMergedAndResumedAsItIsOrRefusedSayingWhy) {
  for (const fs::path& folder : KeptVersions()) {
    SCOPED_TRACE(folder.string());
    const std::string copy = ScratchPath("kept-" + folder.filename().string() + ".csv");
    fs::copy_file(folder / "sweep.csv", copy, fs::copy_options::overwrite_existing);
    fs::copy_file(folder / "sweep.csv.toml", copy + ".toml", fs::copy_options::overwrite_existing);
    const std::string text = ReadFile(copy);
    const std::vector<std::string> added = AddedSince(Lines(text).at(0));
    const std::string why = "written by an earlier version (no column" + std::string(added.size() > 1 ? "s " : " ") +
                            (added.empty() ? "" : added.front());
    const std::string merged = ScratchPath("kept-merged-" + folder.filename().string() + ".csv");
    const CliResult merge = RunCli({"merge", merged, copy});
    const CliResult resume = RunCli({"sweep", "--config", copy + ".toml", "--output", copy, "--resume"});
    if (added.empty()) {
      EXPECT_EQ(merge.exitCode, 0) << merge.err;
      EXPECT_EQ(ReadFile(merged), text);
      EXPECT_EQ(resume.exitCode, 0) << resume.err;
    } else {
      EXPECT_EQ(merge.exitCode, 2);
      EXPECT_NE(merge.err.find(why), std::string::npos) << merge.err;
      EXPECT_FALSE(fs::exists(merged));
      EXPECT_EQ(resume.exitCode, 2);
      EXPECT_NE(resume.err.find(why), std::string::npos) << resume.err;
    }
    EXPECT_EQ(ReadFile(copy), text);  // every task was there already, or nothing was touched
  }
}

// The first statistic summed up by default, a statistic placed after every other column
// (the kind a later version adds), a setting, and the last series of population rows with
// a statistic of it: the columns taken out below.
const std::string& UsualStatistic() {
  static const std::string name = [] {
    for (const study::Statistic& s : study::Statistics()) {
      if (s.shownByDefault) return s.info.name;
    }
    return std::string();
  }();
  return name;
}
std::string LateStatistic() { return study::SummaryColumns().back().info.name; }
// The built-in final statistic of a population series, or "".
std::string FinalOf(size_t series) {
  for (const study::Statistic& s : study::Statistics()) {
    if (s.reduction() != study::Reduction::Final) continue;
    std::vector<size_t> population, groups;
    for (const study::Term& term : s.formula->reductions.front().terms) study::SeriesOf(term, population, groups);
    if (population == std::vector<size_t>{series}) return s.info.name;
  }
  return "";
}
// The last population series that a built-in statistic reduces, as a later version's
// measure would be, and that statistic.
size_t LastSeriesIndex() {
  for (size_t i = PopulationSeries().size(); i-- > 0;) {
    if (!FinalOf(i).empty()) return i;
  }
  return 0;
}
const TrajectoryColumn& LastSeries() { return *PopulationSeries()[LastSeriesIndex()]; }
std::string StatisticOfLastSeries() { return FinalOf(LastSeriesIndex()); }

class WithoutAColumn : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(RunCli({"sweep", "--agents", "20", "--groups", "2", "--generations", "20", "--war", "0.1,0.3", "--tax",
                      "on,off", "--replicates", "2", "--jobs", "1", "--output", Sweep()})
                  .exitCode,
              0);
    ASSERT_EQ(RunCli({"run", "--agents", "20", "--groups", "2", "--generations", "20", "--runs", "2", "--tax", "on",
                      "--output", Run()})
                  .exitCode,
              0);
  }
  static std::string Sweep() { return ScratchPath("without-sweep.csv"); }
  static std::string Run() { return ScratchPath("without-run.csv"); }
};

TEST_F(WithoutAColumn, SummarizeLeavesOutAUsualStatisticWithOneNoteAndRefusesOneAskedFor) {
  const std::string old = Without(Sweep(), UsualStatistic(), ScratchPath("without-usual.csv"));
  const CliResult r = RunCli({"summarize", old, "--by", "war,tax"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "vantorel-cli: " + old + ": no column " + UsualStatistic() +
                       " (written by an earlier version); left out\n");
  const std::string header = Lines(r.out).at(0);
  EXPECT_EQ(header.find(UsualStatistic() + "_n"), std::string::npos) << header;
  EXPECT_NE(header.find("_mean"), std::string::npos) << header;  // the other usual statistics

  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const std::string late = Without(Sweep(), LateStatistic(), ScratchPath("without-late.csv"));
  const std::string noWar = Without(Sweep(), "war", ScratchPath("without-war.csv"));
  const Case cases[] = {
      {{"summarize", old, "--by", "war,tax", "--stat", UsualStatistic()},
       "--stat " + UsualStatistic() + ": no such column in " + old + " (written by an earlier version"},
      {{"summarize", late, "--by", "war,tax", "--stat", LateStatistic()},
       "--stat " + LateStatistic() + ": no such column in " + late + " (written by an earlier version"},
      {{"summarize", noWar, "--by", "war,tax"}, "--by war: no such column in " + noWar + " (written by an earlier"},
      {{"summarize", late, "--by", "war,tax", "--stat", "first_reach_altruist_share_0.9"},
       "(its sweep had no --statistic first_reach_altruist_share_0.9)"},
  };
  for (const Case& c : cases) {
    const CliResult refused = RunCli(c.args);
    EXPECT_EQ(refused.exitCode, 2) << c.says;
    EXPECT_NE(refused.err.find(c.says), std::string::npos) << refused.err;
  }
  // A statistic that is not a usual one is not missed.
  const CliResult quiet = RunCli({"summarize", late, "--by", "war,tax"});
  EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
}

TEST_F(WithoutAColumn, ARunFileWithoutAMeasureIsSummedUpWithoutItsStatistics) {
  const std::string series = LastSeries().info.name;
  const std::string old = Without(Run(), series, ScratchPath("without-series.csv"));
  const CliResult r = RunCli({"summarize", old});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(NotesAbout(r, old), 1) << r.err;
  EXPECT_NE(r.err.find("no column " + series + " (written by an earlier version)"), std::string::npos) << r.err;
  EXPECT_EQ(Lines(r.out).at(0).find(series + "_n"), std::string::npos) << r.out;
  const CliResult same = RunCli({"summarize", Run(), "--stat", UsualStatistic()});
  const CliResult without = RunCli({"summarize", old, "--stat", UsualStatistic()});
  EXPECT_EQ(without.out, same.out);  // what does not need the measure is as before
  EXPECT_EQ(without.err, "");

  const CliResult refused = RunCli({"summarize", old, "--stat", StatisticOfLastSeries()});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("--stat " + StatisticOfLastSeries() + ": computed from " + series + ", which " + old +
                             " lacks (written by an earlier version"),
            std::string::npos)
      << refused.err;
  // Run and generation are what a run file is: a file without them is none.
  const CliResult noRun = RunCli({"summarize", Without(Run(), "generation", ScratchPath("without-generation.csv"))});
  EXPECT_EQ(noRun.exitCode, 2);
}

TEST_F(WithoutAColumn, ResumeAndMergeRefuseASummaryOfAnEarlierVersionSayingWhy) {
  const std::string old = Without(Sweep(), LateStatistic(), ScratchPath("without-late-resumed.csv"));
  const std::string text = ReadFile(old);
  const std::string why =
      "written by an earlier version (no column " + LateStatistic() + ", which this version writes)";
  const CliResult resume = RunCli({"sweep", "--config", old + ".toml", "--output", old, "--resume"});
  EXPECT_EQ(resume.exitCode, 2);
  EXPECT_NE(resume.err.find(why), std::string::npos) << resume.err;
  EXPECT_NE(resume.err.find("resume it with the version that wrote it"), std::string::npos) << resume.err;
  EXPECT_EQ(ReadFile(old), text);
  const std::string merged = ScratchPath("without-late-merged.csv");
  const CliResult merge = RunCli({"merge", merged, old});
  EXPECT_EQ(merge.exitCode, 2);
  EXPECT_NE(merge.err.find(why), std::string::npos) << merge.err;
  EXPECT_FALSE(fs::exists(merged));
}

TEST_F(WithoutAColumn, AFirstPassageSaysHowManyReachedAndTakesNoContrast) {
  const std::string stat = "first_majority_generation";
  const CliResult full = RunCli({"summarize", Sweep(), "--by", "war,tax", "--stat", stat});
  ASSERT_EQ(full.exitCode, 0) << full.err;
  const std::vector<std::string> lines = Lines(full.out);
  for (const char* suffix : {"_n", "_reached", "_median", "_reached_mean", "_reached_ci_high"}) {
    EXPECT_NE(lines.at(0).find(stat + suffix + (std::string(suffix) == "_n" ? "," : "")), std::string::npos) << suffix;
  }
  EXPECT_EQ(lines.at(0).find(stat + "_mean"), std::string::npos);  // no mean that claims every run
  for (size_t i = 1; i < lines.size(); ++i) {
    const auto row = Named(lines[0], lines[i]);
    EXPECT_EQ(row.at(stat + "_n"), row.at("rows"));
  }
  const CliResult contrast = RunCli({"summarize", Sweep(), "--by", "war", "--contrast", "tax=off:on", "--stat", stat});
  EXPECT_EQ(contrast.exitCode, 2);
  EXPECT_NE(contrast.err.find(stat + " is a first passage"), std::string::npos) << contrast.err;
}

}  // namespace
}  // namespace vantorel::testing

// `plot` of the files kept from earlier versions (tests/data/VERSION/), and of a sweep
// summary without a statistic that a later version added: what is drawn needs only its
// own columns.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CliProcess.h"
#include "SummaryColumns.h"

namespace vantorel::testing {
namespace {

namespace fs = std::filesystem;

// Goes through the folders found on disk, so a newly added folder is tested without a change here.
// It must hold all four files named below.
TEST(PlotEarlierVersions, EveryKeptFileIsDrawn) {
  for (const fs::directory_entry& folder : fs::directory_iterator(VANTOREL_DATA_DIR)) {
    // Plain files beside the folders are passed over.
    if (!folder.is_directory()) continue;
    SCOPED_TRACE(folder.path().string());
    const auto kept = [&](const char* name) { return (folder.path() / name).string(); };
    // One plot for each kind of input: population rows, the same kind compressed, per-group rows
    // and a sweep summary. The sweep needs its statistic and parameter named.
    const std::vector<std::vector<std::string>> plots = {
        {kept("run.csv")},
        {kept("run.csv.gz"), "--layout", "series"},
        {kept("per-group.csv")},
        {kept("sweep.csv"), "--stat", "mean_altruist_share", "--param", "migration", "--by", "tax"},
    };
    for (const std::vector<std::string>& plot : plots) {
      const std::string picture = ScratchPath("kept-" + folder.path().filename().string() + ".png");
      // The four plots of a folder share this name. Without the removal, the picture of an earlier
      // plot would satisfy the exists check for a later one.
      fs::remove(picture);
      std::vector<std::string> args{"plot"};
      args.insert(args.end(), plot.begin(), plot.end());
      args.insert(args.end(), {"--output", picture});
      const CliResult r = RunCli(args);
      EXPECT_EQ(r.exitCode, 0) << plot.front() << ": " << r.err;
      EXPECT_TRUE(fs::exists(picture)) << plot.front();
    }
  }
}

TEST(PlotEarlierVersions, ASummaryWithoutALaterStatisticDrawsTheOthersAndRefusesItByName) {
  const std::string full = ScratchPath("plot-full.csv");
  // Two migration rates with two replicates: a small real summary, carrying all the statistics of
  // the current program.
  ASSERT_EQ(RunCli({"sweep", "--agents", "20", "--groups", "2", "--generations", "20", "--migration", "0.1,0.3",
                    "--replicates", "2", "--jobs", "1", "--output", full})
                .exitCode,
            0);
  // The statistic placed last, as a later version's would be, taken out of every row.
  const std::string late = study::SummaryColumns().back().info.name;
  const std::string old = ScratchPath("plot-old.csv");
  {
    const std::vector<std::string> lines = Lines(ReadFile(full));
    std::string text;
    // Cuts the last field from the header and the rows alike, so the file stays rectangular.
    for (const std::string& line : lines) text += line.substr(0, line.rfind(',')) + "\n";
    // Confirms that the field cut was the intended statistic. If the column order changed, the
    // refusal below would be about the wrong column.
    ASSERT_EQ(Fields(lines[0]).back(), late);
    std::FILE* file = std::fopen(old.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  // Must succeed although a registered column is absent, since that column is not asked for.
  const CliResult drawn = RunCli(
      {"plot", old, "--stat", "mean_altruist_share", "--param", "migration", "--output", ScratchPath("plot-old.png")});
  EXPECT_EQ(drawn.exitCode, 0) << drawn.err;
  const CliResult refused =
      RunCli({"plot", old, "--stat", late, "--param", "migration", "--output", ScratchPath("plot-old-late.png")});
  EXPECT_EQ(refused.exitCode, 2);
  // The message has to name the statistic and say the column is absent, not reject the file as a
  // whole.
  EXPECT_NE(refused.err.find("--stat " + late + ": no such column"), std::string::npos) << refused.err;
}

}  // namespace
}  // namespace vantorel::testing

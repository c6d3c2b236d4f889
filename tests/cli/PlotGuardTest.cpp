// plot as a writer: the picture and the table are never its input, each other, a folder,
// or an existing file replaced without --force, and a refusal leaves the picture as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "CliProcess.h"

namespace vantorel::testing {
namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of the statement, so the text is in the file before a
// later command reads it. A file already there is truncated.
void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST(PlotGuard, RefusesToReplaceWhatItMayNotAndLeavesThePictureAsItWas) {
  const std::string d = ScratchPath("plot-guard");
  fs::create_directories(d + "/folder");
  const std::string summary = d + "/s.csv";
  // The sweep supplies a real summary for plot to read and leaves s.csv.toml beside it, which the
  // last case names as its table.
  ASSERT_EQ(RunCli({"sweep", "--agents", "40", "--groups", "4", "--generations", "30", "--replicates", "2",
                    "--migration", "0,0.1", "--jobs", "1", "--output", summary})
                .exitCode,
            0);
  const std::string picture = d + "/p.png";
  Write(picture, "old picture");
  // The link is a different path to the same file, so comparing path strings alone would miss that
  // the table is the input. It must exist before the folder is listed.
  fs::create_symlink(summary, d + "/s-link.csv");
  const std::vector<std::string> plot{"plot", summary, "--stat", "final_altruist_share", "--param", "migration"};
  struct Case {
    std::vector<std::string> more;
    std::string message;
  };
  // The middle four cases pass --force, so their refusals cannot come from the rule on existing
  // files. In the last case new.png is free and only the table is taken, so a picture written
  // before the table is checked would show up as a new entry.
  const Case cases[] = {
      {{"--output", picture}, "the file exists; add --force"},
      {{"--output", picture, "--table", d + "/folder", "--force"}, "is a folder"},
      {{"--output", picture, "--table", picture, "--force"}, "is also the output --output"},
      {{"--output", picture, "--table", summary, "--force"}, "is also the input"},
      {{"--output", picture, "--table", d + "/s-link.csv", "--force"}, "is also the input"},
      {{"--output", d + "/new.png", "--table", summary + ".toml"}, "the file exists; add --force"},
  };
  // Directory order is unspecified, hence the sort. Only names are compared, which catches stray
  // or missing files; contents are checked separately.
  const auto entries = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(d)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const auto before = entries();
  const std::string record = ReadFile(summary + ".toml");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.more.back());
    std::vector<std::string> args = plot;
    args.insert(args.end(), c.more.begin(), c.more.end());
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(picture), "old picture");
    EXPECT_EQ(ReadFile(summary + ".toml"), record);
    EXPECT_EQ(entries(), before);
  }
  // The same picture with a free table path and --force must succeed, which shows that the base
  // arguments are valid and the refusals came from the added ones.
  std::vector<std::string> forced = plot;
  forced.insert(forced.end(), {"--output", picture, "--table", d + "/t.csv", "--force"});
  const CliResult r = RunCli(forced);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(ReadFile(picture), "old picture");
}

}  // namespace
}  // namespace vantorel::testing

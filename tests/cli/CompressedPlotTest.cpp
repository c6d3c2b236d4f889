// Pictures from compressed outputs: the same picture as from the plain file, and a damaged
// compressed file refused naming it.
#include <QImage>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "CliProcess.h"

namespace vantorel::testing {
namespace {

// Reads the file in binary mode, so compressed bytes come back exactly as stored; the empty second
// iterator marks the end of the stream. A file that cannot be opened gives an empty string.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(CompressedPlot, ACompressedFileDrawsThePictureOfThePlainFile) {
  struct Case {
    Args write;  // the command that writes the file, without its --output
    Args plot;   // what the picture asks for
  };
  const std::vector<Case> cases = {
      {{"run", "--generations", "200", "--runs", "2"}, {}},
      {{"run", "--generations", "100", "--per-group"}, {}},
      {{"sweep", "--generations", "40", "--migration", "0,0.1,0.2", "--replicates", "2", "--jobs", "2"},
       {"--stat", "final_altruist_share", "--param", "migration"}},
  };
  // The index in the scratch name keeps the files of one case apart from those of the next. The
  // plain file and its picture are made first, as the reference for both compressed forms.
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string base = ScratchPath("compressed-plot-" + std::to_string(i));
    ASSERT_EQ(RunCli(Appended(cases[i].write, {"--output", base + ".csv"})).exitCode, 0);
    const CliResult plain = RunCli(Appended({"plot", base + ".csv", "--output", base + ".png"}, cases[i].plot));
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    // The command is run again for each suffix instead of compressing the plain file, so equal
    // pictures also depend on the same arguments giving the same numbers twice.
    for (const char* suffix : {".gz", ".zst"}) {
      SCOPED_TRACE(cases[i].write[0] + suffix);
      const std::string input = base + ".csv" + suffix;
      const std::string png = base + suffix + ".png";
      ASSERT_EQ(RunCli(Appended(cases[i].write, {"--output", input})).exitCode, 0);
      const CliResult r = RunCli(Appended({"plot", input, "--output", png}, cases[i].plot));
      ASSERT_EQ(r.exitCode, 0) << r.err;
      // QImage compares the decoded pictures, so the bytes of the two PNG files need not match.
      EXPECT_EQ(QImage(QString::fromStdString(png)), QImage(QString::fromStdString(base + ".png")));
    }
  }
}

TEST(CompressedPlot, ADamagedCompressedFileIsRefusedNamingIt) {
  for (const char* suffix : {".gz", ".zst"}) {
    SCOPED_TRACE(suffix);
    const std::string input = ScratchPath(std::string("cut-plot.csv") + suffix);
    ASSERT_EQ(RunCli({"run", "--generations", "300", "--output", input}).exitCode, 0);
    const std::string bytes = Bytes(input);
    // Drops the last 20 bytes, so the file must be longer than that. The temporary stream is
    // closed at the end of the statement, before the plot command opens the file.
    std::ofstream(input, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() - 20);
    const std::string png = ScratchPath(std::string("cut-plot") + suffix + ".png");
    const CliResult r = RunCli({"plot", input, "--output", png});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find(input + ": "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the file was cut short"), std::string::npos) << r.err;
    // A refusal must leave no picture behind, not even a partial one.
    EXPECT_FALSE(std::filesystem::exists(png));
  }
}

}  // namespace
}  // namespace vantorel::testing

// Pictures from the runner's CSV files, through the real executable.
#include <QColor>
#include <QImage>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "CliProcess.h"

namespace vantorel::testing {
namespace {

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

bool IsBlue(QRgb pixel) { return qBlue(pixel) > 200 && qRed(pixel) < 80 && qGreen(pixel) < 80; }

TEST(PlotCommand, AllAltruistRunDrawsBlueAlongTheTopOfThePlot) {
  const std::string csv = ScratchPath("altruists.csv");
  ASSERT_EQ(RunCli({"run", "--generations", "300", "--initial-altruists", "1", "--mutation", "0", "--output", csv})
                .exitCode,
            0);
  const std::string png = ScratchPath("altruists.png");
  const CliResult r = RunCli({"plot", csv, "--output", png, "--width", "800", "--height", "500"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const QImage image(QString::fromStdString(png));
  ASSERT_EQ(image.size(), QSize(800, 500));
  // Rows in which a long stretch of the width is blue: the altruist series at 1.
  std::vector<int> blueRows;
  for (int y = 0; y < image.height(); ++y) {
    int blue = 0;
    for (int x = 0; x < image.width(); ++x) blue += IsBlue(image.pixel(x, y));
    if (blue > image.width() / 2) blueRows.push_back(y);
  }
  ASSERT_FALSE(blueRows.empty());
  EXPECT_LT(blueRows.back(), image.height() / 4);
}

TEST(PlotCommand, WritesSvgOfTheRequestedSize) {
  const std::string csv = ScratchPath("two-runs.csv");
  ASSERT_EQ(RunCli({"run", "--generations", "50", "--runs", "2", "--output", csv}).exitCode, 0);
  for (const char* layout : {"panels", "overlay"}) {
    const std::string svg = ScratchPath(std::string("runs-") + layout + ".svg");
    const CliResult r = RunCli({"plot", csv, "--output", svg, "--layout", layout, "--width", "640", "--height", "480"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string text = ReadFile(svg);
    EXPECT_NE(text.find("<svg"), std::string::npos);
    EXPECT_NE(text.find("640"), std::string::npos);
    EXPECT_NE(text.find("480"), std::string::npos);
  }
}

TEST(PlotCommand, SweepPointsAreTheReplicateMeans) {
  const std::string summary = ScratchPath("summary.csv");
  WriteText(summary,
            "task,migration,war,replicate,final_altruist_share\n"
            "0,0,0.5,0,0.2\n1,0,0.5,1,0.4\n2,0.1,0.5,0,0.5\n3,0.1,0.5,1,0.7\n"
            "4,0,1,0,1\n5,0,1,1,1\n6,0.1,1,0,0.1\n7,0.1,1,1,0.3\n");
  const std::string table = ScratchPath("means.csv");
  const CliResult r = RunCli({"plot", summary, "--output", ScratchPath("sweep.png"), "--stat",
                              "final_altruist_share", "--param", "migration", "--by", "war", "--table", table});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto rows = Lines(ReadFile(table));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], "war,migration,mean,std_error,rows");
  struct Expected {
    double war, migration, mean, stdErr;
  };
  const Expected expected[] = {{0.5, 0, 0.3, 0.1}, {0.5, 0.1, 0.6, 0.1}, {1, 0, 1, 0}, {1, 0.1, 0.2, 0.1}};
  for (size_t i = 0; i < 4; ++i) {
    const auto f = Fields(rows[i + 1]);
    EXPECT_DOUBLE_EQ(std::stod(f[0]), expected[i].war);
    EXPECT_DOUBLE_EQ(std::stod(f[1]), expected[i].migration);
    EXPECT_NEAR(std::stod(f[2]), expected[i].mean, 1e-12);
    EXPECT_NEAR(std::stod(f[3]), expected[i].stdErr, 1e-12);
    EXPECT_EQ(f[4], "2");
  }
}

TEST(PlotCommand, BadInputGetsOneLineAndLeavesNoPicture) {
  const std::string population = ScratchPath("population.csv");
  ASSERT_EQ(RunCli({"run", "--generations", "5", "--output", population}).exitCode, 0);
  const std::string perGroup = ScratchPath("per-group.csv");
  ASSERT_EQ(RunCli({"run", "--generations", "5", "--per-group", "--output", perGroup}).exitCode, 0);
  const std::string ragged = ScratchPath("ragged.csv");
  WriteText(ragged, "run,generation,altruist_share,mean_seg_level,mean_tax_rate\n1,0,0.5\n");
  const std::string words = ScratchPath("words.csv");
  WriteText(words, "run,generation,altruist_share,mean_seg_level,mean_tax_rate\n1,0,half,0,0\n");
  const std::string summary = ScratchPath("summary-bad.csv");
  WriteText(summary, "task,replicate,migration,final_altruist_share\n0,0,0.1,0.5\n");
  const std::string picture = ScratchPath("refused.png");
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  const std::vector<Case> cases = {
      {{"plot", ScratchPath("missing.csv"), "--output", picture}, "missing.csv"},
      {{"plot", perGroup, "--output", picture}, "population rows"},
      {{"plot", ragged, "--output", picture}, "line 2"},
      {{"plot", words, "--output", picture}, "altruist_share"},
      {{"plot", population, "--output", ScratchPath("picture.jpg")}, "--output"},
      {{"plot", population, "--output", "/nonexistent-dir/picture.png"}, "/nonexistent-dir/picture.png"},
      {{"plot", summary, "--output", picture, "--stat", "final_altruist_share"}, "--param"},
      {{"plot", summary, "--output", picture, "--stat", "wars", "--param", "migration"}, "--stat wars"},
      {{"plot", summary, "--output", picture, "--stat", "final_altruist_share", "--param", "kappa"}, "--param kappa"},
      {{"plot", population, "--output", picture, "--stat", "x"}, "sweep summaries"},
      {{"plot", population, "--output", picture, "--width", "0x400"},
       "--width 0x400: must be a whole number from 100 to 20000, in decimal digits only"},
      {{"plot", population, "--output", picture, "--height", "99"}, "--height 99: must be a whole number from 100"},
      {{"plot", population, "--output", picture, "--outptu", "x.png"}, "--outptu: unknown option; did you mean --output?"},
  };
  for (const Case& c : cases) {
    const CliResult r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.mentions;
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(picture)) << c.mentions;
  }
  // A failed plot leaves an existing picture as it was.
  WriteText(picture, "old picture");
  EXPECT_EQ(RunCli({"plot", ragged, "--output", picture}).exitCode, 2);
  EXPECT_EQ(ReadFile(picture), "old picture");
}

}  // namespace
}  // namespace vantorel::testing

// Pictures from the runner's CSV files, through the real executable.
#include <QColor>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/wait.h>
#include <cstdlib>

#include <gtest/gtest.h>

#include "CliProcess.h"
#include "RegistryFixtures.h"

namespace vantorel::testing {
namespace {

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so a program started by the next statement reads the whole text. An existing file is
// replaced.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Accepts a nearly pure blue. White fails on its red and green of 255, and so do greys and the
// pale blends at the edge of a line.
bool IsBlue(QRgb pixel) { return qBlue(pixel) > 200 && qRed(pixel) < 80 && qGreen(pixel) < 80; }

// With all agents starting as altruists and no mutation, the share is expected to stay at 1. The
// series is then one flat line, which can be found by counting blue pixels row by row.
TEST(PlotCommand, AllAltruistRunDrawsBlueAlongTheTopOfThePlot) {
  const std::string csv = ScratchPath("altruists.csv");
  ASSERT_EQ(
      RunCli({"run", "--generations", "300", "--initial-altruists", "1", "--mutation", "0", "--output", csv}).exitCode,
      0);
  const std::string png = ScratchPath("altruists.png");
  const CliResult r = RunCli({"plot", csv, "--output", png, "--width", "800", "--height", "500"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const QImage image(QString::fromStdString(png));
  // Checked before the scan, because the limits below are fractions of this width and height.
  ASSERT_EQ(image.size(), QSize(800, 500));
  // Rows in which a long stretch of the width is blue: the altruist series at 1.
  std::vector<int> blueRows;
  for (int y = 0; y < image.height(); ++y) {
    int blue = 0;
    // The bool counts as 0 or 1, so `blue` is the number of blue pixels in row y.
    for (int x = 0; x < image.width(); ++x) blue += IsBlue(image.pixel(x, y));
    // At a width of 800 a row needs more than 400 blue pixels, which a short stroke such as a
    // legend sample does not reach.
    if (blue > image.width() / 2) blueRows.push_back(y);
  }
  // An ASSERT, since back() on an empty vector is undefined.
  ASSERT_FALSE(blueRows.empty());
  // Rows were added from the top down, so back() is the lowest one. With a height of 500 it must
  // lie above row 125, and so must the others.
  EXPECT_LT(blueRows.back(), image.height() / 4);
}

TEST(PlotCommand, WritesSvgOfTheRequestedSize) {
  const std::string csv = ScratchPath("two-runs.csv");
  ASSERT_EQ(RunCli({"run", "--generations", "50", "--runs", "2", "--output", csv}).exitCode, 0);
  // Both layouts draw the same two runs, and the layout is part of the file name, so the second
  // check cannot read the first picture.
  for (const char* layout : {"panels", "overlay"}) {
    const std::string svg = ScratchPath(std::string("runs-") + layout + ".svg");
    const CliResult r = RunCli({"plot", csv, "--output", svg, "--layout", layout, "--width", "640", "--height", "480"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string text = ReadFile(svg);
    EXPECT_NE(text.find("<svg"), std::string::npos);
    // A plain search of the whole text: the size may stand in any attribute of the SVG.
    EXPECT_NE(text.find("640"), std::string::npos);
    EXPECT_NE(text.find("480"), std::string::npos);
  }
}

// Goes through --table, which writes the plotted points as text, so that means and standard errors
// can be compared as numbers instead of being read off a picture.
TEST(PlotCommand, SweepPointsAreTheReplicateMeans) {
  const std::string summary = ScratchPath("summary.csv");
  // Two replicates for each pair of war and migration, eight rows in all, which must become four
  // points.
  WriteText(summary,
            "task,migration,war,replicate,final_altruist_share\n"
            "0,0,0.5,0,0.2\n1,0,0.5,1,0.4\n2,0.1,0.5,0,0.5\n3,0.1,0.5,1,0.7\n"
            "4,0,1,0,1\n5,0,1,1,1\n6,0.1,1,0,0.1\n7,0.1,1,1,0.3\n");
  const std::string table = ScratchPath("means.csv");
  const CliResult r = RunCli({"plot", summary, "--output", ScratchPath("sweep.png"), "--stat", "final_altruist_share",
                              "--param", "migration", "--by", "war", "--table", table});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto rows = Lines(ReadFile(table));
  // The header and four points. An ASSERT, since the loop below indexes rows 1 to 4.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], "war,migration,mean,std_error,rows");
  struct Expected {
    double war, migration, mean, stdErr;
  };
  // Worked from the rows above: 0.2 and 0.4 have mean 0.3 and standard deviation 0.1414, which
  // divided by the root of 2 gives a standard error of 0.1. The two shares of 1 give an error of
  // 0. The --by column comes first and changes slowest.
  const Expected expected[] = {{0.5, 0, 0.3, 0.1}, {0.5, 0.1, 0.6, 0.1}, {1, 0, 1, 0}, {1, 0.1, 0.2, 0.1}};
  for (size_t i = 0; i < 4; ++i) {
    const auto f = Fields(rows[i + 1]);
    // The settings are carried over from the input and must match to within rounding of a double,
    // while the mean and error are computed and get a tolerance.
    EXPECT_DOUBLE_EQ(std::stod(f[0]), expected[i].war);
    EXPECT_DOUBLE_EQ(std::stod(f[1]), expected[i].migration);
    EXPECT_NEAR(std::stod(f[2]), expected[i].mean, 1e-12);
    EXPECT_NEAR(std::stod(f[3]), expected[i].stdErr, 1e-12);
    EXPECT_EQ(f[4], "2");
  }
}

TEST(PlotCommand, BadInputGetsOneLineAndLeavesNoPicture) {
  // A good file from a real run, so that the cases using it can fail by their options alone.
  const std::string population = ScratchPath("population.csv");
  ASSERT_EQ(RunCli({"run", "--generations", "5", "--output", population}).exitCode, 0);
  const std::string other = ScratchPath("other.csv");
  WriteText(other, "run,generation,altruists\n1,0,3\n");
  const std::string ragged = ScratchPath("ragged.csv");
  WriteText(ragged, HeaderOf(PopulationColumns()) + "1,0,0.5\n");
  const std::string words = ScratchPath("words.csv");
  // A row of the right length whose share is a word, so the refusal has to name the column and not
  // the shape of the row.
  WriteText(words, PopulationFile({{{"run", "1"}, {"altruist_share", "half"}}}));
  const std::string summary = ScratchPath("summary-bad.csv");
  WriteText(summary, "task,replicate,migration,final_altruist_share\n0,0,0.1,0.5\n");
  const std::string picture = ScratchPath("refused.png");
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  // Some values sit just past a limit: 99 is one below the smallest height. The misspelt --outptu
  // comes along with a proper --output, so the unknown option is the error and not a missing
  // output.
  const std::vector<Case> cases = {
      {{"plot", ScratchPath("missing.csv"), "--output", picture}, "missing.csv"},
      {{"plot", other, "--output", picture}, "population rows"},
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
      {{"plot", population, "--output", picture, "--outptu", "x.png"},
       "--outptu: unknown option; did you mean --output?"},
  };
  // Each refusal must give exit code 2, a single line on stderr with the expected words, and no
  // file at `picture`. The path is shared, so a picture written by one case would also fail those
  // after it.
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
  // Compared in full, so a truncated or partly rewritten file would fail as well.
  EXPECT_EQ(ReadFile(picture), "old picture");
}

}  // namespace
}  // namespace vantorel::testing

namespace vantorel::testing {
namespace {

// Four settings of two text columns, two replicates each, at two migration rates.
const char* kTextSummary =
    "task,migration,segmentation,tax,replicate,start_state,mean_altruist_share,wars\n"
    "1,0,on,on,1,11,0.2,3\n2,0,on,on,2,12,0.4,4\n3,0,on,off,1,13,0.5,5\n4,0,on,off,2,14,0.7,6\n"
    "5,0,off,on,1,15,0.1,3\n6,0,off,on,2,16,0.3,4\n7,0,off,off,1,17,0.6,5\n8,0,off,off,2,18,0.8,6\n"
    "9,0.1,on,on,1,19,0.2,3\n10,0.1,on,on,2,20,0.2,4\n11,0.1,on,off,1,21,0.5,5\n12,0.1,on,off,2,22,0.5,6\n"
    "13,0.1,off,on,1,23,0.1,3\n14,0.1,off,on,2,24,0.1,4\n15,0.1,off,off,1,25,0.6,5\n16,0.1,off,off,2,26,0.6,6\n";

// The lines come from one text column and the panels from another. The table then lists the points
// by panel, line and migration rate, which lets the order of drawing be checked as text.
TEST(PlotSweep, TextColumnsSplitLinesAndPanels) {
  const std::string summary = ScratchPath("text-summary.csv");
  WriteText(summary, kTextSummary);
  const std::string table = ScratchPath("text-means.csv");
  const std::string picture = ScratchPath("text.png");
  const CliResult r =
      RunCli({"plot", summary, "--output", picture, "--stat", "mean_altruist_share", "--param", "migration", "--by",
              "tax", "--facet", "segmentation", "--interval", "ci", "--table", table});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // No size is given here, so this is the default one.
  EXPECT_EQ(QImage(QString::fromStdString(picture)).size(), QSize(1200, 700));
  const auto rows = Lines(ReadFile(table));
  // Two segmentation values, two tax values and two migration rates make 8 points, plus the
  // header.
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0], "segmentation,tax,migration,mean,std_error,rows,ci_low,ci_high");
  // Panels and lines in the order of their values: off before on.
  EXPECT_EQ(rows[1].substr(0, 14), "off,off,0,0.7,");
  // The first point, both institutions off at migration 0, has replicates 0.6 and 0.8: mean 0.7
  // and standard error 0.1. Fields 4 and 6 are std_error and ci_low.
  const auto f = Fields(rows[1]);
  EXPECT_NEAR(std::stod(f[4]), 0.1, 1e-12);
  // The bound is about -0.57: the table gives the interval as computed, not cut to the range of a
  // share.
  EXPECT_NEAR(std::stod(f[6]), 0.7 - 12.706204736 * 0.1, 1e-8);  // t(0.975, 1) for two replicates
  EXPECT_EQ(rows[8].substr(0, 12), "on,on,0.1,0.");

  // --where keeps the rows of one panel: the same points, the other panel gone.
  const CliResult kept =
      RunCli({"plot", summary, "--output", picture, "--stat", "mean_altruist_share", "--param", "migration", "--by",
              "tax", "--where", "segmentation=off", "--interval", "ci", "--table", table, "--force"});
  // The picture and the table exist from the first plot, hence --force in the call above.
  ASSERT_EQ(kept.exitCode, 0) << kept.err;
  const auto keptRows = Lines(ReadFile(table));
  // One panel is left: two tax values at two migration rates, and the header.
  ASSERT_EQ(keptRows.size(), 5u);
  EXPECT_EQ(keptRows[0], "tax,migration,mean,std_error,rows,ci_low,ci_high");
  // With one panel the segmentation column is gone. substr(4) drops "off," from the earlier rows,
  // and since off sorts first, rows 1 to 4 of both tables are the same points.
  for (size_t i = 1; i < keptRows.size(); ++i) EXPECT_EQ(keptRows[i], rows[i].substr(4)) << i;
}

TEST(PlotSweep, RefusesWhatWouldMislead) {
  const std::string summary = ScratchPath("refuse-summary.csv");
  WriteText(summary, kTextSummary);
  const std::string huge = ScratchPath("huge-summary.csv");
  WriteText(huge, "task,migration,replicate,mean_altruist_share\n1,0,1,0.5\n2,0.1,1,1e308\n");
  const std::string flat = ScratchPath("flat-summary.csv");
  // Both rows have migration 0, which leaves no range for an x axis.
  WriteText(flat, "task,migration,replicate,mean_altruist_share\n1,0,1,0.5\n2,0,2,0.6\n");
  const std::string picture = ScratchPath("misleading.png");
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  // The first two cases run the same command and look for two remedies in its message.
  // Segmentation varies but is not named, so a mean by tax alone would mix two settings. Without
  // --by, both columns are left over and must be listed.
  const std::vector<Case> cases = {
      {{"--stat", "mean_altruist_share", "--param", "migration", "--by", "tax"}, "--facet segmentation"},
      {{"--stat", "mean_altruist_share", "--param", "migration", "--by", "tax"}, "--where segmentation=VALUE"},
      {{"--stat", "mean_altruist_share", "--param", "migration", "--by", "tax", "--where", "segmentation=maybe"},
       "no row is kept by --where segmentation=maybe"},
      {{"--stat", "mean_altruist_share", "--param", "migration"}, "segmentation, tax"},
      {{"--stat", "mean_altruist_share", "--param", "tax", "--by", "segmentation", "--facet", "migration"},
       "not a number"},
      {{"--stat", "task", "--param", "migration", "--by", "tax", "--facet", "segmentation"}, "not a statistic"},
      {{"--stat", "mean_altruist_share", "--param", "migration", "--by", "migration"}, "already named by --param"},
      {{"--stat", "mean_altruist_share", "--param", "migration", "--by", "tax", "--facet", "segmentation", "--runs",
        "1"},
       "--runs"},
  };
  for (const Case& c : cases) {
    // The common start of the command. The options of the case are appended to it, so a case lists
    // nothing but what makes it fail.
    std::vector<std::string> args = {"plot", summary, "--output", picture};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.exitCode, 2) << c.mentions;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(picture));
  }
  const CliResult big =
      RunCli({"plot", huge, "--output", picture, "--stat", "mean_altruist_share", "--param", "migration"});
  EXPECT_NE(big.err.find("line 3"), std::string::npos) << big.err;
  const CliResult one =
      RunCli({"plot", flat, "--output", picture, "--stat", "mean_altruist_share", "--param", "migration"});
  EXPECT_NE(one.err.find("only one value"), std::string::npos) << one.err;
}

TEST(PlotRuns, ChoosesRunsAndRefusesBadRowsAndTooManyPanels) {
  const std::string runs = ScratchPath("many-runs.csv");
  ASSERT_EQ(RunCli({"run", "--agents", "40", "--groups", "4", "--generations", "5", "--runs", "25", "--output", runs})
                .exitCode,
            0);
  const std::string picture = ScratchPath("runs.png");
  // A list with a range: runs 1, 3 and 4, few enough for panels at the default size.
  EXPECT_EQ(RunCli({"plot", runs, "--output", picture, "--runs", "1,3-4"}).exitCode, 0);
  // The series layout takes all 25 runs without --runs, unlike the default layout, which refuses
  // them below.
  EXPECT_EQ(RunCli({"plot", runs, "--output", ScratchPath("overlay.svg"), "--layout", "series"}).exitCode, 0);
  const std::string bigRun = ScratchPath("big-run.csv");
  WriteText(bigRun, PopulationFile({{{"run", "1"}, {"altruist_share", "0.5"}},
                                    {{"run", "1e10"}, {"generation", "1"}, {"altruist_share", "0.5"}}}));
  const std::string backwards = ScratchPath("backwards.csv");
  WriteText(backwards, PopulationFile({{{"run", "1"}, {"generation", "5"}, {"altruist_share", "0.5"}},
                                       {{"run", "1"}, {"generation", "4"}, {"altruist_share", "0.5"}}}));
  const std::string share = ScratchPath("share.csv");
  WriteText(share, PopulationFile({{{"run", "1"}, {"altruist_share", "0.5"}},
                                   {{"run", "1"}, {"generation", "1"}, {"altruist_share", "1e308"}}}));
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  // The run choices cover both ends of the check: 26 is one past the last run in the file, and 3-1
  // is a range that ends before it starts.
  const std::vector<Case> cases = {
      {{"plot", runs, "--output", picture}, "--runs"},                      // 25 panels
      {{"plot", runs, "--output", picture, "--runs", "1-13"}, "--height"},  // do not fit
      {{"plot", runs, "--output", picture, "--runs", "26"}, "no run 26"},
      {{"plot", runs, "--output", picture, "--runs", "3-1"}, "--runs 3-1"},
      {{"plot", bigRun, "--output", picture}, "line 3"},
      {{"plot", backwards, "--output", picture}, "line 3"},
      {{"plot", share, "--output", picture}, "line 3"},
  };
  // The plot of runs 1, 3 and 4 wrote this file, and the loop takes its absence as proof that
  // nothing was drawn.
  std::filesystem::remove(picture);
  for (const Case& c : cases) {
    const CliResult r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.mentions;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.mentions << ": " << r.err;
    EXPECT_FALSE(std::filesystem::exists(picture)) << c.mentions;
  }
}

TEST(PlotGroups, HeatMapColoursEachGroupByItsShare) {
  // Group 0 all altruists, group 1 none, over ten generations.
  std::map<std::string, std::string> all{{"run", "1"}, {"size", "20"}, {"altruists", "20"}, {"seg_level", "0.5"}};
  // This map sets no altruists and `all` sets no group. The test counts on RowOf filling both with
  // 0.
  std::map<std::string, std::string> none{{"run", "1"}, {"group", "1"}, {"size", "20"}, {"seg_level", "0.5"}};
  all["avg_payoff"] = "12";
  none["avg_payoff"] = "9";
  std::string rows = HeaderOf(PerGroupColumns());
  for (int g = 0; g < 10; ++g) {
    // Both groups get the same generation, so the rows come in pairs in rising order of
    // generation.
    all["generation"] = none["generation"] = std::to_string(g);
    rows += RowOf(PerGroupColumns(), all) + RowOf(PerGroupColumns(), none);
  }
  const std::string csv = ScratchPath("groups.csv");
  WriteText(csv, rows);
  const std::string png = ScratchPath("groups.png");
  const CliResult r = RunCli({"plot", csv, "--output", png, "--width", "800", "--height", "400"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const QImage image(QString::fromStdString(png));
  // The cells span x 62 to 668 and y 26 to 356 (group 1 above group 0).
  const QColor bottom = image.pixelColor(365, 300), top = image.pixelColor(365, 80);
  // Column 365 is the middle of 62 to 668. The groups meet at row 191, so row 300 lies in group 0
  // and row 80 in group 1. A share of 1 is yellow and a share of 0 a dark violet.
  EXPECT_TRUE(bottom.red() > 200 && bottom.green() > 200 && bottom.blue() < 100) << bottom.name().toStdString();
  EXPECT_TRUE(top.red() < 100 && top.green() < 50 && top.blue() > 60) << top.name().toStdString();
  // Payoffs of 9 and 12 lie outside 0 to 1, so this also shows that another column need not be a
  // share.
  const CliResult payoff = RunCli({"plot", csv, "--output", ScratchPath("payoff.svg"), "--column", "avg_payoff"});
  EXPECT_EQ(payoff.exitCode, 0) << payoff.err;
  const CliResult bad = RunCli({"plot", csv, "--output", png, "--column", "wealth"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("--column wealth"), std::string::npos) << bad.err;
}

// Runs vantorel-cli through the shell with files limited to `kilobytes`, as on a full disk.
int RunLimited(int kilobytes, const std::vector<std::string>& args) {
  // A write past the limit raises SIGXFSZ, which would kill the program. Ignored signals stay
  // ignored across exec, so the write returns an error instead and the program's own handling is
  // tested. exec also makes the shell's exit status that of the program.
  std::string command = "ulimit -f " + std::to_string(kilobytes) + "; trap '' XFSZ; exec '" VANTOREL_CLI_PATH "'";
  // The single quotes keep spaces together. The arguments must hold no quotes, dollar signs or
  // backquotes, since two shells read this text.
  for (const std::string& a : args) command += " '" + a + "'";
  const int status = std::system(("sh -c \"" + command + "\" 2>/dev/null").c_str());
  // -1 stands for an end by signal and cannot be mistaken for an exit status, which is 0 to 255.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PlotFiles, AFailedWriteLeavesPictureAndTableAsTheyWere) {
  const std::string summary = ScratchPath("write-summary.csv");
  WriteText(summary, kTextSummary);
  // A directory of its own, so that its entries can be counted below.
  const std::string dir = ScratchPath("write-dir");
  std::filesystem::create_directories(dir);
  const std::string picture = dir + "/sweep.png", table = dir + "/means.csv";
  WriteText(picture, "old picture");
  WriteText(table, "old table");
  const std::vector<std::string> args = {
      "plot",    summary,     "--output", picture, "--table", table,          "--stat", "mean_altruist_share",
      "--param", "migration", "--by",     "tax",   "--facet", "segmentation", "--force"};
  // The table fits in 4 KB, the picture does not.
  EXPECT_NE(RunLimited(4, args), 0);
  EXPECT_EQ(ReadFile(picture), "old picture");
  // The table alone would have fitted, so finding the old one shows that it is not replaced when
  // the picture fails.
  EXPECT_EQ(ReadFile(table), "old table");
  // Exactly the picture and the table: no partly written file is left beside them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);
  // The same arguments succeed under a wide limit, so the failure above came from the limit and
  // not from the command.
  EXPECT_EQ(RunLimited(100000, args), 0);
  EXPECT_NE(ReadFile(table), "old table");
}

TEST(PlotHelp, ReachesThePlotProgram) {
  // Looks for an option of plot itself, which a general help text of the executable would not need
  // to list.
  const CliResult r = RunCli({"plot", "--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("--facet"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace vantorel::testing

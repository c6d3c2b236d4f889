// Pictures as a journal takes them: words from the column registry or the options, ticks
// at the values studied, points inside the frame, sizes on paper, PDF, several columns or
// named cases as lines, heat maps of a window of generations, small multiples.
#include <QColor>
#include <QImage>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CliProcess.h"
#include "RegistryFixtures.h"

namespace vantorel::testing {
namespace {

// Replaces the file and closes it before returning. Several tests rely on this to rewrite one
// summary, or the record beside it, between two plots.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Matches any part of the text, so "0.1" is also found inside "0.13". Ticks are therefore checked
// with HasText, which compares whole elements.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Four settings of two text columns, two replicates each, at two migration rates.
const char* kSummary =
    "task,migration,segmentation,tax,replicate,start_state,mean_altruist_share,wars\n"
    "1,0,on,on,1,11,0.2,3\n2,0,on,on,2,12,0.4,4\n3,0,on,off,1,13,0.5,5\n4,0,on,off,2,14,0.7,6\n"
    "5,0,off,on,1,15,0.1,3\n6,0,off,on,2,16,0.3,4\n7,0,off,off,1,17,0.6,5\n8,0,off,off,2,18,0.8,6\n"
    "9,0.1,on,on,1,19,0.2,3\n10,0.1,on,on,2,20,0.2,4\n11,0.1,on,off,1,21,0.5,5\n12,0.1,on,off,2,22,0.5,6\n"
    "13,0.1,off,on,1,23,0.1,3\n14,0.1,off,on,2,24,0.1,4\n15,0.1,off,off,1,25,0.6,5\n16,0.1,off,off,2,26,0.6,6\n";

// The output path must stay at index 3, where the paper size test replaces it. --force lets a test
// plot again into the same file.
Args SweepPlot(const std::string& summary, const std::string& output) {
  return {"plot", summary, "--output", output, "--stat", "mean_altruist_share", "--param", "migration", "--force"};
}

// Plots one summary repeatedly into one SVG, changing first the record beside it and then the
// options, and reads the words back from the text of the picture.
TEST(PlotWords, AxesAndLegendsAreTitledFromTheRegistryUnlessTheOptionsSayOtherwise) {
  const std::string summary = ScratchPath("words.csv");
  WriteText(summary, kSummary);
  const std::string svg = ScratchPath("words.svg");
  // Without a record the window is not known.
  CliResult r = RunCli(Appended(SweepPlot(summary, svg), {"--by", "tax,segmentation"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::string text = ReadFile(svg);
  EXPECT_TRUE(Has(text, "Altruist share, mean over the window")) << "y axis";
  EXPECT_TRUE(Has(text, "Probability per member and generation of a migration attempt, m")) << "x axis";
  EXPECT_TRUE(Has(text, "Tax off, Segmentation on")) << "a line of two --by columns";
  // The raw column name must not appear anywhere once the registry has a title for it.
  EXPECT_FALSE(Has(text, "mean_altruist_share"));

  // The record beside the summary gives the window: generations 2,000 to 10,000.
  WriteText(summary + ".toml", "generations = 10001\nburn-in = 2000\n");
  // Generations count from 0, so 10001 of them end at 10,000, and a burn-in of 2000 makes 2,000
  // the first one averaged. --where holds segmentation fixed because it is no longer in --by.
  r = RunCli(Appended(SweepPlot(summary, svg), {"--by", "tax", "--where", "segmentation=on"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(ReadFile(svg), "Altruist share, mean over generations 2,000\u201310,000"));
  // The record now states its window directly, and the title must follow it: 3,000 to 4,000 and no
  // longer the range up to the last generation.
  WriteText(summary + ".toml", "generations = 10001\nwindow = \"3000:4000\"\n");
  ASSERT_EQ(RunCli(Appended(SweepPlot(summary, svg), {"--by", "tax", "--where", "segmentation=on"})).exitCode, 0);
  EXPECT_TRUE(Has(ReadFile(svg), "generations 3,000\u20134,000"));

  // The label is given for tax=on alone, so the loop below expects "with tax" beside the
  // registry's "Tax off".
  r = RunCli(Appended(SweepPlot(summary, svg), {"--by", "tax", "--where", "segmentation=on", "--title", "Figure one",
                                                "--xlabel", "Migration m", "--ylabel", "Share of altruists",
                                                "--legend-title", "Institutions", "--label", "tax=on:with tax"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  text = ReadFile(svg);
  for (const char* words : {"Figure one", "Migration m", "Share of altruists", "Institutions", "with tax", "Tax off"}) {
    EXPECT_TRUE(Has(text, words)) << words;
  }
  // --ylabel replaces the whole axis title, window included, instead of being put in front of it.
  EXPECT_FALSE(Has(text, "mean over generations"));
  EXPECT_FALSE(Has(text, "Tax on"));

  // A label with neither a value nor a text is refused, with the expected form in the message.
  const CliResult bad = RunCli(Appended(SweepPlot(summary, svg), {"--by", "tax,segmentation", "--label", "tax"}));
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_TRUE(Has(bad.err, "--label tax: must be COLUMN=VALUE:TEXT")) << bad.err;
}

// The text of an SVG's <text> elements, each one.
std::vector<std::string> SvgTexts(const std::string& svg) {
  std::vector<std::string> texts;
  // Searching again from at + 1 steps past the tag just found, so the loop ends after the last
  // one.
  for (size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
    const size_t start = svg.find('>', at) + 1;
    std::string t = svg.substr(start, svg.find("</text>", start) - start);
    // Trims both ends. For a text of blanks alone the first erase removes everything, and the
    // second starts at npos + 1, which is 0, and does nothing.
    t.erase(0, t.find_first_not_of(" \n\t"));
    t.erase(t.find_last_not_of(" \n\t") + 1);
    texts.push_back(t);
  }
  return texts;
}

// Compares the whole element: "0.1" is not found in a picture whose tick is "0.13".
bool HasText(const std::vector<std::string>& texts, const std::string& t) {
  return std::find(texts.begin(), texts.end(), t) != texts.end();
}

TEST(PlotTicks, FewStudiedValuesAreTheTicksAndManyGetRoundSteps) {
  const std::string few = ScratchPath("few-values.csv");
  // Three studied values at uneven distances, so ticks at the values cannot be confused with ticks
  // at equal steps.
  WriteText(few,
            "task,migration,replicate,mean_altruist_share\n1,0.05,1,0.5\n2,0.05,2,0.6\n3,0.13,1,0.4\n4,0.13,2,0.5\n"
            "5,0.3,1,0.2\n6,0.3,2,0.3\n");
  const std::string svg = ScratchPath("few-values.svg");
  ASSERT_EQ(RunCli(SweepPlot(few, svg)).exitCode, 0);
  std::vector<std::string> texts = SvgTexts(ReadFile(svg));
  for (const char* tick : {"0.05", "0.13", "0.3"}) EXPECT_TRUE(HasText(texts, tick)) << tick;
  EXPECT_FALSE(HasText(texts, "0.1")) << "a round tick between the studied values";
  // The share axis: round ticks from 0 to 1, each with one decimal.
  for (const char* tick : {"0.0", "0.2", "1.0"}) EXPECT_TRUE(HasText(texts, tick)) << tick;

  std::string rows = "task,migration,replicate,mean_altruist_share\n";
  for (int i = 0; i < 12; ++i) {
    // Builds migration rates from 0.00 to 0.11: i = 5 gives "0.05" and i = 11 gives "0.11". One
    // replicate each is enough, as the ticks alone are checked.
    rows += std::to_string(i + 1) + ",0." + (i < 10 ? "0" : "") + std::to_string(i) + ",1,0.5\n";
  }
  const std::string many = ScratchPath("many-values.csv");
  WriteText(many, rows);
  ASSERT_EQ(RunCli(SweepPlot(many, svg)).exitCode, 0);
  texts = SvgTexts(ReadFile(svg));
  EXPECT_TRUE(HasText(texts, "0.05")) << "round steps";
  // 0.11 is studied but falls on no round step, so its absence shows that the twelve values are
  // not used as ticks.
  EXPECT_FALSE(HasText(texts, "0.11")) << "not every studied value";
}

// Two migration rates, two replicates each: `low` and `high` at the first, their mean at
// the second, of the columns named.
std::string StatisticSummary(const std::vector<std::string>& stats, const std::vector<std::string>& low,
                             const std::vector<std::string>& high) {
  // Writes `low` and `high` as replicates 1 and 2 at migration 0, and the same two again at 0.1,
  // so both points have one mean and one error. `low` and `high` must hold a value for each name
  // in `stats`, in the same order.
  std::string text = "task,migration,replicate";
  for (const std::string& stat : stats) text += "," + stat;
  text += "\n";
  const std::vector<std::vector<std::string>> rows = {low, high, low, high};
  for (size_t i = 0; i < rows.size(); ++i) {
    // The row number gives the three settings: i = 0 writes "1,0,1" and i = 3 writes "4,0.1,2".
    text += std::to_string(i + 1) + (i < 2 ? ",0," : ",0.1,") + std::to_string(i % 2 + 1);
    for (const std::string& value : rows[i]) text += "," + value;
    text += "\n";
  }
  return text;
}

// For two replicates the standard error is half their difference, so the mean plus and minus one
// error runs exactly from low to high. For the payoff that is 2.5 and 0.4, or 2.1 to 2.9, and the
// expected ticks lie within that range.
TEST(PlotAxes, ValueAxesFollowWhatTheStatisticIs) {
  struct Case {
    std::string stat, low, high;
    std::vector<std::string> ticks, notTicks;
  };
  // `ticks` must appear and `notTicks` must not. The second list catches an axis of 0 to 1 given
  // to a statistic that is not a share, even where some of the ticks would agree.
  const std::vector<Case> cases = {
      {"mean_altruist_share", "0.4", "0.6", {"0.0", "0.2", "1.0"}, {}},
      // A standard deviation of a share lies near 0: its own range from 0, not 0 to 1.
      {"sd_altruist_share", "0.01", "0.05", {"0.00", "0.01", "0.05"}, {"1.0", "0.2"}},
      {"corr_altruists_tax_rate", "0.1", "0.3", {"-1.0", "-0.5", "1.0"}, {}},
      {"altruist_episodes", "10", "40", {"0", "20", "40"}, {"1.0"}},
      // A payoff from 2 to 3: its range, not an empty panel of 0 to 1.
      {"groups_mean_avg_payoff", "2.1", "2.9", {"2.2", "2.4", "2.8"}, {"0.0", "1.0"}},
      {"groups_sd_altruist_share", "0.1", "0.3", {"0.0", "0.1", "0.3"}, {"1.0"}},
  };
  const std::string summary = ScratchPath("axes.csv");
  const std::string svg = ScratchPath("axes.svg");
  for (const Case& c : cases) {
    WriteText(summary, StatisticSummary({c.stat}, {c.low}, {c.high}));
    const CliResult r = RunCli({"plot", summary, "--output", svg, "--stat", c.stat, "--param", "migration", "--force"});
    ASSERT_EQ(r.exitCode, 0) << c.stat << ": " << r.err;
    const std::vector<std::string> texts = SvgTexts(ReadFile(svg));
    for (const std::string& tick : c.ticks) EXPECT_TRUE(HasText(texts, tick)) << c.stat << " tick " << tick;
    for (const std::string& tick : c.notTicks) EXPECT_FALSE(HasText(texts, tick)) << c.stat << " tick " << tick;
  }
}

TEST(PlotAxes, StatisticsOfOnesOwnNameTheirWindow) {
  const std::string summary = ScratchPath("own-window.csv");
  // Three statistics in one file, so all three are plotted beside the same record and differ in
  // nothing but what the registry says of them.
  WriteText(summary, StatisticSummary({"max_altruist_share", "groups_mean_avg_payoff", "first_majority_generation"},
                                      {"0.4", "2.1", "10"}, {"0.6", "2.9", "20"}));
  WriteText(summary + ".toml", "generations = 10001\nwindow = \"3000:4000\"\n");
  const std::string svg = ScratchPath("own-window.svg");
  struct Case {
    std::string stat, title;
  };
  const Case cases[] = {
      {"max_altruist_share", "Maximum of altruist share, generations 3,000\u20134,000"},
      {"groups_mean_avg_payoff", "Mean of avg payoff across groups, mean over generations 3,000\u20134,000"},
      // A first generation of the whole run, burn-in included, has no window.
      {"first_majority_generation", "First generation with altruist share above 0.5"},
  };
  for (const Case& c : cases) {
    const CliResult r = RunCli({"plot", summary, "--output", svg, "--stat", c.stat, "--param", "migration", "--force",
                                "--width", "1600", "--height", "900"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string text = ReadFile(svg);
    EXPECT_TRUE(Has(text, c.title)) << c.stat;
    // Compares two truth values: the sweep's window must be in the picture exactly when the
    // expected title has it, so a window wrongly added to the first passage fails too.
    EXPECT_EQ(Has(text, "generations 3,000"), Has(c.title, "generations 3,000")) << c.stat << ": the sweep's window";
  }
  // A window of its own, which its title names, not the sweep's: known from the record of
  // the sweep that wrote it.
  const std::string own = ScratchPath("own-window-sweep.csv");
  // A real sweep with two windows to confuse: its burn-in of 5 starts one, and the statistic names
  // 10 to 20 for itself.
  ASSERT_EQ(RunCli({"sweep", "--agents", "40", "--groups", "4", "--generations", "30", "--burn-in", "5", "--migration",
                    "0,0.2", "--statistic", "max(altruist_share) over 10:20", "--output", own})
                .exitCode,
            0);
  for (const std::string interval : {"se", "ci"}) {
    const CliResult r = RunCli({"plot", own, "--output", svg, "--stat", "max_altruist_share_from_10_to_20", "--param",
                                "migration", "--interval", interval, "--force", "--width", "1600", "--height", "900"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string text = ReadFile(svg);
    EXPECT_TRUE(Has(text, "Maximum of altruist share, generations 10 to 20")) << interval;
    // "generations 5" would be the start of the sweep's own window, the one that must not be used
    // here.
    EXPECT_FALSE(Has(text, "generations 5")) << interval;
  }
}

// Runs that never reached the level count as later than those that did, so the median can be known
// even when a mean cannot.
TEST(PlotCensoring, AFirstPassageIsTheMedianOverEveryReplicate) {
  // Four replicates at each migration rate; an empty cell never reached it. At 0.1 half
  // did (the mean of those that did would be 20); at 0.2 fewer than half.
  const std::string body =
      "1,1000,0,1,10\n2,1000,0,2,20\n3,1000,0,3,30\n4,1000,0,4,40\n"
      "5,1000,0.1,1,10\n6,1000,0.1,2,\n7,1000,0.1,3,30\n8,1000,0.1,4,\n"
      "9,1000,0.2,1,50\n10,1000,0.2,2,\n11,1000,0.2,3,\n12,1000,0.2,4,\n";
  const std::string summary = ScratchPath("passage.csv");
  const std::string svg = ScratchPath("passage.svg"), table = ScratchPath("passage-table.csv");
  // The same numbers under two names, so the treatment must not hang on one particular column.
  for (const std::string stat : {"first_majority_generation", "first_reach_altruist_share_0.9"}) {
    WriteText(summary, "task,generations,migration,replicate," + stat + "\n" + body);
    const Args plot = {"plot", summary, "--output", svg, "--stat", stat, "--param", "migration", "--force"};
    const CliResult r = RunCli(Appended(plot, {"--table", table}));
    ASSERT_EQ(r.exitCode, 0) << stat << ": " << r.err;
    // At 0 the times 10, 20, 30 and 40 have median 25. At 0.1 exactly half the runs arrived, and
    // the median is the later of their times, 30. At 0.2 one of four arrived, so the median is
    // unknown and its cell is empty, but the row stays in the table.
    EXPECT_EQ(Lines(ReadFile(table)),
              (std::vector<std::string>{"migration,median,reached,runs", "0,25,4,4", "0.1,30,2,4", "0.2,,1,4"}))
        << stat;
    const std::string text = ReadFile(svg);
    // The open marker belongs to the point at 0.1, where two of four arrived. The point left out
    // is the one at 0.2.
    for (const char* words : {"Median over the replicates (runs that never reached count as later than their end)",
                              "Open marker: not every replicate reached it",
                              "1 point left out: fewer than half the replicates reached it"}) {
      EXPECT_TRUE(Has(text, words)) << stat << ": " << words;
    }
    EXPECT_FALSE(Has(text, "Mean over the replicates")) << stat;
    EXPECT_FALSE(Has(text, "standard error")) << stat;
    // The median has no band to draw.
    const CliResult ci = RunCli(Appended(plot, {"--interval", "ci"}));
    // Asking for an interval is refused, not silently ignored.
    EXPECT_EQ(ci.exitCode, 2) << stat;
    EXPECT_TRUE(Has(ci.err, "--interval ci: " + stat + " is a first passage")) << ci.err;
  }
}

// Counts saturated blue alone, so the blended pixels at the rim of a marker are left out of the
// measurements below.
bool IsBlue(QColor c) { return c.blue() > 200 && c.red() < 80 && c.green() < 80; }

TEST(PlotFrame, MarkersAtTheEndsOfBothAxesAreWhole) {
  // Every point at a share of 1, the highest; the two ends of the x axis.
  const std::string summary = ScratchPath("top.csv");
  WriteText(summary, "task,migration,replicate,mean_altruist_share\n1,0,1,1\n2,0,2,1\n3,0.2,1,1\n4,0.2,2,1\n");
  const std::string png = ScratchPath("top.png");
  const CliResult r =
      RunCli(Appended(SweepPlot(summary, png), {"--width", "800", "--height", "500", "--font-size", "18"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const QImage image(QString::fromStdString(png));
  // The blue of the line and its markers above the legend.
  int left = image.width(), top = image.height(), bottom = -1;
  // The upper 375 of 500 rows, which keeps the blue sample in the legend from stretching the box.
  for (int y = 0; y < image.height() * 3 / 4; ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (!IsBlue(image.pixelColor(x, y))) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // `bottom` is still -1 if no blue pixel was found, and the differences below would then mean
  // nothing.
  ASSERT_GE(bottom, 0);
  // Markers of 14 pixels on a line of 4: whole discs reach well above and below the line.
  EXPECT_GE(bottom - top + 1, 11) << "a marker cut at the top";
  // The disc's top row is centred on the marker, half a disc right of its leftmost pixel.
  int first = -1, last = -1;
  // Looks near the top of the leftmost marker, where the line, half a disc lower, adds no blue.
  // `first` and `last` are the ends of the disc in that row.
  for (int x = left; x < left + 30; ++x) {
    if (IsBlue(image.pixelColor(x, top + 1))) {
      if (first < 0) first = x;
      last = x;
    }
  }
  ASSERT_GE(first, 0);
  // In a whole disc of 14 pixels the centre is about 7 right of the left edge. If the frame cut
  // the disc in half, the left edge would be the centre column and the difference near 0.
  EXPECT_GE((first + last) / 2 - left, 4) << "a marker cut at the left";
}

TEST(PlotSize, OnPaperAtADpiInPngSvgAndPdf) {
  const std::string summary = ScratchPath("paper.csv");
  WriteText(summary, kSummary);
  // The empty output only holds the place at index 3.
  const Args plot = Appended(SweepPlot(summary, ""), {"--by", "tax", "--facet", "segmentation"});
  // Copies the common arguments, adds those of the case and then sets the output, so one plot can
  // be written in several formats.
  const auto at = [&](const std::string& output, const Args& more) {
    Args args = Appended(plot, more);
    args[3] = output;
    return RunCli(args);
  };
  const std::string png = ScratchPath("paper.png");
  CliResult r = at(png, {"--size", "170x100mm", "--dpi", "200", "--font-size", "8"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const QImage image(QString::fromStdString(png));
  // 170 / 25.4 x 200 is 1338.6 and 100 / 25.4 x 200 is 787.4, each rounded to the nearest pixel.
  EXPECT_EQ(image.size(), QSize(1339, 787));  // 170 and 100 mm at 200 dpi
  // The resolution must be stored in the file too, or a program placing the picture would not know
  // its size on paper. 200 dots per inch are about 7874 per metre.
  EXPECT_NEAR(image.dotsPerMeterX(), 200 / 0.0254, 1);

  const std::string pdf = ScratchPath("paper.pdf");
  r = at(pdf, {"--size", "17x10cm", "--dpi", "200", "--font-size", "8"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string bytes = ReadFile(pdf);
  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
  // A page of 17 x 10 cm: 481.9 x 283.5 points, to the whole point.
  EXPECT_TRUE(Has(bytes, "/MediaBox [0 0 482.")) << "the page's size";
  EXPECT_FALSE(Has(bytes, "/Subtype /Image")) << "drawn as vectors, no picture inside";

  const std::string svg = ScratchPath("paper.svg");
  r = at(svg, {"--size", "3.5x2.5in", "--font-size", "6"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // 3.5 x 25.4 is 88.9: a size in inches is written in millimetres.
  EXPECT_TRUE(Has(ReadFile(svg), "88.9mm")) << "3.5 inches wide";

  struct Refusal {
    Args more;
    std::string mentions;
  };
  // The smallest size fails at any accepted resolution, since 1 mm is about 94 dots even at 2400
  // dpi. In the last case size and font are each allowed, but the text leaves too little room for
  // the plot.
  const std::vector<Refusal> refusals = {
      {{"--size", "170x100"}, "--size 170x100: must be WIDTHxHEIGHT with a unit"},
      {{"--size", "170x100mm", "--width", "800"}, "--size and --width/--height: give one"},
      {{"--size", "1x1mm"}, "each side must be from 100 to 20000"},
      {{"--dpi", "10"}, "--dpi 10: must be from 50 to 2400"},
      {{"--font-size", "100"}, "--font-size 100: must be from 4 to 72"},
      {{"--size", "80x60mm", "--font-size", "30"}, "a smaller --font-size"},
  };
  const std::string refused = ScratchPath("refused.pdf");
  for (const Refusal& c : refusals) {
    r = at(refused, c.more);
    EXPECT_EQ(r.exitCode, 2) << c.mentions;
    EXPECT_TRUE(Has(r.err, c.mentions)) << r.err;
    EXPECT_FALSE(std::filesystem::exists(refused)) << c.mentions;
  }
}

// A case names a combination of settings. Here the rows with just one of the two institutions
// belong to no case and are left out.
TEST(PlotCases, NamedCasesAreLinesInTheOrderGivenAndRowsInTwoAreRefused) {
  const std::string summary = ScratchPath("cases.csv");
  WriteText(summary, kSummary);
  const std::string svg = ScratchPath("cases.svg"), table = ScratchPath("cases-table.csv");
  const CliResult r = RunCli(Appended(SweepPlot(summary, svg), {"--case", "Both:segmentation=on,tax=on", "--case",
                                                                "Neither:segmentation=off,tax=off", "--table", table}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto rows = Lines(ReadFile(table));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], "case,migration,mean,std_error,rows");
  // Both has 0.2 and 0.4 at migration 0, and Neither has 0.6 and 0.8. Only the start of the row is
  // compared, as a mean may be printed with a trailing rounding digit.
  EXPECT_EQ(rows[1].substr(0, 10), "Both,0,0.3");
  EXPECT_EQ(rows[3].substr(0, 13), "Neither,0,0.7");
  const std::string text = ReadFile(svg);
  EXPECT_TRUE(Has(text, "Both") && Has(text, "Neither"));

  struct Refusal {
    Args more;
    std::string mentions;
  };
  // In the first refusal the first data row has both institutions on and so fits both cases. In
  // the last, segmentation is fixed but tax still takes two values, which one line would average
  // together.
  const std::vector<Refusal> refusals = {
      {{"--case", "on:segmentation=on", "--case", "taxed:tax=on"}, "line 2 is in two cases, on and taxed"},
      {{"--case", "segmentation=on"}, "--case segmentation=on: must be NAME:COLUMN=VALUE"},
      {{"--case", "a:segmentation=on,tax=on", "--case", "a:tax=off"}, "the name a is given to two cases"},
      {{"--case", "a:colour=red"}, "no column colour"},
      {{"--case", "a:segmentation=maybe"}, "no row is in any --case"},
      {{"--case", "a:segmentation=on"}, "column tax varies"},
  };
  for (const Refusal& c : refusals) {
    const CliResult refused = RunCli(Appended(SweepPlot(summary, ScratchPath("refused-case.svg")), c.more));
    EXPECT_EQ(refused.exitCode, 2) << c.mentions;
    EXPECT_TRUE(Has(refused.err, c.mentions)) << refused.err;
  }
}

// Uses the same --case option as plot, here with summarize, whose table goes to stdout.
TEST(SummarizeCases, NamedCasesAreRowsAndCanBeContrasted) {
  const std::string summary = ScratchPath("summarize-cases.csv");
  WriteText(summary, kSummary);
  const Args args = {"summarize", summary,
                     "--stat",    "mean_altruist_share",
                     "--by",      "migration",
                     "--case",    "Seg only:segmentation=on,tax=off",
                     "--case",    "Both:segmentation=on,tax=on"};
  CliResult r = RunCli(args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto rows = Lines(r.out);
  // Two cases at two migration rates, and the header.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].substr(0, 20), "case,migration,rows,");
  // Seg only comes first because it was given first, although Both would sort before it.
  EXPECT_EQ(rows[1].substr(0, 22), "Seg only,0,2,2,0.6,0.1");
  EXPECT_EQ(rows[3].substr(0, 14), "Both,0,2,2,0.3");

  r = RunCli(Appended(args, {"--compact", "--format", "markdown"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(Lines(r.out)[0], "| Case |")) << r.out;

  // Both minus segmentation only, at each migration rate.
  r = RunCli(Appended(args, {"--contrast", "case=Seg only:Both"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  rows = Lines(r.out);
  // The contrast joins the two cases into one row for each migration rate.
  ASSERT_EQ(rows.size(), 3u);
  const auto f = Fields(rows[1]);
  EXPECT_EQ(f[0], "0");
  // At migration 0, Both has mean 0.3 and Seg only 0.6. The first name is the one subtracted,
  // hence the minus sign.
  EXPECT_NEAR(std::stod(f[3]), -0.3, 1e-12);
}

// Per-group rows of one run: group 0's tax rate is `high`, group 1's 0, at generations
// `first` to `last`.
std::string GroupRows(int first, int last, const std::string& high) {
  // Columns not set in the maps are left to RowOf, which has to give group 0 its number and group
  // 1 a tax rate of 0. If `first` is greater than `last`, the result is the header alone.
  std::map<std::string, std::string> groupZero{{"run", "1"}, {"size", "20"}, {"altruists", "20"}, {"seg_level", "0.5"}};
  std::map<std::string, std::string> groupOne{{"run", "1"}, {"group", "1"}, {"size", "20"}, {"seg_level", "0.5"}};
  groupZero["tax_rate"] = high;
  groupZero["avg_payoff"] = "12";
  groupOne["avg_payoff"] = "9";
  std::string rows = HeaderOf(PerGroupColumns());
  for (int g = first; g <= last; ++g) {
    groupZero["generation"] = groupOne["generation"] = std::to_string(g);
    rows += RowOf(PerGroupColumns(), groupZero) + RowOf(PerGroupColumns(), groupOne);
  }
  return rows;
}

TEST(PlotGroups, AHeatMapDrawsTheGenerationsOfItsWindowOnly) {
  const std::string cut = ScratchPath("cut-groups.csv");
  // The file starts at generation 9000, so an axis counted from 0 would squeeze the twenty
  // generations into a sliver at the right.
  WriteText(cut, GroupRows(9000, 9019, "0.3"));
  const std::string png = ScratchPath("cut-groups.png"), svg = ScratchPath("cut-groups.svg");
  const Args size = {"--width", "800", "--height", "400", "--force"};
  ASSERT_EQ(RunCli(Appended({"plot", cut, "--output", png}, size)).exitCode, 0);
  const QImage image(QString::fromStdString(png));
  // The cells span x 62 to 668: the file's first generation is at the left, not a gap.
  for (int x : {70, 365, 660}) {
    // This grey marks a place without cells. Row 300 lies in group 0, and the columns are near the
    // left end, in the middle and near the right end.
    EXPECT_NE(image.pixelColor(x, 300), QColor(225, 225, 225)) << x;
  }
  ASSERT_EQ(RunCli(Appended({"plot", cut, "--output", svg}, size)).exitCode, 0);
  std::vector<std::string> texts = SvgTexts(ReadFile(svg));
  EXPECT_TRUE(HasText(texts, "9000"));
  EXPECT_FALSE(HasText(texts, "2000"));

  const std::string whole = ScratchPath("whole-groups.csv");
  WriteText(whole, GroupRows(0, 99, "0.3"));
  // Ten of the hundred generations are asked for. The labels 48 and 62 below would show an axis
  // wider than the window.
  ASSERT_EQ(RunCli(Appended({"plot", whole, "--output", svg, "--from", "50", "--to", "59"}, size)).exitCode, 0);
  texts = SvgTexts(ReadFile(svg));
  EXPECT_TRUE(HasText(texts, "50"));
  EXPECT_FALSE(HasText(texts, "48"));
  EXPECT_FALSE(HasText(texts, "62"));
}

TEST(PlotGroups, AColourRangeSpreadsTheScaleOverTheValuesShown) {
  const std::string csv = ScratchPath("tax-groups.csv");
  WriteText(csv, GroupRows(0, 9, "0.3"));
  const std::string png = ScratchPath("tax-groups.png");
  const Args plot = {"plot",    csv,   "--output", png,   "--column", "tax_rate",
                     "--width", "800", "--height", "400", "--force"};
  // Reads the file again at each call, so it gives the colour of the latest plot. The pixel is in
  // the half of group 0, whose tax rate is 0.3.
  const auto bottom = [&] { return QImage(QString::fromStdString(png)).pixelColor(365, 300); };
  ASSERT_EQ(RunCli(plot).exitCode, 0);
  EXPECT_LT(bottom().red(), 100) << "0.3 of 0 to 1: the blue part of the scale";
  // The data run from 0 to 0.3, so both ranges give the same scale and put group 0 at its top.
  for (const char* range : {"auto", "0:0.3"}) {
    ASSERT_EQ(RunCli(Appended(plot, {"--range", range})).exitCode, 0) << range;
    EXPECT_TRUE(bottom().red() > 200 && bottom().green() > 200) << range << ": the top of the scale, yellow";
  }
  struct Refusal {
    Args args;
    std::string mentions;
  };
  // The file ends at generation 9, so a window from 50 is well formed but holds no row.
  const std::vector<Refusal> refusals = {
      {Appended(plot, {"--range", "1:0"}), "--range 1:0: HIGH must be greater than LOW"},
      {Appended(plot, {"--range", "high"}), "--range high: must be auto or LOW:HIGH"},
      {Appended(plot, {"--from", "5", "--to", "3"}), "the window ends before it starts"},
      {Appended(plot, {"--from", "50"}), "no row lies in the generations of --from and --to"},
      {Appended(plot, {"--layout", "overlay"}), "--layout overlay does not apply to per-group rows"},
  };
  for (const Refusal& c : refusals) {
    const CliResult r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.mentions;
    EXPECT_TRUE(Has(r.err, c.mentions)) << r.err;
  }
}

TEST(PlotGroups, SmallMultiplesGiveEachGroupAPanel) {
  const std::string csv = ScratchPath("lines-groups.csv");
  WriteText(csv, GroupRows(0, 30, "0.3"));
  const std::string svg = ScratchPath("lines-groups.svg");
  // With --from alone the window runs to the last generation in the file, 30.
  const CliResult r = RunCli({"plot", csv, "--output", svg, "--layout", "lines", "--from", "10"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> texts = SvgTexts(ReadFile(svg));
  EXPECT_TRUE(HasText(texts, "Group 0") && HasText(texts, "Group 1"));
  // One panel for each group present, with no empty ones to fill up a grid.
  EXPECT_FALSE(HasText(texts, "Group 2"));
  EXPECT_TRUE(HasText(texts, "Altruist share of each group"));
  for (const char* tick : {"0.0", "0.5", "1.0"}) EXPECT_TRUE(HasText(texts, tick)) << "a share's axis: " << tick;
  // Payoffs of 9 and 12 on an axis of their own.
  ASSERT_EQ(RunCli({"plot", csv, "--output", svg, "--layout", "lines", "--column", "avg_payoff", "--force"}).exitCode,
            0);
  const std::vector<std::string> payoffs = SvgTexts(ReadFile(svg));
  for (const char* tick : {"9", "10", "12"}) EXPECT_TRUE(HasText(payoffs, tick)) << "a payoff's axis: " << tick;
  // 0.5 was a tick on the axis of shares above, so its absence shows that the payoff does not
  // reuse that axis.
  EXPECT_FALSE(HasText(payoffs, "0.5"));
  const std::string population = ScratchPath("lines-population.csv");
  // Valid population rows, so the refusal is due to the layout: these rows describe a whole run
  // and have no groups to give panels to.
  WriteText(population, PopulationFile({{{"run", "1"}, {"altruist_share", "0.5"}},
                                        {{"run", "1"}, {"generation", "1"}, {"altruist_share", "0.5"}}}));
  const CliResult refused = RunCli({"plot", population, "--output", svg, "--layout", "lines", "--force"});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_TRUE(Has(refused.err, "--layout lines does not apply to population rows")) << refused.err;
}

}  // namespace
}  // namespace vantorel::testing

// `sweep --statistic` through the real executable: the columns equal what the per-group
// trajectories give by hand; they are part of the experiment (record, --config, --resume,
// merge) and are read by name by summarize; bad expressions are refused before anything runs.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CliProcess.h"
#include "RegistryFixtures.h"

namespace vantorel::testing {
namespace {

// Four groups of ten, taxation on so that the groups' tax rates differ, and generations 10
// to 29 as the window.
Args Sweep(const Args& more) {
  // One grid point with two replicates gives two tasks. With 30 generations and a burn-in of 10,
  // the window is 20 generations long. `more` is added after these options.
  return Appended({"sweep", "--agents", "40", "--groups", "4", "--generations", "30", "--initial-altruists", "0.5",
                   "--mutation", "0.05", "--tax", "on", "--replicates", "2", "--burn-in", "10", "--jobs", "1"},
                  more);
}

// Option and expression alternate, so one statistic is two elements; the resuming test relies on
// this when it cuts the last one off. The expected header below lists the columns in this same
// order.
const Args kStatistics{"--statistic", "groups.corr(altruist_share, tax_rate)",
                       "--statistic", "groups.sd(altruist_share)",
                       "--statistic", "groups.mean(avg_payoff)",
                       "--statistic", "max(altruist_share)",
                       "--statistic", "first_reach(altruist_share, 0.5)"};

// The figures of the statistics above, from per-group rows, by the textbook formulas.
struct ByHand {
  // Correlation and deviation have counts of their own, because a generation in which one of them
  // is undefined is left out of its mean instead of counting as zero.
  long double corrSum = 0, sdSum = 0, payoffSum = 0;
  int corrCount = 0, sdCount = 0, generations = 0;
  // Below any share, so the first generation in the window replaces it.
  double highest = -1;
  std::optional<int> firstHalf;
};

// Collects the rows by generation first, then reduces each generation across its groups and adds
// the result to the sums. `from` is the first generation of the window, itself included; the
// caller divides the sums by their counts.
ByHand FromPerGroupRows(const std::string& path, int from) {
  // generation -> (share, tax rate, payoff) of each group with members; the population's
  // altruists and members.
  struct Generation {
    std::vector<long double> share, tax, payoff;
    // Summed apart from the group shares, since the population's share weighs groups by size. With
    // 8 altruists of 10 and 6 of 30 it is 14/40 = 0.35, while the mean of the group shares is (0.8
    // + 0.2)/2 = 0.5.
    double altruists = 0, members = 0;
  };
  // Ordered by generation, which the search for the first passage depends on.
  std::map<int, Generation> generations;
  const auto lines = Lines(ReadFile(path));
  const auto header = Fields(lines.at(0));
  const auto column = [&](const std::string& name) {
    return static_cast<size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  for (size_t i = 1; i < lines.size(); ++i) {
    const auto f = Fields(lines[i]);
    Generation& g = generations[std::stoi(f[column("generation")])];
    const double size = std::stod(f[column("size")]), altruists = std::stod(f[column("altruists")]);
    g.altruists += altruists;
    g.members += size;
    // An empty group has no share, and dividing by its size would put a NaN into the sums.
    if (size == 0) continue;
    g.share.push_back(altruists / size);
    g.tax.push_back(std::stod(f[column("tax_rate")]));
    g.payoff.push_back(std::stod(f[column("avg_payoff")]));
  }
  ByHand hand;
  for (const auto& [generation, g] : generations) {
    const double share = g.altruists / g.members;
    // A first passage covers the whole run, burn-in included.
    if (!hand.firstHalf && share >= 0.5) hand.firstHalf = generation;
    if (generation < from) continue;
    ++hand.generations;
    hand.highest = std::max(hand.highest, share);
    const auto k = static_cast<long double>(g.share.size());
    long double mx = 0, my = 0, mp = 0;
    for (size_t j = 0; j < g.share.size(); ++j) mx += g.share[j], my += g.tax[j], mp += g.payoff[j];
    mx /= k, my /= k, mp /= k;
    // Each group with members weighs the same here, whatever its size.
    hand.payoffSum += mp;
    long double xx = 0, yy = 0, xy = 0;
    for (size_t j = 0; j < g.share.size(); ++j) {
      xx += (g.share[j] - mx) * (g.share[j] - mx);
      yy += (g.tax[j] - my) * (g.tax[j] - my);
      xy += (g.share[j] - mx) * (g.tax[j] - my);
    }
    // The sample deviation divides by k - 1, so it needs two groups. Shares of 0.2, 0.4, 0.6 and
    // 0.8 have squares summing to 0.2, which gives sqrt(0.2/3), about 0.258.
    if (g.share.size() >= 2) {
      hand.sdSum += std::sqrt(xx / (k - 1));
      ++hand.sdCount;
      // When all groups have the same share or the same tax rate, the correlation would be 0/0.
      // Such a generation still counts for the deviation.
      if (xx > 0 && yy > 0) {
        hand.corrSum += xy / std::sqrt(xx * yy);
        ++hand.corrCount;
      }
    }
  }
  return hand;
}

// An absent expected value stands for a blank cell. The tolerance is absolute and leaves room only
// for rounding, as the program may add in another order or precision.
void ExpectNear(const std::string& cell, std::optional<long double> expected, const std::string& what) {
  if (!expected) {
    EXPECT_EQ(cell, "") << what;
    return;
  }
  ASSERT_FALSE(cell.empty()) << what;
  EXPECT_NEAR(std::stod(cell), static_cast<double>(*expected), 1e-14) << what;
}

TEST(OwnStatisticsCommand, TheColumnsAreWhatThePerGroupRowsGiveByHand) {
  const std::string dir = ScratchPath("own-per-group");
  const std::string out = ScratchPath("own.csv");
  // --per-group makes the task files hold a row for each group and generation, which
  // FromPerGroupRows needs.
  const CliResult r = RunCli(Appended(Sweep(kStatistics), {"--per-group", "--trajectories", dir, "--output", out}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = Lines(ReadFile(out));
  // The header and one row for each of the two replicates.
  ASSERT_EQ(lines.size(), 3u);
  // The statistics follow the fixed columns in the order given. Punctuation in an expression
  // becomes underscores, but the point of 0.5 stays.
  EXPECT_TRUE(lines[0].ends_with(SummaryHeaderLine() +
                                 ",groups_corr_altruist_share_tax_rate,"
                                 "groups_sd_altruist_share,groups_mean_avg_payoff,max_altruist_share,"
                                 "first_reach_altruist_share_0.5"))
      << lines[0];
  for (size_t i = 1; i < lines.size(); ++i) {
    auto task = Named(lines[0], lines[i]);
    const ByHand hand = FromPerGroupRows(dir + "/task-" + task["task"] + ".csv", 10);
    ASSERT_EQ(hand.generations, 20);
    // A correlation is counted only where a deviation was, so this also keeps sdCount above zero
    // for the divisions below.
    ASSERT_GT(hand.corrCount, 0) << "a fixture in which the groups' tax rates differ";
    ExpectNear(task["groups_corr_altruist_share_tax_rate"], hand.corrSum / hand.corrCount, "corr");
    ExpectNear(task["groups_sd_altruist_share"], hand.sdSum / hand.sdCount, "sd");
    ExpectNear(task["groups_mean_avg_payoff"], hand.payoffSum / hand.generations, "payoff");
    // Compared exactly: the maximum is a single quotient of counts, with no averaging to round, so
    // the cell must read back as the same double.
    EXPECT_EQ(std::stod(task["max_altruist_share"]), hand.highest);
    // A share that never reaches one half leaves the cell blank.
    EXPECT_EQ(task["first_reach_altruist_share_0.5"], hand.firstHalf ? std::to_string(*hand.firstHalf) : "");
  }

  // The record keeps them: --config runs the same sweep again, and summarize reads the
  // columns by name.
  const std::string record = ReadFile(out + ".toml");
  EXPECT_NE(record.find("statistic = [\"groups.corr(altruist_share, tax_rate)\", \"groups.sd(altruist_share)\""),
            std::string::npos)
      << record;
  const std::string again = ScratchPath("own-again.csv");
  // No --statistic is passed, so the columns can come only from the record. Two jobs in place of
  // one must not change the file.
  const CliResult rerun = RunCli({"sweep", "--config", out + ".toml", "--output", again, "--jobs", "2",
                                  "--trajectories", ScratchPath("own-again")});
  ASSERT_EQ(rerun.exitCode, 0) << rerun.err;
  EXPECT_EQ(ReadFile(again), ReadFile(out));
  const CliResult summary = RunCli({"summarize", out, "--stat", "groups_sd_altruist_share,max_altruist_share"});
  ASSERT_EQ(summary.exitCode, 0) << summary.err;
  EXPECT_NE(Lines(summary.out).at(0).find("groups_sd_altruist_share_mean"), std::string::npos) << summary.out;
}

TEST(OwnStatisticsCommand, AreOfTheExperimentWhenResumingAndMerging) {
  const std::string out = ScratchPath("own-resume.csv");
  ASSERT_EQ(RunCli(Appended(Sweep(kStatistics), {"--output", out})).exitCode, 0);
  const std::string text = ReadFile(out);
  const Args fewer(kStatistics.begin(), kStatistics.end() - 2);
  // The same five statistics with the last one moved to the front: their order is part of the
  // experiment too.
  const Args reordered = Appended({"--statistic", "first_reach(altruist_share, 0.5)"}, fewer);
  for (const Args& other : {Args{}, fewer, reordered}) {
    const CliResult r = RunCli(Appended(Sweep(other), {"--output", out, "--resume"}));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("holds the results of another experiment"), std::string::npos) << r.err;
    // The next round resumes the same file, so a refusal must leave every byte in place.
    EXPECT_EQ(ReadFile(out), text);
  }
  // The same statistics continue a cut file to the whole one.
  std::filesystem::resize_file(out, text.find('\n', text.find('\n') + 1) + 10);
  // The cut falls ten characters after the second line end: the header and the first task are
  // whole and the second task is a stump. To match `text`, the resumed sweep has to discard the
  // stump and run that task again.
  const CliResult resumed = RunCli(Appended(Sweep(kStatistics), {"--output", out, "--resume"}));
  ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
  EXPECT_EQ(ReadFile(out), text);

  // Shards with their own statistics merge into the whole sweep.
  std::vector<std::string> pieces;
  for (const std::string k : {"1", "2"}) {
    pieces.push_back(ScratchPath("own-shard-" + k + ".csv"));
    // With two tasks, each shard holds a single row.
    ASSERT_EQ(RunCli(Appended(Sweep(kStatistics), {"--shard", k + "/2", "--output", pieces.back()})).exitCode, 0);
  }
  const std::string merged = ScratchPath("own-merged.csv");
  const CliResult merge = RunCli({"merge", merged, pieces[0], pieces[1]});
  ASSERT_EQ(merge.exitCode, 0) << merge.err;
  EXPECT_EQ(ReadFile(merged), text);
}

TEST(OwnStatisticsCommand, EachTakesItsOwnWindowAndNamedOnesAreReadBack) {
  // One sweep: the mean over the sweep's window (generations 10 on), the same over a
  // window of its own and over the whole run, a difference of two reductions and a named
  // statistic; then summarize, in another process, finds every column by the record.
  const Args statistics{"--statistic", "mean(altruist_share > 0.5)",
                        "--statistic", "mean(altruist_share > 0.5) over 0:",
                        "--statistic", "mean(altruist_share > 0.5) over 20:29",
                        "--statistic", "spread = max(altruist_share) - min(altruist_share)"};
  const std::string out = ScratchPath("own-windows.csv");
  const std::string dir = ScratchPath("own-windows");
  // Without --per-group, a task's file has one row per generation for the whole population.
  const CliResult r = RunCli(Appended(Sweep(statistics), {"--trajectories", dir, "--output", out}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = Lines(ReadFile(out));
  for (size_t i = 1; i < lines.size(); ++i) {
    auto task = Named(lines[0], lines[i]);
    // The population's shares by generation, from the task's trajectory.
    const auto rows = Lines(ReadFile(dir + "/task-" + task["task"] + ".csv"));
    std::vector<double> shares;
    for (size_t k = 1; k < rows.size(); ++k) shares.push_back(std::stod(Named(rows[0], rows[k])["altruist_share"]));
    // The position in `shares` is used as the generation from here on, so there must be exactly
    // one row for each of the 30.
    ASSERT_EQ(shares.size(), 30u);
    // Both ends are included, as in the `over` clause: 20 to 29 is ten generations, and seven of
    // them above one half give 0.7. Exactly one half does not count.
    const auto majority = [&](size_t from, size_t to) {
      long double count = 0;
      for (size_t g = from; g <= to; ++g) count += shares[g] > 0.5 ? 1 : 0;
      return static_cast<double>(count / static_cast<long double>(to - from + 1));
    };
    // The cells are compared as text: the expression must reproduce the built-in column to the
    // last digit.
    EXPECT_EQ(task["mean_altruist_share_gt_0.5"], task["altruist_majority_share"]) << "the sweep's window";
    // `over 0:` has no end and so runs to the last generation, 29. The window becomes part of the
    // column's name, which keeps the three means apart.
    EXPECT_EQ(std::stod(task["mean_altruist_share_gt_0.5_from_0"]), majority(0, 29));
    EXPECT_EQ(std::stod(task["mean_altruist_share_gt_0.5_from_20_to_29"]), majority(20, 29));
    // `spread` has no window of its own, so it takes the sweep's and skips the ten generations of
    // burn-in.
    const auto [low, high] = std::minmax_element(shares.begin() + 10, shares.end());
    EXPECT_NEAR(std::stod(task["spread"]), *high - *low, 1e-15);
  }
  // A named statistic is asked for by its name alone, an unnamed one by the column name made from
  // its expression.
  const CliResult summary = RunCli({"summarize", out, "--stat", "spread,mean_altruist_share_gt_0.5_from_0"});
  ASSERT_EQ(summary.exitCode, 0) << summary.err;
  EXPECT_NE(Lines(summary.out).at(0).find("spread_mean"), std::string::npos) << summary.out;
}

TEST(OwnStatisticsCommand, BadExpressionsAreRefusedBeforeAnythingIsWritten) {
  const std::string out = ScratchPath("own-refused.csv");
  // A misspelt variable, a reduction that does not work across groups, and an expression that is
  // well formed but refused for the column name it would make.
  const std::pair<const char*, const char*> cases[] = {
      {"max(altruist_shares)", "did you mean altruist_share?"},
      {"groups.first_reach(altruist_share, 0.9)", "first_reach is not taken across groups"},
      {"mean(altruist_share)", "heads the column mean_altruist_share"},
  };
  for (const auto& [expression, message] : cases) {
    const CliResult r = RunCli(Appended(Sweep({"--statistic", expression}), {"--output", out}));
    EXPECT_EQ(r.exitCode, 2) << expression;
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << expression;
  }
  // In an experiment file, a statistic is a text or an array of them.
  const std::string config = ScratchPath("own-config.toml");
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // program reads it.
  std::ofstream(config) << "statistic = 3\n";
  const CliResult r = RunCli(Appended(Sweep({"--config", config}), {"--output", out}));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("statistic"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace vantorel::testing

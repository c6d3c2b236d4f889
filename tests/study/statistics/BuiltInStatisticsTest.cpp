// The built-in statistics against figures worked out by hand on a six-generation fixture.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Statistics.h"
#include "StatisticsTally.h"
#include "SweepWindow.h"

namespace vantorel::study {
namespace {

// Altruist shares with two majority episodes (generations 1 and 3-4), a segmentation
// level rising by 0.1 a generation and a constant tax rate.
const double kShares[] = {0.2, 0.6, 0.4, 0.8, 0.9, 0.3};

// The built-in statistics of a run, read by their columns' names.
class BuiltIn {
 public:
  explicit BuiltIn(int64_t burnIn) : tally_(Statistics(), GenerationRange{burnIn, std::nullopt}) {}
  void Begin(const PopulationPoint& start) { tally_.Begin(start); }
  void Add(int64_t generation, const PopulationPoint& point) { tally_.Add(generation, point); }
  std::optional<double> Value(const std::string& name) const {
    return tally_.Value(static_cast<size_t>(FindStatistic(name) - Statistics().data()));
  }
  std::optional<double> Value(const Statistic& statistic) const { return Value(statistic.info.name); }

 private:
  StatisticsTally tally_;
};

BuiltIn Fed(int64_t burnIn, const double* shares = kShares, int count = 6) {
  BuiltIn stats(burnIn);
  for (int g = 0; g < count; ++g) {
    PopulationPoint point{shares[g]};
    point.meanLevel[Index(Institution::Segmentation)] = 0.1 * (g + 1);
    point.meanLevel[Index(Institution::Tax)] = 0.5;
    stats.Add(g, point);
  }
  return stats;
}

struct Expected {
  int64_t burnIn;
  double mean, majority, meanSeg, sd;
  int episodes;
  std::optional<double> corrSeg;
};

TEST(BuiltInStatistics, MatchHandComputationForEachWindow) {
  // Sums of squares about the window's means, by hand: burn-in 0: shares 59/150, levels
  // 0.175, cross products 0.09; burn-in 2: 0.26, 0.05, -0.01; burn-in 4: two points
  // going opposite ways, correlation -1.
  const Expected cases[] = {
      {0, 3.2 / 6, 0.5, 0.35, std::sqrt(59.0 / 150 / 5), 2, 0.09 / std::sqrt(59.0 / 150 * 0.175)},
      {2, 0.6, 0.5, 0.45, std::sqrt(0.26 / 3), 1, -0.01 / std::sqrt(0.26 * 0.05)},
      // The window opens inside an episode: it does not count as a new one.
      {4, 0.6, 0.5, 0.55, std::sqrt(0.18), 0, -1.0},
      // The window opens with the step up from 0.4 to 0.8: one episode.
      // Shares 2/15, 7/30 and -11/30 about their mean: squares 186/900, cross -0.05.
      {3, 2.0 / 3, 2.0 / 3, 0.5, std::sqrt(186.0 / 900 / 2), 1, -0.05 / std::sqrt(186.0 / 900 * 0.02)},
  };
  for (const Expected& e : cases) {
    SCOPED_TRACE(e.burnIn);
    const BuiltIn s = Fed(e.burnIn);
    EXPECT_NEAR(*s.Value("mean_altruist_share"), e.mean, 1e-15);
    EXPECT_NEAR(*s.Value("altruist_majority_share"), e.majority, 1e-15);
    EXPECT_NEAR(*s.Value("mean_seg_level"), e.meanSeg, 1e-15);
    EXPECT_NEAR(*s.Value("mean_tax_rate"), 0.5, 1e-15);
    EXPECT_NEAR(*s.Value("sd_altruist_share"), e.sd, 1e-14);
    // The first majority is counted over the whole run, burn-in included.
    EXPECT_EQ(s.Value("first_majority_generation"), 1.0);
    EXPECT_EQ(s.Value("altruist_episodes"), e.episodes);
    ASSERT_TRUE(s.Value("corr_altruists_seg_level").has_value());
    EXPECT_NEAR(*s.Value("corr_altruists_seg_level"), *e.corrSeg, 1e-13);
    EXPECT_FALSE(s.Value("corr_altruists_tax_rate").has_value()) << "the tax rate is constant";
  }
}

TEST(BuiltInStatistics, MeansAreTheExtendedSumDividedOnce) {
  // The arithmetic summaries have always used, so that their columns stay bit for bit.
  const double shares[] = {0.1, 0.7, 0.30000000000000004, 1.0 / 3, 0.9, 2.0 / 7};
  const BuiltIn s = Fed(0, shares, 6);
  long double sum = 0;
  for (double v : shares) sum += v;
  EXPECT_EQ(*s.Value("mean_altruist_share"), static_cast<double>(sum / 6));
}

TEST(BuiltInStatistics, ShortOrFlatWindowsLeaveUndefinedFiguresEmpty) {
  const BuiltIn none(0);
  for (const Statistic& statistic : Statistics()) {
    if (statistic.reduction() != Reduction::Episodes) {
      EXPECT_FALSE(none.Value(statistic)) << statistic.info.name;
    }
  }
  EXPECT_EQ(none.Value("altruist_episodes"), 0.0);

  const BuiltIn one = Fed(5);
  EXPECT_EQ(one.Value("mean_altruist_share"), 0.3);
  EXPECT_FALSE(one.Value("sd_altruist_share"));
  EXPECT_FALSE(one.Value("corr_altruists_seg_level"));

  // A run that starts with a majority and keeps it: one episode from generation 0, a
  // constant share and so no correlations.
  const double always[] = {0.75, 0.75, 0.75};
  const BuiltIn flat = Fed(0, always, 3);
  EXPECT_EQ(flat.Value("first_majority_generation"), 0.0);
  EXPECT_EQ(flat.Value("altruist_episodes"), 1.0);
  EXPECT_EQ(flat.Value("sd_altruist_share"), 0.0);
  EXPECT_FALSE(flat.Value("corr_altruists_seg_level"));

  const double never[] = {0.5, 0.1, 0.5};
  EXPECT_FALSE(Fed(0, never, 3).Value("first_majority_generation")) << "exactly one half is no majority";
}

TEST(BuiltInStatistics, EveryInstitutionHasItsMeanFinalAndCorrelation) {
  // Institution i's level rises by 0.05 (i + 1) a generation: over generations 0 to 5 its
  // mean is 2.5 steps and its last 5 steps; its correlation with the altruist share is
  // that of the generation's number, whatever the step.
  BuiltIn stats(0);
  for (int g = 0; g < 6; ++g) {
    PopulationPoint point{kShares[g]};
    for (size_t i = 0; i < kInstitutionCount; ++i) point.meanLevel[i] = 0.05 * static_cast<double>((i + 1) * g);
    stats.Add(g, point);
  }
  const double corr = 0.09 / std::sqrt(59.0 / 150 * 0.175);
  for (size_t i = 0; i < kInstitutionCount; ++i) {
    const std::string level = kInstitutionInfo[i].levelName;
    SCOPED_TRACE(level);
    const double step = 0.05 * static_cast<double>(i + 1);
    EXPECT_NEAR(*stats.Value("mean_" + level), 2.5 * step, 1e-15);
    EXPECT_EQ(stats.Value("final_" + level), 0.05 * static_cast<double>((i + 1) * 5));
    EXPECT_NEAR(*stats.Value("corr_altruists_" + level), corr, 1e-13);
  }
}

TEST(BuiltInStatistics, FinalFiguresAreTheLastGenerationsOrTheStarts) {
  // The last generation counts whatever the burn-in.
  EXPECT_EQ(Fed(4).Value("final_altruist_share"), 0.3);
  EXPECT_EQ(Fed(4).Value("final_tax_rate"), 0.5);
  // A run of no generations reports its start as final, and no means.
  BuiltIn none(0);
  PopulationPoint start{0.25};
  start.meanLevel[Index(Institution::Tax)] = 0.75;
  none.Begin(start);
  EXPECT_EQ(none.Value("final_altruist_share"), 0.25);
  EXPECT_EQ(none.Value("final_tax_rate"), 0.75);
  EXPECT_FALSE(none.Value("mean_altruist_share"));
}

TEST(BuiltInStatistics, BurnInMustLeaveAGeneration) {
  EXPECT_FALSE(BurnInProblem(0, 0));
  EXPECT_FALSE(BurnInProblem(0, 10));
  EXPECT_FALSE(BurnInProblem(9, 10));
  EXPECT_TRUE(BurnInProblem(10, 10));
  EXPECT_TRUE(BurnInProblem(-1, 10));
}

}  // namespace
}  // namespace vantorel::study

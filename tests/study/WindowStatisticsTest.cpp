// Window statistics against figures worked out by hand on a six-generation fixture.
#include <cmath>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "WindowStatistics.h"

namespace vantorel::study {
namespace {

// Altruist shares with two majority episodes (generations 1 and 3-4), a segmentation
// level rising by 0.1 a generation and a constant tax rate.
const double kShares[] = {0.2, 0.6, 0.4, 0.8, 0.9, 0.3};

WindowStatistics Fed(int64_t burnIn, const double* shares = kShares, int count = 6) {
  WindowStatistics stats(burnIn);
  for (int g = 0; g < count; ++g) stats.Add(g, {shares[g], 0.1 * (g + 1), 0.5});
  return stats;
}

struct Expected {
  int64_t burnIn;
  double mean, majority, meanSeg, sd;
  int episodes;
  std::optional<double> corrSeg;
};

TEST(WindowStatistics, MatchHandComputationForEachWindow) {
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
    const WindowStatistics s = Fed(e.burnIn);
    EXPECT_EQ(s.WindowSize(), 6 - e.burnIn);
    EXPECT_NEAR(*s.Value(WindowStat::MeanAltruistShare), e.mean, 1e-15);
    EXPECT_NEAR(*s.Value(WindowStat::AltruistMajorityShare), e.majority, 1e-15);
    EXPECT_NEAR(*s.Value(WindowStat::MeanSegLevel), e.meanSeg, 1e-15);
    EXPECT_NEAR(*s.Value(WindowStat::MeanTaxRate), 0.5, 1e-15);
    EXPECT_NEAR(*s.Value(WindowStat::SdAltruistShare), e.sd, 1e-14);
    // The first majority is counted over the whole run, burn-in included.
    EXPECT_EQ(s.Value(WindowStat::FirstMajorityGeneration), 1.0);
    EXPECT_EQ(s.Value(WindowStat::AltruistEpisodes), e.episodes);
    ASSERT_TRUE(s.Value(WindowStat::CorrAltruistsSegLevel).has_value());
    EXPECT_NEAR(*s.Value(WindowStat::CorrAltruistsSegLevel), *e.corrSeg, 1e-13);
    EXPECT_FALSE(s.Value(WindowStat::CorrAltruistsTaxRate).has_value()) << "the tax rate is constant";
  }
}

TEST(WindowStatistics, MeansAreTheExtendedSumDividedOnce) {
  // The arithmetic summaries have always used, so that their columns stay bit for bit.
  const double shares[] = {0.1, 0.7, 0.30000000000000004, 1.0 / 3, 0.9, 2.0 / 7};
  const WindowStatistics s = Fed(0, shares, 6);
  long double sum = 0;
  for (double v : shares) sum += v;
  EXPECT_EQ(*s.Value(WindowStat::MeanAltruistShare), static_cast<double>(sum / 6));
}

TEST(WindowStatistics, ShortOrFlatWindowsLeaveUndefinedFiguresEmpty) {
  const WindowStatistics none(0);
  for (const WindowStatInfo& info : WindowStats()) {
    if (info.stat != WindowStat::AltruistEpisodes) {
      EXPECT_FALSE(none.Value(info.stat)) << info.column;
    }
  }
  EXPECT_EQ(none.Value(WindowStat::AltruistEpisodes), 0.0);

  const WindowStatistics one = Fed(5);
  EXPECT_EQ(one.Value(WindowStat::MeanAltruistShare), 0.3);
  EXPECT_FALSE(one.Value(WindowStat::SdAltruistShare));
  EXPECT_FALSE(one.Value(WindowStat::CorrAltruistsSegLevel));

  // A run that starts with a majority and keeps it: one episode from generation 0, a
  // constant share and so no correlations.
  const double always[] = {0.75, 0.75, 0.75};
  const WindowStatistics flat = Fed(0, always, 3);
  EXPECT_EQ(flat.Value(WindowStat::FirstMajorityGeneration), 0.0);
  EXPECT_EQ(flat.Value(WindowStat::AltruistEpisodes), 1.0);
  EXPECT_EQ(flat.Value(WindowStat::SdAltruistShare), 0.0);
  EXPECT_FALSE(flat.Value(WindowStat::CorrAltruistsSegLevel));

  const double never[] = {0.5, 0.1, 0.5};
  EXPECT_FALSE(Fed(0, never, 3).Value(WindowStat::FirstMajorityGeneration)) << "exactly one half is no majority";
}

TEST(WindowStatistics, BurnInMustLeaveAGeneration) {
  EXPECT_FALSE(BurnInProblem(0, 0));
  EXPECT_FALSE(BurnInProblem(0, 10));
  EXPECT_FALSE(BurnInProblem(9, 10));
  EXPECT_TRUE(BurnInProblem(10, 10));
  EXPECT_TRUE(BurnInProblem(-1, 10));
}

}  // namespace
}  // namespace vantorel::study

// Value axes from what the columns declare: fixed ends for shares and correlations, the
// values' own range for everything else, with 0 where it lies near them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SummaryColumns.h"
#include "ValueAxis.h"
#include "Statistics.h"

namespace vantorel::pictures {
namespace {

ValueSpan Span(std::vector<double> values) {
  ValueSpan span;
  for (double v : values) span.Add(v);
  return span;
}

TEST(ValueAxis, RangesFollowTheBasis) {
  struct Case {
    std::string what;
    AxisBasis basis;
    std::vector<double> values;
    double low, high, step;  // before the padding
  };
  const Case cases[] = {
      {"a share keeps 0 to 1", AxisBasis::Unit, {0.4, 0.6}, 0, 1, 0.2},
      {"a share's band below 0 widens it", AxisBasis::Unit, {-0.05, 0.6}, -0.05, 1, 0.2},
      {"nothing drawn", AxisBasis::Unit, {}, 0, 1, 0.2},
      {"a correlation keeps -1 to 1", AxisBasis::Signed, {0.1, 0.3}, -1, 1, 0.5},
      {"payoffs from 2 to 3 keep their own range", AxisBasis::Data, {2.1, 2.9}, 2.1, 2.9, 0.2},
      {"generations near 0 start at it", AxisBasis::Data, {1500, 4000}, 0, 4000, 1000},
      {"small spreads start at 0", AxisBasis::Data, {0.01, 0.05}, 0, 0.05, 0.01},
      {"negative values end at 0 when near it", AxisBasis::Data, {-3, -1}, -3, 0, 1},
      {"values on both sides of 0", AxisBasis::Data, {-1, 2}, -1, 2, 1},
      {"one value in the middle", AxisBasis::Data, {2.5}, 0, 5, 1},
      {"one value of 0", AxisBasis::Data, {0}, 0, 1, 0.2},
      {"nothing drawn on data", AxisBasis::Data, {}, 0, 1, 0.2},
  };
  for (const Case& c : cases) {
    const AxisScale padded = ScaleAxis(c.basis, Span(c.values), 5, 0.04);
    const double span = c.high - c.low;
    EXPECT_DOUBLE_EQ(padded.low, c.low - 0.04 * span) << c.what;
    EXPECT_DOUBLE_EQ(padded.high, c.high + 0.04 * span) << c.what;
    EXPECT_DOUBLE_EQ(padded.step, c.step) << c.what;
  }
}

TEST(ValueAxis, StatisticsTakeTheirBasisFromTheRegistry) {
  for (const study::Statistic& s : study::Statistics()) {
    const AxisBasis basis = StatisticBasis(s.info.name);
    EXPECT_EQ(basis, BasisOf(s.info.kind)) << s.info.name;
    const auto reduction = s.reduction();
    if (reduction == study::Reduction::Sd || reduction == study::Reduction::Var) {
      EXPECT_EQ(basis, AxisBasis::Data) << s.info.name << ": a spread lies near 0, not on 0 to 1";
    }
  }
  EXPECT_EQ(StatisticBasis("sd_altruist_share"), AxisBasis::Data);
  // A study's own statistics: a spread of a share, over the window or across groups, is
  // no share; a maximum of one is; a payoff's mean takes its values.
  EXPECT_EQ(StatisticBasis("sd_mean_tax_rate"), AxisBasis::Data);
  EXPECT_EQ(StatisticBasis("groups_sd_altruist_share"), AxisBasis::Data);
  EXPECT_EQ(StatisticBasis("max_altruist_share"), AxisBasis::Unit);
  EXPECT_EQ(StatisticBasis("groups_mean_avg_payoff"), AxisBasis::Data);
  EXPECT_EQ(StatisticBasis("groups_corr_altruist_share_tax_rate"), AxisBasis::Signed);
  EXPECT_EQ(StatisticBasis("no_such_statistic"), AxisBasis::Data);
}

}  // namespace
}  // namespace vantorel::pictures

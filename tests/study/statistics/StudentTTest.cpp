// Student's t quantiles and sample summaries against published values.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "SampleSummary.h"
#include "StudentT.h"

namespace vantorel::study {
namespace {

// Quantiles are compared with table values and then fed back through the distribution function,
// which must return the original p. The round trip is held to 1e-12, far tighter than the printed
// digits allow. Sample summaries build on the same quantiles for their confidence limits.
TEST(StudentT, QuantilesMatchPublishedTables) {
  struct Case {
    double p, df, t;
  };
  const Case cases[] = {
      {0.975, 1, 12.706204736}, {0.975, 2, 4.302652730},    {0.975, 10, 2.228138852},
      {0.975, 30, 2.042272456}, {0.975, 1000, 1.962339081}, {0.995, 5, 4.032142984},
      {0.9, 2, 1.885618083},    {0.025, 3, -3.182446305},   {0.5, 7, 0.0},
      {0.975, 1e6, 1.959966},   {0.99995, 1, 6366.197724},
  };
  for (const Case& c : cases) {
    const double t = StudentTQuantile(c.p, c.df);
    // The tolerance is relative above 1 and absolute below: about 0.0064 for t = 6366, and 1e-6
    // for the median's t = 0, where a relative one would demand equality.
    EXPECT_NEAR(t, c.t, 1e-6 * std::max(1.0, std::fabs(c.t))) << "p " << c.p << " df " << c.df;
    EXPECT_NEAR(StudentTDistribution(t, c.df), c.p, 1e-12);
  }
  // I_x(a, b) for whole a and b is a binomial tail: I_0.5(2, 3) = 11/16.
  EXPECT_NEAR(RegularizedIncompleteBeta(0.5, 2, 3), 11.0 / 16, 1e-15);
  // At p = 1 the quantile would be infinite, and 0 degrees of freedom define no distribution; both
  // give NaN.
  EXPECT_TRUE(std::isnan(StudentTQuantile(1.0, 3)));
  EXPECT_TRUE(std::isnan(StudentTQuantile(0.9, 0)));
}

TEST(SampleSummary, SmallSamples) {
  // Unsorted on purpose of the median, which is (2 + 3) / 2. The squared deviations sum to 5,
  // divided by n - 1 = 3.
  const std::vector<double> four = {4, 1, 3, 2};
  const SampleSummary s = Summarize(four);
  EXPECT_EQ(s.n, 4);
  EXPECT_DOUBLE_EQ(*s.mean, 2.5);
  EXPECT_DOUBLE_EQ(*s.sd, std::sqrt(5.0 / 3));
  EXPECT_DOUBLE_EQ(*s.se, std::sqrt(5.0 / 3) / 2);
  EXPECT_NEAR(*s.ciLow, 2.5 - 3.182446305 * std::sqrt(5.0 / 3) / 2, 1e-8);
  EXPECT_NEAR(*s.ciHigh, 2.5 + 3.182446305 * std::sqrt(5.0 / 3) / 2, 1e-8);
  EXPECT_DOUBLE_EQ(*s.median, 2.5);

  const std::vector<double> one = {7};
  const SampleSummary single = Summarize(one);
  EXPECT_EQ(single.mean, 7.0);
  EXPECT_EQ(single.median, 7.0);
  // A spread needs two values, so SD, standard error and both limits are empty.
  EXPECT_FALSE(single.sd || single.se || single.ciLow || single.ciHigh);

  const SampleSummary none = Summarize({});
  EXPECT_EQ(none.n, 0);
  EXPECT_FALSE(none.mean || none.median);
}

}  // namespace
}  // namespace vantorel::study

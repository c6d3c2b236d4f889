// The median of first passages over every run, a run that never reached counting as later
// than its end, against the Kaplan-Meier median worked out by hand.
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "FirstPassage.h"

namespace vantorel::study {
namespace {

TEST(FirstPassage, TheMedianCountsTheRunsThatNeverReachedAsLaterThanTheirEnd) {
  struct Case {
    const char* what;
    std::vector<double> reached;
    int64_t notReached;
    std::optional<double> median;
  };
  const Case cases[] = {
      {"all reached, odd", {30, 10, 20}, 0, 20},
      {"all reached, even: the middle two's mean", {40, 10, 30, 20}, 0, 25},
      {"the censored runs are the latest: odd", {50, 10, 20}, 2, 50},
      {"more than half of an even number: the middle two are reached", {10, 20, 30}, 1, 25},
      {"exactly half: the curve stays at one half, so the half's last passage", {10, 30}, 2, 30},
      {"fewer than half reached: no median, however early they were", {1, 2}, 3, std::nullopt},
      {"none reached", {}, 4, std::nullopt},
      {"no runs", {}, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    const FirstPassageSummary s = SummarizeFirstPassage(c.reached, c.notReached);
    EXPECT_EQ(s.reached, static_cast<int64_t>(c.reached.size())) << c.what;
    EXPECT_EQ(s.runs, static_cast<int64_t>(c.reached.size()) + c.notReached) << c.what;
    EXPECT_EQ(s.median, c.median) << c.what;
  }
  const FirstPassageSummary eight = SummarizeFirstPassage(std::vector<double>{5, 6, 7}, 5);
  EXPECT_EQ(ReachedText(eight), "reached 3 of 8");
  EXPECT_EQ(NoMedianText(eight), "not reached by half");
}

}  // namespace
}  // namespace vantorel::study

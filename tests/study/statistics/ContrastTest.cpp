// Holm's step-down adjustment of a contrast's p-values.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Contrast.h"

namespace vantorel::study {
namespace {

TEST(HolmAdjusted, StepsDownOverThePValuesPresent) {
  // Sorted 0.01, 0.02, 0.04 against 3, 2, 1 tests: 0.03, 0.04, 0.04 (kept monotone).
  const std::vector<std::optional<double>> p{0.04, std::nullopt, 0.01, 0.02};
  const auto holm = study::HolmAdjusted(p);
  ASSERT_EQ(holm.size(), 4u);
  EXPECT_DOUBLE_EQ(*holm[0], 0.04);
  EXPECT_FALSE(holm[1]);
  EXPECT_DOUBLE_EQ(*holm[2], 0.03);
  EXPECT_DOUBLE_EQ(*holm[3], 0.04);
  EXPECT_DOUBLE_EQ(*study::HolmAdjusted({0.6, 0.7})[0], 1.0);  // capped at 1
}

}  // namespace
}  // namespace vantorel::study

#include <gtest/gtest.h>

#include "RandomStream.h"

namespace vantorel {
namespace {

TEST(RandomStream, FirstStepsFromStateOne) {
  RandomStream rng(1);
  EXPECT_EQ(rng.NextRandom(), 48271.0 / 2147483647.0);
  EXPECT_EQ(rng.randomState, 48271);
  EXPECT_NEAR(rng.NextRandom(), 0.0850324, 1e-7);
}

TEST(RandomStream, PublishedCheckValueAfter10000Steps) {
  RandomStream rng(1);
  for (int i = 0; i < 10000; ++i) rng.NextRandom();
  EXPECT_EQ(rng.randomState, 399268537);
}

}  // namespace
}  // namespace vantorel

#include <gtest/gtest.h>

#include <cstdint>

#include "Fixtures.h"
#include "PassesForTests.h"
#include "RandomStream.h"

namespace vantorel {
namespace {

using testing::DrawsBetween;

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

// Schrage's decomposition must give the same state as the product taken in 64 bits,
// also at the ends of the state range and around the decomposition's quotient 44488.
TEST(RandomStream, StepEqualsWideProductModuloEverywhere) {
  const int32_t states[] = {1,      2,          44487,      44488,      44489,      48271,     65535,
                            127773, 1043618065, 1073741823, 1073741824, 2147483645, 2147483646};
  for (int32_t s : states) {
    RandomStream rng(s);
    const double r = rng.NextRandom();
    const int64_t expected = (int64_t{48271} * s) % 2147483647;
    EXPECT_EQ(rng.randomState, expected) << "from state " << s;
    EXPECT_GT(r, 0.0) << "from state " << s;
    EXPECT_LT(r, 1.0) << "from state " << s;
  }
}

// The fast step must equal Schrage's method for every state; bench/ walks the whole
// cycle. Here: the ends of the range, around the quotient 44488 and the fold at 2^31,
// and a million states along the cycle.
TEST(RandomStream, FastStepEqualsSchragesMethod) {
  for (int32_t s : {1, 2, 44487, 44488, 44489, 44488 * 2, 1073741823, 1073741824, 2147483645, 2147483646}) {
    EXPECT_EQ(MinimalStandardStep(s), SchrageStep(s)) << "from state " << s;
  }
  // The states whose product is just above a multiple of 2^31, where the fold carries.
  for (int64_t k = 1; k < 48271; k += 97) {
    const int32_t s = static_cast<int32_t>(((k << 31) + 48270) / 48271);
    if (s >= 2147483647) continue;
    EXPECT_EQ(MinimalStandardStep(s), SchrageStep(s)) << "from state " << s;
  }
  int32_t state = 1;
  for (int i = 0; i < 1000000; ++i) {
    const int32_t next = SchrageStep(state);
    ASSERT_EQ(MinimalStandardStep(state), next) << "from state " << state;
    state = next;
  }
}

// Philox4x32-10's published answer for a zero key and counter is the words
// 6627e8d5 e169c58d bc57ac4c 9b00dbd8; each pair of words gives one real.
TEST(RandomStream, PhiloxGivesTheKnownBlockAsTwoReals) {
  RandomStream rng = RandomStream::Philox(0, 0, 0);
  EXPECT_EQ(rng.NextRandom(), (static_cast<double>(0xe169c58d6627e8d5ull >> 11) + 0.5) * 0x1.0p-53);
  EXPECT_EQ(rng.NextRandom(), (static_cast<double>(0x9b00dbd8bc57ac4cull >> 11) + 0.5) * 0x1.0p-53);
  EXPECT_EQ(rng.State(), 2u);
}

// A stream started at any position continues exactly as the stream stepped there, and
// another key or stream number gives other numbers.
TEST(RandomStream, PhiloxPositionsAndStreamsAreIndependentOfHowTheyWereReached) {
  RandomStream walked = RandomStream::Philox(7, 42, 0);
  for (int i = 0; i < 5; ++i) walked.NextRandom();
  RandomStream started = RandomStream::Philox(7, 42, 5);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(started.NextRandom(), walked.NextRandom()) << "draw " << i;
  const double first = RandomStream::Philox(7, 42, 0).NextRandom();
  EXPECT_NE(RandomStream::Philox(7, 43, 0).NextRandom(), first);
  EXPECT_NE(RandomStream::Philox(8, 42, 0).NextRandom(), first);
  EXPECT_NE(RandomStream::Philox(7, uint64_t{42} << 32, 0).NextRandom(), first);
}

TEST(RandomStream, ResultIsStateOverModulus) {
  RandomStream rng(987654321);
  for (int i = 0; i < 1000; ++i) {
    const double r = rng.NextRandom();
    EXPECT_NEAR(r, rng.randomState / 2147483647.0, 1e-16);
  }
}

TEST(RandomStream, IndexBelowOneIsZeroAndStillTakesADraw) {
  RandomStream rng(1);
  const RandomStream before = rng;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(RandomIndex(rng, 1), 0);
  EXPECT_EQ(DrawsBetween(before, rng), 5);
}

TEST(RandomStream, IndexIsTruncatedProductOfOneDraw) {
  RandomStream rng(1);
  EXPECT_EQ(RandomIndex(rng, 20), 0);  // 0.0000225 * 20
  EXPECT_EQ(RandomIndex(rng, 20), 1);  // 0.0850324 * 20 = 1.70
  for (int32_t n : {2, 3, 7, 20, 100, 1000}) {
    RandomStream a(12345), b(12345);
    for (int i = 0; i < 2000; ++i) {
      const int32_t k = RandomIndex(a, n);
      EXPECT_EQ(k, static_cast<int32_t>(b.NextRandom() * n));
      ASSERT_GE(k, 0);
      ASSERT_LT(k, n);
    }
  }
}

TEST(WrapIndex, WrapsOnceIntoRange) {
  struct Case {
    int32_t i, n, expected;
  };
  const Case cases[] = {{5, 20, 5},   {20, 20, 0},  {39, 20, 19}, {-1, 20, 19}, {0, 20, 0},
                        {19, 20, 19}, {-20, 20, 0}, {0, 1, 0},    {1, 1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(WrapIndex(c.i, c.n), c.expected) << "WrapIndex(" << c.i << ", " << c.n << ")";
  }
}

TEST(Truncation, GoesTowardZero) {
  struct Case {
    long double x;
    int32_t expected;
  };
  const Case cases[] = {{3.9999L, 3},       {-0.5L, 0},     {-2.7L, -2},         {2.0L, 2},
                        {0.9999999999L, 0}, {-3.9999L, -3}, {199.99999999L, 199}};
  for (const Case& c : cases) EXPECT_EQ(TruncToInt(c.x), c.expected) << static_cast<double>(c.x);
}

TEST(JumpMinimalStandard, EqualsSteppingOneAtATime) {
  for (int32_t start : {1, 48271, 399268537, 2147483646}) {
    RandomStream rng(start);
    for (uint64_t k = 0; k <= 64; ++k) {
      EXPECT_EQ(JumpMinimalStandard(start, k), rng.randomState) << "start " << start << ", k " << k;
      rng.NextRandom();
    }
  }
  EXPECT_EQ(JumpMinimalStandard(1, 10000), 399268537);
}

}  // namespace
}  // namespace vantorel

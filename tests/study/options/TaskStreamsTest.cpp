// The tasks' random streams: cut from the generator's sequence by jumping ahead.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "TaskStreams.h"

namespace vantorel::study {
namespace {

// The slow but plain way to move ahead, used as the measure for the jumps. The stream is taken by
// value, so the caller's own does not move.
RandomStream Stepped(RandomStream rng, uint64_t k) {
  for (uint64_t i = 0; i < k; ++i) rng.NextRandom();
  return rng;
}

TEST(TaskStreams, JumpingAheadEqualsSteppingTheGenerator) {
  for (const RandomStream::Kind kind : {RandomStream::Kind::MinimalStandard, RandomStream::Kind::SplitMix64}) {
    // The second seed is 16 below 2^64, so the 64-bit state wraps around within the first steps
    // and the jump has to wrap in the same way.
    const uint64_t seed = kind == RandomStream::Kind::MinimalStandard ? 12345 : 0xFFFFFFFFFFFFFFF0ull;
    // Tasks count from 1 and the first starts at the seed itself, whatever the spacing; task t
    // starts t - 1 spacings later.
    const RandomStream first = TaskStream(kind, seed, 7, 1);
    EXPECT_EQ(first.State(), seed);
    EXPECT_EQ(first.kind(), kind);
    for (const uint64_t k : {0u, 1u, 2u, 3u, 10u, 97u}) {
      // Task 3 starts two spacings after the seed.
      RandomStream third = TaskStream(kind, seed, k, 3);
      RandomStream expected = Stepped(first, 2 * k);
      EXPECT_EQ(third.State(), expected.State()) << k;
      EXPECT_EQ(DrawsBetween(kind, seed, expected.State()), 2 * k) << k;
      // The draw comes last because it moves both streams on, and the states above must be
      // compared at the start of the task. With k = 97 that start is 194 draws after the seed.
      EXPECT_EQ(third.NextRandom(), expected.NextRandom()) << k;
    }
  }
}

TEST(TaskStreams, DrawsBetweenFarApartStates) {
  using K = RandomStream::Kind;
  // These distances are too long to step through, so the jump is checked by having DrawsBetween
  // recover k from its two ends. One less than the period is the largest distance that can be told
  // apart, as a full period counts as 0.
  for (const uint64_t k : {uint64_t{1} << 27, uint64_t{123456789}, RandomStream::kPeriod - 1}) {
    const uint64_t from = 48271;
    const uint64_t to = static_cast<uint64_t>(JumpMinimalStandard(static_cast<int32_t>(from), k));
    EXPECT_EQ(DrawsBetween(K::MinimalStandard, from, to), k);
  }
  // A whole period brings the generator back: zero draws.
  EXPECT_EQ(DrawsBetween(K::MinimalStandard, 5, 5), 0u);
  const uint64_t k = 0x0123456789ABCDEFull;
  EXPECT_EQ(DrawsBetween(K::SplitMix64, 99, JumpSplitMix64(99, k)), k);
}

TEST(TaskStreams, WrapWhenTheTasksNeedMoreThanThePeriod) {
  using K = RandomStream::Kind;
  EXPECT_FALSE(StreamsWrap(K::MinimalStandard, 15, DefaultSpacing(K::MinimalStandard)));
  // Sixteen tasks of 2^27 draws need 2^31 = 2147483648, just over the period of 2147483646, while
  // fifteen fit.
  EXPECT_TRUE(StreamsWrap(K::MinimalStandard, 16, DefaultSpacing(K::MinimalStandard)));
  // Two halves use up the period exactly, which is not yet wrapping.
  EXPECT_FALSE(StreamsWrap(K::MinimalStandard, 2, RandomStream::kPeriod / 2));
  // 2^24 tasks of 2^40 draws fill 2^64 exactly. That product is 0 in 64-bit arithmetic, so the
  // answer cannot rest on a plain multiplication.
  EXPECT_FALSE(StreamsWrap(K::SplitMix64, 1 << 24, DefaultSpacing(K::SplitMix64)));
  EXPECT_TRUE(StreamsWrap(K::SplitMix64, (1 << 24) + 1, DefaultSpacing(K::SplitMix64)));
}

TEST(TaskStreams, SpacingIsReadWithinTheGeneratorsPeriod) {
  using K = RandomStream::Kind;
  struct Case {
    K kind;
    std::string text;
    // Zero can mark a refusal because it is never a valid spacing: tasks with no draws between
    // them would all start at the same state.
    uint64_t spacing;  // 0: refused
  };
  const Case cases[] = {
      {K::MinimalStandard, "", uint64_t{1} << 27},
      {K::SplitMix64, "", uint64_t{1} << 40},
      {K::MinimalStandard, "1", 1},
      {K::MinimalStandard, "2147483646", 2147483646},
      {K::SplitMix64, "18446744073709551615", 18446744073709551615u},
      {K::MinimalStandard, "0", 0},
      {K::MinimalStandard, "2147483647", 0},
      {K::SplitMix64, "18446744073709551616", 0},
      {K::SplitMix64, "-1", 0},
      {K::MinimalStandard, "1e3", 0},
  };
  for (const Case& c : cases) {
    uint64_t spacing = 0;
    const auto error = ReadSpacing(c.text, c.kind, spacing);
    if (c.spacing != 0) {
      // The message reads *error only if the check fails, which is just when there is an error to
      // read.
      EXPECT_FALSE(error) << c.text << ": " << *error;
      EXPECT_EQ(spacing, c.spacing) << c.text;
    } else {
      ASSERT_TRUE(error) << c.text;
      // A search limited to position 0 tests that the message starts this way. The upper limit is
      // left out of the comparison and only the generator's name at the end is checked.
      EXPECT_EQ(error->rfind("--stream-spacing " + c.text + ": must be a whole number from 1 to ", 0), 0u) << *error;
      EXPECT_TRUE(error->ends_with(c.kind == K::MinimalStandard ? " for minstd" : " for splitmix64")) << *error;
    }
  }
}

}  // namespace
}  // namespace vantorel::study

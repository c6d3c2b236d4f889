// Choosing the generator and its starting state from text.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StreamChoice.h"

namespace vantorel::study {
namespace {

// Each accepted case is also written out with StateText and read back, so the text form must carry
// all that is needed to continue the stream.
TEST(StreamChoice, MakesTheNamedGeneratorAtItsStateOrRefuses) {
  using K = RandomStream::Kind;
  struct Case {
    std::string rng;
    std::string state;
    // Kind and state are compared only when a stream is made. In the refused cases they are
    // fillers, as in the row for "mt", which names no known generator.
    K kind;
    uint64_t expected;    // the stream's state when made
    std::string refusal;  // empty: made
  };
  // The ends are left out because a multiplicative generator modulo 2147483647 would stay at 0
  // forever from 0, and the modulus itself is the same as 0. splitmix64 takes every 64-bit value,
  // 0 included.
  const std::string minstdRange = ": must be a whole number from 1 to 2147483646";
  const std::vector<Case> cases = {
      {"minstd", "1", K::MinimalStandard, 1, ""},
      {"minstd", "2147483646", K::MinimalStandard, 2147483646, ""},
      {"splitmix64", "0", K::SplitMix64, 0, ""},
      {"splitmix64", "18446744073709551615", K::SplitMix64, 18446744073709551615u, ""},
      {"minstd", "0", K::MinimalStandard, 0, "--seed 0" + minstdRange},
      {"minstd", "2147483647", K::MinimalStandard, 0, "--seed 2147483647" + minstdRange},
      {"minstd", "", K::MinimalStandard, 0, "--seed " + minstdRange},
      {"minstd", "5x", K::MinimalStandard, 0, "--seed 5x" + minstdRange},
      {"splitmix64", "-1", K::SplitMix64, 0, "--seed -1: must be a whole number from 0 to 18446744073709551615"},
      {"splitmix64", "18446744073709551616", K::SplitMix64, 0,
       "--seed 18446744073709551616: must be a whole number from 0 to 18446744073709551615"},
      {"philox", "7", K::Philox, 0, ""},             // a key alone: the start of stream 0
      {"philox", "7:42:1000", K::Philox, 1000, ""},  // the state is the position in the stream
      {"philox", "7:42", K::Philox, 0, "--seed 7:42: must be KEY:STREAM:POSITION or KEY, whole numbers below 2^64"},
      {"philox", "7:x:0", K::Philox, 0, "--seed 7:x:0: must be KEY:STREAM:POSITION or KEY, whole numbers below 2^64"},
      {"mt", "1", K::MinimalStandard, 0, "--rng mt: must be minstd (the model's own generator), splitmix64 or philox"},
  };
  for (const Case& c : cases) {
    std::string error;
    // The flag's name is passed in and opens the refusals about the state. An unknown generator is
    // refused under "--rng" whatever flag is given here.
    const auto stream = MakeStream(c.rng, c.state, "--seed", error);
    // This must stop the test on a mismatch, since the branch below takes its expectations from
    // whether a stream was made.
    ASSERT_EQ(stream.has_value(), c.refusal.empty()) << c.rng << " " << c.state;
    if (stream) {
      EXPECT_EQ(stream->kind(), c.kind);
      EXPECT_EQ(stream->State(), c.expected);
      EXPECT_EQ(RngName(stream->kind()), c.rng);
      // The state reads back as the same stream.
      std::string again;
      // State() alone is not enough for philox: "7:42:1000" gives only the position 1000. The text
      // also has to bring back the key and the stream number.
      const auto copy = MakeStream(c.rng, StateText(*stream), "--seed", again);
      ASSERT_TRUE(copy) << again;
      EXPECT_EQ(StateText(*copy), StateText(*stream));
      // Drawing moves a stream on, so the draws are made on temporary copies and both originals
      // keep their state.
      EXPECT_EQ(RandomStream(*copy).NextRandom(), RandomStream(*stream).NextRandom());
    } else {
      EXPECT_EQ(error, c.refusal);
    }
  }
}

}  // namespace
}  // namespace vantorel::study

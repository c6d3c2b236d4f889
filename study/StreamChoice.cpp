/*
 * Turns the --rng name and a starting state given as text into a random stream, or into a message
 * naming the option at fault.
 */
#include "StreamChoice.h"

#include <cstdint>

#include "WholeNumber.h"

namespace vantorel::study {

const char* RngName(RandomStream::Kind kind) {
  return kind == RandomStream::Kind::MinimalStandard ? "minstd" : "splitmix64";
}

std::optional<RandomStream> MakeStream(const std::string& rng, const std::string& state,
                                       const std::string& stateOption, std::string& error) {
  uint64_t value = 0;
  // The result is not judged yet, because the allowed range depends on the generator and an
  // unknown generator is reported before a bad state.
  const bool whole = ParseWhole(state, value);
  if (rng == "minstd") {
    // The upper bound also keeps the cast to int32_t exact.
    if (!whole || value < 1 || value > 2147483646) {
      error = stateOption + " " + state + ": must be a whole number from 1 to 2147483646";
      return std::nullopt;
    }
    return RandomStream(static_cast<int32_t>(value));
  }
  if (rng == "splitmix64") {
    if (!whole) {
      error = stateOption + " " + state + ": must be a whole number from 0 to 18446744073709551615";
      return std::nullopt;
    }
    return RandomStream::SplitMix(value);
  }
  error = std::string("--rng ") + rng + ": must be " + kRngChoices;
  return std::nullopt;
}

}  // namespace vantorel::study

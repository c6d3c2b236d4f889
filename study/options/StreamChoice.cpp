/*
 * Translates between a random stream and the two texts that describe it, the generator's name and
 * its state. MakeStream picks the generator by name and applies that generator's own limits to the
 * state, while RngName and StateText give the texts for a stream that exists.
 */
#include "StreamChoice.h"

#include <cstdint>

#include "WholeNumber.h"

namespace vantorel::study {

const char* RngName(RandomStream::Kind kind) {
  switch (kind) {
    case RandomStream::Kind::MinimalStandard:
      return "minstd";
    case RandomStream::Kind::SplitMix64:
      return "splitmix64";
    case RandomStream::Kind::Philox:
      return "philox";
  }
  return "";
}

std::string StateText(const RandomStream& stream) {
  if (stream.kind() != RandomStream::Kind::Philox) return std::to_string(stream.State());
  return std::to_string(stream.Key()) + ":" + std::to_string(stream.StreamNumber()) + ":" +
         std::to_string(stream.State());
}

std::optional<RandomStream> MakeStream(const std::string& rng, const std::string& state, const std::string& stateOption,
                                       std::string& error) {
  uint64_t value = 0;
  // Parsed once for all generators. A failure is not yet an error, because a philox state with
  // colons is no single whole number.
  const bool whole = ParseWhole(state, value);
  if (rng == "minstd") {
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
  if (rng == "philox") {
    // KEY:STREAM:POSITION, or a key alone for the start of stream 0.
    const size_t first = state.find(':');
    // Without a first colon, `second` is npos too, which marks the form with a key alone.
    const size_t second = first == std::string::npos ? first : state.find(':', first + 1);
    uint64_t stream = 0;
    uint64_t position = 0;
    const bool parts = first == std::string::npos
                           ? whole
                           : second != std::string::npos && ParseWhole(state.substr(0, first), value) &&
                                 ParseWhole(state.substr(first + 1, second - first - 1), stream) &&
                                 ParseWhole(state.substr(second + 1), position);
    // "7:2:100" gives key 7, stream 2 and position 100, with `value` overwritten by the key part.
    // "7" keeps the value parsed above and leaves stream and position at 0. "7:2" has no second
    // colon and is refused.
    if (!parts) {
      error = stateOption + " " + state + ": must be KEY:STREAM:POSITION or KEY, whole numbers below 2^64";
      return std::nullopt;
    }
    return RandomStream::Philox(value, stream, position);
  }
  error = std::string("--rng ") + rng + ": must be " + kRngChoices;
  return std::nullopt;
}

}  // namespace vantorel::study

#pragma once
// The random stream a study starts from: a generator, minstd or splitmix64, named as text,
// and its starting state given as text.
#include <optional>
#include <string>

#include "RandomStream.h"

namespace vantorel::study {

inline constexpr const char* kRngChoices = "minstd (the model's own generator), splitmix64 or philox";

// Builds the stream named by `rng` at `state`; on bad input returns nothing and sets
// `error` to a one-line message naming `stateOption` (or --rng).
std::optional<RandomStream> MakeStream(const std::string& rng, const std::string& state, const std::string& stateOption,
                                       std::string& error);

const char* RngName(RandomStream::Kind kind);

// The stream's state as --stream-state takes it: a number, or KEY:STREAM:POSITION for philox.
std::string StateText(const RandomStream& stream);

}  // namespace vantorel::study

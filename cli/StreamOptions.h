#pragma once
// The random-stream options shared by the commands: the generator and its starting state.
#include <optional>
#include <string>

#include "RandomStream.h"

namespace vantorel::cli {

inline constexpr const char* kRngChoices = "minstd (the model's own generator) or splitmix64";

// Builds the stream named by `rng` at `state`; on bad input returns nothing and sets `error`.
std::optional<RandomStream> MakeStream(const std::string& rng, const std::string& state,
                                       const std::string& stateOption, std::string& error);

const char* RngName(RandomStream::Kind kind);

}  // namespace vantorel::cli

#pragma once
// The model's fixed numbers, named once.
#include <cstdint>

namespace vantorel {

// Every member who plays receives this on top of the game's net result; every user of
// payoffs (reproduction's fitness, the war's strength) takes it off again.
inline constexpr int32_t kPayoffOffset = 2;

// No stage leaves a group with fewer members: the set-up and the war top groups up to
// it, and migration never sends a member out of a group this small.
inline constexpr int32_t kMinimumGroupSize = 4;

}  // namespace vantorel

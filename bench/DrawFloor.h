#pragma once
// The draw floor of a run: how many numbers it took from the stream, and how long the
// same number of draws takes on its own.
#include <cstdint>

#include "RandomStream.h"

namespace vantorel::bench {

// Steps a copy of `start` until it reaches `end`; the number of steps taken.
uint64_t CountDraws(RandomStream start, const RandomStream& end);

// Seconds taken by `draws` calls of NextRandom from `start`, their results consumed.
double TimeDraws(RandomStream start, uint64_t draws);

}  // namespace vantorel::bench

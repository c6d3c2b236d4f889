#pragma once
// The draw floor of a run: how many numbers it took from the stream, and how long the
// same number of draws takes on its own, by the generator's fast step (the true floor)
// and by Schrage's method.
#include <cstdint>

#include "RandomStream.h"

namespace vantorel::bench {

// Steps a copy of `start` until it reaches `end`; the number of steps taken.
uint64_t CountDraws(RandomStream start, const RandomStream& end);

// CPU seconds of the calling thread so far: on a machine shared with other work this
// is steadier than wall time, as time spent descheduled does not count.
double ThreadCpuSeconds();

// Seconds taken by `draws` calls of NextRandom from `start`, their results consumed.
double TimeDraws(RandomStream start, uint64_t draws);

// Seconds taken by `draws` steps of SchrageStep from `state`, each turned into its real
// in (0, 1) as NextRandom does and consumed.
double TimeSchrageDraws(int32_t state, uint64_t draws);

}  // namespace vantorel::bench

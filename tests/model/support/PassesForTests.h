#pragma once
// The model's passes in the forms that only the tests and the benchmarks call: one
// group's generation by the fast passes, migration recounting every census, migration
// with every draw taken from the stream, and the minimal standard step by Schrage's
// method. The tests hold the passes a run takes to these.
#include <cstdint>

#include "Group.h"
#include "Institution.h"
#include "RandomStream.h"
#include "World.h"

namespace vantorel {

// Life within one group for one generation, its ids left as they are: exactly what
// LiveOneGenerationByStages does, in a few passes where every member enters with a payoff
// of +0.0.
void LiveOneGeneration(Group& group, Switches switches, RandomStream& rng);

// Migration by blocks, each group's census then counted again from its members, for a
// world whose census need not be current. Returns whether any member is left flagged as
// held back.
bool Migrate(WorldView world, double migrationRate, RandomStream& rng);

// The same migration with every draw taken from the stream as its member is walked: the
// plain form that the walk by blocks is held to.
bool MigrateDrawByDraw(WorldView world, double migrationRate, RandomStream& rng);

// The minimal standard step by Schrage's method, which needs no integer wider than 32
// bits: the reference MinimalStandardStep is checked against, and timed against (inline,
// as the step it is timed against).
inline int32_t SchrageStep(int32_t state) {
  // The modulus split by the multiplier: quotient 44488, remainder 3399.
  constexpr int32_t kQuotient = kMinimalStandardModulus / kMinimalStandardMultiplier;
  constexpr int32_t kRemainder = kMinimalStandardModulus % kMinimalStandardMultiplier;
  const int32_t hi = state / kQuotient;
  const int32_t lo = state % kQuotient;
  const int32_t t = kMinimalStandardMultiplier * lo - kRemainder * hi;
  return t > 0 ? t : t + kMinimalStandardModulus;
}

}  // namespace vantorel

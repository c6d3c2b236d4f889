#pragma once
// Building the initial world of a run from its parameters.
#include "RandomStream.h"
#include "RunParameters.h"
#include "World.h"

namespace vantorel {

// Places the agents at random, fills every group up to 4 members and takes the first
// census. Expects parameters that passed ValidateRunParameters.
World SetUpPopulation(const RunParameters& p, RandomStream& rng);

}  // namespace vantorel

#pragma once
// One generation of the whole world: life within each group, migration, war.
#include "Institution.h"
#include "RandomStream.h"
#include "World.h"

namespace vantorel {

// Life within one group for one generation, from pairing to the cleared flags.
void LiveOneGeneration(CGroup& group, Switches switches, RandomStream& rng);

void GenerationStep(WorldView world, double kappa, double migRate, Switches switches,
                    RandomStream& rng);

}  // namespace vantorel

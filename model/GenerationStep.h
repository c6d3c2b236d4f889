#pragma once
// One generation of the whole world: life within each group, migration, war.
#include "Institution.h"
#include "RandomStream.h"
#include "World.h"

namespace vantorel {

// Life within one group for one generation, from pairing to the cleared flags: exactly
// what LiveOneGenerationByStages does. When every member enters with a payoff of +0.0 (as
// every generation of a run leaves them) it is done in a few passes over the members
// from per-type tables of the game's values; otherwise stage by stage.
void LiveOneGeneration(Group& group, Switches switches, RandomStream& rng);

// The same, one stage after another: pairing, the game, accounts, reproduction, mutation,
// census and cleared flags.
void LiveOneGenerationByStages(Group& group, Switches switches, RandomStream& rng);

void GenerationStep(WorldView world, double warProbability, double migrationRate, Switches switches, RandomStream& rng);

}  // namespace vantorel

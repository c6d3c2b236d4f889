#pragma once
// One generation of the whole world: life within each group, migration, war.
#include "Institution.h"
#include "RandomStream.h"
#include "World.h"

namespace vantorel {

// Life within each group for one generation, group after group in one stream: for each
// exactly what LiveOneGenerationByStages does. A group whose every member enters with a
// payoff of +0.0 (as every generation of a run leaves them) lives in a few passes over
// its members from per-type tables of the game's values; any other stage by stage. With
// `renumber` every member's id is first set to its slot, as Group::Renumber does.
void LiveGroups(WorldView groups, Switches switches, RandomStream& rng, bool renumber);

// Life within one group, one stage after another: pairing, the game, accounts,
// reproduction, mutation, census and cleared flags.
void LiveOneGenerationByStages(Group& group, Switches switches, RandomStream& rng);

void GenerationStep(WorldView world, double warProbability, double migrationRate, Switches switches, RandomStream& rng);

}  // namespace vantorel

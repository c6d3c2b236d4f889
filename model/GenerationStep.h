#pragma once
// One generation of the whole world: life within each group, migration, war.
#include "RandomStream.h"
#include "World.h"

namespace vantorel {

// The two institution switches for this generation, as the user has them set.
struct Switches {
  bool segOn = false;
  bool taxOn = false;
  bool operator==(const Switches&) const = default;
};

// Life within one group for one generation, from pairing to the cleared flags.
void LiveOneGeneration(CGroup& group, Switches switches, RandomStream& rng);

// Draws the groups that go to war this generation (one draw per group), then makes their
// number even. If every group was drawn and their number is odd, the group picked by the
// extra draw sits this war out.
void DrawGroupsForWar(WorldView world, double kappa, RandomStream& rng);

void GenerationStep(WorldView world, double kappa, double migRate, Switches switches,
                    RandomStream& rng);

}  // namespace vantorel

#include "GenerationStep.h"

#include "Migration.h"
#include "Pairing.h"
#include "Payoffs.h"
#include "Reproduction.h"
#include "War.h"

namespace vantorel {

void LiveOneGeneration(CGroup& group, Switches switches, RandomStream& rng) {
  if (switches.segOn) {
    SegmentedPairing(group, rng);
  } else {
    RandomPairing(group, rng);
  }
  PlayGame(group, switches.segOn, switches.taxOn);
  GroupAccounts(group);
  Reproduce(group, rng);
  Mutate(group, rng);
  group.Census();
  group.ClearRoundFlags();
}

void DrawGroupsForWar(WorldView world, double kappa, RandomStream& rng) {
  const int32_t numGroups = static_cast<int32_t>(world.size());
  int32_t drawn = 0;
  for (CGroup& g : world) {
    if (rng.NextRandom() <= kappa) {
      g.atWar = 1;
      ++drawn;
    }
  }
  if (drawn % 2 == 0) return;
  int32_t j = RandomIndex(rng, numGroups);
  if (drawn == numGroups) {
    world[j].atWar = 0;
    return;
  }
  while (world[WrapIndex(j, numGroups)].atWar == 1) ++j;
  world[WrapIndex(j, numGroups)].atWar = 1;
}

void GenerationStep(WorldView world, double kappa, double migRate, Switches switches,
                    RandomStream& rng) {
  for (CGroup& g : world) g.Renumber();
  for (CGroup& g : world) LiveOneGeneration(g, switches, rng);
  if (migRate != 0.0) {
    Migrate(world, migRate, rng);
    // Clears the flags of members that migration held back. Without migration every
    // flag is still clear from the end of each group's turn.
    for (CGroup& g : world) g.ClearRoundFlags();
  }
  DrawGroupsForWar(world, kappa, rng);
  PairGroupsForWar(world, rng);
  ResolveWars(world, rng);
  for (CGroup& g : world) {
    g.Census();
    g.ClearRoundFlags();
  }
}

}  // namespace vantorel

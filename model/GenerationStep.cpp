#include "GenerationStep.h"

#include "Migration.h"
#include "Pairing.h"
#include "Payoffs.h"
#include "Reproduction.h"
#include "War.h"

namespace vantorel {

void LiveOneGeneration(CGroup& group, Switches switches, RandomStream& rng) {
  const bool segmented = switches[Institution::Segmentation];
  if (segmented) {
    SegmentedPairing(group, rng);
  } else {
    RandomPairing(group, rng);
  }
  PlayGame(group, segmented, switches[Institution::Tax]);
  GroupAccounts(group);
  Reproduce(group, rng);
  Mutate(group, rng);
  group.Census();
  group.ClearRoundFlags();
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

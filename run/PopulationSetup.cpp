#include "PopulationSetup.h"

#include "ModelConstants.h"

namespace vantorel {

World SetUpPopulation(const RunParameters& p, RandomStream& rng) {
  const int32_t numGroups = p.numGroups;
  World world(static_cast<size_t>(numGroups));
  for (CGroup& g : world) {
    g.SetParameters(p.b, p.c, p.mu, p.omega, p.segOn, p.taxOn, p.costSeg, p.costTax, p.baseLine);
  }
  for (int32_t n = 0; n < p.numAgents; ++n) {
    CAgent agent;
    agent.type = rng.NextRandom() < p.seedFreq ? 0 : 1;
    const int32_t g = RandomIndex(rng, numGroups);
    world[static_cast<size_t>(g)].AppendMember(agent, g);
  }
  for (int32_t q = 0; q < numGroups; ++q) {
    while (world[q].size < kMinimumGroupSize) {
      // The donor is the first group from a random start that can spare a member.
      int32_t k = RandomIndex(rng, numGroups);
      while (world[WrapIndex(k, numGroups)].size <= kMinimumGroupSize || WrapIndex(k, numGroups) == q) ++k;
      MoveRandomMember(world[WrapIndex(k, numGroups)], world[q], q, rng);
    }
  }
  for (int32_t q = 0; q < numGroups; ++q) {
    world[q].id = q;
    world[q].Census();
  }
  return world;
}

}  // namespace vantorel

/*
 * Builds a run's starting world in three passes: scatter the agents over the groups, top up the
 * small groups from larger ones, then number the groups and count them.
 */
#include "PopulationSetup.h"

#include "ModelConstants.h"

namespace vantorel {

World SetUpPopulation(const RunParameters& p, RandomStream& rng) {
  const int32_t groupCount = p.groupCount;
  World world(static_cast<size_t>(groupCount));
  for (Group& g : world) {
    g.SetParameters(p.benefit, p.cost, p.mutationRate, p.omega, p.institutionCosts, p.baseline);
  }
  for (int32_t n = 0; n < p.agentCount; ++n) {
    Agent agent;
    // The type is drawn before the group; swapping the draws would give another world from the
    // same random stream.
    agent.type = rng.NextRandom() < p.initialAltruistShare ? 0 : 1;
    const int32_t g = RandomIndex(rng, groupCount);
    world[static_cast<size_t>(g)].AppendMember(agent, g);
  }
  for (int32_t q = 0; q < groupCount; ++q) {
    // This ends because there are at least 4 agents per group: while one group is short, another
    // has a member to spare.
    while (world[q].size < kMinimumGroupSize) {
      // The donor is the first group from a random start that can spare a member.
      int32_t k = RandomIndex(rng, groupCount);
      while (world[WrapIndex(k, groupCount)].size <= kMinimumGroupSize || WrapIndex(k, groupCount) == q) ++k;
      MoveRandomMember(world[WrapIndex(k, groupCount)], world[q], q, rng);
    }
  }
  for (int32_t q = 0; q < groupCount; ++q) {
    world[q].id = q;
    world[q].Census();
  }
  return world;
}

}  // namespace vantorel

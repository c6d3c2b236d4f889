#include "RunLoop.h"

#include "PopulationSetup.h"

namespace vantorel {

void RunGenerations(World& world, const RunParameters& p, RandomStream& rng, RunHost& host) {
  for (int32_t g = 0; g < p.rounds; ++g) {
    host.HandlePendingEvents();
    host.ShowProgress(g);
    if (host.StopRequested()) break;
    host.PaceGeneration();
    const Switches switches = host.CurrentSwitches(g);
    for (CGroup& group : world) group.SetSwitches(switches);
    GenerationStep(world, p.kappa, p.migRate, switches, rng);
    host.GenerationDone(world, g);
    for (CGroup& group : world) group.EndGeneration();
  }
}

void RunSimulation(const RunParameters& p, RandomStream& rng, RunHost& host) {
  World world = SetUpPopulation(p, rng);
  RunGenerations(world, p, rng, host);
}

}  // namespace vantorel

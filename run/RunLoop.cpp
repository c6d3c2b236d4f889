#include "RunLoop.h"

#include "PopulationSetup.h"

namespace vantorel {

void SlowMotionPause() {
  volatile int32_t outer = 0;
  while (outer < 2000) {
    volatile int32_t inner = 0;
    while (inner < 1000) inner = inner + 1;
    outer = outer + 1;
  }
}

void RunGenerations(World& world, const RunParameters& p, RandomStream& rng, RunHost& host) {
  for (int32_t g = 0; g < p.rounds; ++g) {
    host.HandlePendingEvents();
    host.ShowProgress(g);
    if (host.StopRequested()) break;
    if (host.SlowMotion()) SlowMotionPause();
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

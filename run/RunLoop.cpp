/*
 * Drives a run one generation at a time, calling the host at fixed points around the model's step
 * and ending early when it asks to stop.
 */
#include "RunLoop.h"

#include "PopulationSetup.h"

namespace vantorel {

bool RunGeneration(World& world, const RunParameters& p, RandomStream& rng, RunHost& host, int32_t generation) {
  host.HandlePendingEvents();
  host.ShowProgress(generation);
  if (host.StopRequested()) return false;
  host.PaceGeneration();
  // Read after pacing, so a switch changed while the host holds the run back still counts for this
  // generation.
  const Switches switches = host.CurrentSwitches(generation);
  GenerationStep(world, p.warProbability, p.migrationRate, switches, rng);
  host.GenerationDone(world, generation);
  for (Group& group : world) group.EndGeneration();
  return true;
}

void RunGenerations(World& world, const RunParameters& p, RandomStream& rng, RunHost& host) {
  for (int32_t g = 0; g < p.generations; ++g) {
    if (!RunGeneration(world, p, rng, host, g)) break;
  }
}

void RunSimulation(const RunParameters& p, RandomStream& rng, RunHost& host) {
  World world = SetUpPopulation(p, rng);
  RunGenerations(world, p, rng, host);
}

}  // namespace vantorel

#pragma once
// The run driver: builds the world and runs its generations against a host, the front
// end that handles events, shows progress, steers the run and draws or records it.
#include <cstdint>

#include "GenerationStep.h"
#include "RandomStream.h"
#include "RunParameters.h"
#include "World.h"

namespace vantorel {

class RunHost {
 public:
  virtual ~RunHost() = default;
  // Let the front end handle whatever is pending (clicks, ticks, signals).
  virtual void HandlePendingEvents() {}
  // The generation about to run, counted from 0.
  virtual void ShowProgress(int32_t /*generation*/) {}
  virtual bool StopRequested() { return false; }
  // Called before each generation that is not stopped; a front end may hold the run back
  // here (the app's slow motion).
  virtual void PaceGeneration() {}
  // The institution switches for the generation about to run.
  virtual Switches CurrentSwitches(int32_t generation) = 0;
  // The generation just computed, before its war fields are reset.
  virtual void GenerationDone(const World& world, int32_t generation) = 0;
};

// Runs generation `generation` of the world against the host, unless the host stops the
// run first: then nothing runs and the result is false. A front end that steps a world
// one generation at a time calls this as RunGenerations does.
bool RunGeneration(World& world, const RunParameters& p, RandomStream& rng, RunHost& host, int32_t generation);

// Runs the generations of an already built world.
void RunGenerations(World& world, const RunParameters& p, RandomStream& rng, RunHost& host);

// Builds the world, runs it and frees it. Expects validated parameters.
void RunSimulation(const RunParameters& p, RandomStream& rng, RunHost& host);

}  // namespace vantorel

// Google Benchmark cases for the random stream, each stage and the generation step, on
// worlds that have run for a while: the panel's defaults, and a crowded world of 980
// agents with every institution on, war in every generation and migration 0.3.
#include <benchmark/benchmark.h>

#include "GenerationStep.h"
#include "Pairing.h"
#include "PassesForTests.h"
#include "Payoffs.h"
#include "PopulationSetup.h"
#include "Reproduction.h"
#include "War.h"

namespace vantorel::bench {
namespace {

struct Scenario {
  RunParameters params;
  Switches switches;
};

Scenario MakeScenario(bool crowded) {
  Scenario s;
  if (crowded) {
    s.params.agentCount = 980;
    s.params.warProbability = 1.0;
    s.params.migrationRate = 0.3;
    s.switches = {true, true};
  }
  s.params.initialAltruistShare = 0.5;
  for (const Institution i : kInstitutions) StartsOn(s.params, i) = s.switches[i];
  return s;
}

// A world after some generations, so that levels and memberships are realistic.
World WarmWorld(const Scenario& s, RandomStream& rng) {
  World world = SetUpPopulation(s.params, rng);
  for (int g = 0; g < 200; ++g) {
    GenerationStep(world, s.params.warProbability, s.params.migrationRate, s.switches, rng);
    for (Group& group : world) group.EndGeneration();
  }
  return world;
}

void BM_NextRandom(benchmark::State& state) {
  RandomStream rng(1);
  for (auto _ : state) benchmark::DoNotOptimize(rng.NextRandom());
}
BENCHMARK(BM_NextRandom);

void BM_GenerationStep(benchmark::State& state) {
  const Scenario s = MakeScenario(state.range(0) == 1);
  RandomStream rng(1);
  World world = WarmWorld(s, rng);
  for (auto _ : state) {
    GenerationStep(world, s.params.warProbability, s.params.migrationRate, s.switches, rng);
    for (Group& group : world) group.EndGeneration();
  }
}
BENCHMARK(BM_GenerationStep)->Arg(0)->Arg(1)->ArgName("crowded");

// Pairing and the payoff pass of every group (they run back to back in a generation).
void BM_PairingAndPayoffs(benchmark::State& state) {
  const Scenario s = MakeScenario(state.range(0) == 1);
  RandomStream rng(1);
  World world = WarmWorld(s, rng);
  for (auto _ : state) {
    for (Group& group : world) {
      PairMembers(group, s.switches, rng);
      PlayGameWithInstitutions(group, s.switches);
    }
  }
}
BENCHMARK(BM_PairingAndPayoffs)->Arg(0)->Arg(1)->ArgName("crowded");

// Accounts, reproduction and mutation of every group, on freshly played payoffs.
void BM_AccountsReproduceMutate(benchmark::State& state) {
  const Scenario s = MakeScenario(state.range(0) == 1);
  RandomStream rng(1);
  World world = WarmWorld(s, rng);
  for (auto _ : state) {
    state.PauseTiming();
    for (Group& group : world) {
      group.ClearRoundFlags();
      RandomPairing(group, rng);
      PlayGameWithInstitutions(group, s.switches);
    }
    state.ResumeTiming();
    for (Group& group : world) {
      GroupAccounts(group, s.switches);
      Reproduce(group, rng);
      Mutate(group, Switches{}, rng);
    }
  }
}
BENCHMARK(BM_AccountsReproduceMutate)->Arg(0)->Arg(1)->ArgName("crowded");

void BM_Migrate(benchmark::State& state) {
  const Scenario s = MakeScenario(state.range(0) == 1);
  RandomStream rng(1);
  World world = WarmWorld(s, rng);
  for (auto _ : state) {
    Migrate(world, s.params.migrationRate, rng);
    for (Group& group : world) group.ClearRoundFlags();
  }
}
BENCHMARK(BM_Migrate)->Arg(0)->Arg(1)->ArgName("crowded");

// Drawing, pairing and resolving the wars of one generation.
void BM_Wars(benchmark::State& state) {
  const Scenario s = MakeScenario(state.range(0) == 1);
  RandomStream rng(1);
  World world = WarmWorld(s, rng);
  for (auto _ : state) {
    DrawGroupsForWar(world, s.params.warProbability, rng);
    PairGroupsForWar(world, rng);
    ResolveWars(world, rng);
    for (Group& group : world) {
      group.Census();
      group.ClearRoundFlags();
      group.EndGeneration();
    }
  }
}
BENCHMARK(BM_Wars)->Arg(0)->Arg(1)->ArgName("crowded");

}  // namespace
}  // namespace vantorel::bench

BENCHMARK_MAIN();

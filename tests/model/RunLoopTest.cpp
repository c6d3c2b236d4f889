/*
 * Runs the model's generation loop against a host that writes down each call, then compares the
 * lists with the generations expected. The host steers as well as records: its answer on stopping
 * depends on the last generation shown to it. Worlds are built from fixed seeds, so two runs can
 * be compared by the final state of their random streams.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Fixtures.h"
#include "PopulationSetup.h"
#include "RunLoop.h"

namespace vantorel {
namespace {

// A host that records what the loop shows it and steers it as told.
class RecordingHost : public RunHost {
 public:
  int32_t stopAt = -1;  // stop requested when this generation is about to run
  std::vector<int32_t> progress;
  std::vector<int32_t> paced;  // the generations the host was asked to pace
  std::vector<int32_t> done;
  std::vector<Switches> given;
  std::vector<int32_t> victorsSeen;

  void ShowProgress(int32_t generation) override { progress.push_back(generation); }
  // The loop must show a generation before it asks about stopping, since the last one shown is
  // compared with stopAt. The default of -1 matches no generation from 0 up.
  bool StopRequested() override { return !progress.empty() && progress.back() == stopAt; }
  void PaceGeneration() override { paced.push_back(progress.back()); }
  Switches CurrentSwitches(int32_t generation) override {
    const Switches s{generation % 2 == 1, generation % 3 == 2};
    given.push_back(s);
    return s;
  }
  void GenerationDone(const World& world, int32_t generation) override {
    done.push_back(generation);
    int32_t victors = 0;
    // won is read here because it is cleared by the time the loop returns: each report shows 10
    // victors, yet the finished world has none.
    for (const Group& g : world) victors += g.won;
    victorsSeen.push_back(victors);
  }
};

RunParameters Params(int32_t rounds) {
  RunParameters p;
  p.generations = rounds;
  p.warProbability = 1.0;  // every generation has wars, so that their fields can be seen
  return p;
}

TEST(RunGenerations, RunsEachGenerationWithTheHostsSwitchesAndResetsTheWarFields) {
  RandomStream rng(1);
  World world = SetUpPopulation(Params(6), rng);
  RecordingHost host;
  RunGenerations(world, Params(6), rng, host);
  EXPECT_EQ(host.progress, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(host.done, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(host.paced, host.done);
  for (int32_t victors : host.victorsSeen) EXPECT_EQ(victors, 10);
  for (const Group& g : world) {
    EXPECT_EQ(g.won, 0);
    EXPECT_EQ(g.atWar, 0);
    EXPECT_EQ(g.warPaired, 0);
    EXPECT_EQ(g.survived, 1);
    EXPECT_EQ(g.altruistShare, 0.0);
    EXPECT_EQ(g.startSize, g.size);
  }
}

TEST(RunGenerations, StopsBeforeTheGenerationAtWhichStopIsRequested) {
  RandomStream rng(1);
  World world = SetUpPopulation(Params(10), rng);
  RecordingHost host;
  host.stopAt = 3;
  RunGenerations(world, Params(10), rng, host);
  EXPECT_EQ(host.done, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(host.paced, host.done) << "no pause before a stop";
  EXPECT_EQ(host.progress.back(), 3);
}

TEST(RunGeneration, OneAtATimeIsTheLoopAndAStoppedOneRunsNothing) {
  RandomStream loopRng(7);
  World loopWorld = SetUpPopulation(Params(5), loopRng);
  RecordingHost loopHost;
  RunGenerations(loopWorld, Params(5), loopRng, loopHost);

  RandomStream rng(7);
  World world = SetUpPopulation(Params(5), rng);
  RecordingHost host;
  for (int32_t g = 0; g < 5; ++g) EXPECT_TRUE(RunGeneration(world, Params(5), rng, host, g));
  EXPECT_EQ(host.done, loopHost.done);
  EXPECT_EQ(host.victorsSeen, loopHost.victorsSeen);
  // Equal states mean both runs left the stream at the same point, so an extra draw would show
  // even where the records agree.
  EXPECT_EQ(rng.State(), loopRng.State());

  host.stopAt = 5;
  // Generation 5 is shown first, which makes the host ask for a stop; the call must then return
  // false without drawing a number or reporting the generation as done.
  const uint64_t state = rng.State();
  EXPECT_FALSE(RunGeneration(world, Params(5), rng, host, 5));
  EXPECT_EQ(host.done.size(), 5u);
  EXPECT_EQ(rng.State(), state);
}

TEST(RunSimulation, NoGenerationWhenRoundsIsZeroOrLessButTheWorldIsStillBuilt) {
  for (int32_t rounds : {0, -5}) {
    RandomStream rng(1);
    RecordingHost host;
    // RunSimulation hands no world back, so the draws it took from the stream are the evidence
    // that one was built.
    RunSimulation(Params(rounds), rng, host);
    EXPECT_TRUE(host.done.empty());
    EXPECT_TRUE(host.progress.empty());
    EXPECT_GE(testing::DrawsBetween(RandomStream(1), rng), 800);  // the set-up's draws
  }
}

}  // namespace
}  // namespace vantorel

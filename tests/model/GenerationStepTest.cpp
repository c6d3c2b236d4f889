/*
 * Checks which groups are drawn for war and what whole generation steps leave behind, on small
 * worlds with fixed stream states so that outcomes can be worked out beforehand. The war tests
 * replay the draws on a second stream at the same state, predict the set of groups from them, and
 * compare that set and the number of draws used with what DrawGroupsForWar did. The long runs go
 * through RunAndCheck, which sets up a population, steps it and checks the invariants each time.
 * EndGeneration must come after those checks, because it resets the war fields they read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "Fixtures.h"
#include "GenerationStep.h"
#include "Migration.h"
#include "Pairing.h"
#include "Payoffs.h"
#include "PopulationSetup.h"
#include "Reproduction.h"
#include "RunParameters.h"
#include "War.h"

namespace vantorel {
namespace {

using testing::DrawsBetween;
using testing::FindState;
using testing::Peek;
using testing::TotalMembers;

World Groups(int32_t n) {
  World world;
  for (int32_t g = 0; g < n; ++g) world.push_back(testing::GroupOfSize(4, g));
  return world;
}

std::set<int32_t> AtWar(const World& world) {
  std::set<int32_t> drawn;
  for (int32_t g = 0; g < static_cast<int32_t>(world.size()); ++g) {
    if (world[g].atWar == 1) drawn.insert(g);
  }
  return drawn;
}

TEST(DrawGroupsForWar, TakesOneDrawPerGroupWhateverKappa) {
  for (int32_t n : {1, 2, 6, 20}) {
    World none = Groups(n);
    RandomStream rng(8);
    DrawGroupsForWar(none, 0.0, rng);
    EXPECT_EQ(DrawsBetween(RandomStream(8), rng), n);
    EXPECT_TRUE(AtWar(none).empty());
  }
  // A count of 1 is left out here: with kappa 1 an odd number of groups takes one more draw and
  // leaves a group out, which has its own test below.
  for (int32_t n : {2, 6, 20}) {
    World all = Groups(n);
    RandomStream rng(8);
    DrawGroupsForWar(all, 1.0, rng);
    EXPECT_EQ(DrawsBetween(RandomStream(8), rng), n);
    EXPECT_EQ(static_cast<int32_t>(AtWar(all).size()), n);
  }
}

// The groups drawn at the given warProbability by the first n draws.
std::set<int32_t> Drawn(RandomStream& rng, int32_t n, double warProbability) {
  // The stream is taken by reference, so after the n group draws the caller's next draw is the
  // extra pick of the fix-up.
  std::set<int32_t> drawn;
  for (int32_t g = 0; g < n; ++g) {
    if (rng.NextRandom() <= warProbability) drawn.insert(g);
  }
  return drawn;
}

TEST(DrawGroupsForWar, OddFixUpAddsTheNextUndrawnGroupWrappingPastTheLast) {
  // 20 groups; 19 and 0 drawn, 1 not; the extra pick is 19: group 1 is added.
  const int32_t start = FindState([](RandomStream& rng) {
    const std::set<int32_t> drawn = Drawn(rng, 20, 0.5);
    // The extra draw comes last and is taken only if the conditions before it hold. A pick of 19
    // needs a draw of at least 0.95, since the product with 20 is truncated.
    return drawn.size() % 2 == 1 && drawn.count(19) && drawn.count(0) && !drawn.count(1) &&
           static_cast<int32_t>(rng.NextRandom() * 20) == 19;
  });
  RandomStream peek(start);
  std::set<int32_t> expected = Drawn(peek, 20, 0.5);
  // The pick, 19, is already drawn. The search goes on to 0, which is drawn too, and then to 1,
  // which is free. The odd set thereby becomes even.
  expected.insert(1);

  World world = Groups(20);
  RandomStream rng(start);
  DrawGroupsForWar(world, 0.5, rng);
  EXPECT_EQ(AtWar(world), expected);
  // 20 group draws and one extra pick; the walk from 19 to 1 uses no draws.
  EXPECT_EQ(DrawsBetween(RandomStream(start), rng), 21);
}

TEST(DrawGroupsForWar, OddFixUpLandingOnAnUndrawnGroupAddsIt) {
  const int32_t start = FindState([](RandomStream& rng) {
    const std::set<int32_t> drawn = Drawn(rng, 20, 0.25);
    return drawn.size() % 2 == 1 && !drawn.count(static_cast<int32_t>(rng.NextRandom() * 20));
  });
  RandomStream peek(start);
  std::set<int32_t> expected = Drawn(peek, 20, 0.25);
  // This must follow the call to Drawn, which has used up the 20 group draws, so that the next
  // value is the pick.
  expected.insert(static_cast<int32_t>(peek.NextRandom() * 20));

  World world = Groups(20);
  RandomStream rng(start);
  DrawGroupsForWar(world, 0.25, rng);
  EXPECT_EQ(AtWar(world), expected);
  EXPECT_EQ(DrawsBetween(RandomStream(start), rng), 21);
}

// Every group drawn and an odd number of groups: the group the extra draw picks sits out.
TEST(DrawGroupsForWar, AllOfAnOddNumberDrawnLeavesThePickedGroupOut) {
  for (int32_t n : {1, 3, 5, 21}) {
    for (int32_t start : {1, 500, 2000000}) {
      // Index n is the draw after the n group draws. With 5 groups, values 0 to 4 decide the
      // groups and value 5, times 5 and truncated, gives a pick from 0 to 4. With one group the
      // pick is 0 and no group is left at war.
      const int32_t pick = static_cast<int32_t>(Peek(RandomStream(start), n + 1)[n] * n);
      World world = Groups(n);
      RandomStream rng(start);
      DrawGroupsForWar(world, 1.0, rng);
      const std::set<int32_t> drawn = AtWar(world);
      EXPECT_EQ(static_cast<int32_t>(drawn.size()), n - 1);
      EXPECT_FALSE(drawn.count(pick)) << n << " groups, pick " << pick;
      EXPECT_EQ(DrawsBetween(RandomStream(start), rng), n + 1);
    }
  }
}

RunParameters Params(int32_t groupCount, int32_t agentCount) {
  RunParameters p;
  p.groupCount = groupCount;
  p.agentCount = agentCount;
  p.initialAltruistShare = 0.5;
  p.mutationRate = 0.01;
  // A lone group has no other group to exchange members with.
  if (groupCount == 1) p.migrationRate = 0.0;
  return p;
}

// The setup stream ends here, so a test's own stream starts at its stated state however many draws
// the setup took.
World Populate(const RunParameters& p, int32_t state) {
  RandomStream rng(state);
  return SetUpPopulation(p, rng);
}

TEST(GenerationStep, KappaZeroFightsNoWar) {
  World world = Populate(Params(20, 400), 3);
  RandomStream rng(9);
  GenerationStep(world, 0.0, 0.2, {}, rng);
  for (const Group& g : world) {
    EXPECT_EQ(g.atWar, 0);
    EXPECT_EQ(g.warPaired, 0);
    EXPECT_EQ(g.won, 0);
    EXPECT_EQ(g.survived, 1);
  }
}

TEST(GenerationStep, KappaOneWithAnEvenNumberOfGroupsFightsHalfAsManyWars) {
  World world = Populate(Params(20, 400), 4);
  RandomStream rng(10);
  GenerationStep(world, 1.0, 0.2, {true, true}, rng);
  int32_t victors = 0;
  for (int32_t g = 0; g < 20; ++g) {
    EXPECT_EQ(world[g].atWar, 1);
    EXPECT_EQ(world[g].warPaired, 1);
    // Enemies must point at each other, which also makes each war count once: 20 groups give 10
    // victors.
    EXPECT_EQ(world[world[g].enemy].enemy, g);
    EXPECT_NE(world[g].won, world[world[g].enemy].won);
    victors += world[g].won;
  }
  EXPECT_EQ(victors, 10);
}

TEST(GenerationStep, KappaOneWithAnOddNumberOfGroupsLeavesOneOutAndFinishes) {
  for (int32_t groupCount : {1, 3, 5, 21}) {
    World world = Populate(Params(groupCount, 8 * groupCount), 5);
    RandomStream rng(11);
    GenerationStep(world, 1.0, groupCount == 1 ? 0.0 : 0.2, {}, rng);
    int32_t fought = 0, victors = 0;
    for (const Group& g : world) {
      fought += g.warPaired;
      victors += g.won;
      EXPECT_EQ(g.atWar, g.warPaired);
    }
    // With 21 groups, 20 fight and 10 win; with one group both numbers are 0.
    EXPECT_EQ(fought, groupCount - 1);
    EXPECT_EQ(victors, (groupCount - 1) / 2);
    EXPECT_EQ(TotalMembers(world), 8 * groupCount);
  }
}

// Levels are compared exactly, so the set holds the doubles that repeated steps of 0.1 reach.
// Going up, 0.2 + 0.1 gives 0.30000000000000004; going down from there gives 0.20000000000000004,
// 0.10000000000000003 and finally 2 to the power -55 instead of 0.
const std::set<double>& SegLevels() {
  static const std::set<double> levels{
      0.0, std::ldexp(1.0, -55), 0.1, 0.10000000000000003, 0.2, 0.20000000000000004, 0.30000000000000004, 0.4, 0.5};
  return levels;
}
// Tax goes on past 0.5 in the same steps, and rounding makes the last one fall just short of 1.
const std::set<double>& TaxRates() {
  static const std::set<double> rates = [] {
    std::set<double> r = SegLevels();
    r.insert({0.6, 0.7, 0.7999999999999999, 0.8999999999999999, 0.9999999999999999});
    return r;
  }();
  return rates;
}

// What must hold of the world after every generation step.
void ExpectStepInvariants(const World& world, int32_t agentCount) {
  ASSERT_EQ(TotalMembers(world), agentCount);
  int32_t drawn = 0;
  for (int32_t g = 0; g < static_cast<int32_t>(world.size()); ++g) {
    const Group& grp = world[g];
    ASSERT_GE(grp.size, 4) << "group " << g;
    EXPECT_EQ(grp.startSize, grp.size);
    // The comparison is exact, so the expected share is also divided in long double and then
    // narrowed to double.
    EXPECT_EQ(grp.altruistShare, static_cast<double>(static_cast<long double>(grp.CountAltruists()) / grp.size));
    EXPECT_TRUE(SegLevels().count(Level(grp, Institution::Segmentation))) << Level(grp, Institution::Segmentation);
    EXPECT_TRUE(TaxRates().count(Level(grp, Institution::Tax))) << Level(grp, Institution::Tax);
    for (int32_t i = 0; i < grp.size; ++i) {
      const Agent& a = grp[i];
      ASSERT_EQ(a.payoff, 0.0) << "group " << g << ", slot " << i;
      ASSERT_EQ(a.paired + a.segregated + a.leaving + a.single + a.migrant, 0) << "group " << g << ", slot " << i;
      ASSERT_EQ(a.group, g);
      ASSERT_TRUE(a.type == 0 || a.type == 1);
    }
    if (grp.atWar == 1) {
      ++drawn;
      const Group& enemy = world[grp.enemy];
      EXPECT_EQ(grp.warPaired, 1);
      EXPECT_EQ(enemy.enemy, g);
      EXPECT_EQ(grp.won + enemy.won, 1);
      EXPECT_EQ(grp.won == 1 ? enemy.survived : grp.survived, 0);
      // Checked from the winner's side: the loser must end up with the winner's levels.
      if (grp.won == 1) {
        EXPECT_EQ(Level(enemy, Institution::Segmentation), Level(grp, Institution::Segmentation));
        EXPECT_EQ(Level(enemy, Institution::Tax), Level(grp, Institution::Tax));
      }
    } else {
      EXPECT_EQ(grp.warPaired, 0);
      EXPECT_EQ(grp.won, 0);
      EXPECT_EQ(grp.survived, 1);
    }
  }
  EXPECT_EQ(drawn % 2, 0);
}

void RunAndCheck(const RunParameters& p, int32_t generations, RandomStream& rng) {
  // The message is evaluated only when the assertion fails, so the optional is read only when it
  // holds an error.
  ASSERT_FALSE(ValidateRunParameters(p).has_value()) << ValidateRunParameters(p)->Message();
  World world = SetUpPopulation(p, rng);
  for (int32_t gen = 0; gen < generations; ++gen) {
    // The switches vary with the stream state without using a draw. One that starts on stays on;
    // otherwise a state of 15 turns on both, and a state of 9 segmentation only.
    const Switches s{p.startingSwitches[Institution::Segmentation] || rng.randomState % 3 == 0,
                     p.startingSwitches[Institution::Tax] || rng.randomState % 5 == 0};
    GenerationStep(world, p.warProbability, p.migrationRate, s, rng);
    ExpectStepInvariants(world, p.agentCount);
    // EXPECT failures do not return, so this stops the run at the first bad generation.
    if (::testing::Test::HasFailure()) {
      FAIL() << "after generation " << gen << " of " << p.groupCount << " groups, " << p.agentCount << " agents";
    }
    for (Group& g : world) g.EndGeneration();
  }
}

TEST(GenerationStep, InvariantsHoldOverManyGenerationsOfRandomWorlds) {
  RandomStream maker(20250101);
  auto pick = [&](int n) { return static_cast<int>(maker.NextRandom() * n); };
  const int32_t groupCounts[] = {1, 2, 3, 5, 8, 20, 20, 21};
  for (int world = 0; world < 24; ++world) {
    RunParameters p;
    p.groupCount = groupCounts[pick(8)];
    // At least 4 agents per group, the minimum the invariants demand. Five groups get 20 to 219
    // agents.
    p.agentCount = 4 * p.groupCount + pick(40 * p.groupCount);
    p.mutationRate = pick(2) == 0 ? 0.1 : 0.001;
    p.migrationRate = p.groupCount == 1 ? 0.0 : pick(7) * 0.05;
    p.warProbability = pick(5) * 0.25;
    p.initialAltruistShare = pick(5) * 0.25;
    p.institutionCosts[Index(Institution::Segmentation)] = pick(6) * 0.1;
    p.institutionCosts[Index(Institution::Tax)] = pick(6) * 0.1;
    p.startingSwitches[Institution::Segmentation] = pick(2) == 0;
    p.startingSwitches[Institution::Tax] = pick(2) == 0;
    RandomStream rng(1 + world);
    RunAndCheck(p, 150, rng);
    if (HasFailure()) return;
  }
}

// Few groups and many agents push groups far beyond 100 members, with every
// institution switched on, migration at its highest and a war every generation.
TEST(GenerationStep, InvariantsHoldWithGroupsFarAboveOneHundred) {
  struct Case {
    int32_t groupCount, agentCount;
  };
  // The averages are 300, about 327, 400 and 180 members per group.
  for (const Case& c : {Case{2, 600}, Case{3, 980}, Case{1, 400}, Case{5, 900}}) {
    RunParameters p = Params(c.groupCount, c.agentCount);
    p.startingSwitches[Institution::Segmentation] = p.startingSwitches[Institution::Tax] = true;
    p.migrationRate = c.groupCount == 1 ? 0.0 : 0.3;
    p.warProbability = 1.0;
    p.mutationRate = 0.1;
    RandomStream rng(c.agentCount);
    RunAndCheck(p, 40, rng);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace vantorel

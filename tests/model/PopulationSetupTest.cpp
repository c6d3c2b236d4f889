/*
 * Checks SetUpPopulation by replaying its random draws. Place repeats the placement draws on a
 * copy of the stream and predicts group sizes before the fill-up, the altruist count and the
 * number of moves; the tests then run SetUpPopulation from the same state and compare. Stream
 * copies taken before the call let DrawsBetween count the draws used. Place must therefore see the
 * stream before SetUpPopulation advances it, and its draw order must match the setup's.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Fixtures.h"
#include "PopulationSetup.h"
#include "RunParameters.h"

namespace vantorel {
namespace {

using testing::DrawsBetween;
using testing::FindState;
using testing::TotalMembers;

// What the placement draws alone decide: how many agents each group receives and how
// many agents are altruists (the fill-up only moves agents, keeping their types).
struct Placement {
  std::vector<int32_t> received;
  int32_t altruists = 0;
  int32_t moves = 0;  // agents the fill-up must move: the shortfall below 4 of every group
};

// Takes the stream by value, so the caller's stream stays where it was and can be passed on to
// SetUpPopulation. Each agent uses two draws, first type, then group; swapping them would predict
// a different population.
Placement Place(RandomStream rng, const RunParameters& p) {
  Placement result;
  result.received.assign(static_cast<size_t>(p.groupCount), 0);
  for (int32_t n = 0; n < p.agentCount; ++n) {
    if (rng.NextRandom() < p.initialAltruistShare) ++result.altruists;
    // The cast truncates, so with 20 groups a draw of 0.0850 gives 1.7 and lands in group 1.
    ++result.received[static_cast<size_t>(rng.NextRandom() * p.groupCount)];
  }
  // Groups that received 4 or more add nothing: counts 2, 5 and 3 give 2 + 0 + 1 = 3 moves.
  for (int32_t r : result.received) result.moves += std::max(0, 4 - r);
  return result;
}

RunParameters Params(int32_t groupCount, int32_t agentCount, double initialAltruistShare) {
  RunParameters p;
  p.groupCount = groupCount;
  p.agentCount = agentCount;
  p.initialAltruistShare = initialAltruistShare;
  if (groupCount == 1) p.migrationRate = 0.0;  // a single group has nowhere to send migrants
  return p;
}

int32_t CountAltruists(const World& world) {
  int32_t n = 0;
  for (const Group& g : world) n += g.CountAltruists();
  return n;
}

TEST(PopulationSetup, FirstAgentOfTheFirstRunGoesToGroupOneAsAnAltruist) {
  // Its type draw is about 0.0000225 and its group draw about 0.0850 (x 20 = 1.7). With
  // initialAltruistShare 0.0001 it is the only altruist of this run, so it can be found afterwards.
  RandomStream rng(1);
  const World world = SetUpPopulation(Params(20, 400, 0.0001), rng);
  for (int32_t g = 0; g < 20; ++g) EXPECT_EQ(world[g].CountAltruists(), g == 1 ? 1 : 0) << "group " << g;
  EXPECT_EQ(world[1][0].type, testing::kAltruist);

  // A fresh stream is needed because the first setup advanced rng. At share 0.0 the strict
  // comparison fails even for the tiny first draw.
  RandomStream again(1);
  const World none = SetUpPopulation(Params(20, 400, 0.0), again);
  EXPECT_EQ(CountAltruists(none), 0);
}

TEST(PopulationSetup, FillsShortGroupsToExactlyFourAndKeepsEveryAgent) {
  struct Case {
    int32_t groupCount, agentCount;
    double initialAltruistShare;
  };
  // In all cases agentCount is at least 4 x groupCount, so the fill-up can succeed; 20 groups with
  // 80 agents leaves no spare agent.
  const Case cases[] = {{20, 80, 0.5}, {20, 84, 0.25}, {20, 140, 0.75}, {20, 400, 0.0}, {20, 980, 1.0}, {3, 12, 0.5},
                        {2, 9, 0.5},   {1, 4, 1.0},    {7, 29, 0.5},    {5, 600, 0.5},  {40, 160, 0.25}};
  const int32_t starts[] = {1, 12345, 399268537, 2147483646};
  int32_t emptyGroupsSeen = 0;
  for (const Case& c : cases) {
    for (int32_t start : starts) {
      SCOPED_TRACE(::testing::Message() << c.groupCount << " groups, " << c.agentCount
                                        << " agents, initialAltruistShare " << c.initialAltruistShare << ", state "
                                        << start);
      RunParameters p = Params(c.groupCount, c.agentCount, c.initialAltruistShare);
      // The odd start states switch segmentation on and the even one leaves it off; the levels
      // checked below must be 0 either way.
      p.startingSwitches[Institution::Segmentation] = (start % 2) == 1;
      p.startingSwitches[Institution::Tax] = true;
      ASSERT_FALSE(ValidateRunParameters(p).has_value());
      RandomStream rng(start);
      const RandomStream before = rng;
      const Placement placed = Place(rng, p);
      const World world = SetUpPopulation(p, rng);

      ASSERT_EQ(static_cast<int32_t>(world.size()), c.groupCount);
      EXPECT_EQ(TotalMembers(world), c.agentCount);
      EXPECT_EQ(CountAltruists(world), placed.altruists);
      // Two draws per agent plus two per move: 80 agents with 3 moves make 166.
      EXPECT_EQ(DrawsBetween(before, rng), 2 * c.agentCount + 2 * placed.moves);
      for (int32_t q = 0; q < c.groupCount; ++q) {
        const Group& g = world[q];
        const int32_t received = placed.received[q];
        if (received < 4) {
          EXPECT_EQ(g.size, 4) << "group " << q << " received " << received;
        } else {
          EXPECT_GE(g.size, 4) << "group " << q;
          // A group that starts with enough members may give some away but must not gain any.
          EXPECT_LE(g.size, received) << "group " << q;
        }
        emptyGroupsSeen += received == 0;
        EXPECT_EQ(g.id, q);
        // The start size is the size after the fill-up, so a group that received 1 agent records
        // 4.
        EXPECT_EQ(g.startSize, g.size);
        EXPECT_EQ(g.altruistShare, static_cast<double>(static_cast<long double>(g.CountAltruists()) / g.size));
        EXPECT_EQ(Level(g, Institution::Segmentation), 0.0);
        EXPECT_EQ(Level(g, Institution::Tax), 0.0);
        EXPECT_EQ(g.benefit, p.benefit);
        EXPECT_EQ(g.cost, p.cost);
        EXPECT_EQ(g.mutationRate, p.mutationRate);
        EXPECT_EQ(g.omega, p.omega);
        EXPECT_EQ(g.institutionCosts[Index(Institution::Segmentation)],
                  p.institutionCosts[Index(Institution::Segmentation)]);
        EXPECT_EQ(g.institutionCosts[Index(Institution::Tax)], p.institutionCosts[Index(Institution::Tax)]);
        EXPECT_EQ(g.baseline, p.baseline);
        for (int32_t i = 0; i < g.size; ++i) {
          const Agent& a = g[i];
          EXPECT_EQ(a.group, q);
          EXPECT_EQ(a.payoff, 0.0);
          EXPECT_EQ(a.paired + a.segregated + a.leaving + a.single + a.migrant, 0);
          EXPECT_TRUE(a.type == 0 || a.type == 1);
        }
      }
    }
  }
  // Guards the coverage of the cases: without an empty group, filling from zero would go untested.
  EXPECT_GT(emptyGroupsSeen, 0) << "no case had a group that received nobody";
}

TEST(PopulationSetup, SeedFrequencyZeroAndOneStillDrawEveryType) {
  for (double initialAltruistShare : {0.0, 1.0}) {
    RandomStream rng(777);
    const RandomStream before = rng;
    const Placement placed = Place(rng, Params(20, 400, initialAltruistShare));
    const World world = SetUpPopulation(Params(20, 400, initialAltruistShare), rng);
    EXPECT_EQ(CountAltruists(world), initialAltruistShare == 1.0 ? 400 : 0);
    EXPECT_EQ(DrawsBetween(before, rng), 800 + 2 * placed.moves);
  }
}

// With two groups, a short group 1 whose donor scan starts at itself must continue at
// group 0 after the last group.
TEST(PopulationSetup, DonorScanWrapsPastTheLastGroup) {
  const RunParameters p = Params(2, 9, 0.5);
  // Place works on a copy, so the loop must skip the 18 placement draws before the next draw can
  // be tested. That draw picks where the donor scan starts, and 0.5 or more times 2 truncates to
  // group 1.
  const int32_t start = FindState([&](RandomStream& rng) {
    const Placement placed = Place(rng, p);
    for (int32_t n = 0; n < 2 * p.agentCount; ++n) rng.NextRandom();
    return placed.received[1] < 4 && rng.NextRandom() * 2 >= 1.0;
  });
  RandomStream rng(start);
  const RandomStream before = rng;
  const Placement placed = Place(rng, p);
  const World world = SetUpPopulation(p, rng);
  // If group 1 received 3 and group 0 received 6, one move gives 4 and 5 and the total is 20
  // draws.
  EXPECT_EQ(world[1].size, 4);
  EXPECT_EQ(world[0].size, 5);
  EXPECT_EQ(DrawsBetween(before, rng), 18 + 2 * placed.moves);
}

}  // namespace
}  // namespace vantorel

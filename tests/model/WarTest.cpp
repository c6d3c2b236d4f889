/*
 * Checks how groups are paired for war, how a war is decided and how both sides are rebuilt from
 * the victor's make-up, as well as the shuffle of a group's members. Worlds are assembled by hand,
 * and the pairing is either drawn by PairGroupsForWar or written in directly, because ResolveWars
 * works from atWar and enemy. Several expectations rest on the random stream: a start state is
 * searched for whose first draws fall as wanted, or draws are counted by comparing a copy of the
 * stream with the used one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "Fixtures.h"
#include "War.h"

namespace vantorel {
namespace {

using testing::DrawsBetween;
using testing::FindState;
using testing::GroupOfSize;
using testing::Peek;
using testing::Tags;
using testing::TotalMembers;

using Tagv = std::vector<int32_t>;

// A group of `size` members of which the first `altruists` are altruists, census taken.
Group Side(int32_t index, int32_t size, int32_t altruists, double averagePayoff) {
  // Types are set before the census so that it counts the altruists. The enemy of -7 is no group's
  // index, so a group that the pairing leaves alone can be told by it.
  Group g = GroupOfSize(size, index);
  for (int32_t i = 0; i < altruists; ++i) g[i].type = testing::kAltruist;
  g.Census();
  g.averagePayoff = averagePayoff;
  g.enemy = -7;
  return g;
}

void Match(World& world, int32_t a, int32_t b) {
  world[a].atWar = world[b].atWar = 1;
  world[a].enemy = b;
  world[b].enemy = a;
}

TEST(PairGroupsForWar, LowestDrawnGroupTakesItsEnemyFromTheOthers) {
  for (int32_t start : {1, 10, 100, 1000, 10000}) {
    World world;
    for (int32_t g = 0; g < 8; ++g) world.push_back(Side(g, 4, 0, 3.0));
    for (int32_t g : {1, 3, 4, 6}) world[g].atWar = 1;
    const int32_t candidates[] = {3, 4, 6};
    // Group 1 is the lowest and picks among the other three: a first draw of 0.5 gives 1.5, cut to
    // slot 1, which is group 4.
    const int32_t expectedEnemy = candidates[static_cast<int32_t>(Peek(RandomStream(start), 1)[0] * 3)];

    RandomStream rng(start);
    const RandomStream before = rng;
    PairGroupsForWar(world, rng);
    // One draw per war, also for the last one, where a single candidate is left.
    EXPECT_EQ(DrawsBetween(before, rng), 2);
    EXPECT_EQ(world[1].enemy, expectedEnemy);
    std::set<int32_t> matched;
    for (int32_t g : {1, 3, 4, 6}) {
      const int32_t e = world[g].enemy;
      EXPECT_NE(e, g);
      EXPECT_EQ(world[e].enemy, g);
      EXPECT_EQ(world[e].atWar, 1);
      matched.insert(e);
    }
    EXPECT_EQ(matched.size(), 4u);
    // warPaired ends at 1 for the undrawn groups as well, so it does not say who fights; their
    // enemy field stays as it was.
    for (int32_t g = 0; g < 8; ++g) EXPECT_EQ(world[g].warPaired, 1) << g;
    for (int32_t g : {0, 2, 5, 7}) EXPECT_EQ(world[g].enemy, -7) << g;
  }
}

TEST(PairGroupsForWar, NoDrawWhenNoGroupIsDrawn) {
  World world;
  for (int32_t g = 0; g < 5; ++g) world.push_back(Side(g, 4, 0, 3.0));
  RandomStream rng(3);
  PairGroupsForWar(world, rng);
  EXPECT_EQ(rng.randomState, 3);
  for (const Group& g : world) EXPECT_EQ(g.warPaired, 1);
}

TEST(ResolveWars, StrongerSideWinsAndTiesGoToTheLowerIndex) {
  struct Case {
    const char* what;
    int32_t size0;
    double avg0;
    int32_t size1;
    double avg1;
    int32_t victor;
  };
  // Strength is size x (average payoff - 2): 20 x 0.5 and 10 x 1 tie at 10, 8 x 0.6 = 4.8 beats 4,
  // and with averages of 1.5 the group of 10 wins, -5 against -10.
  const Case cases[] = {
      {"equal strengths", 5, 3.0, 5, 3.0, 0},
      {"equal strengths from different sizes", 20, 2.5, 10, 3.0, 0},
      {"larger strength", 4, 3.0, 8, 2.6, 1},
      {"below zero the smaller group is stronger", 20, 1.5, 10, 1.5, 1},
      {"below zero, smaller group first", 10, 1.5, 20, 1.5, 0},
      // 16 x (a - 2) and 20 x (b - 2) round to the same double, but exactly the second
      // is larger: the strengths must not be rounded before they are compared.
      {"strengths compared unrounded", 16, 0x1.b9c168f3bd732p+1, 20, 0x1.949aba5c978f5p+1, 1},
  };
  for (const Case& c : cases) {
    World world{Side(0, c.size0, 0, c.avg0), Side(1, c.size1, 0, c.avg1)};
    Match(world, 0, 1);
    world[0].warPaired = world[1].warPaired = 1;  // left over from the pairing
    RandomStream rng(12);
    ResolveWars(world, rng);
    const int32_t v = c.victor, d = 1 - c.victor;
    EXPECT_EQ(world[v].won, 1) << c.what;
    EXPECT_EQ(world[d].won, 0) << c.what;
    EXPECT_EQ(world[v].defeated, d) << c.what;
    EXPECT_EQ(world[d].survived, 0) << c.what;
    EXPECT_EQ(world[v].survived, 1) << c.what;
    EXPECT_EQ(world[0].warPaired + world[1].warPaired, 2) << c.what;
  }
}

int32_t Altruists(const Group& g) { return g.CountAltruists(); }

TEST(ResolveWars, RebuildsBothSidesFromTheVictorsShareOfAltruists) {
  struct Case {
    const char* what;
    int32_t victorSize, victorAltruists, vanquishedSize, expectedAltruists;
  };
  // The expected count is the victor's share times the members of both sides, cut to a whole
  // number: 4 of 8 in a war of 15 gives 7.5, so 7. The double nearest 0.6 is slightly less than
  // 0.6, so its exact product with 10 gives 5; rounding the product to a double first would give
  // 6.
  const Case cases[] = {
      {"share 0.5 of 15", 8, 4, 7, 7},
      {"share 0.6 of 10 lies just below 6", 5, 3, 5, 5},
      {"share 0.7 of 20 lies just below 14", 10, 7, 10, 13},
      {"share 0.1 of 30", 10, 1, 20, 3},
      {"no altruists", 6, 0, 9, 0},
      {"only altruists", 6, 6, 9, 15},
  };
  for (const Case& c : cases) {
    for (int32_t start : {1, 2024, 77777}) {
      // The victor is group 1, so that the vanquished has the lower index.
      World world{Side(0, c.vanquishedSize, c.vanquishedSize, 2.0), Side(1, c.victorSize, c.victorAltruists, 3.0),
                  Side(2, 6, 3, 3.0)};
      // The vanquished side enters as altruists only, so a count that took in its members would
      // miss: in the first case 11 altruists go in and 7 come out.
      Match(world, 0, 1);
      world[1].levels = {0.30000000000000004, 0.7};
      world[0].levels = {0.1, 0.2};
      const World before = world;
      RandomStream rng(start);
      ResolveWars(world, rng);
      SCOPED_TRACE(c.what);
      ASSERT_EQ(world[1].won, 1);
      EXPECT_EQ(world[0].size + world[1].size, c.victorSize + c.vanquishedSize);
      EXPECT_GE(world[0].size, 4);
      EXPECT_GE(world[1].size, 4);
      EXPECT_EQ(Altruists(world[0]) + Altruists(world[1]), c.expectedAltruists);
      for (int32_t g : {0, 1}) {
        for (int32_t i = 0; i < world[g].size; ++i) {
          const Agent& a = world[g][i];
          EXPECT_EQ(a.payoff, 0.0);
          EXPECT_EQ(a.paired + a.segregated + a.leaving + a.single + a.migrant, 0);
          EXPECT_EQ(a.group, g);
          EXPECT_TRUE(a.type == 0 || a.type == 1);
        }
      }
      EXPECT_EQ(Level(world[0], Institution::Segmentation), 0.30000000000000004);
      EXPECT_EQ(Level(world[0], Institution::Tax), 0.7);
      EXPECT_EQ(Level(world[1], Institution::Segmentation), 0.30000000000000004);
      EXPECT_EQ(Level(world[1], Institution::Tax), 0.7);
      // The group that was not drawn is untouched.
      EXPECT_EQ(Tags(world[2]), Tags(before[2]));
      EXPECT_EQ(world[2].warPaired, 0);
      EXPECT_EQ(world[2].won, 0);
      EXPECT_EQ(world[2].survived, 1);
    }
  }
}

// Every coin of a war of 10 falls on one side: the other side is empty and gets 4 members
// from it, one draw each.
TEST(ResolveWars, OneSidedCoinsLeaveTheOtherSideToBeToppedUpToFour) {
  for (bool toVanquished : {true, false}) {
    // Searches for a start whose first ten draws all send their member the same way; a draw of 0.5
    // or more sends one to the vanquished.
    const int32_t start = FindState([&](RandomStream& rng) {
      for (int i = 0; i < 10; ++i) {
        if ((rng.NextRandom() >= 0.5) != toVanquished) return false;
      }
      return true;
    });
    World world{Side(0, 5, 2, 3.0), Side(1, 5, 2, 2.0)};
    Match(world, 0, 1);
    RandomStream rng(start);
    const RandomStream before = rng;
    ResolveWars(world, rng);
    ASSERT_EQ(world[0].won, 1);
    // All 10 land on one side and 4 are moved back, leaving 6 there.
    EXPECT_EQ(world[0].size, toVanquished ? 4 : 6);
    EXPECT_EQ(world[1].size, toVanquished ? 6 : 4);
    // The victor's share of 2 in 5 over 10 members gives 4 altruists; the top-up moves members and
    // does not change their number.
    EXPECT_EQ(Altruists(world[0]) + Altruists(world[1]), 4);
    // 10 coins, 4 top-up draws, then four shuffles of 4 and 6 members (2 to 4 and 3 to 6 draws).
    const int64_t draws = DrawsBetween(before, rng);
    EXPECT_GE(draws, 10 + 4 + 2 * 2 + 2 * 3);
    EXPECT_LE(draws, 10 + 4 + 2 * 4 + 2 * 6);
  }
}

// Pairs (0, 3) and (1, 2) with victors 3 and 1: the war of victor 1 is rebuilt first and
// takes the first coins.
TEST(ResolveWars, RebuildsInTheOrderOfTheVictorsIndices) {
  // The first war rebuilt has 12 members and so uses the first 12 coins; a start is chosen that
  // sends 5 of them to the vanquished.
  const int32_t start = FindState([](RandomStream& rng) {
    int32_t toVanquished = 0;
    for (int i = 0; i < 12; ++i) toVanquished += rng.NextRandom() >= 0.5;
    return toVanquished == 5;
  });
  World world{Side(0, 5, 1, 2.5), Side(1, 6, 3, 3.0), Side(2, 6, 3, 2.5), Side(3, 5, 1, 3.0)};
  Match(world, 0, 3);
  Match(world, 1, 2);
  RandomStream rng(start);
  ResolveWars(world, rng);
  ASSERT_EQ(world[1].won, 1);
  ASSERT_EQ(world[3].won, 1);
  // Group 2 gets the 5 and group 1 the other 7. Both are above 4, so no top-up alters the split.
  EXPECT_EQ(world[2].size, 5);
  EXPECT_EQ(world[1].size, 7);
  EXPECT_EQ(world[0].size + world[3].size, 10);
}

TEST(ResolveWars, KeepsEveryMemberWhenARebuiltGroupPassesOneHundred) {
  World world{Side(0, 90, 45, 3.0), Side(1, 80, 10, 2.0)};
  Match(world, 0, 1);
  RandomStream rng(5);
  ResolveWars(world, rng);
  EXPECT_EQ(world[0].size + world[1].size, 170);
  // The victor's 45 in 90 is one half, and half of 170 is 85, although 55 altruists went in.
  EXPECT_EQ(Altruists(world[0]) + Altruists(world[1]), 85);
}

TEST(WarStage, MoreThanOneHundredGroupsDrawnAreAllPairedAndFight) {
  World world;
  for (int32_t g = 0; g < 150; ++g) {
    world.push_back(Side(g, 4 + g % 5, g % 3, 2.0 + 0.01 * g));
    world[g].atWar = 1;
  }
  RandomStream rng(99);
  const RandomStream before = rng;
  PairGroupsForWar(world, rng);
  EXPECT_EQ(DrawsBetween(before, rng), 75);
  for (int32_t g = 0; g < 150; ++g) ASSERT_EQ(world[world[g].enemy].enemy, g);
  const int32_t total = TotalMembers(world);
  ResolveWars(world, rng);
  EXPECT_EQ(TotalMembers(world), total);
  int32_t victors = 0;
  for (const Group& g : world) {
    victors += g.won;
    EXPECT_GE(g.size, 4);
  }
  EXPECT_EQ(victors, 75);
}

// Slots are walked from the first up. A slot not yet marked draws any slot, changes places with it
// and marks both; a marked slot is passed over without a draw. The final order is thus fixed by
// the draws, and a different way of shuffling would turn the same draws into other orders.
TEST(Shuffle, FollowsTheFixedExchangeSequenceNotALibraryShuffle) {
  struct Case {
    std::vector<int32_t> picks;  // slots drawn, in order
    Tagv order;
  };
  // Members A, B, C (tags 0, 1, 2).
  const Case cases[] = {
      {{2, 1}, {2, 1, 0}},     // 0 <-> 2; slot 1 with itself
      {{2, 0}, {1, 2, 0}},     // 0 <-> 2; 1 <-> 0
      {{0, 2}, {0, 2, 1}},     // 0 with itself; 1 <-> 2; slot 2 already marked
      {{1, 0}, {2, 0, 1}},     // 0 <-> 1; slot 1 marked; 2 <-> 0
      {{1, 1}, {1, 2, 0}},     // 0 <-> 1; 2 <-> 1
      {{0, 0, 2}, {1, 0, 2}},  // 0 with itself; 1 <-> 0; 2 with itself
  };
  for (const Case& c : cases) {
    const int32_t start = FindState([&](RandomStream& rng) {
      for (int32_t pick : c.picks) {
        // A draw picks its slot by multiplying by 3 and cutting to a whole number: 0.5 gives slot
        // 1.
        if (static_cast<int32_t>(rng.NextRandom() * 3) != pick) return false;
      }
      return true;
    });
    Group g = GroupOfSize(3);
    RandomStream rng(start);
    const RandomStream before = rng;
    g.Shuffle(rng);
    EXPECT_EQ(Tags(g), c.order) << "picks " << c.picks[0] << ", " << c.picks[1];
    EXPECT_EQ(DrawsBetween(before, rng), static_cast<int64_t>(c.picks.size()));
  }
}

TEST(Shuffle, DrawsBetweenHalfAndAllOfTheMembersAndKeepsThemAll) {
  RandomStream rng(31415);
  for (int32_t n : {1, 2, 3, 4, 5, 8, 10, 99, 100, 101, 150}) {
    for (int rep = 0; rep < 50; ++rep) {
      Group g = GroupOfSize(n);
      g[0].paired = 1;  // stale marks do not matter
      const RandomStream before = rng;
      g.Shuffle(rng);
      const int64_t draws = DrawsBetween(before, rng);
      // A draw marks at most two slots, so 5 members take at least 3 draws, and at most one each.
      EXPECT_GE(draws, (n + 1) / 2) << n;
      EXPECT_LE(draws, n) << n;
      Tagv tags = Tags(g);
      std::sort(tags.begin(), tags.end());
      Tagv expected(static_cast<size_t>(n));
      for (int32_t i = 0; i < n; ++i) expected[i] = i;
      EXPECT_EQ(tags, expected);
      for (int32_t i = 0; i < n; ++i) EXPECT_EQ(g[i].paired, 0);
      // Members keep their ids through the exchanges.
      for (int32_t i = 0; i < n; ++i) EXPECT_EQ(g[i].id, testing::TagOf(g[i]));
    }
  }
}

}  // namespace
}  // namespace vantorel

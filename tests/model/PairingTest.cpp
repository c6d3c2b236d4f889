/*
 * Pins down which partners, singles and segregated members RandomPairing and SegmentedPairing
 * produce, and how many random numbers they use. Where an exact outcome is expected, Peek or a
 * FindState predicate works out what a start state yields, and a fresh stream from the same start
 * drives the pairing. CheckPairing then confirms the state a pairing must leave and returns counts
 * for the test to compare. Draw totals follow the order of the steps: segregation, set-aside,
 * partners.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Fixtures.h"
#include "Pairing.h"

namespace vantorel {
namespace {

using testing::DrawsBetween;
using testing::FindState;
using testing::GroupOfSize;
using testing::GroupOfTypes;
using testing::kAltruist;
using testing::kEgoist;
using testing::Peek;

// Counts each member once, under the first kind that applies. A segregated member that was set
// aside counts in singles alone, so the three fields add up to the group size.
struct Outcome {
  int32_t singles = 0;
  int32_t segregated = 0;
  int32_t inPairs = 0;
};

// Checks what every pairing leaves behind and counts the kinds of members.
Outcome CheckPairing(const Group& g) {
  Outcome o;
  for (int32_t i = 0; i < g.size; ++i) {
    const Agent& a = g[i];
    EXPECT_EQ(a.paired, 1) << "slot " << i;
    if (a.single == 1) {
      ++o.singles;
    } else if (a.segregated == 1) {
      ++o.segregated;
    } else {
      ++o.inPairs;
      const int32_t j = a.partner;
      EXPECT_GE(j, 0);
      EXPECT_LT(j, g.size);
      EXPECT_NE(j, i);
      // Following partner and back must return to i, which also rules out two members claiming the
      // same partner.
      EXPECT_EQ(g[j].partner, i) << "partner of partner of " << i;
      EXPECT_EQ(g[j].single, 0);
      EXPECT_EQ(g[j].segregated, 0);
    }
  }
  return o;
}

TEST(RandomPairing, DrawsOneForTheSingleThenOnePerPair) {
  struct Case {
    int32_t size, draws, singles;
  };
  // An odd group spends one draw on its single, and each pair takes one more, even the last pair
  // with a single choice left: 5 members take 1 + 2 = 3 draws, 4 members take 2.
  const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 0},    {3, 2, 1},    {4, 2, 0},   {5, 3, 1},
                        {6, 3, 0}, {7, 4, 1}, {100, 50, 0}, {101, 51, 1}, {150, 75, 0}};
  for (const Case& c : cases) {
    for (int32_t start : {1, 4242, 2147483646}) {
      Group g = GroupOfSize(c.size);
      RandomStream rng(start);
      const RandomStream before = rng;
      RandomPairing(g, rng);
      EXPECT_EQ(DrawsBetween(before, rng), c.draws) << "size " << c.size;
      const Outcome o = CheckPairing(g);
      EXPECT_EQ(o.singles, c.singles) << "size " << c.size;
      EXPECT_EQ(o.segregated, 0);
      EXPECT_EQ(o.inPairs, c.size - c.singles);
    }
  }
}

TEST(RandomPairing, FirstDrawChoosesTheSingleAndTheLowestSlotPicksFromTheRest) {
  for (int32_t start : {1, 99, 123456, 2000000000}) {
    Group g = GroupOfSize(5);
    const std::vector<double> d = Peek(RandomStream(start), 2);
    // For example, d[0] = 0.5 makes slot 2 the single and leaves 0, 1, 3 and 4. Slot 0 then picks
    // among the other three, and d[1] = 0.9 gives index 1 + 2 = 3, which is slot 4.
    const int32_t single = static_cast<int32_t>(d[0] * 5);
    std::vector<int32_t> candidates;
    for (int32_t i = 0; i < 5; ++i) {
      if (i != single) candidates.push_back(i);
    }
    const int32_t first = candidates[0];
    const int32_t partner = candidates[1 + static_cast<int32_t>(d[1] * 3)];

    RandomStream rng(start);
    RandomPairing(g, rng);
    EXPECT_EQ(g[single].single, 1);
    EXPECT_EQ(g[first].partner, partner);
  }
}

TEST(RandomPairing, ClearsOldFlagsFirst) {
  Group g = GroupOfSize(4);
  // If the old single flags survived, CheckPairing would count four singles and no pairs.
  for (int32_t i = 0; i < 4; ++i) g[i].paired = g[i].single = 1;
  RandomStream rng(5);
  RandomPairing(g, rng);
  const Outcome o = CheckPairing(g);
  EXPECT_EQ(o.singles, 0);
  EXPECT_EQ(o.inPairs, 4);
}

TEST(RandomPairing, PartnersAreSymmetricInEveryGroup) {
  RandomStream rng(31337);
  // One stream runs through all rounds, so the five tries at a size go on to new draws.
  for (int32_t size = 0; size <= 120; ++size) {
    for (int rep = 0; rep < 5; ++rep) {
      Group g = GroupOfSize(size);
      RandomPairing(g, rng);
      const Outcome o = CheckPairing(g);
      EXPECT_EQ(o.singles, size % 2);
    }
  }
}

// With segLevel 0 no member is segregated; the open pool is the whole group.
TEST(SegmentedPairing, AtLevelZeroDrawsPerMemberThenLikeRandomPairing) {
  struct Case {
    int32_t size, draws, singles;
  };
  const Case cases[] = {
      {0, 0, 0},     {1, 1, 1},  // a group of 1: its segregation draw and no set-aside draw
      {2, 3, 0},     {3, 3 + 1 + 1, 1}, {4, 4 + 2, 0}, {5, 5 + 1 + 2, 1}, {100, 150, 0}, {101, 101 + 1 + 50, 1},
      {150, 225, 0},
  };
  for (const Case& c : cases) {
    Group g = GroupOfSize(c.size);
    // No draw is below level 0, yet one is still taken per member: a group of 5 uses 5, then 1 for
    // the single and 2 for the pairs.
    Level(g, Institution::Segmentation) = 0.0;
    RandomStream rng(2024);
    const RandomStream before = rng;
    SegmentedPairing(g, rng);
    EXPECT_EQ(DrawsBetween(before, rng), c.draws) << "size " << c.size;
    const Outcome o = CheckPairing(g);
    EXPECT_EQ(o.singles, c.singles);
    EXPECT_EQ(o.segregated, 0);
  }
}

// True when the segregation draws of the first members (x < level) follow `pattern`.
bool SegregatesExactly(RandomStream& rng, double level, const std::vector<bool>& pattern) {
  // Takes one draw per member in slot order. The patterns cover the whole group, so on success the
  // stream stands just before the first set-aside draw, which a longer predicate can go on to
  // read.
  for (bool segregated : pattern) {
    if ((rng.NextRandom() < level) != segregated) return false;
  }
  return true;
}

TEST(SegmentedPairing, PoolOfOneIsSetAsideWithoutADraw) {
  Group g = GroupOfTypes({kAltruist, kEgoist, kEgoist, kEgoist, kEgoist});
  Level(g, Institution::Segmentation) = 0.5;
  const std::vector<bool> pattern{true, false, false, false, false};
  const int32_t start = FindState([&](RandomStream& rng) { return SegregatesExactly(rng, 0.5, pattern); });
  RandomStream rng(start);
  const RandomStream before = rng;
  SegmentedPairing(g, rng);
  EXPECT_EQ(DrawsBetween(before, rng), 5 + 0 + 2);  // segregation, no set-aside, two pairs
  EXPECT_EQ(g[0].single, 1);
  EXPECT_EQ(g[0].segregated, 1);
  EXPECT_EQ(g[0].paired, 1);
  const Outcome o = CheckPairing(g);
  EXPECT_EQ(o.singles, 1);
  EXPECT_EQ(o.inPairs, 4);
}

// Altruist pool {0, 1, 2}, non-altruist pool {3, 4, 5}, open pool {6, 7, 8}: after the nine
// segregation draws come the three set-aside draws in the order altruist, non-altruist,
// open, and then the one partner draw.
TEST(SegmentedPairing, SetAsideDrawsFollowAllSegregationDrawsInPoolOrder) {
  Group g = GroupOfTypes({kAltruist, kAltruist, kAltruist, kEgoist, kEgoist, kEgoist, kAltruist, kEgoist, kEgoist});
  Level(g, Institution::Segmentation) = 0.5;
  const std::vector<bool> pattern{true, true, true, true, true, true, false, false, false};
  // Choose a stream whose three set-aside draws pick different positions, so that a
  // swapped order would show.
  const int32_t start = FindState([&](RandomStream& rng) {
    if (!SegregatesExactly(rng, 0.5, pattern)) return false;
    // Draws of 0.1, 0.5 and 0.9 would give positions 0, 1 and 2 and be accepted.
    const int32_t a = static_cast<int32_t>(rng.NextRandom() * 3);
    const int32_t b = static_cast<int32_t>(rng.NextRandom() * 3);
    const int32_t c = static_cast<int32_t>(rng.NextRandom() * 3);
    return a != b && b != c && a != c;
  });
  const std::vector<double> d = Peek(RandomStream(start), 12);
  // Draws 0 to 8 decide segregation, so 9, 10 and 11 belong to the three pools. The offsets 3 and
  // 6 are the first slots of the second and third pool.
  const int32_t altruistSingle = static_cast<int32_t>(d[9] * 3);
  const int32_t egoistSingle = 3 + static_cast<int32_t>(d[10] * 3);
  const int32_t openSingle = 6 + static_cast<int32_t>(d[11] * 3);

  RandomStream rng(start);
  const RandomStream before = rng;
  SegmentedPairing(g, rng);
  EXPECT_EQ(DrawsBetween(before, rng), 9 + 3 + 1);
  for (int32_t i = 0; i < 9; ++i) {
    const bool expectSingle = i == altruistSingle || i == egoistSingle || i == openSingle;
    EXPECT_EQ(g[i].single, expectSingle ? 1 : 0) << "slot " << i;
    EXPECT_EQ(g[i].segregated, i < 6 ? 1 : 0) << "slot " << i;
  }
  const Outcome o = CheckPairing(g);
  EXPECT_EQ(o.singles, 3);
  // Both closed pools keep two of their three members, and the two left in the open pool form the
  // only pair.
  EXPECT_EQ(o.segregated, 4);
  EXPECT_EQ(o.inPairs, 2);
}

TEST(SegmentedPairing, PoolOfThreeDrawsOnceAndLeavesTwoSegregated) {
  Group g = GroupOfTypes({kAltruist, kAltruist, kAltruist, kEgoist, kEgoist});
  Level(g, Institution::Segmentation) = 0.5;
  const std::vector<bool> pattern{true, true, true, false, false};
  const int32_t start = FindState([&](RandomStream& rng) { return SegregatesExactly(rng, 0.5, pattern); });
  // Index 5 is the first draw after the five for segregation. The altruist pool is slots 0 to 2,
  // so the position drawn is the slot itself.
  const int32_t single = static_cast<int32_t>(Peek(RandomStream(start), 6)[5] * 3);
  RandomStream rng(start);
  const RandomStream before = rng;
  SegmentedPairing(g, rng);
  // The two members who stay segregated cost no partner draw; the last draw is for the open pair
  // of slots 3 and 4.
  EXPECT_EQ(DrawsBetween(before, rng), 5 + 1 + 1);
  EXPECT_EQ(g[single].single, 1);
  EXPECT_EQ(g[3].partner, 4);
  EXPECT_EQ(g[4].partner, 3);
  const Outcome o = CheckPairing(g);
  EXPECT_EQ(o.singles, 1);
  EXPECT_EQ(o.segregated, 2);
  EXPECT_EQ(o.inPairs, 2);
}

TEST(SegmentedPairing, LeavesEvenPaidPoolsAndSymmetricPairsInEveryGroup) {
  RandomStream rng(8675309);
  // The third level is what 0.1 + 0.2 gives in double, slightly above 0.3.
  const double levels[] = {0.0, 0.1, 0.30000000000000004, 0.5};
  for (int32_t size = 0; size <= 110; ++size) {
    for (double level : levels) {
      Group g;
      for (int32_t i = 0; i < size; ++i) {
        g.AppendMember(testing::Tagged(i, rng.NextRandom() < 0.5 ? kAltruist : kEgoist), 0);
      }
      Level(g, Institution::Segmentation) = level;
      SegmentedPairing(g, rng);
      const Outcome o = CheckPairing(g);
      int32_t paidAltruists = 0, paidEgoists = 0, singleAltruists = 0, singleEgoists = 0, singleOpen = 0;
      for (int32_t i = 0; i < size; ++i) {
        const Agent& a = g[i];
        if (a.segregated == 1) {
          // Binds to one of four counters, chosen by whether the segregated member was set aside
          // and by type, where 0 is an altruist.
          int32_t& count = a.single == 1 ? (a.type == 0 ? singleAltruists : singleEgoists)
                                         : (a.type == 0 ? paidAltruists : paidEgoists);
          ++count;
        } else if (a.single == 1) {
          ++singleOpen;
        }
      }
      // Segregated members are paid as if matched with their own type, so an odd pool has to give
      // up one member first.
      EXPECT_EQ(paidAltruists % 2, 0);
      EXPECT_EQ(paidEgoists % 2, 0);
      EXPECT_LE(singleAltruists, 1);
      EXPECT_LE(singleEgoists, 1);
      EXPECT_LE(singleOpen, 1);
      EXPECT_EQ(o.inPairs % 2, 0);
      if (level == 0.0) {
        // The two single counts are added because CheckPairing files set-aside segregated members
        // under singles.
        EXPECT_EQ(o.segregated + singleAltruists + singleEgoists, 0);
      }
    }
  }
}

}  // namespace
}  // namespace vantorel

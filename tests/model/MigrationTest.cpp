/*
 * Runs Migrate on small worlds whose outcome can be worked out by hand, then on many random ones
 * checked by general rules. The hand-made cases search with FindState for a start whose draws fit
 * a scenario, and a fresh stream from that start is then given to Migrate. The predicates
 * therefore encode the draw order: groups in turn, one draw per slot, and a destination draw
 * straight after each member that leaves. A change of that order breaks these tests even where the
 * members still end up validly placed.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Fixtures.h"
#include "PassesForTests.h"

namespace vantorel {
namespace {

using testing::DrawsBetween;
using testing::FindState;
using testing::Tags;
using testing::TotalMembers;
using testing::WorldOfSizes;

using Tagv = std::vector<int32_t>;

// True when the next draws are, in order, chosen (below rate) or not as listed; a
// departure's destination draw must be listed as well (any value: -1).
bool Draws(RandomStream& rng, double rate, const std::vector<int>& pattern) {
  for (int want : pattern) {
    // The draw is taken before the entry is looked at, so a destination entry uses up one number
    // and passes with any value.
    const double d = rng.NextRandom();
    if (want == 1 && !(d < rate)) return false;
    if (want == 0 && d < rate) return false;
  }
  return true;
}
constexpr int kChosen = 1, kStays = 0, kDestination = -1;

TEST(Migrate, GroupOfFourSendsNobodyAndFlagsWhomItChose) {
  World world = WorldOfSizes({4, 4});
  world[0][1].type = testing::kAltruist;
  world[0].altruistShare = 0.75;  // stale: the census at the end must replace it
  RandomStream rng(1);
  const RandomStream before = rng;
  Migrate(world, 1.0, rng);  // every member is chosen
  // With rate 1.0 both groups choose all their members, but at 4 strong nobody may leave and no
  // destination is drawn. That leaves one draw per member, 4 + 4 = 8.
  EXPECT_EQ(DrawsBetween(before, rng), 8);
  EXPECT_EQ(Tags(world[0]), (Tagv{0, 1, 2, 3}));
  EXPECT_EQ(Tags(world[1]), (Tagv{1000, 1001, 1002, 1003}));
  for (const Group& g : world) {
    for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(g.IsMigrant(i));
  }
  // One altruist among four members gives 1 / 4.
  EXPECT_EQ(world[0].altruistShare, 0.25);
  EXPECT_EQ(world[0].startSize, 4);
}

// Slots are drawn for as they stood before anyone left: slot 1's departure brings the group down
// to 4, yet slots 2, 3 and 4 still get one draw each. That is 5 draws, 1 destination and 4 for
// group 1, 10 in all.
TEST(Migrate, GroupOfFiveWithSlotsOneAndThreeChosen) {
  World world = WorldOfSizes({5, 4});
  const double rate = 0.3;
  const int32_t start = FindState([&](RandomStream& rng) {
    return Draws(rng, rate,
                 {kStays, kChosen, kDestination, kStays, kChosen, kStays,  // group 0
                  kStays, kStays, kStays, kStays});                        // group 1
  });
  RandomStream rng(start);
  const RandomStream before = rng;
  Migrate(world, rate, rng);
  EXPECT_EQ(DrawsBetween(before, rng), 10);
  // Slot 1 left for the only other group; slot 3 found the group down to 4 and stayed.
  EXPECT_EQ(Tags(world[0]), (Tagv{0, 2, 3, 4}));
  // Tag 3 moved from slot 3 to slot 2 when tag 1 left, and its flag moved with it.
  EXPECT_TRUE(world[0].IsMigrant(2));
  EXPECT_FALSE(world[0].IsMigrant(0) || world[0].IsMigrant(1) || world[0].IsMigrant(3));
  EXPECT_EQ(Tags(world[1]), (Tagv{1000, 1001, 1002, 1003, 1}));
  EXPECT_EQ(world[1][4].id, 4);
  EXPECT_EQ(world[1][4].group, 1);
  EXPECT_EQ(world[1][4].leaving, 0);
  EXPECT_FALSE(world[1].IsMigrant(4));
  EXPECT_EQ(world[0].startSize, 4);
  EXPECT_EQ(world[1].startSize, 5);
}

TEST(Migrate, AnArrivalLetsAGroupOfFourSendOneAndIsNotWalked) {
  World world = WorldOfSizes({5, 4});
  const double rate = 0.3;
  const int32_t start = FindState([&](RandomStream& rng) {
    return Draws(rng, rate,
                 {kChosen, kDestination, kStays, kStays, kStays, kStays,  // group 0
                  kChosen, kDestination, kStays, kChosen, kStays});       // group 1
  });
  RandomStream rng(start);
  const RandomStream before = rng;
  Migrate(world, rate, rng);
  EXPECT_EQ(DrawsBetween(before, rng), 11);  // group 1 walks its own 4 slots only
  EXPECT_EQ(Tags(world[0]), (Tagv{1, 2, 3, 4, 1000}));
  // Tag 0 arrived before group 1 was walked and made it 5 strong, so tag 1000 could leave. That
  // brought the group back to 4, and tag 1002, chosen next, is only flagged.
  EXPECT_EQ(Tags(world[1]), (Tagv{1001, 1002, 1003, 0}));
  EXPECT_TRUE(world[1].IsMigrant(1));
  EXPECT_FALSE(world[1].IsMigrant(3));
}

TEST(Migrate, HeldBackMemberLeavesInTheResettlePassOnceItsGroupGrew) {
  World world = WorldOfSizes({4, 5});
  const double rate = 0.3;
  const int32_t start = FindState([&](RandomStream& rng) {
    return Draws(rng, rate,
                 {kChosen, kStays, kStays, kStays,                          // group 0: flags slot 0
                  kChosen, kDestination, kStays, kStays, kStays, kStays});  // group 1
  });
  RandomStream rng(start);
  const RandomStream before = rng;
  Migrate(world, rate, rng);
  // The walk takes 4 + 6 = 10 draws. The eleventh sends tag 0 off after tag 1000 has raised group
  // 0 to 5; whether it leaves is not drawn for again.
  EXPECT_EQ(DrawsBetween(before, rng), 11);  // one destination draw in the first resettle pass
  EXPECT_EQ(Tags(world[0]), (Tagv{1, 2, 3, 1000}));
  EXPECT_EQ(Tags(world[1]), (Tagv{1001, 1002, 1003, 1004, 0}));
  EXPECT_FALSE(world[1].IsMigrant(4));
  for (int32_t i = 0; i < 4; ++i) EXPECT_FALSE(world[0].IsMigrant(i));
}

// One member, slot 0 of the home group, is chosen and its destination draw falls on
// group `drawn` of three; nobody else is chosen.
TEST(Migrate, DestinationIsTheDrawnGroupOrTheOneAfterHome) {
  struct Case {
    int32_t home, drawn, destination;
  };
  // Home 2 drawing 2 would go on to group 3, which wraps round to 0.
  const Case cases[] = {{0, 0, 1}, {0, 2, 2}, {1, 1, 2}, {1, 0, 0}, {2, 2, 0}, {2, 1, 1}};
  const double rate = 0.3;
  for (const Case& c : cases) {
    World world;
    // Only the home group gets a fifth member, so it alone is able to send.
    for (int32_t g = 0; g < 3; ++g) world.push_back(testing::GroupOfSize(g == c.home ? 5 : 4, g));
    const int32_t start = FindState([&](RandomStream& rng) {
      for (int32_t g = 0; g < 3; ++g) {
        for (int32_t i = 0; i < world[g].size; ++i) {
          const bool chosen = rng.NextRandom() < rate;
          if (chosen != (g == c.home && i == 0)) return false;
          if (chosen && static_cast<int32_t>(rng.NextRandom() * 3) != c.drawn) return false;
        }
      }
      return true;
    });
    RandomStream rng(start);
    Migrate(world, rate, rng);
    const Group& to = world[c.destination];
    // Ends the test on a mismatch, because to[4] is a member only when the group has 5.
    ASSERT_EQ(to.size, 5) << "home " << c.home << ", drawn " << c.drawn;
    EXPECT_EQ(testing::TagOf(to[4]), 1000 * c.home);
    EXPECT_EQ(world[c.home].size, 4);
  }
}

// Tags identify members here because id and group change on the way. ASSERT returns from this
// function only, so a caller that loops has to ask HasFatalFailure itself.
void ExpectSoundWorld(const World& before, const World& after, double rate) {
  ASSERT_EQ(TotalMembers(after), TotalMembers(before));
  std::map<int32_t, int32_t> home;  // tag -> original group
  for (int32_t g = 0; g < static_cast<int32_t>(before.size()); ++g) {
    for (int32_t i = 0; i < before[g].size; ++i) home[testing::TagOf(before[g][i])] = g;
  }
  std::map<int32_t, int32_t> seen;
  for (int32_t g = 0; g < static_cast<int32_t>(after.size()); ++g) {
    const Group& grp = after[g];
    EXPECT_GE(grp.size, 4);
    EXPECT_EQ(grp.startSize, grp.size);
    EXPECT_EQ(grp.altruistShare, static_cast<double>(static_cast<long double>(grp.CountAltruists()) / grp.size));
    // The group's own remaining members come first, in their old order; then arrivals.
    bool arrivals = false;
    int32_t lastOwnTag = -1;
    for (int32_t i = 0; i < grp.size; ++i) {
      const Agent& a = grp[i];
      const int32_t tag = testing::TagOf(a);
      ++seen[tag];
      EXPECT_EQ(a.leaving, 0);
      EXPECT_EQ(a.group, g);
      // Tags rise with the old slot, so a rising order among a group's own members shows that
      // departures closed the gaps without reordering.
      if (home.at(tag) == g) {
        EXPECT_FALSE(arrivals) << "member " << tag << " of group " << g << " came back to it (rate " << rate << ")";
        EXPECT_GT(tag, lastOwnTag);
        lastOwnTag = tag;
      } else {
        arrivals = true;
        EXPECT_EQ(a.migrant, 0) << "an arrival carries no migrant flag";
      }
    }
  }
  for (const auto& [tag, count] : seen) EXPECT_EQ(count, 1) << "member " << tag;
  // With each count at 1, equal map sizes mean that no original tag is lost.
  EXPECT_EQ(seen.size(), home.size());
}

TEST(Migrate, NeverSendsHomeLosesOrCopiesAMemberOnManyWorlds) {
  // Worlds come from one stream and migration from another, so a change in how many draws Migrate
  // takes leaves the later worlds as they were.
  RandomStream maker(4242);
  const double rates[] = {0.05, 0.1, 0.2, 0.3, 0.7, 1.0};
  for (int rep = 0; rep < 400; ++rep) {
    const int32_t groupCount = 2 + static_cast<int32_t>(maker.NextRandom() * 6);
    World world;
    for (int32_t g = 0; g < groupCount; ++g) {
      world.push_back(testing::GroupOfSize(4 + static_cast<int32_t>(maker.NextRandom() * (rep % 10 == 0 ? 60 : 8)), g));
      for (int32_t i = 0; i < world[g].size; ++i) world[g][i].type = maker.NextRandom() < 0.5 ? 0 : 1;
      world[g].Census();
    }
    const double rate = rates[rep % 6];
    const World before = world;
    RandomStream rng(1 + rep);
    Migrate(world, rate, rng);
    ExpectSoundWorld(before, world, rate);
    if (HasFatalFailure()) return;
  }
}

TEST(Migrate, KeepsEveryMemberWhenAGroupGrowsPastOneHundred) {
  World world = WorldOfSizes({4, 500});
  const World before = world;
  RandomStream rng(17);
  Migrate(world, 0.3, rng);
  // About 0.3 * 500 = 150 members of group 1 are chosen, and group 0 is the only place they can
  // go.
  EXPECT_GT(world[0].size, 100);
  ExpectSoundWorld(before, world, 0.3);
}

}  // namespace
}  // namespace vantorel

/*
 * Pins down how agents and groups are built, how a group's member list changes, and what the
 * census and the resets overwrite or keep. Most groups come from the shared builders, whose tags
 * show which agent sits in a slot even when its id no longer matches. Removal goes in stages:
 * slots are marked first, RemoveLeaving then closes the gaps in one pass, and ids stay out of step
 * with slots until Renumber.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Fixtures.h"
#include "Group.h"

namespace vantorel {
namespace {

using testing::GroupOfTypes;
using testing::kAltruist;
using testing::kEgoist;
using testing::Tagged;
using testing::TagOf;
using testing::Tags;

// Compares ids as well, so a removal that renumbered members on the way would fail here.
void ExpectSameAgent(const Agent& a, const Agent& b) {
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.partner, b.partner);
  EXPECT_EQ(a.payoff, b.payoff);
  EXPECT_EQ(a.type, b.type);
  EXPECT_EQ(a.paired, b.paired);
  EXPECT_EQ(a.segregated, b.segregated);
  EXPECT_EQ(a.leaving, b.leaving);
  EXPECT_EQ(a.single, b.single);
  EXPECT_EQ(a.group, b.group);
  EXPECT_EQ(a.migrant, b.migrant);
}

TEST(AgentConstruction, DefaultsAndArguments) {
  const Agent byDefault;
  EXPECT_EQ(byDefault.id, 1);
  EXPECT_EQ(byDefault.partner, 1);
  EXPECT_EQ(byDefault.group, 1);
  EXPECT_EQ(byDefault.payoff, 0.0);
  EXPECT_EQ(byDefault.paired, 0);
  EXPECT_EQ(byDefault.segregated, 0);
  EXPECT_EQ(byDefault.leaving, 0);
  EXPECT_EQ(byDefault.single, 0);
  EXPECT_EQ(byDefault.migrant, 0);

  // The first argument fills id, partner and group alike, and the third sets both paired and
  // segregated. The other flags start at 0.
  const Agent given(7, 2.5, true);
  EXPECT_EQ(given.id, 7);
  EXPECT_EQ(given.partner, 7);
  EXPECT_EQ(given.group, 7);
  EXPECT_EQ(given.payoff, 2.5);
  EXPECT_EQ(given.paired, 1);
  EXPECT_EQ(given.segregated, 1);
  EXPECT_EQ(given.leaving, 0);
  EXPECT_EQ(given.single, 0);
  EXPECT_EQ(given.migrant, 0);
}

TEST(GroupConstruction, DefaultsAndArguments) {
  const Group g(3, 4);
  EXPECT_EQ(g.id, 3);
  // A new group is its own enemy until it is given another.
  EXPECT_EQ(g.enemy, 3);
  EXPECT_EQ(g.size, 4);
  EXPECT_EQ(g.altruistShare, 0.0);
  EXPECT_EQ(Level(g, Institution::Segmentation), 0.0);
  EXPECT_EQ(Level(g, Institution::Tax), 0.0);
  EXPECT_EQ(g.omega, 0.0);
  EXPECT_EQ(g.survived, 1);
  EXPECT_EQ(g.won, 0);
  EXPECT_EQ(g.warPaired, 0);
  EXPECT_EQ(g.atWar, 0);
  for (int32_t i = 0; i < 4; ++i) {
    // Members made by a count carry the default id 1, not their slot number.
    EXPECT_EQ(g[i].id, 1);
    EXPECT_EQ(g[i].payoff, 0.0);
  }

  const Group empty;
  EXPECT_EQ(empty.id, 0);
  EXPECT_EQ(empty.size, 0);
  EXPECT_EQ(empty.survived, 1);
}

TEST(GroupConstruction, CountAboveOneHundredStoresARecordForEveryMember) {
  const Group g(0, 150);
  EXPECT_EQ(g.size, 150);
  // The storage may be larger than the group; size alone says how many records are members.
  EXPECT_GE(g.members.size(), 150u);
}

// Members A, B, C, D, E in slots 0 to 4; B and D leave.
TEST(RemoveLeaving, KeepsOrderAndStaleIdsAndLeavesOldSlotsBehind) {
  Group g = GroupOfTypes({kAltruist, kEgoist, kAltruist, kEgoist, kAltruist});
  std::vector<Agent> before;
  for (int32_t i = 0; i < 5; ++i) before.push_back(g.MemberAt(i));
  g.MarkLeaving(1);
  g.MarkLeaving(3);
  g.RemoveLeaving();

  // C moves from slot 2 to 1 and E from slot 4 to 2. Slots 3 and 4 are not overwritten, so they
  // still hold the records of D and E, though they lie past size and are no longer members.
  ASSERT_EQ(g.size, 3);
  EXPECT_EQ(Tags(g), (std::vector<int32_t>{0, 2, 4}));  // A, C, E
  EXPECT_EQ(g[1].id, 2);                                // C keeps its old id until Renumber
  EXPECT_EQ(g[2].id, 4);                                // so does E
  ExpectSameAgent(g[1], before[2]);
  ExpectSameAgent(g[2], before[4]);
  EXPECT_EQ(TagOf(g[3]), 3);  // the old record of D
  EXPECT_EQ(TagOf(g[4]), 4);  // the old record of E

  g.Renumber();
  EXPECT_EQ(g[0].id, 0);
  EXPECT_EQ(g[1].id, 1);
  EXPECT_EQ(g[2].id, 2);
}

TEST(RemoveLeaving, WithoutMarksChangesNothing) {
  Group g = GroupOfTypes({kAltruist, kEgoist, kEgoist, kAltruist, kEgoist});
  g[2].payoff = 3.5;
  g[3].single = 1;
  g[4].migrant = 1;
  // An id that differs from its slot shows that RemoveLeaving does not renumber even when nobody
  // leaves.
  g[1].id = 9;  // stale
  const Group before = g;
  g.RemoveLeaving();
  ASSERT_EQ(g.size, 5);
  for (int32_t i = 0; i < 5; ++i) ExpectSameAgent(g[i], before[i]);
}

TEST(RemoveLeaving, AllMarkedEmptiesTheGroup) {
  Group g = GroupOfTypes({kAltruist, kEgoist, kEgoist, kAltruist});
  for (int32_t i = 0; i < 4; ++i) g.MarkLeaving(i);
  g.RemoveLeaving();
  // Removal keeps no minimum size; a group may become empty.
  EXPECT_EQ(g.size, 0);
}

TEST(AppendMember, TakesNextSlotWithItsIdAndTheGivenGroup) {
  Group g = GroupOfTypes({kEgoist, kEgoist, kEgoist, kEgoist}, 2);
  Agent newcomer = Tagged(77, kAltruist);
  newcomer.id = 40;
  newcomer.group = 9;
  newcomer.payoff = 1.25;
  newcomer.single = 1;
  newcomer.migrant = 1;
  // Only id and group are rewritten: 40 becomes slot 4 and 9 becomes the given group 2. Payoff,
  // type, tag and flags arrive as they were, so a caller who wants them cleared must do so
  // separately.
  g.AppendMember(newcomer, 2);

  ASSERT_EQ(g.size, 5);
  EXPECT_EQ(g[4].id, 4);
  EXPECT_EQ(g[4].group, 2);
  EXPECT_EQ(TagOf(g[4]), 77);
  EXPECT_EQ(g[4].type, kAltruist);
  EXPECT_EQ(g[4].payoff, 1.25);
  EXPECT_EQ(g[4].single, 1);
  EXPECT_EQ(g[4].migrant, 1);
  EXPECT_EQ(newcomer.id, 40);  // the agent was passed by value
}

TEST(AppendMember, KeepsEveryMemberBeyondOneHundred) {
  Group g;
  for (int32_t i = 0; i < 250; ++i) g.AppendMember(Tagged(i, i % 3 == 0 ? kAltruist : kEgoist), 0);
  ASSERT_EQ(g.size, 250);
  for (int32_t i = 0; i < 250; ++i) {
    EXPECT_EQ(g[i].id, i);
    EXPECT_EQ(TagOf(g[i]), i);
  }
  for (int32_t i = 0; i < 250; i += 2) g.MarkLeaving(i);
  g.RemoveLeaving();
  ASSERT_EQ(g.size, 125);
  // Even slots have left, so survivor i was in slot 2 * i + 1: the first is tagged 1 and the last,
  // at 124, is tagged 249.
  for (int32_t i = 0; i < 125; ++i) EXPECT_EQ(TagOf(g[i]), 2 * i + 1);
  g.Census();
  EXPECT_EQ(g.startSize, 125);
}

TEST(MemberAt, ReturnsAnIndependentCopy) {
  Group g = GroupOfTypes({kAltruist, kEgoist, kEgoist, kAltruist});
  Agent copy = g.MemberAt(1);
  EXPECT_EQ(TagOf(copy), 1);
  EXPECT_EQ(copy.type, kEgoist);
  // Changes to the copy must not reach the group. Indexing with g[i], by contrast, gives access to
  // the stored member, as other tests here use it to set fields.
  copy.type = kAltruist;
  copy.payoff = 9.0;
  copy.leaving = 1;
  EXPECT_EQ(g[1].type, kEgoist);
  EXPECT_EQ(g[1].payoff, 0.0);
  EXPECT_EQ(g[1].leaving, 0);
}

TEST(Census, ShareOfAltruistsAndStartSize) {
  struct Case {
    std::vector<int32_t> types;
    double share;
  };
  // Shares are compared exactly, so 1 in 6 and 3 in 5 must come out as the very doubles written
  // here.
  const Case cases[] = {
      {{kAltruist, kEgoist, kEgoist, kEgoist}, 0.25},
      {{kEgoist, kEgoist, kEgoist, kEgoist}, 0.0},
      {{kAltruist, kAltruist, kAltruist, kAltruist}, 1.0},
      {{kAltruist, kEgoist, kEgoist, kEgoist, kEgoist, kEgoist}, 1.0 / 6.0},
      {{kAltruist, kAltruist, kAltruist, kEgoist, kEgoist}, 0.6},
      {{kAltruist, 5, 2, kEgoist}, 0.25},  // any type but 0 is a non-altruist
  };
  for (const Case& c : cases) {
    Group g;
    for (int32_t t : c.types) g.AppendMember(Tagged(0, t), 0);
    // Wrong values are put in first, so the test passes only if Census overwrites both fields.
    g.altruistShare = 0.9;
    g.startSize = 99;
    g.Census();
    EXPECT_EQ(g.altruistShare, c.share) << c.types.size() << " members";
    EXPECT_EQ(g.startSize, static_cast<int32_t>(c.types.size()));
  }
}

TEST(ClearRoundFlags, ZeroesPayoffsAndFlagsOfMembersOnly) {
  Group g = GroupOfTypes({kAltruist, kEgoist, kEgoist, kAltruist});
  for (int32_t i = 0; i < 4; ++i) {
    // A reference is needed here, since a copy would leave the group's members unchanged and the
    // test would prove nothing.
    Agent& a = g[i];
    a.payoff = 3.0;
    a.paired = a.leaving = a.migrant = a.segregated = a.single = 1;
  }
  g.ClearRoundFlags();
  for (int32_t i = 0; i < 4; ++i) {
    const Agent& a = g[i];
    EXPECT_EQ(a.payoff, 0.0);
    EXPECT_EQ(a.paired + a.leaving + a.migrant + a.segregated + a.single, 0);
    // The tag lives in partner, so this also shows that clearing the round leaves partner alone,
    // along with id and type.
    EXPECT_EQ(TagOf(a), i);
    EXPECT_EQ(a.id, i);
  }
  EXPECT_EQ(g[0].type, kAltruist);
  EXPECT_EQ(g[1].type, kEgoist);
}

TEST(EndGeneration, ResetsWarFieldsAndKeepsEnemyAndMembers) {
  Group g = GroupOfTypes({kAltruist, kEgoist, kEgoist, kAltruist, kEgoist});
  g.survived = 0;
  g.won = 1;
  g.defeated = 7;
  g.altruistShare = 0.4;
  g.warPaired = 1;
  g.atWar = 1;
  g.startSize = 2;
  g.players = 4;
  g.enemy = 6;
  Level(g, Institution::Segmentation) = 0.2;
  g.EndGeneration();
  EXPECT_EQ(g.survived, 1);
  EXPECT_EQ(g.won, 0);
  EXPECT_EQ(g.defeated, 0);
  EXPECT_EQ(g.altruistShare, 0.0);
  EXPECT_EQ(g.warPaired, 0);
  EXPECT_EQ(g.atWar, 0);
  // The start size is set to the current size, 5, and not to zero like most of the counters around
  // it.
  EXPECT_EQ(g.startSize, 5);
  EXPECT_EQ(g.players, 0);
  // Enemy and institution levels carry over into the next generation.
  EXPECT_EQ(g.enemy, 6);
  EXPECT_EQ(Level(g, Institution::Segmentation), 0.2);
  EXPECT_EQ(g.size, 5);
  EXPECT_EQ(Tags(g), (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

TEST(GroupStores, ParametersAndInstitutions) {
  Group g;
  g.SetParameters(2.0, 1.0, 0.001, 1.5, {0.3, 0.4}, 10.0);
  EXPECT_EQ(g.benefit, 2.0);
  EXPECT_EQ(g.cost, 1.0);
  EXPECT_EQ(g.mutationRate, 0.001);
  EXPECT_EQ(g.omega, 1.5);
  EXPECT_EQ(g.institutionCosts[Index(Institution::Segmentation)], 0.3);
  EXPECT_EQ(g.institutionCosts[Index(Institution::Tax)], 0.4);
  EXPECT_EQ(g.baseline, 10.0);
  // Setting the parameters, costs included, leaves the levels untouched; they are stored
  // separately.
  EXPECT_EQ(Level(g, Institution::Segmentation), 0.0);
  EXPECT_EQ(Level(g, Institution::Tax), 0.0);

  // The order is segmentation, then tax, the same as for the costs.
  g.levels = {0.30000000000000004, 0.7};
  EXPECT_EQ(Level(g, Institution::Segmentation), 0.30000000000000004);
  EXPECT_EQ(Level(g, Institution::Tax), 0.7);
}

TEST(MigrantFlag, SetClearRead) {
  Group g = GroupOfTypes({kAltruist, kEgoist, kEgoist, kAltruist});
  g.SetMigrant(2);
  EXPECT_TRUE(g.IsMigrant(2));
  // A neighbouring slot is read as well, to show that the flag belongs to one member and not to
  // the group.
  EXPECT_FALSE(g.IsMigrant(1));
  g.ClearMigrant(2);
  EXPECT_FALSE(g.IsMigrant(2));
}

}  // namespace
}  // namespace vantorel

// The exact fast forms of the model's passes against the plain forms they replace: a
// group's generation against its stages one after another, migration's walk by blocks
// against its walk draw by draw, compaction of leavers against a copy through a working
// array, the war rebuild against a member-by-member rebuild, and the tests for plain
// double sums and for sums in whole units against sums formed in extended precision. Every record
// (the stale ones past a group's size included), every group field and the stream state
// must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "Draws.h"
#include "Fixtures.h"
#include "GenerationStep.h"
#include "Migration.h"
#include "ModelConstants.h"
#include "PassesForTests.h"
#include "Precision.h"
#include "War.h"

namespace vantorel {
namespace {

void ExpectSameRecords(const Group& a, const Group& b, const char* what) {
  ASSERT_EQ(a.size, b.size) << what;
  ASSERT_EQ(a.members.size(), b.members.size()) << what;
  for (size_t i = 0; i < a.members.size(); ++i) {
    const Agent& x = a.members[i];
    const Agent& y = b.members[i];
    ASSERT_TRUE(x.id == y.id && x.partner == y.partner && std::memcmp(&x.payoff, &y.payoff, sizeof(double)) == 0 &&
                x.type == y.type && x.paired == y.paired && x.segregated == y.segregated && x.leaving == y.leaving &&
                x.single == y.single && x.group == y.group && x.migrant == y.migrant)
        << what << ", slot " << i << " of " << a.size;
  }
}

void ExpectSameGroup(const Group& a, const Group& b, const char* what) {
  ExpectSameRecords(a, b, what);
  EXPECT_EQ(a.players, b.players) << what;
  EXPECT_EQ(a.startSize, b.startSize) << what;
  EXPECT_EQ(std::memcmp(&a.altruistShare, &b.altruistShare, sizeof(double)), 0) << what;
  EXPECT_EQ(a.altruists, b.altruists) << what;
  EXPECT_EQ(std::memcmp(&a.averagePayoff, &b.averagePayoff, sizeof(double)), 0)
      << what << ": " << a.averagePayoff << " vs " << b.averagePayoff;
  EXPECT_EQ(Level(a, Institution::Segmentation), Level(b, Institution::Segmentation)) << what;
  EXPECT_EQ(Level(a, Institution::Tax), Level(b, Institution::Tax)) << what;
}

// A group of `size` members drawn by `maker`: types by the altruist share, stale partners,
// flags left over from earlier passes, and stale records past its size.
Group MadeGroup(RandomStream& maker, int32_t size, double altruistShare) {
  Group g(3, 0);
  for (int32_t i = 0; i < size + 7; ++i) {
    Agent a;
    a.type = maker.NextRandom() < altruistShare ? 0 : 1;
    a.partner = RandomIndex(maker, size + 1);
    a.paired = maker.NextRandom() < 0.5;
    a.segregated = maker.NextRandom() < 0.5;
    a.single = maker.NextRandom() < 0.2;
    a.leaving = maker.NextRandom() < 0.1;
    a.migrant = maker.NextRandom() < 0.1;
    g.AppendMember(a, 3);
  }
  g.size = size;
  return g;
}

struct GenerationCase {
  const char* what;
  int32_t size;
  double altruistShare;
  bool segmented, taxed;
  double segLevel, taxRate;
  double b, c, baseline, mutationRate;
  bool splitMix = false;
  double entryPayoff = 0.0;
};

TEST(LiveOneGeneration, EqualsTheStagesOneAfterAnother) {
  const double tiny = std::ldexp(1.0, -55);  // the level drift leaves in place of 0
  const GenerationCase cases[] = {
      {"plain, even", 20, 0.3, false, false, 0.0, 0.0, 2.0, 1.0, 10.0, 0.001},
      {"plain, odd", 21, 0.5, false, false, 0.0, 0.0, 2.0, 1.0, 10.0, 0.01},
      {"one member", 1, 0.5, false, true, 0.0, 0.3, 2.0, 1.0, 10.0, 0.1},
      {"two members, segmented", 2, 0.5, true, true, 0.5, 0.5, 2.0, 1.0, 10.0, 0.1},
      {"three members, segmented", 3, 0.5, true, false, 0.4, 0.0, 2.0, 1.0, 10.0, 0.1},
      {"segmented at 2^-55", 20, 0.4, true, true, tiny, tiny, 2.0, 1.0, 10.0, 0.01},
      {"segmented at 0", 20, 0.4, true, true, 0.0, 0.0, 2.0, 1.0, 10.0, 0.01},
      {"segmented and taxed", 23, 0.5, true, true, 0.30000000000000004, 0.10000000000000003, 2.0, 1.0, 10.0, 0.01},
      {"everybody segregated", 25, 0.5, true, true, 1.0, 0.5, 2.0, 1.0, 10.0, 0.01},
      {"whole tax", 24, 0.5, false, true, 0.0, 1.0, 2.0, 1.0, 10.0, 0.01},
      {"every member mutates", 30, 0.5, true, false, 0.2, 0.0, 2.0, 1.0, 10.0, 1.0},
      {"no mutation", 30, 0.5, false, true, 0.0, 0.7, 2.0, 1.0, 10.0, 0.0},
      {"uneven payoffs", 49, 0.5, true, true, 0.2, 0.4, 7.5, 0.3, 1.5, 0.01},
      {"negative payoffs and fitness", 31, 0.5, true, true, 0.3, 0.2, 0.0, 5.0, 1.0, 0.01},
      {"fitness summing to nothing", 20, 1.0, false, false, 0.0, 0.0, 0.0, 3.0, 1.0, 0.01},
      {"values too far apart for plain sums", 40, 0.5, false, true, 0.0, 0.1, 1e-9, 1e-12, 1e-11, 0.01},
      {"a pool of 16, one vector of slots", 16, 0.5, false, true, 0.0, 0.3, 2.0, 1.0, 10.0, 0.01},
      {"a pool of 17, two vectors", 17, 0.5, false, false, 0.0, 0.0, 2.0, 1.0, 10.0, 0.01},
      {"a pool of 64, four vectors", 64, 0.5, false, true, 0.0, 0.3, 2.0, 1.0, 10.0, 0.01},
      {"a pool of 65, slots in memory", 65, 0.5, false, false, 0.0, 0.0, 2.0, 1.0, 10.0, 0.01},
      {"above the inline storage", 180, 0.5, true, true, 0.2, 0.2, 2.0, 1.0, 10.0, 0.01},
      {"beyond byte-sized slots", 300, 0.5, true, true, 0.3, 0.3, 2.0, 1.0, 10.0, 0.01},
      {"beyond plain sums", 1500, 0.5, false, true, 0.0, 0.3, 2.0, 1.0, 10.0, 0.01},
      {"SplitMix64", 33, 0.5, true, true, 0.3, 0.3, 2.0, 1.0, 10.0, 0.05, true},
      {"an entry payoff", 20, 0.5, true, true, 0.3, 0.3, 2.0, 1.0, 10.0, 0.05, false, 1.5},
      {"an entry payoff of -0", 20, 0.5, false, true, 0.0, 0.3, 2.0, 1.0, 10.0, 0.05, false, -0.0},
      {"SplitMix64 with an entry payoff", 20, 0.5, true, true, 0.3, 0.3, 2.0, 1.0, 10.0, 0.05, true, 1.5},
  };
  RandomStream maker(424242);
  for (const GenerationCase& c : cases) {
    for (int rep = 0; rep < 40; ++rep) {
      Group fast = MadeGroup(maker, c.size, c.altruistShare);
      fast.SetParameters(c.b, c.c, c.mutationRate, 1.0, {0.5, 0.5}, c.baseline);
      fast.levels = {c.segLevel, c.taxRate};
      for (int32_t i = 0; i < fast.size; ++i) fast[i].payoff = 0.0;
      if (c.entryPayoff != 0.0 || std::signbit(c.entryPayoff)) fast[RandomIndex(maker, c.size)].payoff = c.entryPayoff;
      // Every other group enters with its flags clear, as a run's groups do (the fast form
      // then leaves them unwritten), or with just one set.
      if (rep % 2 == 0) {
        for (int32_t i = 0; i < fast.size; ++i) {
          fast[i].paired = fast[i].segregated = fast[i].leaving = fast[i].single = fast[i].migrant = false;
        }
        if (rep % 4 == 2) fast[RandomIndex(maker, c.size)].migrant = true;
      }
      Group byStages = fast;
      const int32_t state = 1 + RandomIndex(maker, 2147483600);
      RandomStream fastStream =
          c.splitMix ? RandomStream::SplitMix(static_cast<uint64_t>(state) * 7919) : RandomStream(state);
      RandomStream stageStream = fastStream;
      const Switches switches{c.segmented, c.taxed};
      LiveOneGeneration(fast, switches, fastStream);
      LiveOneGenerationByStages(byStages, switches, stageStream);
      ExpectSameGroup(fast, byStages, c.what);
      ASSERT_EQ(fastStream.State(), stageStream.State()) << c.what;
      if (HasFailure()) return;
    }
  }
}

// The pass's draws, formed a block at a time, against the stream one step at a time:
// every value, and the state handed back after any number of draws (none included, and
// across several blocks), from states at both ends of the range.
TEST(MinimalStandardDraws, TakesTheStreamsDrawsAndHandsBackItsState) {
  for (const int32_t start : {1, 2, 48271, 2147483646, 2147483645, 1073741824, 123456789}) {
    for (int32_t taken = 0; taken < 40; ++taken) {
      RandomStream plain(start);
      MinimalStandardDraws draws(start);
      for (int32_t k = 0; k < taken; ++k) {
        const double expected = plain.NextRandom();
        const double drawn = draws.NextRandom();
        ASSERT_EQ(std::memcmp(&expected, &drawn, sizeof(double)), 0) << start << ", draw " << k;
      }
      ASSERT_EQ(draws.state(), plain.randomState) << start << " after " << taken;
    }
  }
  RandomStream plain(1);
  MinimalStandardDraws draws(1);
  for (int32_t k = 0; k < 1000000; ++k) ASSERT_EQ(draws.NextRandom(), plain.NextRandom()) << k;
}

// The migration walk's use of a block: from the position of the next draw, read the
// states and reals up to the look-ahead slot and which of them are below a bound, then
// take one draw or two. Every pattern of ones and twos of 6 steps, repeated, from every
// offset within a block, so that a step of two meets the block's end at every position.
TEST(MinimalStandardDraws, ShowsItsBlockAndTakesOneOrTwoAcrossBlocks) {
  for (int32_t offset = 0; offset < MinimalStandardDraws::kSlots; ++offset) {
    for (int32_t pattern = 0; pattern < 64; ++pattern) {
      RandomStream plain(12345);
      MinimalStandardDraws draws(12345);
      for (int32_t k = 0; k < offset; ++k) plain.NextRandom(), draws.NextRandom();
      for (int32_t step = 0; step < 60; ++step) {
        const int32_t two = (pattern >> (step % 6)) & 1;
        const int32_t p = draws.Position();
        ASSERT_LT(p, MinimalStandardDraws::kBlock);
        const int32_t bound = plain.randomState;  // some states of the block are below it
        const uint32_t below = draws.StatesBelow(bound);
        RandomStream ahead = plain;
        for (int32_t k = p; k < MinimalStandardDraws::kSlots; ++k) {
          const double real = ahead.NextRandom();
          ASSERT_EQ(draws.StateAt(k), ahead.randomState) << offset << ", " << pattern << ", step " << step;
          ASSERT_EQ(draws.RealAt(k), real);
          ASSERT_EQ((below >> k) & 1, ahead.randomState < bound ? 1u : 0u) << "position " << k;
        }
        draws.TakeUpTo(p + 1 + two);
        plain.NextRandom();
        if (two == 1) plain.NextRandom();
        ASSERT_EQ(draws.state(), plain.randomState) << offset << ", " << pattern << ", step " << step;
      }
    }
  }
}

// Draws taken a block at a time, then from a run formed ahead, then past its end: every
// value the stream's and the state the stream's after every draw, whatever was taken
// before the run was formed and however far past it the draws go; and a restart from a
// state goes on from there.
TEST(RunDraws, TakesTheStreamsDrawsWhereverTheRunIsFormed) {
  for (const int32_t before : {0, 1, 15, 16, 17}) {
    for (const int32_t wanted : {0, 1, 16, 17, 40, DrawRun::kCapacity + 50}) {
      RandomStream plain(48271);
      DrawRun run;
      RunDraws draws(run, plain.randomState);
      const auto expectNext = [&](const char* where, int32_t k) {
        const double expected = plain.NextRandom();
        const double drawn = draws.NextRandom();
        ASSERT_EQ(std::memcmp(&expected, &drawn, sizeof(double)), 0)
            << where << " " << before << ", " << wanted << ", " << k;
        ASSERT_EQ(draws.state(), plain.randomState) << where << " " << before << ", " << wanted << ", " << k;
      };
      for (int32_t k = 0; k < before; ++k) expectNext("before", k);
      draws.FormAhead(wanted);
      ASSERT_EQ(draws.state(), plain.randomState);
      for (int32_t k = 0; k < std::min(wanted, DrawRun::kCapacity) + 40; ++k) expectNext("after", k);
    }
  }
  RandomStream plain(7);
  DrawRun run;
  RunDraws draws(run, 7);
  for (int32_t k = 0; k < 5; ++k) draws.NextRandom();
  draws.Restart(plain.randomState);
  EXPECT_EQ(draws.state(), 7);
  EXPECT_EQ(draws.NextRandom(), plain.NextRandom());
}

// Whole worlds stepped many generations: every group's turn through the fast form, the
// rest as it is, against every group's turn stage by stage.
TEST(GenerationStep, GroupTurnsEqualTheStagesOverManyGenerations) {
  struct WorldCase {
    int32_t groupCount, agentCount;
    double migrationRate, warProbability;
  };
  for (const WorldCase& w : {WorldCase{20, 400, 0.2, 0.25}, WorldCase{20, 980, 0.3, 1.0}, WorldCase{3, 900, 0.3, 1.0},
                             WorldCase{5, 24, 0.5, 1.0}}) {
    World world;
    for (int32_t g = 0; g < w.groupCount; ++g) world.push_back(testing::GroupOfSize(w.agentCount / w.groupCount, g));
    RandomStream maker(w.agentCount);
    for (Group& g : world) {
      g.SetParameters(2.0, 1.0, 0.02, 1.0, {0.5, 0.5}, 10.0);
      for (int32_t i = 0; i < g.size; ++i) g[i].type = maker.NextRandom() < 0.5 ? 0 : 1;
      g.Census();
    }
    World reference = world;
    RandomStream fastStream(w.groupCount * 1000 + 1), referenceStream = fastStream;
    for (int32_t gen = 0; gen < 120; ++gen) {
      const Switches s{gen % 40 < 30, gen % 25 < 20};
      if (gen % 5 == 2) {
        // A member entering with a payoff sends its group stage by stage, between groups
        // that take the fast form.
        const int32_t g = gen % w.groupCount;
        world[static_cast<size_t>(g)][0].payoff = reference[static_cast<size_t>(g)][0].payoff = 0.5;
      }
      GenerationStep(world, w.warProbability, w.migrationRate, s, fastStream);
      // The reference step: every group's turn stage by stage, then migration and war
      // with every flag cleared and every census taken.
      for (Group& g : reference) g.Renumber();
      for (Group& g : reference) LiveOneGenerationByStages(g, s, referenceStream);
      Migrate(reference, w.migrationRate, referenceStream);
      for (Group& g : reference) g.ClearRoundFlags();
      DrawGroupsForWar(reference, w.warProbability, referenceStream);
      PairGroupsForWar(reference, referenceStream);
      ResolveWars(reference, referenceStream);
      for (Group& g : reference) {
        g.Census();
        g.ClearRoundFlags();
      }
      ASSERT_EQ(fastStream.State(), referenceStream.State()) << "generation " << gen;
      for (size_t g = 0; g < world.size(); ++g) {
        ExpectSameGroup(world[g], reference[g], "world");
        EXPECT_EQ(world[g].won, reference[g].won);
        EXPECT_EQ(world[g].survived, reference[g].survived);
        EXPECT_EQ(world[g].enemy, reference[g].enemy);
      }
      if (HasFailure()) return;
      for (Group& g : world) g.EndGeneration();
      for (Group& g : reference) g.EndGeneration();
    }
  }
}

// Migration's walk by blocks on the minimal standard stream against every draw taken
// as its member is walked: worlds of groups from empty to past the walk's inline
// buffers, groups that reach the floor of 4 members partway through their walk,
// members who arrived this turn (not walked), and rates from none to all.
TEST(Migrate, WalkByBlocksEqualsTheWalkDrawByDraw) {
  RandomStream maker(2024);
  const int32_t sizes[] = {0, 1, 4, 5, 6, 8, 20, 49, 100, 127, 128, 129, 300};
  const double rates[] = {0.0, 0x1p-40, 0.05, 0.2, 0.5, 0.9, 1.0};
  for (int world = 0; world < 300; ++world) {
    const int32_t groupCount = 2 + RandomIndex(maker, world % 5 == 0 ? 24 : 6);
    World fast;
    for (int32_t g = 0; g < groupCount; ++g) {
      const int32_t size = sizes[RandomIndex(maker, static_cast<int32_t>(std::size(sizes)))];
      Group group = MadeGroup(maker, size, 0.5);
      group.startSize = std::max(0, size - RandomIndex(maker, 3));
      for (int32_t i = 0; i < size; ++i) group[i].leaving = group[i].migrant = false;
      fast.push_back(group);
    }
    World plain = fast;
    // Counted: each group's altruists counted beforehand, as a census leaves them, and
    // carried through the moves instead of counted again.
    World counted = fast;
    for (Group& g : counted) g.altruists = g.CountAltruists();
    const double rate = rates[world % std::size(rates)];
    RandomStream fastStream(1 + world), plainStream = fastStream, countedStream = fastStream;
    const bool fastHeldBack = Migrate(fast, rate, fastStream);
    const bool plainHeldBack = MigrateDrawByDraw(plain, rate, plainStream);
    const bool countedHeldBack = MigrateAfterCensus(counted, rate, countedStream);
    ASSERT_EQ(fastStream.State(), plainStream.State()) << "world " << world;
    ASSERT_EQ(countedStream.State(), plainStream.State()) << "world " << world;
    ASSERT_EQ(fastHeldBack, plainHeldBack) << "world " << world;
    ASSERT_EQ(countedHeldBack, plainHeldBack) << "world " << world;
    for (int32_t g = 0; g < groupCount; ++g) {
      ExpectSameGroup(fast[g], plain[g], "migration");
      ExpectSameGroup(counted[g], plain[g], "migration counting movers");
    }
    if (HasFailure()) return;
  }
}

// The first state not chosen, for rates at and around the reals of neighbouring states.
TEST(FirstStateNotBelow, SplitsTheStatesWhereTheirRealsReachTheRate) {
  for (const int32_t state : {1, 2, 3, 1000, 1 << 20, kMinimalStandardModulus - 2, kMinimalStandardModulus - 1}) {
    const double real = RandomStream::UnitOf(state);
    for (const double rate : {std::nextafter(real, 0.0), real, std::nextafter(real, 2.0)}) {
      const int32_t first = FirstStateNotBelow(rate);
      if (first > 1) {
        EXPECT_LT(RandomStream::UnitOf(first - 1), rate) << state;
      }
      if (first < kMinimalStandardModulus) {
        EXPECT_GE(RandomStream::UnitOf(first), rate) << state;
      }
    }
  }
  EXPECT_EQ(FirstStateNotBelow(0.0), 1);
  EXPECT_EQ(FirstStateNotBelow(1.0), kMinimalStandardModulus);
}

// Compaction through a working array: the members that stay, in order, then the records
// from the new size on as they were.
void CompactThroughWorkingArray(Group& g) {
  std::vector<Agent> staying;
  for (int32_t i = 0; i < g.size; ++i) {
    if (g[i].leaving != 1) staying.push_back(g[i]);
  }
  for (size_t i = 0; i < staying.size(); ++i) g.members[i] = staying[i];
  g.size = static_cast<int32_t>(staying.size());
}

TEST(RemoveLeaving, EqualsACompactionThroughAWorkingArray) {
  RandomStream maker(77);
  for (const int32_t size : {0, 1, 2, 3, 5, 20, 49, 100, 128, 129, 200}) {
    for (const double share : {0.0, 0.05, 0.3, 0.9, 1.0}) {
      for (int rep = 0; rep < 20; ++rep) {
        Group fast = MadeGroup(maker, size, 0.5);
        for (int32_t i = 0; i < size; ++i)
          fast[i].leaving = maker.NextRandom() < share ? 1 : (maker.NextRandom() < 0.1 ? 2 : 0);
        Group reference = fast;
        // Told where the first leaver is (as migration knows it), or not.
        Group told = fast;
        int32_t firstLeaver = 0;
        while (firstLeaver < size && told[firstLeaver].leaving != 1) ++firstLeaver;
        told.RemoveLeaving(firstLeaver);
        fast.RemoveLeaving();
        CompactThroughWorkingArray(reference);
        ExpectSameRecords(fast, reference, "compaction");
        ExpectSameRecords(told, reference, "compaction from the first leaver");
        if (HasFailure()) return;
      }
    }
  }
}

// The rebuild of every war member by member: both sides emptied, every newcomer appended
// to the side its coin picks, small sides topped up, levels taken over, two shuffles each.
void ResolveWarsMemberByMember(World& world, RandomStream& rng) {
  const int32_t groupCount = static_cast<int32_t>(world.size());
  for (Group& g : world) g.warPaired = 0;
  for (int32_t j = 0; j < groupCount; ++j) {
    Group& first = world[j];
    if (first.atWar != 1 || first.warPaired == 1) continue;
    const int32_t e = first.enemy;
    Group& second = world[e];
    const auto strength = [](const Group& g) { return g.size * (static_cast<Real>(g.averagePayoff) - kPayoffOffset); };
    if (strength(first) >= strength(second)) {
      first.defeated = e;
      second.survived = 0;
      first.won = 1;
    } else {
      second.defeated = j;
      first.survived = 0;
      second.won = 1;
    }
    first.warPaired = second.warPaired = 1;
  }
  for (int32_t v = 0; v < groupCount; ++v) {
    if (world[v].won != 1) continue;
    const int32_t d = world[v].defeated;
    Group& victor = world[v];
    Group& vanquished = world[d];
    const int32_t total = victor.size + vanquished.size;
    const int32_t altruists = TruncToInt(static_cast<Real>(victor.altruistShare) * total);
    for (Group* side : {&victor, &vanquished}) {
      for (int32_t i = 0; i < side->size; ++i) side->MarkLeaving(i);
      side->RemoveLeaving();
    }
    Agent newcomer;
    for (int32_t n = 0; n < total; ++n) {
      newcomer.type = n < altruists ? 0 : 1;
      if (rng.NextRandom() >= 0.5) {
        vanquished.AppendMember(newcomer, d);
      } else {
        victor.AppendMember(newcomer, v);
      }
    }
    while (victor.size < kMinimumGroupSize || vanquished.size < kMinimumGroupSize) {
      if (victor.size < kMinimumGroupSize) MoveRandomMember(vanquished, victor, v, rng);
      if (vanquished.size < kMinimumGroupSize) MoveRandomMember(victor, vanquished, d, rng);
    }
    Level(vanquished, Institution::Segmentation) = Level(victor, Institution::Segmentation);
    Level(vanquished, Institution::Tax) = Level(victor, Institution::Tax);
    victor.Shuffle(rng);
    victor.Shuffle(rng);
    vanquished.Shuffle(rng);
    vanquished.Shuffle(rng);
  }
}

TEST(ResolveWars, EqualsARebuildMemberByMember) {
  RandomStream maker(2024);
  // Side sizes from a handful (coins that leave a side below 4) to past 64 and 100.
  for (const int32_t size : {4, 5, 6, 8, 20, 33, 40, 70, 130}) {
    for (int rep = 0; rep < 30; ++rep) {
      World world;
      for (int32_t g = 0; g < 6; ++g) {
        Group grp = MadeGroup(maker, size + RandomIndex(maker, 3), 0.5);
        for (int32_t i = 0; i < static_cast<int32_t>(grp.members.size()); ++i) grp.members[i].group = g;
        grp.id = g;
        grp.Census();
        grp.averagePayoff = 2.0 + maker.NextRandom();
        Level(grp, Institution::Segmentation) = 0.1 * RandomIndex(maker, 6);
        Level(grp, Institution::Tax) = 0.1 * RandomIndex(maker, 6);
        world.push_back(grp);
      }
      for (int32_t g = 0; g < 6; ++g) world[g].atWar = g != 5 || rep % 2 == 0 ? 1 : 0;
      for (int32_t g = 0; g < 6; ++g) world[g].enemy = g ^ 1;
      if (world[5].atWar == 0) world[4].atWar = 0;
      World reference = world;
      const int32_t state = 1 + RandomIndex(maker, 2147483600);
      RandomStream fastStream(state), referenceStream(state);
      ResolveWars(world, fastStream);
      ResolveWarsMemberByMember(reference, referenceStream);
      ASSERT_EQ(fastStream.State(), referenceStream.State()) << "sides of " << size;
      for (size_t g = 0; g < world.size(); ++g) ExpectSameGroup(world[g], reference[g], "war");
      if (HasFailure()) return;
    }
  }
}

// The extended sum, rounded to double after every addition, and the plain double sum.
void ExpectPlainSumsWhereAllowed(const std::vector<double>& values, RandomStream& order, int32_t terms) {
  if (!ExtendedSumIsPlain(values.data(), static_cast<int32_t>(values.size()), terms)) return;
  double extended = 0.0, plain = 0.0;
  for (int32_t t = 0; t < terms; ++t) {
    const double v = values[static_cast<size_t>(RandomIndex(order, static_cast<int32_t>(values.size())))];
    extended = static_cast<double>(static_cast<Real>(extended) + v);
    plain += v;
    ASSERT_EQ(extended, plain) << "after " << t + 1 << " terms";
  }
}

// Every share a group can have below the size where plain division takes over, and a few
// above it, against the extended-precision quotient rounded to double.
TEST(ShareOf, EqualsTheExtendedQuotientRoundedToDouble) {
  for (int32_t total = 1; total < 2048; ++total) {
    for (int32_t count = 0; count <= total; ++count) {
      const double extended = static_cast<double>(static_cast<Real>(count) / total);
      const double share = ShareOf(count, total);
      ASSERT_EQ(std::memcmp(&share, &extended, sizeof(double)), 0) << count << " / " << total;
    }
  }
  for (const int32_t total : {2048, 2049, 5000, 123457}) {
    for (const int32_t count : {0, 1, 7, total / 3, total - 1, total}) {
      EXPECT_EQ(ShareOf(count, total), static_cast<double>(static_cast<Real>(count) / total))
          << count << " / " << total;
    }
  }
}

// Doubles of every kind (full significands, whole numbers, values near midpoints, the
// subnormal range, either sign) divided by every count below the size where plain
// division takes over, and by a few above it.
TEST(QuotientByCount, EqualsTheExtendedQuotientRoundedToDouble) {
  RandomStream rng(5150);
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                3.0,
                                -7.0,
                                0.1,
                                1.0 / 3.0,
                                std::nextafter(1.0, 2.0),
                                std::ldexp(1.0, -1074),
                                std::ldexp(3.0, -1070),
                                std::ldexp(0.7, -1020),
                                1e300};
  for (int i = 0; i < 40; ++i) {
    const double significand = 1.0 + rng.NextRandom() + std::ldexp(rng.NextRandom(), -30);
    values.push_back(std::ldexp(significand, RandomIndex(rng, 200) - 100) * (i % 2 == 0 ? 1 : -1));
  }
  // Whole numbers whose plain quotients by counts just above 2^11 round otherwise.
  for (const double value : {4503599627370503.0, 4503599627370607.0, 4503599627370709.0}) {
    values.push_back(value);
  }
  for (const double value : values) {
    for (int32_t count = 1; count < 2300; ++count) {
      const double extended = static_cast<double>(static_cast<Real>(value) / count);
      const double quotient = QuotientByCount(value, count);
      ASSERT_EQ(std::memcmp(&quotient, &extended, sizeof(double)), 0) << value << " / " << count;
    }
  }
}

// The victor's altruists are the truncation of its share times the combined size: every
// share a group can have, times every combined size of two such groups, and values at the
// edges of the representation.
TEST(TruncatedProduct, EqualsTheTruncatedExtendedProduct) {
  const auto extended = [](double value, int32_t count) { return TruncToInt(static_cast<Real>(value) * count); };
  for (int32_t size = 1; size <= 200; ++size) {
    for (int32_t count = 0; count <= size; ++count) {
      const double share = ShareOf(count, size);
      for (int32_t total = 0; total <= 400; ++total) {
        ASSERT_EQ(TruncatedProduct(share, total), extended(share, total)) << count << " / " << size << " x " << total;
      }
    }
  }
  const double below = std::nextafter(1.0, 0.0);
  struct Case {
    double value;
    int32_t count;
  };
  for (const Case c : {Case{0.0, 7}, Case{-0.0, 7}, Case{1.0, 2047}, Case{below, 2047}, Case{below, 2048},
                       Case{1.0 / 3.0, 3}, Case{1.0 / 3.0, 100000}, Case{std::ldexp(1.0, -1074), 2047},
                       Case{std::ldexp(1.0, -1022), 1024}, Case{std::ldexp(1.0, 20), 1000}, Case{1000.75, 4}}) {
    EXPECT_EQ(TruncatedProduct(c.value, c.count), extended(c.value, c.count)) << c.value << " x " << c.count;
  }
}

TEST(ExtendedSumIsPlain, AdmitsOnlySumsWhoseExtendedAdditionIsExact) {
  // 1 + (2^-53 + 2^-70): the extended sum lands on the midpoint 1 + 2^-53 and rounds to
  // even, 1; the plain sum rounds up. Such values must be refused.
  const double one = 1.0, small = std::ldexp(1.0, -53) + std::ldexp(1.0, -70);
  EXPECT_NE(static_cast<double>(static_cast<Real>(one) + small), one + small);
  const double pair[] = {one, small};
  EXPECT_FALSE(ExtendedSumIsPlain(pair, 2, 2));
  // Refused: negative, infinite or NaN values, or values too far apart for the terms.
  const double negative[] = {1.0, -1.0}, infinite[] = {1.0, INFINITY}, nan[] = {1.0, NAN};
  EXPECT_FALSE(ExtendedSumIsPlain(negative, 2, 2));
  EXPECT_FALSE(ExtendedSumIsPlain(infinite, 2, 2));
  EXPECT_FALSE(ExtendedSumIsPlain(nan, 2, 2));
  const double spread[] = {1.0, 8.0};
  EXPECT_TRUE(ExtendedSumIsPlain(spread, 2, 100));
  EXPECT_FALSE(ExtendedSumIsPlain(spread, 2, 128));  // 128 x 8 reaches 2^10 x 1
  const double zeros[] = {0.0, 0.0, 3.0};
  EXPECT_TRUE(ExtendedSumIsPlain(zeros, 3, 300));

  // Sets of values with full random significands within a factor of 16, summed in random
  // order for as many terms as the test admits (searched down from far more): the two
  // sums agree at every step. Summed on, 16 times as long, past 2^10 times the smallest
  // value, the extended sums do come to differ in some sets.
  RandomStream rng(99991);
  int32_t differing = 0;
  for (int rep = 0; rep < 300; ++rep) {
    std::vector<double> values;
    const int spreadBits = RandomIndex(rng, 5);
    for (int i = 0; i < 64; ++i) {
      const double significand = 1.0 + rng.NextRandom() + std::ldexp(rng.NextRandom(), -26);
      values.push_back(std::ldexp(significand, -RandomIndex(rng, spreadBits + 1)));
    }
    int32_t terms = 8192;
    while (terms > 1 && !ExtendedSumIsPlain(values.data(), 64, terms)) --terms;
    ExpectPlainSumsWhereAllowed(values, rng, terms);
    if (HasFailure()) return;
    double extended = 0.0, plain = 0.0;
    for (int32_t t = 0; t < 16 * terms; ++t) {
      const double v = values[static_cast<size_t>(RandomIndex(rng, 64))];
      extended = static_cast<double>(static_cast<Real>(extended) + v);
      plain += v;
    }
    differing += extended != plain ? 1 : 0;
  }
  EXPECT_GT(differing, 0) << "sums far beyond the bound never differed: the check would catch nothing";
}

// A sum of `terms` values drawn by `order`, formed in whole units and in extended
// precision rounded to double after every addition: equal at every step.
void ExpectUnitSumsEqualExtended(const Real (&values)[5], int32_t terms, RandomStream& order, const char* what) {
  int64_t units[5];
  double unit = 0.0;
  ASSERT_TRUE(AsWholeUnits(values, terms, units, unit)) << what;
  int64_t running = 0;
  double extended = 0.0;
  for (int32_t t = 0; t < terms; ++t) {
    const int32_t v = RandomIndex(order, 5);
    running = RoundedUnitSum(running, units[v]);
    extended = static_cast<double>(values[v] + static_cast<Real>(extended));
    const double sum = static_cast<double>(running) * unit;
    ASSERT_EQ(std::memcmp(&sum, &extended, sizeof(double)), 0)
        << what << ": after " << t + 1 << " terms, " << sum << " vs " << extended;
  }
}

TEST(AsWholeUnits, SumsInUnitsEqualTheExtendedSumsTheyReplace) {
  // Levies of whole payoffs (and a single's 0) at tax rates with full significands, at
  // powers of two and at the ends of the range, for about as many terms as each admits;
  // whole values whose sums keep landing on midpoints between doubles, where rounding
  // goes to even.
  struct Case {
    const char* what;
    double rate;
    Real payoffs[5];
    int32_t terms;
  };
  const Case cases[] = {
      {"rate 0.1", 0.1, {3, 1, 4, 2, 0}, 120},
      {"rate just above 0.3", 0.30000000000000004, {3, 1, 4, 2, 0}, 300},
      {"rate 1/3", 1.0 / 3.0, {3, 1, 4, 2, 0}, 100},
      {"rate 0.7, larger payoffs", 0.7, {13, 9, 15, 11, 0}, 60},
      {"rate 2^-55", std::ldexp(1.0, -55), {3, 1, 4, 2, 0}, 100},
      {"whole tax", 1.0, {3, 1, 4, 2, 0}, 100},
      {"a rate near the least unit", std::ldexp(1.0 / 3.0, -960), {3, 1, 4, 2, 0}, 100},
      {"a rate near the greatest unit", std::ldexp(0.3, 1010), {3, 1, 4, 2, 0}, 100},
      {"midpoints", 1.0, {Real{9007199254740993.0L}, 1, 3, 2, 0}, 300},
  };
  RandomStream order(2718);
  for (const Case& c : cases) {
    Real values[5];
    for (int i = 0; i < 5; ++i) values[i] = c.payoffs[i] * c.rate;
    for (int rep = 0; rep < 20; ++rep) ExpectUnitSumsEqualExtended(values, c.terms, order, c.what);
    if (HasFailure()) return;
  }
}

TEST(AsWholeUnits, RefusesValuesItCannotSumExactly) {
  const Real full = Real{1} / 3;  // all 64 bits of the significand to keep
  const Real tiny = std::ldexp(Real{1}, -1030), huge = std::ldexp(Real{1}, 970);
  const Real inf = std::numeric_limits<Real>::infinity(), nan = std::numeric_limits<Real>::quiet_NaN();
  struct Case {
    const char* what;
    Real values[5];
    int32_t terms;
    bool admitted;
  };
  const Case cases[] = {
      {"whole numbers", {1, 2, 3, 4, 0}, 1000, true},
      {"negative", {1, 2, -0.5L, 3, 0}, 10, false},
      {"-0", {1, 2, -0.0L, 3, 0}, 10, false},
      {"infinite", {1, 2, inf, 3, 0}, 10, false},
      {"not a number", {1, 2, nan, 3, 0}, 10, false},
      {"a full extended significand", {1, 2, full, 3, 0}, 2, false},
      {"a unit below 2^-1022", {tiny, 2 * tiny, 3 * tiny, 0, 0}, 2, false},
      {"a unit above 2^960", {huge, 2 * huge, 3 * huge, 0, 0}, 2, false},
      {"2^62 units in all", {1, 2, Real{0x1p40} + 1, 3, 0}, 1 << 21, true},
      {"beyond 2^62 units", {1, 2, Real{0x1p40} + 1, 3, 0}, 1 << 22, false},
      {"nothing but zeros", {0, 0, 0, 0, 0}, 100, true},
  };
  for (const Case& c : cases) {
    int64_t units[5];
    double unit = 0.0;
    EXPECT_EQ(AsWholeUnits(c.values, c.terms, units, unit), c.admitted) << c.what;
  }
}

}  // namespace
}  // namespace vantorel

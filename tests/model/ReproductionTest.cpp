#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "Fixtures.h"
#include "Reproduction.h"

namespace vantorel {
namespace {

using testing::DrawsBetween;
using testing::FindState;
using testing::kAltruist;
using testing::kEgoist;
using testing::Peek;

// Members with the given types and payoffs; a payoff below 0 marks a single member.
Group Played(const std::vector<int32_t>& types, const std::vector<double>& payoffs, double baseline = 10.0) {
  Group g;
  g.SetParameters(2.0, 1.0, 0.0, 1.0, {0.0, 0.0}, baseline);
  int32_t players = 0;
  for (size_t i = 0; i < types.size(); ++i) {
    Agent a = testing::Tagged(static_cast<int32_t>(i), types[i]);
    a.single = payoffs[i] < 0 ? 1 : 0;
    a.payoff = payoffs[i] < 0 ? 0.0 : payoffs[i];
    a.paired = a.single ? 0 : 1;
    players += a.single ? 0 : 1;
    g.AppendMember(a, 0);
  }
  g.players = players;
  return g;
}

TEST(GroupAccounts, MeanOverPlayersLessTheCostsOfSwitchedOnInstitutions) {
  struct Case {
    bool segOn, taxOn;
    double costSeg, costTax, segLevel, taxRate, expected;
  };
  const Case cases[] = {
      {false, false, 0.5, 0.5, 0.4, 0.9, 2.75},        // nothing charged whatever the levels
      {true, false, 0.5, 0.5, 0.4, 0.9, 2.75 - 0.08},  // 0.5 x 0.4 x 0.4
      {false, true, 0.5, 0.5, 0.4, 0.2, 2.75 - 0.02},  // 0.5 x 0.2 x 0.2
      {true, true, 0.5, 0.5, 0.4, 0.2, 2.75 - 0.10},  {true, true, 0.0, 0.0, 0.5, 0.9999999999999999, 2.75},
      {true, false, 0.3, 0.0, 0.0, 0.0, 2.75},
  };
  for (const Case& c : cases) {
    // Untaxed 3, 3, 1, 4 and a single: 4 players, sum 11.
    Group g = Played({kAltruist, kAltruist, kAltruist, kEgoist, kEgoist}, {3, 3, 1, 4, -1});
    g.institutionCosts[Index(Institution::Segmentation)] = c.costSeg;
    g.institutionCosts[Index(Institution::Tax)] = c.costTax;
    Level(g, Institution::Segmentation) = c.segLevel;
    Level(g, Institution::Tax) = c.taxRate;
    GroupAccounts(g, testing::SwitchesOf(c.segOn, c.taxOn));
    EXPECT_DOUBLE_EQ(g.averagePayoff, c.expected) << c.segOn << c.taxOn << " " << c.segLevel << " " << c.taxRate;
  }
}

TEST(Reproduce, EqualFitnessGivesEqualSharesAndSinglesKeepTheirType) {
  // The single altruist is neither child nor parent: every player becomes a non-altruist.
  Group g = Played({kEgoist, kEgoist, kAltruist, kEgoist, kEgoist}, {3, 3, -1, 3, 3});
  RandomStream rng(4711);
  const RandomStream before = rng;
  Reproduce(g, rng);
  EXPECT_EQ(DrawsBetween(before, rng), 4);
  for (int32_t i : {0, 1, 3, 4}) {
    EXPECT_EQ(g[i].payoff, 0.25);
    EXPECT_EQ(g[i].type, kEgoist);
  }
  EXPECT_EQ(g[2].payoff, 0.0);
  EXPECT_EQ(g[2].type, kAltruist);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(g[i].paired, 0);
}

TEST(Reproduce, ParentsAreChosenBeforeAnyTypeIsReplaced) {
  // Two players of equal fitness: the first draw (above 0.5) gives member 0 the parent 1,
  // the second (at most 0.5) gives member 1 the parent 0, whose old type it must take.
  const int32_t start = FindState([](RandomStream& rng) {
    const double first = rng.NextRandom();
    return first > 0.5 && rng.NextRandom() <= 0.5;
  });
  Group g = Played({kAltruist, kEgoist}, {3, 3});
  RandomStream rng(start);
  Reproduce(g, rng);
  EXPECT_EQ(g[0].type, kEgoist);
  EXPECT_EQ(g[1].type, kAltruist);
}

// A draw equal to the running total after a member selects that member, and a member
// with share 0 right after it is passed over.
TEST(Reproduce, DrawEqualToARunningTotalSelectsThatMember) {
  const int32_t start = FindState([](RandomStream& rng) { return rng.NextRandom() > 0.5; });
  const double r = Peek(RandomStream(start), 1)[0];
  // With baseline 2 a payoff is its own fitness. Fitnesses r, 0 and 1 - r (exact, since
  // r > 0.5) add up to exactly 1, so the first running total is exactly r.
  Group g = Played({kAltruist, kEgoist, kEgoist}, {r, 0.0, 1.0 - r}, 2.0);
  RandomStream rng(start);
  Reproduce(g, rng);
  EXPECT_EQ(g[0].payoff, r);
  EXPECT_EQ(g[1].payoff, 0.0);
  EXPECT_EQ(g[0].type, kAltruist) << "the first draw, exactly r, must pick member 0";
}

int32_t LinearFirstReaching(const std::vector<double>& totals, double r) {
  for (size_t k = 0; k < totals.size(); ++k) {
    if (totals[k] >= r) return static_cast<int32_t>(k);
  }
  return static_cast<int32_t>(totals.size()) - 1;
}

TEST(FirstTotalReaching, AgreesWithTheLinearScanOnManyGroups) {
  RandomStream rng(2718281);
  for (int rep = 0; rep < 2000; ++rep) {
    const int32_t count = 1 + static_cast<int32_t>(rng.NextRandom() * 130);
    std::vector<double> fitness;
    double total = 0.0;
    for (int32_t i = 0; i < count; ++i) {
      const double u = rng.NextRandom();
      fitness.push_back(u < 0.15 ? 0.0 : u < 0.3 ? 9.0 : 7.0 + 6.0 * rng.NextRandom());
      total = static_cast<double>(static_cast<long double>(total) + fitness.back());
    }
    if (total == 0.0) continue;
    std::vector<double> totals;
    double running = 0.0;
    for (double f : fitness) {
      running = static_cast<double>(static_cast<long double>(running) +
                                    static_cast<double>(f / static_cast<long double>(total)));
      totals.push_back(running);
    }
    std::vector<double> draws;
    for (int i = 0; i < 20; ++i) draws.push_back(rng.NextRandom());
    for (double t : totals) {
      draws.push_back(t);
      draws.push_back(std::nextafter(t, 0.0));
      draws.push_back(std::nextafter(t, 2.0));
    }
    draws.push_back(2147483646.0 / 2147483647.0);
    draws.push_back(1.0 / 2147483647.0);
    for (double r : draws) {
      ASSERT_EQ(FirstTotalReaching(totals.data(), count, r), LinearFirstReaching(totals, r))
          << "count " << count << ", r " << r;
    }
  }
}

// Reproduction as a plain scan over the members, kept independent of the search the
// stage uses: fitness, double total, shares, and for every player a parent found by
// walking the running total upward.
struct Expected {
  std::vector<int32_t> types;
  std::vector<double> shares;
};
Expected PlainReproduction(const Group& g, RandomStream& rng) {
  const int32_t n = g.size;
  std::vector<double> share(static_cast<size_t>(n));
  double total = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    share[i] = g[i].single == 1 ? 0.0 : static_cast<double>((static_cast<long double>(g[i].payoff) + g.baseline) - 2);
    total = static_cast<double>(static_cast<long double>(total) + share[i]);
  }
  for (int32_t i = 0; i < n; ++i) share[i] = static_cast<double>(share[i] / static_cast<long double>(total));
  Expected e{std::vector<int32_t>(static_cast<size_t>(n)), share};
  for (int32_t i = 0; i < n; ++i) {
    int32_t parent = i;
    if (g[i].single != 1) {
      const double r = rng.NextRandom();
      double running = 0.0;
      for (int32_t k = 0; k < n; ++k) {
        if (g[k].single == 1) continue;
        running = static_cast<double>(static_cast<long double>(running) + share[k]);
        parent = k;
        if (running >= r) break;
      }
    }
    e.types[i] = g[parent].type;
  }
  return e;
}

TEST(Reproduce, PicksTheSameParentsAsAPlainScanOnManyGroups) {
  RandomStream world(161803);
  for (int rep = 0; rep < 500; ++rep) {
    const int32_t size = 4 + static_cast<int32_t>(world.NextRandom() * 127);
    const double baseline = rep % 3 == 0 ? 1.5 : 10.0;
    Group g;
    g.SetParameters(2.0, 1.0, 0.0, 1.0, {0.0, 0.0}, baseline);
    int32_t players = 0;
    for (int32_t i = 0; i < size; ++i) {
      Agent a;
      a.type = static_cast<int32_t>(world.NextRandom() * 2);
      a.single = world.NextRandom() < 0.05 ? 1 : 0;
      const double u = world.NextRandom();
      // Payoffs of the game, including ones that leave a fitness of 0 at baseline 1.5.
      a.payoff = a.single ? 0.0 : u < 0.2 ? 0.5 : u < 0.4 ? 1.0 : 2.0 + 3.0 * world.NextRandom();
      if (i == 0) {  // at least one positive fitness
        a.single = 0;
        a.payoff = 3.0;
      }
      players += a.single ? 0 : 1;
      g.AppendMember(a, 0);
    }
    g.players = players;
    RandomStream rng(1 + static_cast<int32_t>(world.NextRandom() * 2147483645.0));
    RandomStream reference = rng;
    const Expected expected = PlainReproduction(g, reference);
    Reproduce(g, rng);
    EXPECT_EQ(rng.randomState, reference.randomState);
    for (int32_t i = 0; i < size; ++i) {
      ASSERT_EQ(g[i].type, expected.types[i]) << "group " << rep << ", member " << i;
      ASSERT_EQ(g[i].payoff, expected.shares[i]) << "group " << rep << ", member " << i;
    }
  }
}

enum class Move { None, Up, Down };

// A stream state at which Mutate on a group without members moves the two levels as
// asked (Up/Down: the drift draw is below 0.1 and the direction draw points that way).
int32_t DriftState(Move seg, Move tax) {
  return FindState([=](RandomStream& rng) {
    const double xs = rng.NextRandom();
    if (seg == Move::None) {
      if (xs < 0.1) return false;
    } else {
      if (xs >= 0.1) return false;
      const double y = rng.NextRandom();
      if ((seg == Move::Down) != (y > 0.5)) return false;
    }
    const double xt = rng.NextRandom();
    if (tax == Move::None) return xt >= 0.1;
    if (xt >= 0.1) return false;
    const double y = rng.NextRandom();
    return (tax == Move::Up) == (y < 0.5);
  });
}

TEST(Mutate, LevelsDriftInTenthsWithinTheirBounds) {
  struct Case {
    const char* what;
    Move seg, tax;
    double segLevel, taxRate;
    double expectedSeg, expectedTax;
  };
  const double tiny = std::ldexp(1.0, -55);
  const Case cases[] = {
      {"segLevel 0.5 never rises", Move::Up, Move::None, 0.5, 0.0, 0.5, 0.0},
      {"segLevel 0.4 rises to 0.5", Move::Up, Move::None, 0.4, 0.0, 0.5, 0.0},
      {"segLevel 0.5 falls to 0.4", Move::Down, Move::None, 0.5, 0.0, 0.4, 0.0},
      {"segLevel 0.1 falls to exactly 0", Move::Down, Move::None, 0.1, 0.0, 0.0, 0.0},
      {"segLevel 0 never falls", Move::Down, Move::None, 0.0, 0.0, 0.0, 0.0},
      {"segLevel 2^-55 never falls", Move::Down, Move::None, tiny, 0.0, tiny, 0.0},
      {"segLevel 0 rises to 0.1", Move::Up, Move::None, 0.0, 0.0, 0.1, 0.0},
      {"taxRate 0.8999999999999999 rises", Move::None, Move::Up, 0.0, 0.8999999999999999, 0.0, 0.9999999999999999},
      {"taxRate 0.9999999999999999 never rises", Move::None, Move::Up, 0.0, 0.9999999999999999, 0.0,
       0.9999999999999999},
      {"taxRate 0.9999999999999999 falls", Move::None, Move::Down, 0.0, 0.9999999999999999, 0.0, 0.8999999999999999},
      {"taxRate 0.1 falls to exactly 0", Move::None, Move::Down, 0.0, 0.1, 0.0, 0.0},
      {"taxRate 0 never falls", Move::None, Move::Down, 0.0, 0.0, 0.0, 0.0},
      {"both rise", Move::Up, Move::Up, 0.2, 0.5, 0.30000000000000004, 0.6},
      {"both fall", Move::Down, Move::Down, 0.2, 0.5, 0.1, 0.4},
  };
  for (const Case& c : cases) {
    Group g;  // no members: only the drift draws; both institutions switched off
    Level(g, Institution::Segmentation) = c.segLevel;
    Level(g, Institution::Tax) = c.taxRate;
    RandomStream rng(DriftState(c.seg, c.tax));
    Mutate(g, Switches{}, rng);
    EXPECT_EQ(Level(g, Institution::Segmentation), c.expectedSeg) << c.what;
    EXPECT_EQ(Level(g, Institution::Tax), c.expectedTax) << c.what;
  }
}

std::set<double> Reachable(bool tax) {
  const RandomStream up(tax ? DriftState(Move::None, Move::Up) : DriftState(Move::Up, Move::None));
  const RandomStream down(tax ? DriftState(Move::None, Move::Down) : DriftState(Move::Down, Move::None));
  std::set<double> seen{0.0};
  std::vector<double> open{0.0};
  while (!open.empty()) {
    const double level = open.back();
    open.pop_back();
    for (const RandomStream& move : {up, down}) {
      Group g;
      (tax ? Level(g, Institution::Tax) : Level(g, Institution::Segmentation)) = level;
      RandomStream rng = move;
      Mutate(g, Switches{}, rng);
      const double next = tax ? Level(g, Institution::Tax) : Level(g, Institution::Segmentation);
      if (seen.insert(next).second) open.push_back(next);
    }
  }
  return seen;
}

TEST(Mutate, ReachableLevelsAreExactlyTheTenthStepsFromZero) {
  std::set<double> seg{
      0.0, std::ldexp(1.0, -55), 0.1, 0.10000000000000003, 0.2, 0.20000000000000004, 0.30000000000000004, 0.4, 0.5};
  std::set<double> tax = seg;
  tax.insert({0.6, 0.7, 0.7999999999999999, 0.8999999999999999, 0.9999999999999999});
  EXPECT_EQ(Reachable(false), seg);
  EXPECT_EQ(Reachable(true), tax);
}

// Expected number of Mutate draws for a group of n members from a given stream.
int64_t MutateDraws(RandomStream rng, int32_t n, double mutationRate) {
  int64_t draws = 0;
  for (int32_t i = 0; i < n; ++i) {
    ++draws;
    if (rng.NextRandom() < mutationRate) {
      ++draws;
      rng.NextRandom();
    }
  }
  for (int level = 0; level < 2; ++level) {
    ++draws;
    if (rng.NextRandom() < 0.1) {
      ++draws;
      rng.NextRandom();
    }
  }
  return draws;
}

TEST(Mutate, RateZeroChangesNoTypeButStillDrawsForEveryMember) {
  for (int32_t start : {1, 77, 5555, 123456789}) {
    Group g = testing::GroupOfTypes({kAltruist, kEgoist, kAltruist, kEgoist, kEgoist, kAltruist});
    g.mutationRate = 0.0;
    RandomStream rng(start);
    const RandomStream before = rng;
    Mutate(g, Switches{}, rng);
    EXPECT_EQ(DrawsBetween(before, rng), MutateDraws(before, 6, 0.0));
    EXPECT_GE(DrawsBetween(before, rng), 8);
    EXPECT_EQ(g[0].type, kAltruist);
    EXPECT_EQ(g[1].type, kEgoist);
    EXPECT_EQ(g[2].type, kAltruist);
    EXPECT_EQ(g[5].type, kAltruist);
  }
}

TEST(Mutate, AMutatedTypeIsDrawnAfresh) {
  // mutationRate 1: every member's first draw is below it; its second draw at 0.5 or more gives a
  // non-altruist, below 0.5 an altruist, whatever the old type.
  for (int32_t start : {3, 1000, 987654}) {
    Group g = testing::GroupOfTypes({kAltruist, kEgoist, kAltruist, kEgoist, kEgoist, kAltruist, kAltruist});
    g.mutationRate = 1.0;
    const std::vector<double> d = Peek(RandomStream(start), 14);
    RandomStream rng(start);
    const RandomStream before = rng;
    Mutate(g, Switches{}, rng);
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(g[i].type, d[2 * i + 1] >= 0.5 ? kEgoist : kAltruist) << i;
    EXPECT_EQ(DrawsBetween(before, rng), MutateDraws(before, 7, 1.0));
  }
}

}  // namespace
}  // namespace vantorel

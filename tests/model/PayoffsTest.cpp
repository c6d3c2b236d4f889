/*
 * Plays the game on groups whose pairing is written by hand and compares the results. Paired turns
 * a list of Member records into a Group in the state the pairing would leave, and RunCases applies
 * one of the four institution combinations and checks payoffs, player count and paired flags. With
 * b = 2 and c = 1 an altruist gets 3 from an altruist and 1 from a non-altruist, while a
 * non-altruist gets 4 and 2. One test uses the real pairing to set taxed against untaxed play.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Fixtures.h"
#include "Pairing.h"
#include "Payoffs.h"

namespace vantorel {
namespace {

using testing::kAltruist;
using testing::kEgoist;

// One member as the pairing left it.
struct Member {
  int32_t type;
  // A slot number in the same list, so the order of the list matters and both members of a pair
  // have to name each other.
  int32_t partner = -1;
  bool single = false;
  bool segregated = false;
};
Member Pair(int32_t type, int32_t partner) { return {type, partner}; }
Member Alone(int32_t type) { return {type, -1, true, false}; }
// Has no partner slot, yet is paid as if it had met its own type: 3 for an altruist, 2 for a
// non-altruist.
Member Segregated(int32_t type) { return {type, -1, false, true}; }
// Set aside from its segregated pool: it gets 0 and does not count as a player.
Member SegregatedAlone(int32_t type) { return {type, -1, true, true}; }

Group Paired(const std::vector<Member>& members, double taxRate = 0.0, double b = 2.0, double c = 1.0) {
  Group g;
  g.SetParameters(b, c, 0.0, 1.0, {0.0, 0.0}, 10.0);
  Level(g, Institution::Tax) = taxRate;
  for (const Member& m : members) {
    Agent a;
    a.type = m.type;
    a.partner = m.partner;
    a.single = m.single;
    a.segregated = m.segregated;
    a.paired = 1;  // as the pairing leaves every member
    g.AppendMember(a, 0);
  }
  return g;
}

// The game under each combination of the two institutions.
void PayoffsPlain(Group& g) { PlayGameWithInstitutions(g, testing::SwitchesOf(false, false)); }
// SwitchesOf takes segmentation first and tax second.
void PayoffsSegmented(Group& g) { PlayGameWithInstitutions(g, testing::SwitchesOf(true, false)); }
void PayoffsTaxed(Group& g) { PlayGameWithInstitutions(g, testing::SwitchesOf(false, true)); }
void PayoffsSegmentedTaxed(Group& g) { PlayGameWithInstitutions(g, testing::SwitchesOf(true, true)); }

std::vector<double> Payoffs(const Group& g) {
  std::vector<double> p;
  for (int32_t i = 0; i < g.size; ++i) p.push_back(g[i].payoff);
  return p;
}

struct PassCase {
  const char* what;
  std::function<void(Group&)> pass;
  std::vector<Member> members;
  double taxRate;
  std::vector<double> payoffs;
  // Members who played: those in pairs and the paid segregated ones, but no singles.
  int32_t players;
};

void RunCases(const std::vector<PassCase>& cases) {
  for (const PassCase& c : cases) {
    Group g = Paired(c.members, c.taxRate);
    c.pass(g);
    // The doubles are compared with ==, so a difference in the last bit fails.
    EXPECT_EQ(Payoffs(g), c.payoffs) << c.what;
    EXPECT_EQ(g.players, c.players) << c.what;
    for (int32_t i = 0; i < g.size; ++i) {
      // Only members with a real partner keep the paired flag through the game; for singles and
      // segregated members it must be cleared.
      const bool inPair = !c.members[i].single && !c.members[i].segregated;
      EXPECT_EQ(g[i].paired, inPair ? 1 : 0) << c.what << ", slot " << i;
    }
  }
}

TEST(Payoffs, GameWithBenefitTwoAndCostOne) {
  const std::vector<Member> everyKind{Pair(kAltruist, 1), Pair(kAltruist, 0), Pair(kAltruist, 3), Pair(kEgoist, 2),
                                      Pair(kEgoist, 5),   Pair(kEgoist, 4),   Alone(kAltruist)};
  // The lower slot is the non-altruist, and partners lie apart.
  const std::vector<Member> mixedOrder{Pair(kEgoist, 3), Pair(kAltruist, 2), Pair(kAltruist, 1), Pair(kAltruist, 0)};
  // Eight members, two of them set aside, which leaves six players.
  const std::vector<Member> segregated{Segregated(kAltruist), Segregated(kEgoist), SegregatedAlone(kAltruist),
                                       Pair(kAltruist, 4),    Pair(kEgoist, 3),    Segregated(kAltruist),
                                       Segregated(kEgoist),   Alone(kEgoist)};
  RunCases({
      {"plain", PayoffsPlain, everyKind, 0.0, {3, 3, 1, 4, 2, 2, 0}, 6},
      {"plain, non-altruist below", PayoffsPlain, mixedOrder, 0.0, {4, 3, 3, 1}, 4},
      {"segmented, no one segregated", PayoffsSegmented, everyKind, 0.0, {3, 3, 1, 4, 2, 2, 0}, 6},
      {"segmented", PayoffsSegmented, segregated, 0.0, {3, 2, 0, 1, 4, 3, 2, 0}, 6},
      {"taxed at rate 0", PayoffsTaxed, everyKind, 0.0, {3, 3, 1, 4, 2, 2, 0}, 6},
      {"segmented and taxed at rate 0", PayoffsSegmentedTaxed, segregated, 0.0, {3, 2, 0, 1, 4, 3, 2, 0}, 6},
  });
}

TEST(Payoffs, TaxPoolsAndSharesAmongThePlayersOnly) {
  // Untaxed 3, 3, 1, 4: the pool is 5.5 and each of the 4 players gets 1.375 back.
  const std::vector<Member> twoPairs{Pair(kAltruist, 1), Pair(kAltruist, 0), Pair(kAltruist, 3), Pair(kEgoist, 2)};
  // The single in the middle pays nothing and receives nothing, so the pool of 5.5 is shared by 4
  // players although the group has 5 members.
  const std::vector<Member> twoPairsAndSingle{Pair(kAltruist, 1), Pair(kAltruist, 0), Alone(kAltruist),
                                              Pair(kAltruist, 4), Pair(kEgoist, 3)};
  // Untaxed 3, 2, 1, 4 and an unpaid segregated single: pool 5, share 1.25.
  const std::vector<Member> segregated{Segregated(kAltruist), Segregated(kEgoist), Pair(kAltruist, 3), Pair(kEgoist, 2),
                                       SegregatedAlone(kEgoist)};
  // Three pairs of altruists at the reachable rate 0.6: the share is stored as a double
  // before it is added back, which returns every payoff to exactly 3 (an unrounded share
  // would give 3.0000000000000004).
  const std::vector<Member> threeAltruistPairs{Pair(kAltruist, 1), Pair(kAltruist, 0), Pair(kAltruist, 3),
                                               Pair(kAltruist, 2), Pair(kAltruist, 5), Pair(kAltruist, 4)};
  // Untaxed 2, 2, 3, 3 at the reachable rate 0.7999999999999999: 2.4, 2.4, 2.6, 2.6 when
  // each addition to the pool is formed in extended precision and rounded once.
  const std::vector<Member> egoistsThenAltruists{Pair(kEgoist, 1), Pair(kEgoist, 0), Pair(kAltruist, 3),
                                                 Pair(kAltruist, 2)};
  // In the first case 3 * 0.5 + 1.375 = 2.875, 1 * 0.5 + 1.375 = 1.875 and 4 * 0.5 + 1.375 =
  // 3.375.
  RunCases({
      {"taxed", PayoffsTaxed, twoPairs, 0.5, {2.875, 2.875, 1.875, 3.375}, 4},
      {"taxed, pool rounded once per addition",
       PayoffsTaxed,
       egoistsThenAltruists,
       0.7999999999999999,
       {2.4, 2.4, 2.6, 2.6},
       4},
      {"taxed with a single", PayoffsTaxed, twoPairsAndSingle, 0.5, {2.875, 2.875, 0, 1.875, 3.375}, 4},
      {"segmented and taxed", PayoffsSegmentedTaxed, segregated, 0.5, {2.75, 2.25, 1.75, 3.25, 0}, 4},
      {"taxed, share rounded to double", PayoffsTaxed, threeAltruistPairs, 0.6, {3, 3, 3, 3, 3, 3}, 6},
  });
}

TEST(Payoffs, NewPayoffIsRoundedOnceFromExtendedPrecision) {
  // With b = 2^53 and c = 0.75, ((0 + b) - c) + 2 is 2^53 + 1.25, which rounds to 2^53 + 2;
  // rounding after every step would give 2^53.
  const double b = 9007199254740992.0;
  // Step by step in double, 2^53 - 0.75 rounds to 2^53 - 1, and adding 2 makes 2^53 + 1, a tie
  // that goes to the even 2^53. The expected result needs a long double wider than double.
  Group g = Paired({Pair(kAltruist, 1), Pair(kAltruist, 0)}, 0.0, b, 0.75);
  PayoffsPlain(g);
  EXPECT_EQ(g[0].payoff, 9007199254740994.0);
  EXPECT_EQ(g[1].payoff, 9007199254740994.0);
}

TEST(Payoffs, TaxAtRateZeroEqualsTheUntaxedPass) {
  RandomStream rng(55);
  for (int rep = 0; rep < 300; ++rep) {
    const int32_t size = 4 + static_cast<int32_t>(rng.NextRandom() * 40);
    Group g;
    g.SetParameters(2.0, 1.0, 0.0, 1.0, {0.0, 0.0}, 10.0);
    for (int32_t i = 0; i < size; ++i) {
      Agent a;
      a.type = rng.NextRandom() < 0.5 ? kAltruist : kEgoist;
      g.AppendMember(a, 0);
    }
    // Odd rounds go through segmentation and even ones through random pairing, so both taxed
    // passes are compared with their untaxed partner.
    const bool segmented = rep % 2 == 1;
    Level(g, Institution::Segmentation) = segmented ? 0.4 : 0.0;
    if (segmented) {
      SegmentedPairing(g, rng);
    } else {
      RandomPairing(g, rng);
    }
    // Copied after the pairing, which draws at random, so both groups play with the same partners.
    Group taxed = g;
    if (segmented) {
      PayoffsSegmented(g);
      PayoffsSegmentedTaxed(taxed);
    } else {
      PayoffsPlain(g);
      PayoffsTaxed(taxed);
    }
    // A pool of 0 gives a share of 0, and adding that must not change a payoff by even one bit.
    EXPECT_EQ(Payoffs(taxed), Payoffs(g));
    EXPECT_EQ(taxed.players, g.players);
    int32_t notSingle = 0;
    for (int32_t i = 0; i < size; ++i) notSingle += g[i].single == 0;
    EXPECT_EQ(g.players, notSingle);
  }
}

TEST(Payoffs, TaxNearOneGivesEveryPlayerNearlyTheMean) {
  Group g = Paired({Pair(kAltruist, 1), Pair(kAltruist, 0), Pair(kAltruist, 3), Pair(kEgoist, 2), Alone(kEgoist)},
                   0.9999999999999999);
  PayoffsTaxed(g);
  // The untaxed payoffs 3, 3, 1 and 4 have the mean 11 / 4 = 2.75. Each player keeps only about
  // 1e-16 of its own payoff, so the tolerance has little more than rounding to take up.
  for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(g[i].payoff, 2.75, 1e-14);
  // The single is outside the tax and stays at exactly 0.
  EXPECT_EQ(g[4].payoff, 0.0);
}

}  // namespace
}  // namespace vantorel

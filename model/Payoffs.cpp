#include "Payoffs.h"

#include "Precision.h"

namespace vantorel {
namespace {

// The game's result for one side: ((payoff + benefit received) - cost paid) + 2, formed
// in extended precision and rounded once when stored. A side that receives nothing or
// pays nothing adds or subtracts an exact 0, which leaves the extended value unchanged,
// so one formula gives every row of the game without branching on the (random) types.
double Played(double payoff, double received, double paid) {
  return static_cast<double>((static_cast<Real>(payoff) + received) - paid + 2);
}

void PairStep(const CGroup& group, CAgent& i, CAgent& j) {
  const double benefit[2] = {group.b, 0.0};  // by "is not an altruist"
  const double cost[2] = {group.c, 0.0};
  const int iKeeps = i.type != 0;
  const int jKeeps = j.type != 0;
  i.payoff = Played(i.payoff, benefit[jKeeps], cost[iKeeps]);
  j.payoff = Played(j.payoff, benefit[iKeeps], cost[jKeeps]);
}

// A segregated member is paid as if it had met a member of its own type.
void SegregatedStep(const CGroup& group, CAgent& a) {
  const int keeps = a.type != 0;
  a.payoff = keeps ? Played(a.payoff, 0.0, 0.0) : Played(a.payoff, group.b, group.c);
}

// Levies taxRate of every player's payoff into a pool and shares it out evenly.
void Tax(CGroup& group) {
  const Real keep = 1 - static_cast<Real>(group.taxRate);
  double pool = 0.0;
  for (int32_t i = 0; i < group.size; ++i) {
    CAgent& a = group[i];
    if (a.single == 1) continue;
    pool = static_cast<double>(static_cast<Real>(a.payoff) * group.taxRate + pool);
    a.payoff = static_cast<double>(a.payoff * keep);
  }
  if (group.players <= 0) return;  // nobody played: nothing to share
  const double share = static_cast<double>(static_cast<Real>(pool) / group.players);
  for (int32_t i = 0; i < group.size; ++i) {
    CAgent& a = group[i];
    if (a.single != 1) a.payoff = static_cast<double>(static_cast<Real>(a.payoff) + share);
  }
}

}  // namespace

void PlayGame(CGroup& group, bool segmented, bool taxed) {
  for (int32_t i = 0; i < group.size; ++i) group[i].paired = 0;
  int32_t players = 0;
  if (segmented) {
    for (int32_t i = 0; i < group.size; ++i) {
      CAgent& a = group[i];
      if (a.segregated == 1 && a.single != 1) {
        SegregatedStep(group, a);
        ++players;
      }
    }
  }
  int32_t pairs = 0;
  for (int32_t i = 0; i < group.size; ++i) {
    CAgent& a = group[i];
    if (a.paired == 1 || a.single == 1 || (segmented && a.segregated == 1)) continue;
    CAgent& partner = group[a.partner];
    ++pairs;
    PairStep(group, a, partner);
    a.paired = 1;
    partner.paired = 1;
  }
  group.players = players + 2 * pairs;
  if (taxed) Tax(group);
}

void PayoffsPlain(CGroup& group) { PlayGame(group, false, false); }
void PayoffsSegmented(CGroup& group) { PlayGame(group, true, false); }
void PayoffsTaxed(CGroup& group) { PlayGame(group, false, true); }
void PayoffsSegmentedTaxed(CGroup& group) { PlayGame(group, true, true); }

}  // namespace vantorel

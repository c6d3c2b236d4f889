#include "Payoffs.h"

#include "ModelConstants.h"
#include "Precision.h"

namespace vantorel {
namespace {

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
  // Both members of a pair end with the same values whichever of the two the pair is
  // played from, and a segregated member is paid as if it met its own type; so each
  // member is paid once, from its own payoff and the types of itself and of whom it
  // meets, in one pass. This gives exactly the pair-by-pair payoffs, `paired` set on the
  // members who played in a pair and players = every member who is not single, without
  // branching on which member of a pair comes first.
  const double benefit[2] = {group.b, 0.0};  // indexed by "is not an altruist"
  const double cost[2] = {group.c, 0.0};
  int32_t players = 0;
  for (int32_t i = 0; i < group.size; ++i) {
    CAgent& a = group[i];
    if (a.single == 1) {
      a.paired = 0;
      continue;
    }
    const bool alone = segmented && a.segregated == 1;
    const int32_t met = alone ? i : a.partner;
    a.payoff = PlayedPayoff(a.payoff, benefit[group[met].type != 0], cost[a.type != 0]);
    a.paired = alone ? 0 : 1;
    ++players;
  }
  group.players = players;
  if (taxed) Tax(group);
}

void PayoffsPlain(CGroup& group) { PlayGame(group, false, false); }
void PayoffsSegmented(CGroup& group) { PlayGame(group, true, false); }
void PayoffsTaxed(CGroup& group) { PlayGame(group, false, true); }
void PayoffsSegmentedTaxed(CGroup& group) { PlayGame(group, true, true); }

}  // namespace vantorel

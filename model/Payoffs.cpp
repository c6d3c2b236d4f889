#include "Payoffs.h"

#include "ModelConstants.h"
#include "Precision.h"

namespace vantorel {

// Levies the tax rate of every player's payoff into a pool and shares it out evenly.
void LevyAndShareTax(Group& group) {
  const double taxRate = Level(group, Institution::Tax);
  const Real keep = 1 - static_cast<Real>(taxRate);
  double pool = 0.0;
  for (int32_t i = 0; i < group.size; ++i) {
    Agent& a = group[i];
    if (a.single == 1) continue;
    pool = static_cast<double>(static_cast<Real>(a.payoff) * taxRate + pool);
    a.payoff = static_cast<double>(a.payoff * keep);
  }
  if (group.players <= 0) return;  // nobody played: nothing to share
  const double share = static_cast<double>(static_cast<Real>(pool) / group.players);
  for (int32_t i = 0; i < group.size; ++i) {
    Agent& a = group[i];
    if (a.single != 1) a.payoff = static_cast<double>(static_cast<Real>(a.payoff) + share);
  }
}

void PlayGame(Group& group) {
  // Both members of a pair end with the same values whichever of the two the pair is
  // played from, and a segregated member is paid as if it met its own type; so each
  // member is paid once, from its own payoff and the types of itself and of whom it
  // meets, in one pass. This gives exactly the pair-by-pair payoffs, `paired` set on the
  // members who played in a pair and players = every member who is not single, without
  // branching on which member of a pair comes first.
  const double benefit[2] = {group.benefit, 0.0};  // indexed by "is not an altruist"
  const double cost[2] = {group.cost, 0.0};
  int32_t players = 0;
  for (int32_t i = 0; i < group.size; ++i) {
    Agent& a = group[i];
    if (a.single == 1) {
      a.paired = 0;
      continue;
    }
    const bool alone = a.segregated;
    const int32_t met = alone ? i : a.partner;
    a.payoff = PlayedPayoff(a.payoff, benefit[group[met].type != 0], cost[a.type != 0]);
    a.paired = alone ? 0 : 1;
    ++players;
  }
  group.players = players;
}

void PlayGameWithInstitutions(Group& group, Switches switches) {
  PlayGame(group);
  for (const Institution i : kInstitutions) {
    if (switches[i] && Info(i).stages.afterGame != nullptr) Info(i).stages.afterGame(group);
  }
}

}  // namespace vantorel

#pragma once
// The altruism game played by a paired group, and taxation's levy and share after it.
// Every member who plays receives a constant 2 on top of the game's net result.
#include "Group.h"
#include "ModelConstants.h"
#include "Precision.h"

namespace vantorel {

// The game's result for one side: ((payoff + benefit received) - cost paid) + 2, formed in
// extended precision and rounded once when stored. A side that receives nothing or pays
// nothing adds or subtracts an exact 0, which leaves the extended value unchanged, so one
// formula gives every row of the game without branching on the (random) types.
inline double PlayedPayoff(double payoff, double received, double paid) {
  return static_cast<double>((static_cast<Real>(payoff) + received) - paid + kPayoffOffset);
}

// Every member who is not single plays once: a member segregated by the pairing meets its
// own type, any other its partner. Sets `paired` on the members who played in a pair and
// the group's count of players.
void PlayGame(Group& group);

// The game, then the after-game hook of every institution that is on, in table order.
void PlayGameWithInstitutions(Group& group, Switches switches);

}  // namespace vantorel

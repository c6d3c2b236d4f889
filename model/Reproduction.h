#pragma once
// The close of a group's generation: its net mean payoff, reproduction in proportion
// to fitness, mutation of types and drift of the institution levels.
#include <cstdint>

#include "Group.h"
#include "Precision.h"
#include "RandomStream.h"

namespace vantorel {

void GroupAccounts(Group& group, Switches switches);
// The rest of GroupAccounts once the members' payoffs are summed (in slot order, rounded
// to double after every addition): the mean over the players less the costs of the
// institutions that are on.
void CloseAccounts(Group& group, double payoffSum, Switches switches);
void Reproduce(Group& group, RandomStream& rng);
void Mutate(Group& group, Switches switches, RandomStream& rng);

// Whether an institution's level drifts this generation: always while it is on, and
// while it is off only if its rule says so.
inline bool Drifts(Institution institution, Switches switches) {
  return switches[institution] || Info(institution).drift.driftsWhileOff;
}

// Parent selection over the running totals of the players' shares (non-decreasing):
// the first position whose running total is greater than or equal to r. Returns
// count - 1 if rounding left every total below r.
int32_t FirstTotalReaching(const double* runningTotals, int32_t count, double r);

// One generation's drift of an institution level: a draw for whether it moves, and a
// second for the direction when it does. `draws` is the stream or a pass's copy of it.
template <class Draws>
void DriftLevel(double& level, const DriftRule& rule, Draws& draws) {
  if (!(draws.NextRandom() < kDriftChance)) return;
  const double y = draws.NextRandom();
  if (y < kDriftSplit || (rule.risesOnSplit && y == kDriftSplit)) {
    if (level <= rule.highestToRise) level = static_cast<double>(static_cast<Real>(level) + kDriftStep);
  } else if (level >= rule.lowestToFall) {
    level = static_cast<double>(static_cast<Real>(level) - kDriftStep);
  }
}

}  // namespace vantorel

#include "Reproduction.h"

#include "ModelConstants.h"
#include "Precision.h"
#include "WorkList.h"

namespace vantorel {

void GroupAccounts(Group& group, Switches switches) {
  double sum = 0.0;
  for (int32_t i = 0; i < group.size; ++i) {
    sum = static_cast<double>(static_cast<Real>(sum) + group[i].payoff);
  }
  CloseAccounts(group, sum, switches);
}

void CloseAccounts(Group& group, double sum, Switches switches) {
  // A group in which nobody played has no mean; it is taken as 0 rather than NaN.
  group.averagePayoff = group.players > 0 ? QuotientByCount(sum, group.players) : 0.0;
  // Each institution costs its coefficient times the square of its level while it is on.
  Real cost = 0;
  for (const Institution i : kInstitutions) {
    const double factor = switches[i] ? Cost(group, i) : 0.0;
    cost += (static_cast<Real>(factor) * Level(group, i)) * Level(group, i);
  }
  group.averagePayoff = static_cast<double>(group.averagePayoff - cost);
}

int32_t FirstTotalReaching(const double* runningTotals, int32_t count, double r) {
  // Shares are close to equal, so position r x count is a good first guess; walking from
  // it to the first total at or above r selects exactly what a scan from the start does.
  int32_t k = static_cast<int32_t>(r * count);
  if (k >= count) k = count - 1;
  while (k > 0 && runningTotals[k - 1] >= r) --k;
  while (k < count - 1 && runningTotals[k] < r) ++k;
  return k;
}

void Reproduce(Group& group, RandomStream& rng) {
  const int32_t n = group.size;
  double total = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    Agent& a = group[i];
    a.paired = 0;
    a.payoff =
        a.single == 1 ? 0.0 : static_cast<double>((static_cast<Real>(a.payoff) + group.baseline) - kPayoffOffset);
  }
  for (int32_t i = 0; i < n; ++i) total = static_cast<double>(static_cast<Real>(total) + group[i].payoff);
  if (!(total > 0.0)) {
    // No positive fitness to share out: nobody reproduces and every type stays.
    for (int32_t i = 0; i < n; ++i) group[i].payoff = 0.0;
    return;
  }

  // Running totals of the players' shares, in slot order, exactly as the scan forms them.
  WorkList<double> runningTotals(n);
  WorkList<int32_t> playerSlots(n);
  double running = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    Agent& a = group[i];
    a.payoff = static_cast<double>(static_cast<Real>(a.payoff) / total);
    if (a.single == 1) continue;
    running = static_cast<double>(static_cast<Real>(running) + a.payoff);
    runningTotals.Append(running);
    playerSlots.Append(i);
  }

  // Parents are chosen against the old types; the new types are written afterwards.
  WorkList<int32_t> newTypes(n);
  for (int32_t i = 0; i < n; ++i) {
    int32_t parent = i;
    if (group[i].single != 1) {
      const double r = rng.NextRandom();
      parent = playerSlots[FirstTotalReaching(&runningTotals[0], runningTotals.count(), r)];
    }
    newTypes.Append(group[parent].type);
  }
  for (int32_t i = 0; i < n; ++i) group[i].type = newTypes[i];
}

void Mutate(Group& group, Switches switches, RandomStream& rng) {
  for (int32_t i = 0; i < group.size; ++i) {
    if (rng.NextRandom() < group.mutationRate) group[i].type = rng.NextRandom() >= 0.5 ? 1 : 0;
  }
  for (const Institution i : kInstitutions) {
    if (Drifts(i, switches)) DriftLevel(Level(group, i), Info(i).drift, rng);
  }
}

}  // namespace vantorel

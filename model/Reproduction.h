#pragma once
// The close of a group's generation: its net mean payoff, reproduction in proportion
// to fitness, mutation of types and drift of the two institution levels.
#include <cstdint>

#include "Group.h"
#include "RandomStream.h"

namespace vantorel {

void GroupAccounts(CGroup& group);
void Reproduce(CGroup& group, RandomStream& rng);
void Mutate(CGroup& group, RandomStream& rng);

// Parent selection over the running totals of the players' shares (non-decreasing):
// the first position whose running total is greater than or equal to r. Returns
// count - 1 if rounding left every total below r.
int32_t FirstTotalReaching(const double* runningTotals, int32_t count, double r);

}  // namespace vantorel

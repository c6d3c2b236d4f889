#pragma once
// The altruism game played by a paired group, with or without segmentation and tax.
// Every member who plays receives a constant 2 on top of the game's net result.
#include "Group.h"
#include "ModelConstants.h"
#include "Precision.h"

namespace vantorel {

void PayoffsPlain(CGroup& group);
void PayoffsSegmented(CGroup& group);
void PayoffsTaxed(CGroup& group);
void PayoffsSegmentedTaxed(CGroup& group);

// The game's result for one side: ((payoff + benefit received) - cost paid) + 2, formed in
// extended precision and rounded once when stored. A side that receives nothing or pays
// nothing adds or subtracts an exact 0, which leaves the extended value unchanged, so one
// formula gives every row of the game without branching on the (random) types.
inline double PlayedPayoff(double payoff, double received, double paid) {
  return static_cast<double>((static_cast<Real>(payoff) + received) - paid + kPayoffOffset);
}

// The pass that matches the two institution switches.
void PlayGame(CGroup& group, bool segmented, bool taxed);

}  // namespace vantorel

#pragma once
// The altruism game played by a paired group, with or without segmentation and tax.
// Every member who plays receives a constant 2 on top of the game's net result.
#include "Group.h"

namespace vantorel {

void PayoffsPlain(CGroup& group);
void PayoffsSegmented(CGroup& group);
void PayoffsTaxed(CGroup& group);
void PayoffsSegmentedTaxed(CGroup& group);

// The pass that matches the two institution switches.
void PlayGame(CGroup& group, bool segmented, bool taxed);

}  // namespace vantorel

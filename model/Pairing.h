#pragma once
// Who meets whom in a group this generation: random pairs, or segmented pools by type.
#include "Group.h"
#include "RandomStream.h"

namespace vantorel {

void RandomPairing(CGroup& group, RandomStream& rng);
void SegmentedPairing(CGroup& group, RandomStream& rng);

}  // namespace vantorel

#pragma once
// Who meets whom in a group this generation: random pairs, or segmented pools by type.
#include "Group.h"
#include "RandomStream.h"

namespace vantorel {

void RandomPairing(Group& group, RandomStream& rng);
// Each member is drawn into its type's pool with the segmentation level's chance.
void SegmentedPairing(Group& group, RandomStream& rng);

// The pairing hook of the first institution on that has one, else random pairing.
void PairMembers(Group& group, Switches switches, RandomStream& rng);

}  // namespace vantorel

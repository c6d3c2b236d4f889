#pragma once
// Wars between the groups drawn this generation.
#include "RandomStream.h"
#include "World.h"

namespace vantorel {

// Draws the groups that go to war this generation (one draw per group), then makes their
// number even. If every group was drawn and their number is odd, the group picked by the
// extra draw sits this war out.
void DrawGroupsForWar(WorldView world, double warProbability, RandomStream& rng);

void PairGroupsForWar(WorldView world, RandomStream& rng);
void ResolveWars(WorldView world, RandomStream& rng);

}  // namespace vantorel

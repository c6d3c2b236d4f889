#pragma once
// Wars between the groups drawn this generation.
#include "RandomStream.h"
#include "World.h"

namespace vantorel {

void PairGroupsForWar(WorldView world, RandomStream& rng);
void ResolveWars(WorldView world, RandomStream& rng);

}  // namespace vantorel

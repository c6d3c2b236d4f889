#pragma once
// Members moving between groups, never taking a group below 4 members.
#include "RandomStream.h"
#include "World.h"

namespace vantorel {

void Migrate(WorldView world, double migRate, RandomStream& rng);

}  // namespace vantorel

#pragma once
// Members moving between groups, never taking a group below 4 members.
#include "RandomStream.h"
#include "World.h"

namespace vantorel {

// Returns whether any member is left flagged as held back (the only flag migration
// leaves set).
bool Migrate(WorldView world, double migrationRate, RandomStream& rng);

// Migrate for a world whose every group's census is current, as every group's turn leaves
// it: each group's census afterwards counts its altruists from the last census and the
// types of the members who left and arrived, instead of counting every member again.
bool MigrateAfterCensus(WorldView world, double migrationRate, RandomStream& rng);

// The same migration with every draw taken from the stream as its member is walked: the
// plain form that Migrate's walk by blocks of the minimal standard stream is held to.
bool MigrateDrawByDraw(WorldView world, double migrationRate, RandomStream& rng);

}  // namespace vantorel

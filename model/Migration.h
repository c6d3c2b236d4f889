#pragma once
// Members moving between groups, never taking a group below 4 members.
#include "RandomStream.h"
#include "World.h"

namespace vantorel {

// How a migration walks the members and takes each group's census afterwards.
struct MigrationForm {
  // Every draw taken from the stream as its member is walked, instead of the minimal
  // standard stream's walk by blocks: the plain form that the walk by blocks is held to.
  bool drawByDraw = false;
  // Every group's census current on entry, as every group's turn leaves it: each census
  // afterwards counts its altruists from the last census and the types of the members who
  // left and arrived, instead of counting every member again.
  bool censusCurrent = true;
};

// Returns whether any member is left flagged as held back (the only flag migration
// leaves set).
bool MigrateInForm(WorldView world, double migrationRate, RandomStream& rng, MigrationForm form);

// Migration as a generation makes it: by blocks, for a world whose census is current.
bool MigrateAfterCensus(WorldView world, double migrationRate, RandomStream& rng);

}  // namespace vantorel

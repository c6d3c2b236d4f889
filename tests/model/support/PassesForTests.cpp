/*
 * Wraps the model's own passes with their options fixed, so results come from the same code as
 * theirs; a lone group goes in as a view of one, not a copy.
 */
#include "PassesForTests.h"

#include "GenerationStep.h"
#include "Migration.h"

namespace vantorel {

void LiveOneGeneration(Group& group, Switches switches, RandomStream& rng) {
  LiveGroups(WorldView(&group, 1), switches, rng, false);
}

bool Migrate(WorldView world, double migrationRate, RandomStream& rng) {
  return MigrateInForm(world, migrationRate, rng, {.drawByDraw = false, .censusCurrent = false});
}

bool MigrateDrawByDraw(WorldView world, double migrationRate, RandomStream& rng) {
  return MigrateInForm(world, migrationRate, rng, {.drawByDraw = true, .censusCurrent = false});
}

}  // namespace vantorel

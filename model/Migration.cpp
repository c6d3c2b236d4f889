#include "Migration.h"

namespace vantorel {
namespace {

constexpr int32_t kMinimumSize = 4;

// A random group other than `home`; a draw of the home group means the next group.
int32_t Destination(int32_t home, int32_t numGroups, RandomStream& rng) {
  int32_t t = RandomIndex(rng, numGroups);
  while (WrapIndex(t, numGroups) == home) ++t;
  return WrapIndex(t, numGroups);
}

// The member keeps its slot, marked leaving, until its group's turn ends.
void Move(WorldView world, int32_t home, int32_t slot, int32_t destination) {
  world[destination].AppendMember(world[home].MemberAt(slot), destination);
  world[home].MarkLeaving(slot);
}

void ResettlePass(WorldView world, RandomStream& rng) {
  const int32_t numGroups = static_cast<int32_t>(world.size());
  for (int32_t h = 0; h < numGroups; ++h) {
    int32_t remaining = world[h].size;
    for (int32_t i = 0; i < remaining; ++i) {
      if (world[h].IsMigrant(i) && remaining > kMinimumSize) {
        world[h].ClearMigrant(i);
        Move(world, h, i, Destination(h, numGroups, rng));
        --remaining;
      }
    }
    world[h].RemoveLeaving();
  }
}

}  // namespace

void Migrate(WorldView world, double migRate, RandomStream& rng) {
  const int32_t numGroups = static_cast<int32_t>(world.size());
  // With a single group there is nowhere to go (validation refuses that case).
  if (numGroups >= 2) {
    for (int32_t h = 0; h < numGroups; ++h) {
      const int32_t walkEnd = world[h].startSize;
      int32_t remaining = world[h].size;
      for (int32_t i = 0; i < walkEnd; ++i) {
        if (!(rng.NextRandom() < migRate)) continue;
        if (remaining <= kMinimumSize) {
          world[h].SetMigrant(i);
        } else {
          Move(world, h, i, Destination(h, numGroups, rng));
          --remaining;
        }
      }
      world[h].RemoveLeaving();
    }
    ResettlePass(world, rng);
    ResettlePass(world, rng);
  }
  for (CGroup& g : world) g.Census();
}

}  // namespace vantorel

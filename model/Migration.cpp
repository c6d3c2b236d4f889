#include "Migration.h"

#include "Draws.h"
#include "ModelConstants.h"
#include "WorkList.h"

namespace vantorel {
namespace {

// A random group other than `home`; a draw of the home group means the next group.
template <class Draws>
int32_t Destination(int32_t home, int32_t groupCount, Draws& rng) {
  int32_t t = IndexFrom(rng, groupCount);
  while (WrapIndex(t, groupCount) == home) ++t;
  return WrapIndex(t, groupCount);
}

// The member keeps its slot, marked leaving, until its group's turn ends.
void Move(WorldView world, int32_t home, int32_t slot, int32_t destination) {
  // The record is copied straight from its slot (through a temporary copy it would stall
  // on the processor's store forwarding).
  world[destination].AppendMember(world[home][slot], destination);
  world[home].MarkLeaving(slot);
}

// Held-back members leave, in slot order, while their group has more than 4 members.
// `heldBack` counts each group's flagged members; a group with none is not walked.
template <class Draws>
void ResettlePass(WorldView world, WorkList<int32_t>& heldBack, Draws& rng) {
  const int32_t groupCount = static_cast<int32_t>(world.size());
  for (int32_t h = 0; h < groupCount; ++h) {
    if (heldBack[h] == 0) continue;
    int32_t remaining = world[h].size;
    for (int32_t i = 0; i < remaining && remaining > kMinimumGroupSize; ++i) {
      if (world[h].IsMigrant(i)) {
        world[h].ClearMigrant(i);
        --heldBack[h];
        Move(world, h, i, Destination(h, groupCount, rng));
        --remaining;
      }
    }
    if (remaining != world[h].size) world[h].RemoveLeaving();
  }
}

}  // namespace

bool Migrate(WorldView world, double migrationRate, RandomStream& rng) {
  const int32_t groupCount = static_cast<int32_t>(world.size());
  bool heldBackLeft = false;
  // With a single group there is nowhere to go (validation refuses that case).
  if (groupCount >= 2) {
    WorkList<int32_t> heldBack(groupCount);
    WithDraws(rng, [&](auto& stream) {
      auto draws = stream;  // a local copy: the record stores cannot touch it
      for (int32_t h = 0; h < groupCount; ++h) {
        Group& group = world[h];
        const int32_t walkEnd = group.startSize;
        const int32_t sizeAtTurn = group.size;
        int32_t remaining = sizeAtTurn;
        int32_t flagged = 0;
        for (int32_t i = 0; i < walkEnd; ++i) {
          if (!(draws.NextRandom() < migrationRate)) continue;
          if (remaining <= kMinimumGroupSize) {
            group.SetMigrant(i);
            ++flagged;
          } else {
            Move(world, h, i, Destination(h, groupCount, draws));
            --remaining;
          }
        }
        heldBack.Append(flagged);
        if (remaining != sizeAtTurn) group.RemoveLeaving();
      }
      ResettlePass(world, heldBack, draws);
      ResettlePass(world, heldBack, draws);
      stream = draws;
    });
    for (int32_t h = 0; h < groupCount; ++h) heldBackLeft = heldBackLeft || heldBack[h] > 0;
  }
  for (Group& g : world) g.Census();
  return heldBackLeft;
}

}  // namespace vantorel

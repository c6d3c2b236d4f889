#include "Migration.h"

#include <algorithm>
#include <bit>

#include "Draws.h"
#include "ModelConstants.h"
#include "WorkList.h"

namespace vantorel {
namespace {

// A random group other than `home` from the real `r` of one draw; a draw of the home
// group means the next group.
int32_t DestinationOf(double r, int32_t home, int32_t groupCount) {
  int32_t t = static_cast<int32_t>(r * groupCount);
  while (WrapIndex(t, groupCount) == home) ++t;
  return WrapIndex(t, groupCount);
}

template <class Draws>
int32_t Destination(int32_t home, int32_t groupCount, Draws& rng) {
  return DestinationOf(rng.NextRandom(), home, groupCount);
}

// The member keeps its slot, marked leaving, until its group's turn ends. An altruist
// moves one count of `altruistChange` from its home to its destination.
void Move(WorldView world, int32_t home, int32_t slot, int32_t destination, WorkList<int32_t>& altruistChange) {
  // The record is copied straight from its slot (through a temporary copy it would stall
  // on the processor's store forwarding).
  const int32_t altruist = world[home][slot].type == 0 ? 1 : 0;
  altruistChange[home] -= altruist;
  altruistChange[destination] += altruist;
  world[destination].AppendMember(world[home][slot], destination);
  world[home].MarkLeaving(slot);
}

// Held-back members leave, in slot order, while their group has more than 4 members.
// `heldBack` counts each group's flagged members; a group with none is not walked.
template <class Draws>
void ResettlePass(WorldView world, WorkList<int32_t>& heldBack, WorkList<int32_t>& altruistChange, Draws& rng) {
  const int32_t groupCount = static_cast<int32_t>(world.size());
  for (int32_t h = 0; h < groupCount; ++h) {
    if (heldBack[h] == 0) continue;
    int32_t remaining = world[h].size;
    for (int32_t i = 0; i < remaining && remaining > kMinimumGroupSize; ++i) {
      if (world[h].IsMigrant(i)) {
        world[h].ClearMigrant(i);
        --heldBack[h];
        Move(world, h, i, Destination(h, groupCount, rng), altruistChange);
        --remaining;
      }
    }
    if (remaining != world[h].size) world[h].RemoveLeaving();
  }
}

// Who leaves in a group's walk: the slots of the members who go, ascending, with the
// reals of their destination draws; the number flagged as held back.
struct Leavers {
  int32_t* slots;
  double* destinationDraws;
  int32_t going = 0;
  int32_t flagged = 0;
};

// A group's walk, draw by draw: a member is chosen when its draw is below the rate, and
// goes, with one more draw for its destination, while its group has more than 4 members;
// otherwise it is flagged. The moves are left to the caller: inside this loop their
// record copies would push the walk's counters and the stream's states out of registers.
template <class Draws>
[[gnu::noinline]] void WalkGroup(Group& group, double migrationRate, Draws& stream, Leavers& leavers) {
  Draws draws = stream;
  const int32_t walkEnd = group.startSize;
  int32_t remaining = group.size;
  int32_t going = 0;
  for (int32_t i = 0; i < walkEnd; ++i) {
    if (!(draws.NextRandom() < migrationRate)) continue;
    if (remaining <= kMinimumGroupSize) {
      group.SetMigrant(i);
      ++leavers.flagged;
    } else {
      leavers.slots[going] = i;
      leavers.destinationDraws[going] = draws.NextRandom();
      ++going;
      --remaining;
    }
  }
  leavers.going = going;
  stream = draws;
}

// The same walk on the minimal standard stream, from goer to goer: a member's draw
// chooses it when its state is below `firstStaying`, and the stream then moves on by one
// draw, or by two for a member who goes (its destination's draw is the next). The
// chosen states of a block are found at once, and the members who stay between two
// goers are passed over together, so the work follows the goers, one member in five,
// rather than every member.
[[gnu::noinline]] void WalkGroup(Group& group, int32_t firstStaying, MinimalStandardDraws& stream, Leavers& leavers) {
  constexpr int32_t kBlock = MinimalStandardDraws::kBlock;
  MinimalStandardDraws draws = stream;
  const int32_t walkEnd = group.startSize;
  int32_t remaining = group.size;
  int32_t going = 0;
  int32_t i = 0;
  // A choice is at most at position kBlock - 1, whose destination is the block's
  // look-ahead state.
  while (i < walkEnd && remaining > kMinimumGroupSize) {
    int32_t p = draws.Position();
    const uint32_t chosen = draws.StatesBelow(firstStaying) & ((1u << kBlock) - 1);
    while (p < kBlock) {
      const uint32_t ahead = chosen >> p;
      const int32_t staying = ahead != 0 ? std::countr_zero(ahead) : kBlock - p;
      if (staying >= walkEnd - i) {  // the walk ends before the next goer
        p += walkEnd - i;
        i = walkEnd;
        break;
      }
      i += staying;
      p += staying;
      if (ahead == 0) break;
      leavers.slots[going] = i;
      leavers.destinationDraws[going] = draws.RealAt(p + 1);
      ++going;
      --remaining;
      ++i;
      p += 2;
      if (remaining <= kMinimumGroupSize) break;
    }
    draws.TakeUpTo(p);
  }
  // A group down to 4 members: the chosen are flagged, with no destination draw.
  while (i < walkEnd) {
    const int32_t p = draws.Position();
    const int32_t count = std::min(kBlock - p, walkEnd - i);
    uint32_t flagged = draws.StatesBelow(firstStaying) >> p & ((1u << count) - 1);
    leavers.flagged += std::popcount(flagged);
    for (; flagged != 0; flagged &= flagged - 1) group.SetMigrant(i + std::countr_zero(flagged));
    i += count;
    draws.TakeUpTo(p + count);
  }
  leavers.going = going;
  stream = draws;
}

// Every group's walk and moves, in group order, then the held-back members' two passes.
// `choice` is what a group's walk compares its draws with: the rate, or for the minimal
// standard stream's walk by blocks the first state not chosen.
template <class Draws, typename Choice>
void MigrateWith(WorldView world, Choice choice, Draws& draws, WorkList<int32_t>& heldBack,
                 WorkList<int32_t>& altruistChange) {
  const int32_t groupCount = static_cast<int32_t>(world.size());
  for (int32_t h = 0; h < groupCount; ++h) {
    Group& group = world[h];
    SmallBuffer<int32_t, 128> slots(group.startSize);
    SmallBuffer<double, 128> destinationDraws(group.startSize);
    Leavers leavers{slots.data(), destinationDraws.data()};
    WalkGroup(group, choice, draws, leavers);
    // The walk touches no record, so the moves can follow it, in slot order.
    for (int32_t k = 0; k < leavers.going; ++k) {
      Move(world, h, slots[k], DestinationOf(destinationDraws[k], h, groupCount), altruistChange);
    }
    heldBack.Append(leavers.flagged);
    if (leavers.going > 0) group.RemoveLeaving(slots[0]);
  }
  ResettlePass(world, heldBack, altruistChange, draws);
  ResettlePass(world, heldBack, altruistChange, draws);
}

}  // namespace

bool MigrateInForm(WorldView world, double migrationRate, RandomStream& rng, MigrationForm form) {
  const int32_t groupCount = static_cast<int32_t>(world.size());
  bool heldBackLeft = false;
  WorkList<int32_t> altruistChange(groupCount);
  for (int32_t h = 0; h < groupCount; ++h) altruistChange.Append(0);
  // With a single group there is nowhere to go (validation refuses that case).
  if (groupCount >= 2) {
    WorkList<int32_t> heldBack(groupCount);
    if (rng.kind() == RandomStream::Kind::MinimalStandard && !form.drawByDraw) {
      MinimalStandardDraws draws(rng.randomState);
      MigrateWith(world, FirstStateNotBelow(migrationRate), draws, heldBack, altruistChange);
      rng.randomState = draws.state();
    } else {
      StreamDraws draws(rng);
      MigrateWith(world, migrationRate, draws, heldBack, altruistChange);
    }
    for (int32_t h = 0; h < groupCount; ++h) heldBackLeft = heldBackLeft || heldBack[h] > 0;
  }
  for (int32_t h = 0; h < groupCount; ++h) {
    Group& g = world[h];
    if (form.censusCurrent) {
      g.Census(g.altruists + altruistChange[h]);
    } else {
      g.Census();
    }
  }
  return heldBackLeft;
}

bool MigrateAfterCensus(WorldView world, double migrationRate, RandomStream& rng) {
  return MigrateInForm(world, migrationRate, rng, {.drawByDraw = false, .censusCurrent = true});
}

}  // namespace vantorel

#include "War.h"

#include <bit>
#include <utility>

#include "Draws.h"
#include "ModelConstants.h"
#include "Precision.h"
#include "ExchangeShuffle.h"
#include "WorkList.h"

namespace vantorel {
namespace {

void Empty(Group& group) {
  for (int32_t i = 0; i < group.size; ++i) group.MarkLeaving(i);
  group.RemoveLeaving();
}

// Stores a rebuilt group: its members as AppendMember stores newcomers (id = the slot it
// was appended at, type from the coin) in the order the shuffles left them; the records
// from the new size up to the old size stay behind marked as leavers, as Empty left them.
void StoreRebuilt(Group& group, int32_t index, const int32_t* records, int32_t count) {
  for (int32_t i = count; i < group.size; ++i) group.MarkLeaving(i);
  if (static_cast<size_t>(count) > group.members.size()) group.members.resize(static_cast<size_t>(count));
  // The whole record is stored first and the two fields written in place afterwards, as
  // AppendMember does.
  Agent newcomer;
  newcomer.group = index;
  Agent* const slots = group.members.data();
  for (int32_t i = 0; i < count; ++i) {
    slots[i] = newcomer;
    slots[i].id = records[i] >> 1;
    slots[i].type = records[i] & 1;
  }
  group.size = count;
}

// The victor's share of altruists, spread over the combined membership of both sites.
void Rebuild(WorldView world, int32_t v, int32_t d, RandomStream& rng) {
  Group& victor = world[v];
  Group& vanquished = world[d];
  const int32_t total = victor.size + vanquished.size;
  // Exact: a double times an integer of this size fits a 64-bit significand.
  const int32_t altruists = TruncatedProduct(victor.altruistShare, total);
  // The coins first: each newcomer goes to the side its coin picks, appended there, and
  // is held as (slot appended at) * 2 + type. The coin picks a side by index rather than
  // by branch: its outcome is unpredictable.
  WorkList<int32_t> victorSide(total + 1), vanquishedSide(total + 1);
  WorkList<int32_t>* const sides[2] = {&victorSide, &vanquishedSide};
  WithDraws(rng, [&](auto& draws) {
    for (int32_t n = 0; n < total; ++n) {
      const int32_t type = n < altruists ? 0 : 1;
      WorkList<int32_t>& side = *sides[draws.NextRandom() >= 0.5 ? 1 : 0];
      side.Append(side.count() * 2 + type);
    }
  });
  if (victorSide.count() < kMinimumGroupSize || vanquishedSide.count() < kMinimumGroupSize) {
    // A side too small to stand: the records are stored as the coins sent them and the
    // sides topped up and shuffled member by member.
    const int32_t indices[2] = {v, d};
    for (int side = 0; side < 2; ++side) {
      Group& group = world[indices[side]];
      Empty(group);
      Agent newcomer;
      for (int32_t k = 0; k < sides[side]->count(); ++k) {
        newcomer.type = (*sides[side])[k] & 1;
        group.AppendMember(newcomer, indices[side]);
      }
    }
    while (victor.size < kMinimumGroupSize || vanquished.size < kMinimumGroupSize) {
      if (victor.size < kMinimumGroupSize) MoveRandomMember(vanquished, victor, v, rng);
      if (vanquished.size < kMinimumGroupSize) MoveRandomMember(victor, vanquished, d, rng);
    }
    for (const Institution i : kInstitutions) Level(vanquished, i) = Level(victor, i);
    victor.Shuffle(rng);
    victor.Shuffle(rng);
    vanquished.Shuffle(rng);
    vanquished.Shuffle(rng);
    return;
  }
  // The vanquished takes on the victor's institutions.
  for (const Institution i : kInstitutions) Level(vanquished, i) = Level(victor, i);
  // Both sides hold only newcomers, which differ in nothing but id and type: the
  // shuffles exchange those, and each side's records are stored once at the end.
  WorkList<uint64_t> unmarked((total + 63) / 64);
  WithDraws(rng, [&](auto& draws) {
    ExchangeShuffle(&victorSide[0], victorSide.count(), unmarked, draws);
    ExchangeShuffle(&victorSide[0], victorSide.count(), unmarked, draws);
    ExchangeShuffle(&vanquishedSide[0], vanquishedSide.count(), unmarked, draws);
    ExchangeShuffle(&vanquishedSide[0], vanquishedSide.count(), unmarked, draws);
  });
  StoreRebuilt(victor, v, &victorSide[0], victorSide.count());
  StoreRebuilt(vanquished, d, &vanquishedSide[0], vanquishedSide.count());
}

Real Strength(const Group& group) { return group.size * (static_cast<Real>(group.averagePayoff) - kPayoffOffset); }

}  // namespace

void DrawGroupsForWar(WorldView world, double warProbability, RandomStream& rng) {
  const int32_t groupCount = static_cast<int32_t>(world.size());
  int32_t drawn = 0;
  // Whether a group is drawn is unpredictable: it is counted, not branched on.
  WithDraws(rng, [&](auto& draws) {
    for (Group& g : world) {
      const bool chosen = draws.NextRandom() <= warProbability;
      g.atWar = g.atWar || chosen;
      drawn += chosen ? 1 : 0;
    }
  });
  if (drawn % 2 == 0) return;
  int32_t j = RandomIndex(rng, groupCount);
  if (drawn == groupCount) {
    world[j].atWar = 0;
    return;
  }
  while (world[WrapIndex(j, groupCount)].atWar == 1) ++j;
  world[WrapIndex(j, groupCount)].atWar = 1;
}

void PairGroupsForWar(WorldView world, RandomStream& rng) {
  const int32_t groupCount = static_cast<int32_t>(world.size());
  // The groups at war, ascending; the others count as paired. Which groups are at war is
  // random, so the list is built without a branch on it.
  WorkList<int32_t> candidates(groupCount + 1);
  for (int32_t g = 0; g < groupCount; ++g) {
    const bool atWar = world[g].atWar == 1;
    world[g].warPaired = !atWar;
    candidates.AppendIf(g, atWar);
  }
  // Each turn goes to the lowest group at war not yet paired: the first candidate left.
  while (candidates.count() > 0) {
    const int32_t i = candidates[0];
    world[i].warPaired = 1;
    candidates.RemoveAt(0);
    if (candidates.count() == 0) {
      world[i].atWar = 0;  // an odd group out has no enemy (never so after an even draw)
      break;
    }
    const int32_t r = RandomIndex(rng, candidates.count());
    const int32_t e = candidates[r];
    world[i].enemy = e;
    world[e].enemy = i;
    world[e].warPaired = 1;
    candidates.RemoveAt(r);
  }
}

void ResolveWars(WorldView world, RandomStream& rng) {
  const int32_t groupCount = static_cast<int32_t>(world.size());
  for (Group& g : world) g.warPaired = 0;
  for (int32_t j = 0; j < groupCount; ++j) {
    Group& first = world[j];
    if (first.atWar != 1 || first.warPaired == 1) continue;
    const int32_t e = first.enemy;
    Group& second = world[e];
    // Equal strengths go to the lower index.
    if (Strength(first) >= Strength(second)) {
      first.defeated = e;
      second.survived = 0;
      first.won = 1;
    } else {
      second.defeated = j;
      first.survived = 0;
      second.won = 1;
    }
    first.warPaired = 1;
    second.warPaired = 1;
  }
  for (int32_t v = 0; v < groupCount; ++v) {
    if (world[v].won == 1) Rebuild(world, v, world[v].defeated, rng);
  }
}

}  // namespace vantorel

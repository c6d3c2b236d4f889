#include "War.h"

#include "ModelConstants.h"
#include "Precision.h"
#include "WorkList.h"

namespace vantorel {
namespace {

void Empty(CGroup& group) {
  for (int32_t i = 0; i < group.size; ++i) group.MarkLeaving(i);
  group.RemoveLeaving();
}

// The victor's share of altruists, spread over the combined membership of both sites.
void Rebuild(WorldView world, int32_t v, int32_t d, RandomStream& rng) {
  CGroup& victor = world[v];
  CGroup& vanquished = world[d];
  const int32_t total = victor.size + vanquished.size;
  // Exact: a double times an integer of this size fits a 64-bit significand.
  const int32_t altruists = TruncToInt(static_cast<Real>(victor.altruistFreq) * total);
  Empty(victor);
  Empty(vanquished);
  // The coin picks a side by index rather than by branch: its outcome is unpredictable.
  CGroup* const sides[2] = {&victor, &vanquished};
  const int32_t indices[2] = {v, d};
  CAgent newcomer;
  for (int32_t n = 0; n < total; ++n) {
    newcomer.type = n < altruists ? 0 : 1;
    const int side = rng.NextRandom() >= 0.5 ? 1 : 0;
    sides[side]->AppendMember(newcomer, indices[side]);
  }
  while (victor.size < kMinimumGroupSize || vanquished.size < kMinimumGroupSize) {
    if (victor.size < kMinimumGroupSize) MoveRandomMember(vanquished, victor, v, rng);
    if (vanquished.size < kMinimumGroupSize) MoveRandomMember(victor, vanquished, d, rng);
  }
  // The vanquished takes on the victor's institutions.
  for (const Institution i : kInstitutions) Level(vanquished, i) = Level(victor, i);
  victor.Shuffle(rng);
  victor.Shuffle(rng);
  vanquished.Shuffle(rng);
  vanquished.Shuffle(rng);
}

Real Strength(const CGroup& group) {
  return group.size * (static_cast<Real>(group.avgPayoff) - kPayoffOffset);
}

}  // namespace

void DrawGroupsForWar(WorldView world, double kappa, RandomStream& rng) {
  const int32_t numGroups = static_cast<int32_t>(world.size());
  int32_t drawn = 0;
  for (CGroup& g : world) {
    if (rng.NextRandom() <= kappa) {
      g.atWar = 1;
      ++drawn;
    }
  }
  if (drawn % 2 == 0) return;
  int32_t j = RandomIndex(rng, numGroups);
  if (drawn == numGroups) {
    world[j].atWar = 0;
    return;
  }
  while (world[WrapIndex(j, numGroups)].atWar == 1) ++j;
  world[WrapIndex(j, numGroups)].atWar = 1;
}

void PairGroupsForWar(WorldView world, RandomStream& rng) {
  const int32_t numGroups = static_cast<int32_t>(world.size());
  WorkList<int32_t> candidates(numGroups);
  for (CGroup& g : world) g.warPaired = 0;
  for (int32_t g = 0; g < numGroups; ++g) {
    if (world[g].atWar != 1) {
      world[g].warPaired = 1;
    } else {
      candidates.Append(g);
    }
  }
  for (int32_t i = 0; i < numGroups; ++i) {
    if (world[i].warPaired == 1 || world[i].atWar != 1) continue;
    world[i].warPaired = 1;
    candidates.RemoveAt(0);  // always i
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
  const int32_t numGroups = static_cast<int32_t>(world.size());
  for (CGroup& g : world) g.warPaired = 0;
  for (int32_t j = 0; j < numGroups; ++j) {
    CGroup& first = world[j];
    if (first.atWar != 1 || first.warPaired == 1) continue;
    const int32_t e = first.enemy;
    CGroup& second = world[e];
    // Equal strengths go to the lower index.
    if (Strength(first) >= Strength(second)) {
      first.defeated = e;
      second.defeatedBy = j;
      second.survived = 0;
      first.won = 1;
    } else {
      first.defeatedBy = e;
      second.defeated = j;
      first.survived = 0;
      second.won = 1;
    }
    first.warPaired = 1;
    second.warPaired = 1;
  }
  for (int32_t v = 0; v < numGroups; ++v) {
    if (world[v].won == 1) Rebuild(world, v, world[v].defeated, rng);
  }
}

}  // namespace vantorel

#include "Pairing.h"

#include "WorkList.h"

namespace vantorel {
namespace {

using SlotList = WorkList<int32_t>;

// Pairs every member not yet marked `paired`, from its lower slot, with a partner drawn
// from the candidate list. The list holds exactly the unpaired members in ascending slot
// order, so its first entry is always the next slot a walk over the group would stop at;
// taking it directly saves testing every slot's flag.
void PairCandidates(Group& group, SlotList& candidates, RandomStream& rng) {
  while (candidates.count() > 1) {
    const int32_t i = candidates[0];
    candidates.RemoveAt(0);
    const int32_t k = RandomIndex(rng, candidates.count());
    const int32_t j = candidates[k];
    Agent& self = group[i];
    self.paired = 1;
    self.partner = j;
    group[j].partner = i;
    group[j].paired = 1;
    candidates.RemoveAt(k);
  }
}

// Every member that is not single (and, under segmentation, not segregated).
void FillCandidates(const Group& group, bool skipSegregated, SlotList& candidates) {
  for (int32_t i = 0; i < group.size; ++i) {
    const Agent& a = group[i];
    if (a.single != 1 && !(skipSegregated && a.segregated == 1)) candidates.Append(i);
  }
}

// Sets aside the odd member of a pool: one draw for an odd pool above 2, none for a pool of 1.
void SetAsideOddMember(Group& group, const SlotList& pool, RandomStream& rng) {
  const int32_t n = pool.count();
  int32_t position = -1;
  if (n == 1) {
    position = 0;
  } else if (n % 2 != 0 && n > 2) {
    position = RandomIndex(rng, n);
  }
  if (position < 0) return;
  Agent& a = group[pool[position]];
  a.single = 1;
  a.paired = 1;
}

}  // namespace

void RandomPairing(Group& group, RandomStream& rng) {
  // Nobody is segregated: every member meets its partner in the game.
  for (int32_t i = 0; i < group.size; ++i) {
    group[i].paired = false;
    group[i].single = false;
    group[i].segregated = false;
  }
  if (group.size % 2 != 0) {
    Agent& a = group[RandomIndex(rng, group.size)];
    a.paired = 1;
    a.single = 1;
  }
  SlotList candidates(group.size);
  FillCandidates(group, false, candidates);
  PairCandidates(group, candidates, rng);
}

void SegmentedPairing(Group& group, RandomStream& rng) {
  for (int32_t i = 0; i < group.size; ++i) group[i].paired = 0;
  // The draw decides each member's pool; the pools are filled without branching on it.
  SlotList altruistPool(group.size + 1), otherPool(group.size + 1), openPool(group.size + 1);
  for (int32_t i = 0; i < group.size; ++i) {
    Agent& a = group[i];
    const bool segregated = !(rng.NextRandom() >= Level(group, Institution::Segmentation));
    a.segregated = segregated ? 1 : 0;
    a.paired = a.segregated;  // cleared above for every member
    openPool.AppendIf(i, !segregated);
    altruistPool.AppendIf(i, segregated && a.type == 0);
    otherPool.AppendIf(i, segregated && a.type != 0);
  }
  for (int32_t i = 0; i < group.size; ++i) group[i].single = 0;
  SetAsideOddMember(group, altruistPool, rng);
  SetAsideOddMember(group, otherPool, rng);
  SetAsideOddMember(group, openPool, rng);
  SlotList candidates(group.size);
  FillCandidates(group, true, candidates);
  PairCandidates(group, candidates, rng);
}

void PairMembers(Group& group, Switches switches, RandomStream& rng) {
  for (const Institution i : kInstitutions) {
    if (switches[i] && Info(i).stages.pair != nullptr) return Info(i).stages.pair(group, rng);
  }
  RandomPairing(group, rng);
}

}  // namespace vantorel

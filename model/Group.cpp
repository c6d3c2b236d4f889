#include "Group.h"

#include <bit>

#include "Precision.h"
#include "RandomStream.h"
#include "ExchangeShuffle.h"
#include "WorkList.h"

namespace vantorel {

void Group::RemoveLeaving(int32_t noneBefore) {
  // Stable in-place compaction: slot k is never ahead of slot i, and slots from the
  // new size on keep their old records, as a compaction through a working array would.
  int32_t k = noneBefore;
  while (k < size && (*this)[k].leaving != 1) ++k;
  if (k == size) return;  // nobody leaves
  int32_t last = size - 1;
  while (last > k && (*this)[last].leaving == 1) --last;  // the last member who stays
  // From the first leaver to the last member who stays, every record is written to slot
  // k, which moves on past a record that stays: a leaver's copy is overwritten by the next
  // record that stays, and none is left past the last. Which records leave is random, so
  // this takes no branch on it.
  Agent* const slots = members.data();
  for (int32_t i = k + 1; i <= last; ++i) {
    const int32_t stays = slots[i].leaving != 1 ? 1 : 0;
    slots[k] = slots[i];
    k += stays;
  }
  size = k;
}

void Group::Renumber() {
  for (int32_t i = 0; i < size; ++i) (*this)[i].id = i;
}

int32_t Group::CountAltruists() const {
  int32_t count = 0;
  for (int32_t i = 0; i < size; ++i) count += (*this)[i].type == 0;
  return count;
}

void Group::Census() { Census(CountAltruists()); }

void Group::Census(int32_t altruistCount) {
  altruists = altruistCount;
  // An empty group (never produced by the stages) gets share 0 instead of a division by zero.
  altruistShare = size > 0 ? ShareOf(altruistCount, size) : 0.0;
  startSize = size;
}

void Group::ClearRoundFlags() {
  for (int32_t i = 0; i < size; ++i) {
    Agent& a = (*this)[i];
    a.payoff = 0.0;
    a.paired = 0;
    a.leaving = 0;
    a.migrant = 0;
    a.segregated = 0;
    a.single = 0;
  }
}

void Group::EndGeneration() {
  survived = true;
  won = false;
  defeated = 0;
  altruistShare = 0.0;
  warPaired = 0;
  atWar = 0;
  startSize = size;
  players = 0;
}

void Group::SetParameters(double benefitValue, double costValue, double mutationRateValue, double omegaValue,
                          const PerInstitution<double>& institutionCostValues, double baselineValue) {
  benefit = benefitValue;
  cost = costValue;
  mutationRate = mutationRateValue;
  omega = omegaValue;
  institutionCosts = institutionCostValues;
  baseline = baselineValue;
}

void MoveRandomMember(Group& donor, Group& receiver, int32_t receiverIndex, RandomStream& rng) {
  const int32_t slot = RandomIndex(rng, donor.size);
  const Agent copy = donor.MemberAt(slot);
  donor.MarkLeaving(slot);
  donor.RemoveLeaving();
  receiver.AppendMember(copy, receiverIndex);
}

void Group::Shuffle(RandomStream& rng) {
  WorkList<uint64_t> unmarked((size + 63) / 64);
  StreamDraws draws(rng);
  ExchangeShuffle(members.data(), size, unmarked, draws);
  // The marks live apart from the records, which the members' `paired` flags would
  // otherwise carry; the flags end clear.
  for (int32_t i = 0; i < size; ++i) (*this)[i].paired = false;
}

}  // namespace vantorel

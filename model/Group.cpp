#include "Group.h"

#include "Precision.h"
#include "RandomStream.h"
#include "WorkList.h"

namespace vantorel {

void CGroup::AppendMember(CAgent agent, int32_t groupIndex) {
  // The whole record is stored first and the two fields written in place afterwards:
  // writing them into the argument before copying it stalls the copy on the processor.
  if (static_cast<std::size_t>(size) == members.size()) {
    members.push_back(agent);
  } else {
    (*this)[size] = agent;
  }
  CAgent& stored = (*this)[size];
  stored.id = size;
  stored.group = groupIndex;
  ++size;
}

void CGroup::RemoveLeaving() {
  // Stable in-place compaction: slot k is never ahead of slot i, and slots from the
  // new size on keep their old records, as the design's working-array version does.
  int32_t k = 0;
  while (k < size && (*this)[k].leaving != 1) ++k;
  for (int32_t i = k + 1; i < size; ++i) {
    if ((*this)[i].leaving != 1) (*this)[k++] = (*this)[i];
  }
  size = k;
}

void CGroup::Renumber() {
  for (int32_t i = 0; i < size; ++i) (*this)[i].id = i;
}

int32_t CGroup::CountAltruists() const {
  int32_t count = 0;
  for (int32_t i = 0; i < size; ++i) count += (*this)[i].type == 0;
  return count;
}

void CGroup::Census() {
  // An empty group (never produced by the stages) gets share 0 instead of a division by zero.
  altruistFreq = size > 0 ? static_cast<double>(static_cast<Real>(CountAltruists()) / size) : 0.0;
  startSize = size;
}

void CGroup::ClearRoundFlags() {
  for (int32_t i = 0; i < size; ++i) {
    CAgent& a = (*this)[i];
    a.payoff = 0.0;
    a.paired = 0;
    a.leaving = 0;
    a.migrant = 0;
    a.segregated = 0;
    a.single = 0;
  }
}

void CGroup::EndGeneration() {
  survived = 1;
  won = 0;
  defeated = 0;
  defeatedBy = 0;
  altruistFreq = 0.0;
  warPaired = 0;
  atWar = 0;
  startSize = size;
  players = 0;
}

void CGroup::SetParameters(double bValue, double cValue, double muValue, double omegaValue,
                           bool segOnValue, bool taxOnValue, double costSegValue,
                           double costTaxValue, double baseLineValue) {
  b = bValue;
  c = cValue;
  mu = muValue;
  omega = omegaValue;
  segOn = segOnValue;
  taxOn = taxOnValue;
  costSeg = costSegValue;
  costTax = costTaxValue;
  baseLine = baseLineValue;
}

void CGroup::Shuffle(RandomStream& rng) {
  // Every exchange marks both of its slots, so a mark per slot says exactly what the
  // members' `paired` flags would say; keeping the marks apart from the records spares
  // the exchanges from waiting on flag writes. The flags end clear, as after the walk.
  const int32_t n = size;
  WorkList<uint8_t> exchanged(n);
  for (int32_t i = 0; i < n; ++i) exchanged.Append(0);
  for (int32_t j = 0; j < n; ++j) {
    if (exchanged[j] == 1) continue;
    const int32_t r = RandomIndex(rng, n);
    std::swap((*this)[j], (*this)[r]);
    exchanged[j] = 1;
    exchanged[r] = 1;
  }
  for (int32_t i = 0; i < n; ++i) (*this)[i].paired = 0;
}

}  // namespace vantorel

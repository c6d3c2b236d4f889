#pragma once
// A group: its members held by value in slot order, the game's parameters, its two
// institutions and its bookkeeping for the current generation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Agent.h"
#include "Institution.h"

namespace vantorel {

inline constexpr int32_t kDesignedGroupCapacity = 100;

class CGroup {
 public:
  explicit CGroup(int32_t initial = 0, int32_t count = 0)
      : id(initial),
        enemy(initial),
        size(count),
        members(static_cast<std::size_t>(count > kDesignedGroupCapacity ? count : kDesignedGroupCapacity)) {}

  int32_t id;
  int32_t enemy;
  int32_t size;
  int32_t startSize = 0;
  double altruistFreq = 0.0;
  // Slots 0 .. size-1 are the members; later slots hold stale records. The array starts
  // with the designed 100 slots and grows only if a group ever exceeds 100 members,
  // so that no agent is lost.
  std::vector<CAgent> members;
  double avgPayoff = 0.0;
  double b = 0.0;
  double c = 0.0;
  double mu = 0.0;
  Flag survived = 1;
  Flag won = 0;
  int32_t defeatedBy = 0;
  int32_t defeated = 0;
  Flag warPaired = 0;
  Flag atWar = 0;
  double omega = 0.0;
  double segLevel = 0.0;
  double taxRate = 0.0;
  Flag segOn = 0;
  Flag taxOn = 0;
  int32_t players = 0;
  double costSeg = 0.0;
  double costTax = 0.0;
  double baseLine = 0.0;

  CAgent& operator[](int32_t slot) { return members[static_cast<std::size_t>(slot)]; }
  const CAgent& operator[](int32_t slot) const { return members[static_cast<std::size_t>(slot)]; }

  // Membership.
  void AppendMember(const CAgent& agent, int32_t groupIndex);
  CAgent MemberAt(int32_t i) const { return (*this)[i]; }
  void MarkLeaving(int32_t i) { (*this)[i].leaving = 1; }
  void RemoveLeaving();
  void Renumber();

  // Resets and bulk stores.
  void Census();
  void ClearRoundFlags();
  void EndGeneration();
  void SetParameters(double b, double c, double mu, double omega, bool segOn, bool taxOn, double costSeg,
                     double costTax, double baseLine);
  void SetSwitches(bool segOnValue, bool taxOnValue) {
    segOn = segOnValue;
    taxOn = taxOnValue;
  }
  void SetSwitches(const Switches& switches);
  void SetInstitutions(double segLevelValue, double taxRateValue) {
    segLevel = segLevelValue;
    taxRate = taxRateValue;
  }

  void SetMigrant(int32_t i) { (*this)[i].migrant = 1; }
  void ClearMigrant(int32_t i) { (*this)[i].migrant = 0; }
  bool IsMigrant(int32_t i) const { return (*this)[i].migrant == 1; }

  // Reorders the members by the fixed exchange sequence of the war rebuild.
  void Shuffle(class RandomStream& rng);

  int32_t CountAltruists() const;
};

// Where a group keeps each institution's level, switch and cost coefficient.
struct InstitutionFields {
  double CGroup::*level;
  Flag CGroup::*on;
  double CGroup::*cost;
};
inline constexpr std::array<InstitutionFields, kInstitutionCount> kInstitutionFields = {{
    {&CGroup::segLevel, &CGroup::segOn, &CGroup::costSeg},
    {&CGroup::taxRate, &CGroup::taxOn, &CGroup::costTax},
}};

inline void CGroup::AppendMember(const CAgent& agent, int32_t groupIndex) {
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

inline void CGroup::SetSwitches(const Switches& switches) {
  for (const Institution i : kInstitutions) this->*kInstitutionFields[Index(i)].on = switches[i];
}

inline double& Level(CGroup& group, Institution institution) {
  return group.*kInstitutionFields[Index(institution)].level;
}
inline double Level(const CGroup& group, Institution institution) {
  return group.*kInstitutionFields[Index(institution)].level;
}
inline bool IsOn(const CGroup& group, Institution institution) {
  return group.*kInstitutionFields[Index(institution)].on == 1;
}
inline double Cost(const CGroup& group, Institution institution) {
  return group.*kInstitutionFields[Index(institution)].cost;
}

// Moves a random member of `donor` (one draw, its slot) to the end of `receiver`, the
// group at `receiverIndex`; the donor's other members keep their order.
void MoveRandomMember(CGroup& donor, CGroup& receiver, int32_t receiverIndex, class RandomStream& rng);

}  // namespace vantorel

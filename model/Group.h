#pragma once
// A group: its members held by value in slot order, the game's parameters, its
// institutions' levels and cost coefficients, and its bookkeeping for the current generation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Agent.h"
#include "Institution.h"

namespace vantorel {

inline constexpr int32_t kDesignedGroupCapacity = 100;

class Group {
 public:
  explicit Group(int32_t initial = 0, int32_t count = 0)
      : id(initial),
        enemy(initial),
        size(count),
        members(static_cast<std::size_t>(count > kDesignedGroupCapacity ? count : kDesignedGroupCapacity)) {}

  int32_t id;
  int32_t enemy;
  int32_t size;
  int32_t startSize = 0;
  double altruistShare = 0.0;
  int32_t altruists = 0;  // the members of type 0 at the last census
  // Slots 0 .. size-1 are the members; later slots hold stale records. The array starts
  // with the designed 100 slots and grows only if a group ever exceeds 100 members,
  // so that no agent is lost.
  std::vector<Agent> members;
  double averagePayoff = 0.0;  // the players' mean payoff less the institutions' costs
  double benefit = 0.0;        // b: what an altruist's partner receives
  double cost = 0.0;           // c: what the altruistic act costs the altruist
  double mutationRate = 0.0;
  bool survived = true;
  bool won = false;
  int32_t defeated = 0;  // the group this one defeated, when it won
  bool warPaired = false;
  bool atWar = false;
  double omega = 0.0;  // the w value: stored, used by no stage
  PerInstitution<double> levels{};
  int32_t players = 0;
  PerInstitution<double> institutionCosts{};
  double baseline = 0.0;

  Agent& operator[](int32_t slot) { return members[static_cast<std::size_t>(slot)]; }
  const Agent& operator[](int32_t slot) const { return members[static_cast<std::size_t>(slot)]; }

  // Membership.
  void AppendMember(const Agent& agent, int32_t groupIndex);
  Agent MemberAt(int32_t i) const { return (*this)[i]; }
  void MarkLeaving(int32_t i) { (*this)[i].leaving = true; }
  // Drops the members marked leaving, keeping the others' order; no member before slot
  // `noneBefore` is marked.
  void RemoveLeaving(int32_t noneBefore = 0);
  void Renumber();

  // Resets and bulk stores.
  void Census();
  // The census of a group whose altruists are already counted.
  void Census(int32_t altruistCount);
  void ClearRoundFlags();
  void EndGeneration();
  void SetParameters(double benefit, double cost, double mutationRate, double omega,
                     const PerInstitution<double>& institutionCosts, double baseline);

  void SetMigrant(int32_t i) { (*this)[i].migrant = true; }
  void ClearMigrant(int32_t i) { (*this)[i].migrant = false; }
  bool IsMigrant(int32_t i) const { return (*this)[i].migrant; }

  // Reorders the members by the fixed exchange sequence of the war rebuild.
  void Shuffle(class RandomStream& rng);

  int32_t CountAltruists() const;
};

inline void Group::AppendMember(const Agent& agent, int32_t groupIndex) {
  // The whole record is stored first and the two fields written in place afterwards:
  // writing them into the argument before copying it stalls the copy on the processor.
  if (static_cast<std::size_t>(size) == members.size()) {
    members.push_back(agent);
  } else {
    (*this)[size] = agent;
  }
  Agent& stored = (*this)[size];
  stored.id = size;
  stored.group = groupIndex;
  ++size;
}

inline double& Level(Group& group, Institution institution) { return group.levels[Index(institution)]; }
inline double Level(const Group& group, Institution institution) { return group.levels[Index(institution)]; }
inline double Cost(const Group& group, Institution institution) { return group.institutionCosts[Index(institution)]; }

// Moves a random member of `donor` (one draw, its slot) to the end of `receiver`, the
// group at `receiverIndex`; the donor's other members keep their order.
void MoveRandomMember(Group& donor, Group& receiver, int32_t receiverIndex, class RandomStream& rng);

}  // namespace vantorel

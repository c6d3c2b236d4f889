#pragma once
// One individual of the population, held by value in its group's member array.
#include <cstdint>

namespace vantorel {

struct Agent {
  Agent() : Agent(1, 0.0, false) {}
  Agent(int32_t initial, double payoffValue, bool flag)
      : id(initial), partner(initial), payoff(payoffValue), paired(flag), segregated(flag), group(initial) {}

  int32_t id;            // slot index in the group's member array
  int32_t partner;       // slot of this generation's partner
  double payoff;         // this generation's payoff; during reproduction, the fitness share
  int32_t type = 1;      // 0 altruist, anything else non-altruist
  bool paired;           // already handled in the current pass
  bool segregated;       // drawn into a segmented pool this generation
  bool leaving = false;  // to be dropped by the next RemoveLeaving
  bool single = false;   // left without a partner this generation
  int32_t group;         // index of the group that holds the agent
  bool migrant = false;  // chosen to emigrate but held back by the size rule
};

}  // namespace vantorel

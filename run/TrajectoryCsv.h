#pragma once
// The trajectory CSV formats shared by the runner and the app's export: population rows
// (one per generation) and per-group rows.
#include <cstdint>
#include <string>

#include "World.h"

namespace vantorel {

inline constexpr const char* kPopulationHeader =
    "run,generation,altruist_share,mean_seg_level,mean_tax_rate\n";
inline constexpr const char* kPerGroupHeader =
    "run,generation,group,size,altruists,seg_level,tax_rate,avg_payoff\n";

// The three series of a generation as the population rows report them.
struct PopulationPoint {
  double altruistShare = 0.0;  // altruists in all groups / all members
  double meanSegLevel = 0.0;   // sum of segLevel over the groups / number of groups
  double meanTaxRate = 0.0;
};

PopulationPoint MeasurePopulation(const World& world);

void AppendPopulationRow(std::string& out, int32_t run, int32_t generation, const PopulationPoint& point);
void AppendPerGroupRows(std::string& out, int32_t run, int32_t generation, const World& world);

}  // namespace vantorel

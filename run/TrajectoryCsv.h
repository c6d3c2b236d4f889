#pragma once
// The trajectory CSV formats shared by the runner and the app's export: population rows
// (one per generation) and per-group rows.
#include <array>
#include <cstdint>
#include <string>

#include "Institution.h"
#include "World.h"

namespace vantorel {

// The headers, with a level column per institution:
// "run,generation,altruist_share,mean_seg_level,mean_tax_rate\n" and
// "run,generation,group,size,altruists,seg_level,tax_rate,avg_payoff\n".
std::string PopulationHeaderText();
std::string PerGroupHeaderText();
inline const std::string kPopulationHeader = PopulationHeaderText();
inline const std::string kPerGroupHeader = PerGroupHeaderText();

// The series of a generation as the population rows report them.
struct PopulationPoint {
  double altruistShare = 0.0;  // altruists in all groups / all members
  // Per institution: the sum of its level over the groups / the number of groups.
  std::array<double, kInstitutionCount> meanLevel{};
};

PopulationPoint MeasurePopulation(const World& world);

void AppendPopulationRow(std::string& out, int32_t run, int32_t generation, const PopulationPoint& point);
void AppendPerGroupRows(std::string& out, int32_t run, int32_t generation, const World& world);

}  // namespace vantorel

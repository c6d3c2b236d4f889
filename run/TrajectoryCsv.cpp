#include "TrajectoryCsv.h"

#include "NumberFormat.h"

namespace vantorel {

std::string PopulationHeaderText() {
  std::string header = "run,generation,altruist_share";
  for (const InstitutionInfo& institution : kInstitutionInfo) header += std::string(",mean_") + institution.levelName;
  return header + "\n";
}

std::string PerGroupHeaderText() {
  std::string header = "run,generation,group,size,altruists";
  for (const InstitutionInfo& institution : kInstitutionInfo) header += std::string(",") + institution.levelName;
  return header + ",avg_payoff\n";
}

PopulationPoint MeasurePopulation(const World& world) {
  int64_t altruists = 0;
  int64_t members = 0;
  std::array<double, kInstitutionCount> levelSums{};
  for (const Group& g : world) {
    altruists += g.CountAltruists();
    members += g.size;
    for (const Institution i : kInstitutions) levelSums[Index(i)] += Level(g, i);
  }
  const double groups = static_cast<double>(world.size());
  PopulationPoint point;
  point.altruistShare = members > 0 ? static_cast<double>(altruists) / static_cast<double>(members) : 0.0;
  for (size_t i = 0; i < kInstitutionCount; ++i) point.meanLevel[i] = groups > 0 ? levelSums[i] / groups : 0.0;
  return point;
}

void AppendPopulationRow(std::string& out, int32_t run, int32_t generation, const PopulationPoint& point) {
  AppendInt(out, run);
  out += ',';
  AppendInt(out, generation);
  out += ',';
  AppendDouble(out, point.altruistShare);
  for (const double level : point.meanLevel) {
    out += ',';
    AppendDouble(out, level);
  }
  out += '\n';
}

void AppendPerGroupRows(std::string& out, int32_t run, int32_t generation, const World& world) {
  for (size_t i = 0; i < world.size(); ++i) {
    const Group& g = world[i];
    AppendInt(out, run);
    out += ',';
    AppendInt(out, generation);
    out += ',';
    AppendInt(out, static_cast<int64_t>(i));
    out += ',';
    AppendInt(out, g.size);
    out += ',';
    AppendInt(out, g.CountAltruists());
    out += ',';
    for (const Institution institution : kInstitutions) {
      AppendDouble(out, Level(g, institution));
      out += ',';
    }
    AppendDouble(out, g.averagePayoff);
    out += '\n';
  }
}

}  // namespace vantorel

#include "TrajectoryCsv.h"

#include "NumberFormat.h"

namespace vantorel {

PopulationPoint MeasurePopulation(const World& world) {
  int64_t altruists = 0;
  int64_t members = 0;
  double segSum = 0.0;
  double taxSum = 0.0;
  for (const CGroup& g : world) {
    altruists += g.CountAltruists();
    members += g.size;
    segSum += g.segLevel;
    taxSum += g.taxRate;
  }
  const double groups = static_cast<double>(world.size());
  PopulationPoint point;
  point.altruistShare = members > 0 ? static_cast<double>(altruists) / static_cast<double>(members) : 0.0;
  point.meanSegLevel = groups > 0 ? segSum / groups : 0.0;
  point.meanTaxRate = groups > 0 ? taxSum / groups : 0.0;
  return point;
}

void AppendPopulationRow(std::string& out, int32_t run, int32_t generation, const PopulationPoint& point) {
  AppendInt(out, run);
  out += ',';
  AppendInt(out, generation);
  out += ',';
  AppendDouble(out, point.altruistShare);
  out += ',';
  AppendDouble(out, point.meanSegLevel);
  out += ',';
  AppendDouble(out, point.meanTaxRate);
  out += '\n';
}

void AppendPerGroupRows(std::string& out, int32_t run, int32_t generation, const World& world) {
  for (size_t i = 0; i < world.size(); ++i) {
    const CGroup& g = world[i];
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
    AppendDouble(out, g.segLevel);
    out += ',';
    AppendDouble(out, g.taxRate);
    out += ',';
    AppendDouble(out, g.avgPayoff);
    out += '\n';
  }
}

}  // namespace vantorel

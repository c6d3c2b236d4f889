/*
 * Measures a world after a generation and writes the figures as CSV lines. The column lists decide
 * which values go into a line and in what order, each value being fetched through its column's
 * getter, so a row cannot drift from the header built from the same list.
 */
#include "TrajectoryCsv.h"

#include "NumberFormat.h"

namespace vantorel {

PopulationPoint MeasurePopulation(const World& world) {
  int64_t altruists = 0;
  int64_t members = 0;
  PerInstitution<double> levelSums{};
  for (const Group& g : world) {
    altruists += g.CountAltruists();
    members += g.size;
    for (const Institution i : kInstitutions) levelSums[Index(i)] += Level(g, i);
  }
  const double groups = static_cast<double>(world.size());
  PopulationPoint point;
  // Counted over all members, not averaged over groups: 4 altruists in a group of 4 and none in a
  // group of 12 give 4/16 = 0.25, not 0.5.
  point.altruistShare = members > 0 ? static_cast<double>(altruists) / static_cast<double>(members) : 0.0;
  // Here every group weighs the same whatever its size, and a world without groups gives 0.
  for (size_t i = 0; i < kInstitutionCount; ++i) point.meanLevel[i] = groups > 0 ? levelSums[i] / groups : 0.0;
  return point;
}

GroupRow MeasureGroup(int32_t run, int32_t generation, int32_t index, const Group& group) {
  // The values follow the order of GroupRow's fields; reordering those would silently mix up the
  // columns.
  GroupRow row{run, generation, index, static_cast<double>(group.size), static_cast<double>(group.CountAltruists())};
  for (const Institution i : kInstitutions) row.level[Index(i)] = Level(group, i);
  row.averagePayoff = group.averagePayoff;
  return row;
}

void AppendValue(std::string& out, const ColumnInfo& column, double value) {
  if (column.Whole()) {
    AppendInt(out, static_cast<int64_t>(value));
  } else {
    AppendDouble(out, value);
  }
}

void AppendPopulationRow(std::string& out, int32_t run, int32_t generation, const PopulationPoint& point) {
  const PopulationRow row{run, generation, point};
  bool first = true;
  for (const TrajectoryColumn* c : PopulationColumns()) {
    if (!first) out += ',';
    first = false;
    // This getter is set for columns of population rows, so the list must hold no others.
    AppendValue(out, c->info, c->population.get(row, c->institution));
  }
  out += '\n';
}

void AppendPerGroupRows(std::string& out, int32_t run, int32_t generation, const World& world) {
  const auto columns = PerGroupColumns();
  for (size_t i = 0; i < world.size(); ++i) {
    const GroupRow row = MeasureGroup(run, generation, static_cast<int32_t>(i), world[i]);
    bool first = true;
    for (const TrajectoryColumn* c : columns) {
      if (!first) out += ',';
      first = false;
      AppendValue(out, c->info, c->perGroup.get(row, c->institution));
    }
    out += '\n';
  }
}

}  // namespace vantorel

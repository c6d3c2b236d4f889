#pragma once
// The trajectory CSV files shared by the runner, a sweep's tasks and the app's export:
// population rows (one per generation) and per-group rows, with the columns of
// Columns.h in their order.
#include <cstdint>
#include <string>

#include "Columns.h"
#include "World.h"

namespace vantorel {

// The headers, with their newline.
inline const std::string kPopulationHeader = HeaderOf(PopulationColumns());
inline const std::string kPerGroupHeader = HeaderOf(PerGroupColumns());

PopulationPoint MeasurePopulation(const World& world);
// A group's row after a generation.
GroupRow MeasureGroup(int32_t run, int32_t generation, int32_t index, const Group& group);

// A value as its column writes it: whole numbers in decimal, reals as their shortest text.
void AppendValue(std::string& out, const ColumnInfo& column, double value);

void AppendPopulationRow(std::string& out, int32_t run, int32_t generation, const PopulationPoint& point);
void AppendPerGroupRows(std::string& out, int32_t run, int32_t generation, const World& world);

}  // namespace vantorel

#pragma once
// Per-group rows as small multiples: each group's series of one column against the
// generation, reduced as it is read (SeriesReducer), one panel per group with the chosen
// runs overlaid.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CsvReader.h"
#include "GroupHeatMap.h"
#include "RunSelection.h"
#include "SeriesReducer.h"

namespace vantorel::pictures {

// Small multiples hold more panels than other pictures, each smaller.
inline constexpr size_t kMostSmallPanels = 64;

struct GroupSeries {
  int32_t run = 0;
  int32_t group = 0;
  SeriesReducer series;  // x: the generation (kept as read; the window is cut when reading)
};

// Reads the rest of `csv` for the chosen runs and the generations of `window`.
std::optional<std::string> ReadGroupSeries(tables::CsvReader& csv, const RunSelection& selection,
                                           const GroupColumn& column, int buckets, const GenerationWindow& window,
                                           std::vector<GroupSeries>& groups);

}  // namespace vantorel::pictures

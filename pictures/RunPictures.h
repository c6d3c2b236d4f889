#pragma once
// The runs of a file of population rows, each series reduced as it is read (see
// SeriesReducer.h), for the runs chosen.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "RunSelection.h"
#include "SeriesReducer.h"
#include "CsvReader.h"

namespace vantorel::pictures {

// A run's series, one per series of the population rows (PopulationSeries() in
// run/Columns.h), in their order.
struct ReducedRun {
  int32_t run = 0;
  std::vector<SeriesReducer> series;
  explicit ReducedRun(int32_t number, int buckets);
};

// Reads the rest of `csv`; refuses a bad row and chosen runs the file does not hold.
std::optional<std::string> ReadRuns(tables::CsvReader& csv, const RunSelection& selection, int buckets,
                                    std::vector<ReducedRun>& runs);

}  // namespace vantorel::pictures

#pragma once
// The per-run statistics of a file of population rows (`run` output): for each run, the
// figures a sweep task reports, over the generations from the burn-in on, computed by
// the same WindowStatistics as the sweep.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CsvReader.h"

namespace vantorel::cli {

struct RunStatisticsTable {
  std::vector<std::string> header;             // run, then the statistic columns
  std::vector<std::vector<std::string>> rows;  // one per run, in order of appearance
  std::vector<int64_t> lines;                  // each run's last line in the file
};

// Reads the rest of `csv` (population rows). Refuses a bad row, and a burn-in at or
// beyond a run's last generation.
std::optional<std::string> ReadRunStatistics(CsvReader& csv, int64_t burnIn, RunStatisticsTable& table);

}  // namespace vantorel::cli

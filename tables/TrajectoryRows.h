#pragma once
// The rows of the runner's trajectory files, read a row at a time and checked: numbers
// where numbers belong, shares and levels from 0 to 1, runs and generations as whole
// numbers that fit the runner's, generations increasing within a run. The first bad row
// is refused with its line.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CsvReader.h"
#include "TrajectoryCsv.h"

namespace vantorel::cli {

enum class FileKind { Population, PerGroup, SweepSummary, Other };

FileKind KindOf(const std::vector<std::string>& header);

struct PopulationRow {
  int32_t run = 0;
  int32_t generation = 0;
  PopulationPoint point;
};

struct GroupRow {
  int32_t run = 0;
  int32_t generation = 0;
  int32_t group = 0;
  double size = 0, altruists = 0, segLevel = 0, taxRate = 0, averagePayoff = 0;
};

// Each reads every row after the header; nothing on success, else the first problem.
std::optional<std::string> ReadPopulationRows(CsvReader& csv, const std::function<void(const PopulationRow&)>& onRow);
std::optional<std::string> ReadGroupRows(CsvReader& csv, const std::function<void(const GroupRow&)>& onRow);

}  // namespace vantorel::cli

#pragma once
// The rows of the runner's trajectory files, read a row at a time and checked: numbers
// where numbers belong, shares and levels from 0 to 1, runs and generations as whole
// numbers that fit the runner's, generations increasing within a run. Columns are found
// by their names in the header, whatever their order and whatever other columns the file
// has; a file without a column the rows need is refused with the column's name, and the
// first bad row with its line. A file written by an earlier version may lack a measure
// added since: a reader that passes `absent` gets the rows without it (its value left at
// zero, for the reader not to use) and the measure's name in `absent`; without `absent`
// every measure is needed.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Columns.h"
#include "CsvReader.h"

namespace vantorel::tables {

enum class FileKind { Population, PerGroup, SweepSummary, Other };

// Per-group rows have every column that identifies a per-group row (run, generation,
// group), population rows those of a population row; a sweep summary has a task and a
// replicate column.
FileKind KindOf(const std::vector<std::string>& header);

// Each reads every row after the header; nothing on success, else the first problem.
std::optional<std::string> ReadPopulationRows(CsvReader& csv, const std::function<void(const PopulationRow&)>& onRow,
                                              std::vector<std::string>* absent = nullptr);
std::optional<std::string> ReadGroupRows(CsvReader& csv, const std::function<void(const GroupRow&)>& onRow,
                                         std::vector<std::string>* absent = nullptr);

}  // namespace vantorel::tables

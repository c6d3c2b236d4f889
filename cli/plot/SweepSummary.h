#pragma once
// A statistic of a sweep summary, averaged over replicates at each value of a swept
// parameter (and of an optional second one).
#include <optional>
#include <string>
#include <vector>

#include "CsvTable.h"

namespace vantorel::cli {

struct SummaryPoint {
  double x = 0.0;      // value of the swept parameter
  double mean = 0.0;   // mean of the statistic over the rows with that value
  double stdErr = 0.0; // standard error of that mean (0 for a single row)
  int count = 0;
};

struct SummaryLine {
  std::optional<double> by;  // value of the second parameter, if one was named
  std::vector<SummaryPoint> points;  // by increasing x
};

// Groups the rows by parameter value(s); rows that differ in other columns are pooled.
// On a missing column or a non-numeric field returns nothing and sets `error`.
std::optional<std::vector<SummaryLine>> SummarizeSweep(const CsvTable& table, const std::string& stat,
                                                       const std::string& param, const std::string& by,
                                                       std::string& error);

}  // namespace vantorel::cli

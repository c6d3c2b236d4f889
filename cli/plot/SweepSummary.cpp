/*
 * Turns table rows into plot lines in two passes. The first parses each row's fields and collects
 * the statistic under its (group, x) pair, stopping at the first non-number. The second walks the
 * sorted pairs and reduces each collection to one point.
 */
#include "SweepSummary.h"

#include <cmath>
#include <map>

namespace vantorel::cli {
std::optional<std::vector<SummaryLine>> SummarizeSweep(const CsvTable& table, const std::string& stat,
                                                       const std::string& param, const std::string& by,
                                                       std::string& error) {
  const int statColumn = table.Column(stat);
  const int paramColumn = table.Column(param);
  const int byColumn = by.empty() ? -1 : table.Column(by);
  // An empty `by` enters as 0 to pass the check, while byColumn stays -1 to mean no grouping.
  for (const auto& [option, name, column] : {std::tuple{"--stat", stat, statColumn},
                                             std::tuple{"--param", param, paramColumn},
                                             std::tuple{"--by", by, by.empty() ? 0 : byColumn}}) {
    if (column < 0) {
      error = std::string(option) + " " + name + ": no such column in the summary";
      return std::nullopt;
    }
  }
  // Ordered by group, then x, which the second pass relies on; finite keys keep that ordering
  // valid.
  std::map<std::pair<double, double>, std::vector<double>> groups;
  for (size_t r = 0; r < table.rows.size(); ++r) {
    const auto& row = table.rows[r];
    double value = 0.0, x = 0.0, group = 0.0;
    const bool numeric = ParseNumber(row[static_cast<size_t>(statColumn)], value) &&
                         ParseNumber(row[static_cast<size_t>(paramColumn)], x) &&
                         (byColumn < 0 || ParseNumber(row[static_cast<size_t>(byColumn)], group));
    if (!numeric) {
      // The header counts as row 1, so rows[0] is reported as row 2.
      error = "row " + std::to_string(r + 2) + ": the columns to plot must hold numbers";
      return std::nullopt;
    }
    groups[{group, x}].push_back(value);
  }
  std::vector<SummaryLine> lines;
  for (const auto& [key, values] : groups) {
    // A changed group value starts a new line; without `by`, one line takes every point.
    if (lines.empty() || (byColumn >= 0 && *lines.back().by != key.first)) {
      lines.push_back({byColumn >= 0 ? std::optional<double>(key.first) : std::nullopt, {}});
    }
    const int n = static_cast<int>(values.size());
    double sum = 0.0;
    for (double v : values) sum += v;
    SummaryPoint p{key.second, sum / n, 0.0, n};
    if (n > 1) {
      double squares = 0.0;
      for (double v : values) squares += (v - p.mean) * (v - p.mean);
      // Sample variance over n: values 1 and 3 give mean 2, squares 2 and error 1.
      p.stdErr = std::sqrt(squares / (n - 1) / n);
    }
    lines.back().points.push_back(p);
  }
  return lines;
}

}  // namespace vantorel::cli

#pragma once
// `summarize`: the replicates of a sweep summary (or the per-run statistics of population
// rows) summed up per group of rows, as a table in full, in the compact form
// "mean [low, high]", or as contrasts between two values of a column.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TextTable.h"

namespace vantorel::cli {

struct SummaryRequest {
  std::string input;               // the file, for messages
  std::vector<std::string> by;     // one output row per combination of these columns
  std::vector<std::string> stats;  // empty: the window's means and shares present
  std::vector<std::string> where;  // COLUMN=VALUE: the rows kept (RowFilter)
  std::string contrast;            // COLUMN=A:B, or empty
  TableFormat format = TableFormat::Csv;
  bool compact = false;         // one "mean [low, high]" column per statistic, human headers
  std::optional<int> digits;    // significant digits in the formats people read
  double level = 0.95;          // the intervals' coverage
};

// Rows to summarize, one at a time: (fields, line) until the visitor has seen them all
// or returns a problem.
using RowVisitor = std::function<std::optional<std::string>(const std::vector<std::string_view>&, int64_t)>;
using RowSource = std::function<std::optional<std::string>(const RowVisitor&)>;

// The statistics summed up unless named: the window's means and shares.
std::vector<std::string> DefaultSummaryStats();

// Sums up the rows of a file with `header` into `text`; returns why it cannot.
std::optional<std::string> SummaryText(const SummaryRequest& request, const std::vector<std::string>& header,
                                       const RowSource& rows, std::string& text);

}  // namespace vantorel::cli

#pragma once
// The rows of a sweep summary as `summarize` and `plot` read them, checked beyond what a
// CSV is: every column one that a summary has (study/statistics/SummaryColumns.cpp), each task number
// once (a summary with its rows repeated, or with the rows of two sweeps, would otherwise
// be pooled with every n doubled), and the numbers of the settings and of the task and
// replicate finite and of their kind (an inf in a parameter column is no setting).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Columns.h"
#include "CsvReader.h"

namespace vantorel::tables {

class SummaryRowCheck {
 public:
  // Takes the columns of `csv`'s header; the first column no summary has is the problem.
  std::optional<std::string> Bind(const CsvReader& csv);
  // Checks the row just read from `csv`; nothing when it is sound.
  std::optional<std::string> Check(const CsvReader& csv, const std::vector<std::string_view>& fields);

 private:
  struct Checked {
    size_t index;
    const ColumnInfo* info;
  };
  std::vector<Checked> checked_;
  std::optional<size_t> task_;
  std::unordered_map<int64_t, int64_t> taskLines_;  // task number -> the line it was on
};

}  // namespace vantorel::tables

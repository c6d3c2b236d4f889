#pragma once
// Headers and rows of the runner's files made from the column lists (run/Columns.h,
// study/statistics/SummaryColumns.h) rather than spelled out, so that a column or a
// statistic added to a list changes no test that is not about it. The files' literal
// form is pinned once, by tests/golden.
#include <cstddef>
#include <initializer_list>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Columns.h"
#include "SummaryColumns.h"

namespace vantorel::testing {

using TrajectoryColumnList = std::span<const TrajectoryColumn* const>;

// A trajectory file's header as the runner writes it, without its line break.
inline std::string HeaderLine(TrajectoryColumnList columns) {
  std::string header = HeaderOf(columns);
  header.pop_back();
  return header;
}

// A sweep summary's header (without statistics of one's own), without its line break.
inline std::string SummaryHeaderLine() {
  std::string header;
  for (const study::SummaryColumn& c : study::SummaryColumns()) header += (header.empty() ? "" : ",") + c.info.name;
  return header;
}

// The place of a column in a trajectory file's rows.
inline size_t ColumnIndex(TrajectoryColumnList columns, std::string_view name) {
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i]->info.name == name) return i;
  }
  throw std::logic_error("no column " + std::string(name) + " in the list");
}

// A row of a trajectory file with its line break: the values given by column name, every
// other column 0. A name the list does not hold is a mistake in the test.
inline std::string RowOf(TrajectoryColumnList columns, const std::map<std::string, std::string>& values) {
  for (const auto& [name, value] : values) ColumnIndex(columns, name);
  std::string row;
  for (const TrajectoryColumn* c : columns) {
    const auto given = values.find(c->info.name);
    row += (row.empty() ? "" : ",") + (given == values.end() ? std::string("0") : given->second);
  }
  return row + "\n";
}

// Population rows with their header.
inline std::string PopulationFile(std::initializer_list<std::map<std::string, std::string>> rows) {
  std::string text = HeaderOf(PopulationColumns());
  for (const auto& row : rows) text += RowOf(PopulationColumns(), row);
  return text;
}

}  // namespace vantorel::testing

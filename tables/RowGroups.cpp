/*
 * Gives each distinct key a group index in order of first appearance, and notes which other
 * columns change inside a group. Make picks the key columns and the columns to watch, and Add then
 * takes every row, comparing it with the first row of its group. PoolingProblem and VariedColumns
 * report from those notes, so their answer is complete only after the last row. Keys and watched
 * values are compared as text: 0.1 and 0.10 make two groups.
 */
#include "RowGroups.h"

#include <algorithm>

#include "ColumnKinds.h"

namespace vantorel::tables {

std::optional<std::string> RowGroups::Make(const std::vector<std::string>& header,
                                           const std::vector<GroupingColumn>& columns, RowGroups& groups) {
  groups = RowGroups();
  groups.header_ = header;
  for (size_t c = 0; c < columns.size(); ++c) {
    const auto at = std::find(header.begin(), header.end(), columns[c].name);
    if (at == header.end()) return columns[c].option + " " + columns[c].name + ": no such column in the file";
    for (size_t d = 0; d < c; ++d) {
      if (columns[d].name == columns[c].name) {
        return columns[c].option + " " + columns[c].name + ": already named by " + columns[d].option;
      }
    }
    groups.keyIndex_.push_back(static_cast<size_t>(at - header.begin()));
  }
  for (size_t i = 0; i < header.size(); ++i) {
    const bool key = std::find(groups.keyIndex_.begin(), groups.keyIndex_.end(), i) != groups.keyIndex_.end();
    // A column that is not declared anywhere is watched too, so an unfamiliar setting cannot be
    // pooled unnoticed.
    if (!key && !MayVaryWithinAGroup(header[i])) groups.watched_.push_back(i);
  }
  // Zero stands for "has not varied", so the line numbers given to Add must start above it.
  groups.variedAt_.assign(groups.watched_.size(), 0);
  return std::nullopt;
}

size_t RowGroups::Add(const std::vector<std::string_view>& fields, int64_t line) {
  scratch_.resize(keyIndex_.size());
  for (size_t k = 0; k < keyIndex_.size(); ++k) scratch_[k].assign(fields[keyIndex_[k]]);
  // The index offered is the next free one and is taken only if the key is new. Keys on, off, on
  // give groups 0, 1, 0.
  auto [at, added] = index_.try_emplace(scratch_, keys_.size());
  const size_t group = at->second;
  if (added) {
    keys_.push_back(scratch_);
    rows_.push_back(0);
    std::vector<std::string> first;
    first.reserve(watched_.size());
    for (size_t w : watched_) first.emplace_back(fields[w]);
    // The values are copied because the views in `fields` may end with the row. keys_, rows_ and
    // firstValues_ grow together, so one index serves all three.
    firstValues_.push_back(std::move(first));
  } else {
    const std::vector<std::string>& first = firstValues_[group];
    for (size_t w = 0; w < watched_.size(); ++w) {
      // Only the first line where a column varied is kept, whichever group it was in; later
      // differences change nothing.
      if (variedAt_[w] == 0 && fields[watched_[w]] != first[w]) variedAt_[w] = line;
    }
  }
  ++rows_[group];
  return group;
}

std::optional<std::string> RowGroups::PoolingProblem(
    const std::function<std::string(const std::vector<std::string>&)>& howToInclude) const {
  std::vector<std::string> varied;
  std::string names;
  int64_t line = 0;
  int count = 0;
  for (size_t w = 0; w < watched_.size(); ++w) {
    if (variedAt_[w] == 0) continue;
    names += (names.empty() ? "" : ", ") + header_[watched_[w]];
    varied.push_back(header_[watched_[w]]);
    if (line == 0 || variedAt_[w] < line) line = variedAt_[w];
    ++count;
  }
  if (count == 0) return std::nullopt;
  return std::string(count == 1 ? "column " : "columns ") + names + (count == 1 ? " varies" : " vary") +
         " within a group (first at line " + std::to_string(line) + ") and would be pooled: include " +
         (count == 1 ? "it" : "them") + " with " + howToInclude(varied) +
         ", or keep the rows of one value with --where " + varied.front() + "=VALUE";
}

std::vector<std::string> RowGroups::VariedColumns() const {
  std::vector<std::string> varied;
  // watched_ was filled in the header's order, so this walk returns the names in that order.
  for (size_t w = 0; w < watched_.size(); ++w) {
    if (variedAt_[w] != 0) varied.push_back(header_[watched_[w]]);
  }
  return varied;
}

}  // namespace vantorel::tables

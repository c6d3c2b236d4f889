/*
 * Keeps rows by conditions gathered per column. Make resolves each column name to its index in the
 * header and collects the values asked of it; Keeps then wants one matching value in every such
 * column. Rows must therefore have the fields of the header given to Make, and a filter without
 * conditions keeps them all.
 */
#include "RowFilter.h"

#include <algorithm>

#include "ColumnKinds.h"

namespace vantorel::tables {
namespace {

bool SameValue(std::string_view field, const std::string& value) {
  // Text comes first, so that equal values match even when they are not numbers.
  if (field == value) return true;
  double a = 0, b = 0;
  return ParseNumber(field, a) && ParseNumber(value, b) && a == b;
}

}  // namespace

std::optional<std::string> RowFilter::Make(const std::vector<std::string>& header,
                                           const std::vector<std::string>& conditions, RowFilter& filter) {
  filter = RowFilter();
  for (const std::string& condition : conditions) {
    // The first equals sign splits the condition, so a value may hold others. It may also be
    // empty, and then matches only an empty field.
    const size_t equals = condition.find('=');
    if (equals == std::string::npos || equals == 0) {
      return "--where " + condition + ": must be COLUMN=VALUE, e.g. tax=on";
    }
    const std::string name = condition.substr(0, equals);
    const auto at = std::find(header.begin(), header.end(), name);
    if (at == header.end()) return "--where " + condition + ": no column " + name + " in the file";
    const auto index = static_cast<size_t>(at - header.begin());
    auto column =
        std::find_if(filter.columns_.begin(), filter.columns_.end(), [&](const Column& c) { return c.index == index; });
    // Conditions on a column already seen join its values. tax=on, tax=off and war=0.1 make two
    // entries, so a row with tax off and war 0.10 is kept and one with war 0.2 is not.
    if (column == filter.columns_.end()) column = filter.columns_.insert(filter.columns_.end(), Column{index, {}});
    column->values.push_back(condition.substr(equals + 1));
    filter.text_ += (filter.text_.empty() ? "--where " : " --where ") + condition;
  }
  return std::nullopt;
}

bool RowFilter::Keeps(const std::vector<std::string_view>& fields) const {
  for (const Column& column : columns_) {
    const std::string_view field = fields[column.index];
    if (std::none_of(column.values.begin(), column.values.end(),
                     [&](const std::string& value) { return SameValue(field, value); })) {
      return false;
    }
  }
  return true;
}

}  // namespace vantorel::tables

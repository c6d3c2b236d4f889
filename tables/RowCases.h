#pragma once
// --case NAME:COLUMN=VALUE,...: named sets of rows, for `summarize` and `plot`. A row is in
// a case when it holds every value the case names (values compared as --where compares
// them); a row in no case is left out, a row in two is refused. The cases' names are
// then read as the values of one more column, `case`, which legends, panels and tables
// show and --by, --facet and --where take.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "RowFilter.h"

namespace vantorel::tables {

inline constexpr const char* kCaseColumn = "case";

class RowCases {
 public:
  // Refuses a case without a name or conditions, a name given twice or holding ":", a
  // condition on a column missing from `header`, and a header that has a `case` column.
  static std::optional<std::string> Make(const std::vector<std::string>& header, const std::vector<std::string>& texts,
                                         RowCases& cases);

  bool empty() const { return names_.empty(); }
  // The cases' names, in the order given.
  const std::vector<std::string>& Names() const { return names_; }
  // The header with the `case` column added (unchanged without cases).
  const std::vector<std::string>& Header() const { return header_; }

  // The case of a row (an index into Names()), nothing for none; a row in two cases is
  // refused with its line.
  std::optional<std::string> Find(const std::vector<std::string_view>& fields, int64_t line,
                                  std::optional<size_t>& found) const;

  // `fields` with the row's case name added, in `extended` (which it reuses).
  void Extend(const std::vector<std::string_view>& fields, size_t found, std::vector<std::string_view>& extended) const;

 private:
  std::vector<std::string> names_;
  std::vector<RowFilter> filters_;
  std::vector<std::string> header_;
};

}  // namespace vantorel::tables

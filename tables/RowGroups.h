#pragma once
// Rows grouped by the values of named columns, with no silent pooling: rows of one group
// may differ only in columns that tell replicates apart (see MayVaryWithinAGroup). Both
// `summarize` and `plot` group through this one class.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel::tables {

struct GroupingColumn {
  std::string option;  // the option that named it, e.g. "--by"
  std::string name;
};

class RowGroups {
 public:
  // Refuses a grouping column missing from `header` or named twice.
  static std::optional<std::string> Make(const std::vector<std::string>& header,
                                         const std::vector<GroupingColumn>& columns, RowGroups& groups);

  // Puts a row in its group (created on first sight) and returns the group's index.
  size_t Add(const std::vector<std::string_view>& fields, int64_t line);

  size_t size() const { return keys_.size(); }
  // The grouping columns' values of a group, in the order the columns were named.
  const std::vector<std::string>& Key(size_t group) const { return keys_[group]; }
  // Rows in a group.
  int64_t Rows(size_t group) const { return rows_[group]; }

  // After the last row: the columns that varied within a group, with a line where one
  // did, phrased as a refusal that says how to include them (`howToInclude` is given the
  // columns and returns e.g. "--by tax,war"); nothing if no rows would be pooled.
  std::optional<std::string> PoolingProblem(
      const std::function<std::string(const std::vector<std::string>&)>& howToInclude) const;
  // After the last row: the columns that varied within a group, in the header's order.
  std::vector<std::string> VariedColumns() const;

 private:
  std::vector<size_t> keyIndex_;
  std::vector<size_t> watched_;  // columns that must not vary within a group
  std::vector<std::string> header_;
  std::map<std::vector<std::string>, size_t, std::less<>> index_;
  std::vector<std::vector<std::string>> keys_;
  std::vector<std::vector<std::string>> firstValues_;  // per group, of the watched columns
  std::vector<int64_t> rows_;
  std::vector<int64_t> variedAt_;  // per watched column: a line where it varied, or 0
  std::vector<std::string> scratch_;
};

}  // namespace vantorel::tables

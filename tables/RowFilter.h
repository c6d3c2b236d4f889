#pragma once
// --where COLUMN=VALUE: the rows `summarize` and `plot` keep. Conditions on one column
// keep a row holding any of their values; conditions on different columns must all hold.
// Values are compared as numbers where both are numbers (0.1 matches 0.10), as text
// otherwise.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel::tables {

class RowFilter {
 public:
  // Refuses a condition without "=", or on a column missing from `header`.
  static std::optional<std::string> Make(const std::vector<std::string>& header,
                                         const std::vector<std::string>& conditions, RowFilter& filter);

  bool Keeps(const std::vector<std::string_view>& fields) const;
  bool empty() const { return columns_.empty(); }
  // "--where tax=on --where war=0.1", for messages about rows none of which was kept.
  const std::string& Text() const { return text_; }

 private:
  struct Column {
    size_t index;
    std::vector<std::string> values;
  };
  std::vector<Column> columns_;
  std::string text_;
};

}  // namespace vantorel::tables

/*
 * Turns each --case text into a name and a RowFilter, kept at the same index in two vectors. Make
 * has to succeed first; then Find gives the index of a row's case, and Extend uses it to add the
 * name as the row's last field, matching the column Make puts at the end of the header.
 */
#include "RowCases.h"

#include <algorithm>

namespace vantorel::tables {

std::optional<std::string> RowCases::Make(const std::vector<std::string>& header, const std::vector<std::string>& texts,
                                          RowCases& cases) {
  cases = RowCases();
  cases.header_ = header;
  if (texts.empty()) return std::nullopt;
  if (std::find(header.begin(), header.end(), kCaseColumn) != header.end()) {
    return "--case: the file already has a column named case";
  }
  for (const std::string& text : texts) {
    const std::string where = "--case " + text + ": ";
    // The first colon ends the name, so values may hold colons, but not commas, which separate
    // conditions.
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
      return where + "must be NAME:COLUMN=VALUE,..., e.g. both:segmentation=on,tax=on";
    }
    const std::string name = text.substr(0, colon);
    if (std::find(cases.names_.begin(), cases.names_.end(), name) != cases.names_.end()) {
      return where + "the name " + name + " is given to two cases";
    }
    std::vector<std::string> conditions;
    size_t start = colon + 1;
    // For both:segmentation=on,tax=on the items start at 5 and 21, and the loop ends at 28, past
    // the size of 27. A trailing comma leaves an empty item, which is refused.
    while (start <= text.size()) {
      const size_t comma = std::min(text.find(',', start), text.size());
      const std::string item = text.substr(start, comma - start);
      start = comma + 1;
      const size_t equals = item.find('=');
      if (equals == std::string::npos || equals == 0) {
        return where + "must be NAME:COLUMN=VALUE,..., e.g. both:segmentation=on,tax=on";
      }
      const std::string column = item.substr(0, equals);
      if (std::find(header.begin(), header.end(), column) == header.end()) {
        return where + "no column " + column + " in the file";
      }
      // Two conditions of a case on the same column are alternatives, as in RowFilter:
      // tax=on,tax=off takes rows with either value.
      conditions.push_back(item);
    }
    RowFilter filter;
    if (auto error = RowFilter::Make(header, conditions, filter)) return where + *error;
    cases.names_.push_back(name);
    cases.filters_.push_back(std::move(filter));
  }
  cases.header_.emplace_back(kCaseColumn);
  return std::nullopt;
}

std::optional<std::string> RowCases::Find(const std::vector<std::string_view>& fields, int64_t line,
                                          std::optional<size_t>& found) const {
  found.reset();
  for (size_t c = 0; c < filters_.size(); ++c) {
    if (!filters_[c].Keeps(fields)) continue;
    // The search goes on after a match, since only trying every filter shows that a row is in two
    // cases.
    if (found) {
      return "line " + std::to_string(line) + " is in two cases, " + names_[*found] + " and " + names_[c] +
             ": each row may be in one case only";
    }
    found = c;
  }
  return std::nullopt;
}

void RowCases::Extend(const std::vector<std::string_view>& fields, size_t found,
                      std::vector<std::string_view>& extended) const {
  extended.assign(fields.begin(), fields.end());
  // The added field is a view of the stored name, so `extended` must not outlive this object or
  // the row's own text. It must also be a different vector from `fields`.
  extended.emplace_back(names_[found]);
}

}  // namespace vantorel::tables

/*
 * Words the messages about columns that were not found: a note for those a reader can do without,
 * and a reason, with its leading space, to append to a refusal.
 */
#include "AbsentColumns.h"

#include "Statistics.h"
#include "SummaryColumns.h"

namespace vantorel::tables {

std::string AbsentNote(const std::string& path, const std::vector<std::string>& columns,
                       const std::string& consequence) {
  std::string list;
  for (const std::string& name : columns) list += (list.empty() ? "" : ", ") + name;
  return path + ": no column" + (columns.size() > 1 ? "s " : " ") + list + " (written by an earlier version); " +
         consequence;
}

std::string MissingColumnReason(std::string_view name, OutputFile file) {
  // Declared columns are settled first; the --statistic reason is left for names not declared for
  // this kind of file.
  for (const ColumnInfo* c : study::AllColumns()) {
    if (c->name == name && c->In(file)) return " (written by an earlier version, before the column was added)";
  }
  if (file == OutputFile::SweepSummary && study::FindOwnStatisticColumn(name) != nullptr) {
    return " (its sweep had no --statistic " + std::string(name) + ")";
  }
  return "";
}

}  // namespace vantorel::tables

/*
 * Checks a sweep summary row by row while another reader consumes it. Bind must come first: it
 * notes by position which cells Check is to read. Check must run while `csv` still stands on the
 * row, since the line number and the place in messages come from there.
 */
#include "SummaryRows.h"

#include "ColumnKinds.h"
#include "ExperimentRecord.h"
#include "SummaryColumns.h"
#include "WholeNumber.h"

namespace vantorel::tables {

std::optional<std::string> SummaryRowCheck::Bind(const CsvReader& csv) {
  study::KnowRecordedStatistics(csv.path());
  const std::vector<std::string>& header = csv.header();
  for (size_t i = 0; i < header.size(); ++i) {
    const ColumnInfo* info = study::FindStudyColumn(header[i]);
    if (info == nullptr || !info->In(OutputFile::SweepSummary)) {
      return csv.path() + ": line 1: " + study::Shown(header[i]) +
             " is no column of a sweep summary (see docs/columns.md)";
    }
    // Without this column task_ stays empty and Check does not look for repeated tasks.
    if (info->name == "task") task_ = i;
    // Settings and the task's numbers; the statistics are read by whoever uses them.
    const bool number = info->kind != ValueKind::Text && info->kind != ValueKind::State;
    if (number && (info->role == ColumnRole::Setting || info->role == ColumnRole::Identifies)) {
      checked_.push_back({i, info});
    }
  }
  return std::nullopt;
}

std::optional<std::string> SummaryRowCheck::Check(const CsvReader& csv, const std::vector<std::string_view>& fields) {
  for (const Checked& c : checked_) {
    const std::string_view text = fields[c.index];
    // An empty cell passes only where the column allows it; elsewhere it goes to ReadValue like
    // any other text.
    if (text.empty() && c.info->mayBeEmpty) continue;
    double value = 0;
    if (auto problem = ReadValue(c.info->name, text, c.info->kind, value)) return csv.Where() + *problem;
  }
  if (task_) {
    double task = 0;
    ReadValue("task", fields[*task_], ValueKind::Count, task);  // read above
    const auto [at, added] = taskLines_.try_emplace(static_cast<int64_t>(task), csv.line());
    if (!added) {
      return csv.Where() + "task " + std::string(fields[*task_]) + " again (first on line " +
             std::to_string(at->second) + "): a summary holds each task once; rows repeated or two sweeps joined?";
    }
  }
  return std::nullopt;
}

}  // namespace vantorel::tables

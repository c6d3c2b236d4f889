#pragma once
// What the columns of the runner's CSV files hold, as the column lists declare them
// (run/Columns.h, study/statistics/SummaryColumns.h), so that a value that cannot be (a share of
// 1e308, a run number of 1e10) is refused at its line rather than drawn or averaged, and
// so that statistics are told from the settings they were measured under.
#include <optional>
#include <string>
#include <string_view>

#include "Columns.h"

namespace vantorel::tables {

// The statistic columns of a sweep summary (and of the per-run statistics of a run file):
// their kind, or nothing for a column that is not a statistic.
std::optional<ValueKind> StatisticKind(std::string_view column);

// True for a statistic that is a share or a level, drawn on an axis from 0 to 1.
bool IsShareOrLevel(std::string_view column);

// Columns that tell rows apart without being a setting: a task's number, its replicate,
// its stream's states and draws, a run's number, and every statistic. They may vary
// among rows that are pooled; any other column must not.
bool MayVaryWithinAGroup(std::string_view column);

// Reads a whole field as a finite double; false if it is not one.
bool ParseNumber(std::string_view text, double& value);

// Reads a field of the given kind; on failure returns why ("must lie between 0 and 1").
// `column` and `text` are quoted in the message.
std::optional<std::string> ReadValue(std::string_view column, std::string_view text, ValueKind kind, double& value);

}  // namespace vantorel::tables

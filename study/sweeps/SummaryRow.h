#pragma once
// The summary CSV of a sweep: its header and its rows, with the columns of
// SummaryColumns() in their order.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "RandomStream.h"
#include "SweepGrid.h"
#include "SwitchSchedule.h"
#include "Statistics.h"
#include "StatisticsTally.h"

namespace vantorel::study {

// The header of the summary CSV, with its newline: the built-in columns, then the sweep's
// own statistics.
std::string SummaryHeader(std::span<const Statistic> own = {});

// True when `line` (without its newline) is a summary's header: the built-in columns, then
// any own statistics (found by name, as FindOwnStatisticColumn finds them).
bool IsSummaryHeader(std::string_view line);

// The built-in columns this version writes that `line`, a summary's header (without its
// newline), lacks, in their order, when `line` is the header of a summary written by an
// earlier version: every column one a summary has, the built-in ones in this version's
// order, a sweep's own statistics after them. Empty for this version's header and for a
// line that is no summary's header.
std::vector<std::string> ColumnsAddedSince(std::string_view line);

// "written by an earlier version (no column X, which this version writes)", for messages
// about such a header.
std::string EarlierVersionText(const std::vector<std::string>& added);

// The schedule of --switch changes as the summary rows record it, e.g.
// "10:seg=on;tax=on 50:seg=off" (empty without changes).
std::string SwitchesColumn(const std::vector<study::SwitchChange>& changes);

// The columns that identify a task, from the task number to its starting state (every
// column before the first statistic), each followed by a comma: what a row of the same
// sweep must start with.
std::string TaskRowPrefix(const study::SweepTask& task, const std::string& switches, RandomStream::Kind kind,
                          const std::string& startState);

// What a finished task reports after its identifying columns.
struct TaskFigures {
  // The built-in statistics, Statistics() in their order, then the sweep's own.
  const StatisticsTally& statistics;
  int64_t wars = 0;
  std::string finalState;
  uint64_t draws = 0;
};

// The rest of the task's row after TaskRowPrefix, with its newline.
std::string TaskRowRest(const TaskFigures& figures);

// A run's row of per-run statistics (see RunStatisticsColumns()): the values that identify
// the run, from its last population row, then its statistics, each as its column writes it.
std::vector<std::string> RunStatisticsCells(const PopulationRow& last, const StatisticsTally& statistics);

// A statistic as its column writes it: empty where it is undefined, whole numbers in
// decimal, reals as their shortest text.
void AppendStatistic(std::string& row, const ColumnInfo& column, std::optional<double> value);

}  // namespace vantorel::study

#pragma once
// The columns of a sweep's summary and of the per-run statistics `summarize` makes of
// population rows, each declared once (see run/Columns.h for what a column declares):
// the task's settings from the model options and the institutions, the window statistics
// from Statistics() (Statistics.h), and the task's own figures.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Columns.h"

namespace vantorel::study {

// Where a summary column's value comes from (SummaryRow.cpp writes them).
enum class SummarySource {
  Task,         // the task's number
  ModelOption,  // ModelOptions()[index]
  StartsOn,     // whether institution `index` is on at the start
  Switches,     // the --switch schedule
  Replicate,
  Rng,
  StartState,
  Statistic,  // Statistics()[index]
  Wars,
  FinalState,
  Draws,
};

struct SummaryColumn {
  ColumnInfo info;
  SummarySource source;
  size_t index = 0;
};

// A sweep summary's columns, in their order.
std::span<const SummaryColumn> SummaryColumns();

// The per-run statistics of population rows: the run, then every statistic.
std::span<const ColumnInfo* const> RunStatisticsColumns();

// Every column of every file, each once: the trajectory files', then the summary's.
std::span<const ColumnInfo* const> AllColumns();

// The column of that name in a sweep summary or in run statistics, or null. A sweep's own
// statistics (Statistics.h) are found by the names they head.
const ColumnInfo* FindStudyColumn(std::string_view name);

// The column's header in tables people read: its title, or its name if it has none.
std::string ColumnTitle(std::string_view name);

// docs/columns.md: every column with its meaning, unit and files, as a Markdown table.
std::string ColumnsMarkdown();

}  // namespace vantorel::study

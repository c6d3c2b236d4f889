#pragma once
// The summary that `vantorel-cli summarize` writes, for any front end: the replicates of a
// sweep summary (or the runs of a file of population rows) per combination of chosen
// columns, with n, mean, standard deviation, standard error and a 95 % confidence interval
// from Student's t for each statistic; or compact, one "mean [low, high]" per statistic
// under its title; or contrasts between two values of a column (Welch, Holm). A first
// passage is summed up as "reached k of n" and a median over all n runs.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "TextTable.h"

namespace vantorel::tables {

struct SummaryRequest {
  std::string input;               // the file to read
  std::vector<std::string> by;     // one row per combination of these columns' values
  std::vector<std::string> stats;  // empty: those of the usual statistics the file has
  int64_t burnIn = 0;              // run files: statistics over generations G and later
  std::string format = "csv";      // csv, markdown or latex: how numbers are written
  std::vector<std::string> where;  // COLUMN=VALUE: the rows kept (RowFilter)
  std::vector<std::string> cases;  // NAME:COLUMN=VALUE,...: named sets of rows (RowCases)
  std::string contrast;            // COLUMN=A:B: the difference of means B - A per group, or empty
  bool compact = false;            // markdown, latex: one "mean [low, high]" per statistic, titled
  std::optional<int> digits;       // markdown, latex: significant digits, trailing zeros kept
  std::string window;              // run files: FROM:TO, both included (instead of burnIn)
  double level = 0.95;             // the intervals' coverage
};

// Summed up unless a request names others: the window's means and shares.
std::vector<std::string> DefaultSummaryStats();

// A first passage (ColumnInfo::firstPassage, built-in or one's own) is empty for a run that
// never got there, censored at its end: its summary says how many of all the runs reached
// it and gives the median over all of them (study/statistics/FirstPassage.h); a mean is
// only over the runs that reached, headed `_reached_mean` and so on; no contrast is taken.
bool IsFirstPassage(const std::string& name);

// Reads and sums up the file. The table's rows come in GroupOrder, its cells as `format`
// writes numbers. Refuses, in the runner's words, a file of another kind, a column that is
// missing (saying when an earlier version would not have written it) or no statistic, a
// bad value (with its line) and columns that vary within a group and would be pooled.
// Returns the first problem. A usual statistic that a file of an earlier version lacks is
// left out, and `notes` (when given) gets one line saying so, for the front end to show.
std::optional<std::string> SummarizeFile(const SummaryRequest& request, TextTable& table,
                                         std::vector<std::string>* notes = nullptr);

// The columns of a sweep summary that hold settings (not statistics, task numbers or
// streams) and take more than one value across its rows, in the file's order: the
// columns to group by so that only replicates are pooled.
std::optional<std::string> VariedSettings(const std::string& path, std::vector<std::string>& columns);

}  // namespace vantorel::tables

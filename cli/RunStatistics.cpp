/*
 * Splits population rows by run and condenses each run into one row of statistics. The reader's
 * callback feeds every row to its run's window and remembers the last row and line; the table is
 * filled only after all runs pass the burn-in check, so a refusal leaves it untouched.
 */
#include "RunStatistics.h"

#include <map>

#include "SummaryColumns.h"
#include "SummaryRow.h"
#include "TrajectoryRows.h"

namespace vantorel::cli {
namespace {

struct RunWindow {
  int32_t run;
  study::WindowStatistics window;
  PopulationRow last;
  int64_t lastLine = 0;
};

}  // namespace

std::optional<std::string> ReadRunStatistics(CsvReader& csv, int64_t burnIn, RunStatisticsTable& table) {
  std::vector<RunWindow> runs;
  std::map<int32_t, size_t> index;
  const auto problem = ReadPopulationRows(csv, [&](const PopulationRow& row) {
    // Maps a run to its position, not its address, because push_back may move the elements. Rows
    // of different runs may therefore be interleaved.
    auto [at, added] = index.try_emplace(row.run, runs.size());
    if (added) runs.push_back({row.run, study::WindowStatistics(burnIn), row, 0});
    RunWindow& r = runs[at->second];
    r.window.Add(row.generation, row.point);
    r.last = row;
    r.lastLine = csv.line();
  });
  if (problem) return problem;
  if (runs.empty()) return csv.path() + ": the file holds no rows";
  for (const RunWindow& r : runs) {
    // With a last generation of 100, a burn-in of 100 passes and 101 is refused.
    if (burnIn > 0 && burnIn > r.last.generation) {
      return "--burn-in " + std::to_string(burnIn) + ": beyond the last generation of run " + std::to_string(r.run) +
             " (" + std::to_string(r.last.generation) + ")";
    }
  }
  table.header.clear();
  for (const ColumnInfo* c : study::RunStatisticsColumns()) table.header.push_back(c->name);
  for (const RunWindow& r : runs) {
    table.rows.push_back(study::RunStatisticsCells(r.last, r.window));
    table.lines.push_back(r.lastLine);
  }
  return std::nullopt;
}

}  // namespace vantorel::cli

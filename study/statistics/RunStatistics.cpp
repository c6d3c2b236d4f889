/*
 * Gathers population rows into one tally per run, then checks the window against each run's last
 * generation and writes one table row per run.
 */
#include "RunStatistics.h"

#include "SummaryColumns.h"
#include "SummaryRow.h"

namespace vantorel::study {

void RunStatistics::Add(int32_t run, int32_t generation, const PopulationPoint& point, int64_t line) {
  // The position is taken before push_back, so it is that of the new entry: runs 3, 1, 3 go to
  // positions 0, 1, 0.
  auto [at, added] = index_.try_emplace(run, runs_.size());
  if (added) runs_.push_back({run, StatisticsTally(Statistics(), GenerationRange{burnIn_, end_}), {}, 0});
  RunWindow& r = runs_[at->second];
  r.statistics.Add(generation, point);
  // Overwritten by each row, so a run's rows must arrive in generation order for the checks in
  // Table to hold.
  r.last = {run, generation, point};
  r.lastLine = line;
}

std::optional<std::string> RunStatistics::Table(const std::string& path, RunStatisticsTable& table) const {
  if (runs_.empty()) return path + ": the file holds no rows";
  // All runs are checked before the table is touched, so a refusal leaves it unchanged.
  for (const RunWindow& r : runs_) {
    if (burnIn_ > 0 && burnIn_ > r.last.generation) {
      return "--burn-in " + std::to_string(burnIn_) + ": beyond the last generation of run " + std::to_string(r.run) +
             " (" + std::to_string(r.last.generation) + ")";
    }
    if (end_ && *end_ > r.last.generation) {
      return "--window " + std::to_string(burnIn_) + ":" + std::to_string(*end_) +
             ": TO lies beyond the last generation of run " + std::to_string(r.run) + " (" +
             std::to_string(r.last.generation) + ")";
    }
  }
  table.header.clear();
  for (const ColumnInfo* c : RunStatisticsColumns()) table.header.push_back(c->name);
  for (const RunWindow& r : runs_) {
    table.rows.push_back(RunStatisticsCells(r.last, r.statistics));
    table.lines.push_back(r.lastLine);
  }
  return std::nullopt;
}

}  // namespace vantorel::study

/*
 * Collects window statistics per run as rows arrive, then lays them out as a table with one row
 * per run, in the order the runs first appeared. Rows of different runs may be interleaved, since
 * index_ finds each run's entry.
 */
#include "RunStatistics.h"

#include "NumberFormat.h"
#include "WindowColumns.h"

namespace vantorel::study {

void RunStatistics::Add(int32_t run, int32_t generation, const PopulationPoint& point, int64_t line) {
  // The size of runs_ is the position the new entry is about to take, so the push_back must follow
  // at once.
  auto [at, added] = index_.try_emplace(run, runs_.size());
  if (added) runs_.push_back({run, WindowStatistics(burnIn_)});
  RunWindow& r = runs_[at->second];
  r.window.Add(generation, point);
  r.lastGeneration = generation;
  r.lastLine = line;
}

std::optional<std::string> RunStatistics::Table(const std::string& path, RunStatisticsTable& table) const {
  if (runs_.empty()) return path + ": the file holds no rows";
  for (const RunWindow& r : runs_) {
    // With a last generation of 100, a burn-in of 100 passes and 101 is refused.
    if (burnIn_ > 0 && burnIn_ > r.lastGeneration) {
      return "--burn-in " + std::to_string(burnIn_) + ": beyond the last generation of run " + std::to_string(r.run) +
             " (" + std::to_string(r.lastGeneration) + ")";
    }
  }
  table.header = {"run"};
  for (const WindowStatInfo& info : WindowStats()) table.header.emplace_back(info.column);
  for (const char* name : {"final_altruist_share", "final_seg_level", "final_tax_rate"})
    table.header.emplace_back(name);
  for (const RunWindow& r : runs_) {
    std::vector<std::string> row{std::to_string(r.run)};
    for (const WindowStatInfo& info : WindowStats()) {
      std::string cell;
      AppendField(cell, r.window.Value(info.stat));
      row.push_back(cell);
    }
    // A run enters runs_ only through Add, which gives it a point straight away.
    const PopulationPoint last = *r.window.Last();
    for (double v : {last.altruistShare, last.meanLevel[Index(Institution::Segmentation)],
                     last.meanLevel[Index(Institution::Tax)]})
      row.push_back(FormatDouble(v));
    table.rows.push_back(std::move(row));
    table.lines.push_back(r.lastLine);
  }
  return std::nullopt;
}

}  // namespace vantorel::study

#include "RunStatistics.h"

#include <map>

#include "NumberFormat.h"
#include "WindowColumns.h"
#include "WindowStatistics.h"
#include "TrajectoryRows.h"

namespace vantorel::cli {
namespace {

struct RunWindow {
  int32_t run;
  study::WindowStatistics window;
  int32_t lastGeneration = 0;
  int64_t lastLine = 0;
};

}  // namespace

std::optional<std::string> ReadRunStatistics(CsvReader& csv, int64_t burnIn, RunStatisticsTable& table) {
  std::vector<RunWindow> runs;
  std::map<int32_t, size_t> index;
  const auto problem = ReadPopulationRows(csv, [&](const PopulationRow& row) {
    auto [at, added] = index.try_emplace(row.run, runs.size());
    if (added) runs.push_back({row.run, study::WindowStatistics(burnIn)});
    RunWindow& r = runs[at->second];
    r.window.Add(row.generation, row.point);
    r.lastGeneration = row.generation;
    r.lastLine = csv.line();
  });
  if (problem) return problem;
  if (runs.empty()) return csv.path() + ": the file holds no rows";
  for (const RunWindow& r : runs) {
    if (burnIn > 0 && burnIn > r.lastGeneration) {
      return "--burn-in " + std::to_string(burnIn) + ": beyond the last generation of run " + std::to_string(r.run) +
             " (" + std::to_string(r.lastGeneration) + ")";
    }
  }
  table.header = {"run"};
  for (const study::WindowStatInfo& info : study::WindowStats()) table.header.emplace_back(info.column);
  for (const char* name : {"final_altruist_share", "final_seg_level", "final_tax_rate"})
    table.header.emplace_back(name);
  for (const RunWindow& r : runs) {
    std::vector<std::string> row{std::to_string(r.run)};
    for (const study::WindowStatInfo& info : study::WindowStats()) {
      std::string cell;
      study::AppendField(cell, r.window.Value(info.stat));
      row.push_back(cell);
    }
    const PopulationPoint last = *r.window.Last();
    for (double v : {last.altruistShare, last.meanLevel[Index(Institution::Segmentation)],
                     last.meanLevel[Index(Institution::Tax)]})
      row.push_back(FormatDouble(v));
    table.rows.push_back(std::move(row));
    table.lines.push_back(r.lastLine);
  }
  return std::nullopt;
}

}  // namespace vantorel::cli

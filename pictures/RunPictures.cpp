/*
 * Reads population rows one at a time and feeds each chosen run's values to its reducers, so the
 * rows themselves are never gathered in memory. Once the file is read, the runs asked for are
 * checked against those met.
 */
#include "RunPictures.h"

#include <map>

#include "TrajectoryRows.h"

namespace vantorel::pictures {

ReducedRun::ReducedRun(int32_t number, int buckets)
    : run(number), series(PopulationSeries().size(), SeriesReducer(buckets)) {}

std::optional<std::string> ReadRuns(tables::CsvReader& csv, const RunSelection& selection, int buckets,
                                    std::vector<ReducedRun>& runs) {
  std::map<int32_t, size_t> index;
  std::set<int32_t> seen;
  const auto problem = tables::ReadPopulationRows(csv, [&](const PopulationRow& row) {
    // Noted before the selection is applied, so that the message below can give the file's whole
    // range of runs.
    seen.insert(row.run);
    if (!selection.Holds(row.run)) return;
    // A new run is given the next place in `runs`, so runs stand in the order they first appear,
    // even if their rows are interleaved.
    auto [at, added] = index.try_emplace(row.run, runs.size());
    if (added) runs.emplace_back(row.run, buckets);
    ReducedRun& r = runs[at->second];
    const auto series = PopulationSeries();
    for (size_t i = 0; i < series.size(); ++i) {
      r.series[i].Add(row.generation, series[i]->population.get(row, series[i]->institution));
    }
  });
  if (problem) return problem;
  if (seen.empty()) return csv.path() + ": the file holds no rows to plot";
  for (int32_t run : selection.runs()) {
    if (seen.count(run) == 0) {
      return "--runs: " + csv.path() + " has no run " + std::to_string(run) + " (its runs go from " +
             std::to_string(*seen.begin()) + " to " + std::to_string(*seen.rbegin()) + ")";
    }
  }
  return std::nullopt;
}

}  // namespace vantorel::pictures

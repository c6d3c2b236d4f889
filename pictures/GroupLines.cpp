/*
 * Reads per-group rows into one reduced series for each pair of run and group. Rows that pass the
 * run selection and the window are added to the SeriesReducer of their pair, found through an
 * index into the output vector. Too many groups are reported only after the reading ends.
 */
#include "GroupLines.h"

#include <map>
#include <set>
#include <utility>

#include "TrajectoryRows.h"

namespace vantorel::pictures {

std::optional<std::string> ReadGroupSeries(tables::CsvReader& csv, const RunSelection& selection,
                                           const GroupColumn& column, int buckets, const GenerationWindow& window,
                                           std::vector<GroupSeries>& groups) {
  std::map<std::pair<int32_t, int32_t>, size_t> index;
  std::set<int32_t> seen;
  std::set<int32_t> groupNumbers;
  bool tooMany = false;
  const auto problem = tables::ReadGroupRows(csv, [&](const GroupRow& row) {
    seen.insert(row.run);
    if (!selection.Holds(row.run) || !window.Holds(row.generation)) return;
    const std::optional<double> value = column.Value(row);
    // Skipped before the index is touched, so a group that never has a value takes no series and
    // no panel.
    if (!value) return;
    auto [at, added] = index.try_emplace({row.run, row.group}, groups.size());
    if (added) {
      groupNumbers.insert(row.group);
      // Counts distinct group numbers, not series, because runs share a group's panel: 4 runs of
      // the same 64 groups make 256 series and still pass.
      if (groupNumbers.size() > kMostSmallPanels) {
        tooMany = true;
        // Undoes both insertions, since no series is added for this pair. A leftover index entry
        // would send the pair's next row past the end of the vector.
        index.erase(at);
        groupNumbers.erase(row.group);
        return;
      }
      groups.push_back({row.run, row.group, SeriesReducer(buckets)});
    }
    groups[at->second].series.Add(row.generation, *value);
  });
  if (problem) return problem;
  if (seen.empty()) return csv.path() + ": the file holds no rows to plot";
  for (int32_t run : selection.runs()) {
    if (seen.count(run) == 0) return "--runs: " + csv.path() + " has no run " + std::to_string(run);
  }
  if (tooMany) {
    return csv.path() + ": more than " + std::to_string(kMostSmallPanels) +
           " groups, more panels than a picture of small multiples holds: draw them as a heat map "
           "(--layout heatmap)";
  }
  if (groups.empty()) return csv.path() + ": no group has a value to draw in the generations chosen";
  return std::nullopt;
}

}  // namespace vantorel::pictures

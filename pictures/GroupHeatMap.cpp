/*
 * Turns the per-group rows of a CSV file into one grid of means per run, and lists the columns
 * such a grid can show. ReadGroupGrids filters rows by run and generation, takes each number from
 * GroupColumn::Value and hands it to GroupGrid::Add, which keeps a total and a count per slice and
 * group. When a generation passes the last slice, Widen merges slices in pairs, so their number
 * stays as constructed. Problems come back as text; an empty optional means success.
 */
#include "GroupHeatMap.h"

#include <map>
#include <set>

#include "TrajectoryRows.h"

namespace vantorel::pictures {
namespace {

// GroupGrid::Add grows a slice to the group's number, so this bounds the memory a single row can
// claim. Groups 0 to 99999 pass.
constexpr int32_t kMostGroups = 100000;

}  // namespace

std::optional<double> GroupColumn::Value(const GroupRow& row) const {
  if (column != nullptr) return column->perGroup.get(row, column->institution);
  if (row.size == 0) return std::nullopt;
  return row.altruists / row.size;
}

std::vector<GroupColumn> GroupColumns() {
  // The share is computed, not read from a per-group column, so its name, title and kind are
  // borrowed from the population column. The registry must keep a column of this name, as the
  // result is dereferenced at once.
  const TrajectoryColumn& share = *FindColumn(PopulationColumns(), "altruist_share");
  std::vector<GroupColumn> columns{
      {share.info.name, share.title + " (altruists / size)", share.title, BasisOf(share.info.kind), nullptr}};
  for (const TrajectoryColumn* c : PerGroupColumns()) {
    if (c->info.role != ColumnRole::Measure) continue;
    columns.push_back({c->info.name, c->title, c->title, BasisOf(c->info.kind), c});
  }
  return columns;
}

std::optional<GroupColumn> ParseGroupColumn(const std::string& name) {
  for (const GroupColumn& column : GroupColumns()) {
    if (column.name == name) return column;
  }
  return std::nullopt;
}

std::string GroupColumnNames() {
  const std::vector<GroupColumn> columns = GroupColumns();
  std::string names;
  for (size_t i = 0; i < columns.size(); ++i) {
    // Three names a, b, c give "a, b or c". The first is tested before the last, so a single name
    // gets no joining word.
    names += (i == 0 ? "" : i + 1 == columns.size() ? " or " : ", ") + columns[i].name;
  }
  return names;
}

// With 4 slices of width 1, generations 0 to 3 end up in slices 0 and 1 of width 2, and slices 2
// and 3 are free again. Slot i is written after slots 2i and 2i + 1 are read, so the merge can
// work in place.
void GroupGrid::Widen() {
  const size_t n = slices_.size();
  for (size_t i = 0; i < n / 2; ++i) {
    std::vector<Sum> merged = std::move(slices_[2 * i]);
    const std::vector<Sum>& right = slices_[2 * i + 1];
    // A slice is only as long as the highest group it has met, so two neighbours may differ in
    // length.
    if (merged.size() < right.size()) merged.resize(right.size());
    for (size_t g = 0; g < right.size(); ++g) {
      // Totals and counts are merged, not means, so each value keeps its weight: 3 over 2 values
      // and 5 over 1 give 8 / 3.
      merged[g].total += right[g].total;
      merged[g].count += right[g].count;
    }
    slices_[i] = std::move(merged);
  }
  for (size_t i = n / 2; i < n; ++i) slices_[i].clear();
  width_ *= 2;
}

std::optional<std::string> MakeGenerationWindow(std::optional<int64_t> from, std::optional<int64_t> to,
                                                GenerationWindow& window) {
  if (from && *from < 0) return "--from " + std::to_string(*from) + ": must be 0 or more";
  if (to && *to < 0) return "--to " + std::to_string(*to) + ": must be 0 or more";
  if (from && to && *to < *from) {
    return "--from " + std::to_string(*from) + " --to " + std::to_string(*to) + ": the window ends before it starts";
  }
  // Assigned only once the checks have passed, so a refusal leaves the caller's window as it was.
  // Equal ends are allowed and hold one generation.
  window = {from, to};
  return std::nullopt;
}

void GroupGrid::Add(int64_t absolute, int32_t group, double value) {
  // The first generation added becomes the origin. With origin 500 and 4 slices of width 1,
  // generation 504 lies 4 past it, which forces one widening to width 2 and lands in slice 2.
  if (origin_ < 0) origin_ = absolute;
  const int64_t generation = absolute - origin_;
  while (generation / width_ >= static_cast<int64_t>(slices_.size())) Widen();
  std::vector<Sum>& slice = slices_[static_cast<size_t>(generation / width_)];
  const auto g = static_cast<size_t>(group);
  if (slice.size() <= g) slice.resize(g + 1);
  slice[g].total += value;
  ++slice[g].count;
  if (g + 1 > groups_) groups_ = g + 1;
  // Taken as it comes, without a maximum: a generation lower than the one before would make
  // Slices() leave out slices already filled.
  last_ = generation;
}

size_t GroupGrid::Slices() const { return last_ < 0 ? 0 : static_cast<size_t>(last_ / width_) + 1; }

std::optional<double> GroupGrid::Cell(size_t slice, size_t group) const {
  if (slice >= slices_.size() || group >= slices_[slice].size() || slices_[slice][group].count == 0) {
    return std::nullopt;
  }
  return slices_[slice][group].total / static_cast<double>(slices_[slice][group].count);
}

std::optional<std::string> ReadGroupGrids(tables::CsvReader& csv, const RunSelection& selection,
                                          const GroupColumn& column, int slices, const GenerationWindow& window,
                                          std::vector<GroupGrid>& grids) {
  std::map<int32_t, size_t> index;
  std::set<int32_t> seen;
  int64_t tooMany = 0;
  const auto problem = tables::ReadGroupRows(csv, [&](const GroupRow& row) {
    // Noted before the filters, so a run whose rows all lie outside the window is not reported as
    // missing from the file.
    seen.insert(row.run);
    if (!selection.Holds(row.run) || !window.Holds(row.generation)) return;
    if (row.group >= kMostGroups) {
      // Keeps the first such line for the message; the reading goes on, and a problem of the
      // reader itself is reported ahead of this one.
      if (tooMany == 0) tooMany = csv.line();
      return;
    }
    auto [at, added] = index.try_emplace(row.run, grids.size());
    // The grid is made before the value is looked at, so a run with only empty groups still has a
    // grid, and the check on Groups() below can name that run.
    if (added) grids.emplace_back(row.run, slices);
    const std::optional<double> value = column.Value(row);
    if (!value) return;
    grids[at->second].Add(row.generation, row.group, *value);
  });
  if (problem) return problem;
  if (tooMany > 0) {
    return csv.path() + ": line " + std::to_string(tooMany) + ": a group numbered beyond the " +
           std::to_string(kMostGroups) + " a picture can show";
  }
  if (seen.empty()) return csv.path() + ": the file holds no rows to plot";
  for (int32_t run : selection.runs()) {
    if (seen.count(run) == 0) return "--runs: " + csv.path() + " has no run " + std::to_string(run);
  }
  for (const GroupGrid& grid : grids) {
    if (grid.Groups() == 0) {
      return csv.path() + ": run " + std::to_string(grid.run()) + " has no group to draw" +
             (window.from || window.to ? " in the generations of --from and --to" : "");
    }
  }
  // A chosen run without rows in the window gets no grid, which is a problem only when no other
  // run has one.
  if (grids.empty()) return csv.path() + ": no row lies in the generations of --from and --to";
  return std::nullopt;
}

}  // namespace vantorel::pictures

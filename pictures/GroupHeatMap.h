#pragma once
// The groups of a per-group file (`run --per-group`) as a grid of generations by groups:
// each cell the mean of a column over the generations of its slice of the axis. The
// slices double in width as the generations pass their reach, as in SeriesReducer, so
// memory stays in proportion to the picture.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Columns.h"
#include "CsvReader.h"
#include "RunSelection.h"
#include "ValueAxis.h"

namespace vantorel::pictures {

// What a heat map can show of each group: a measure of the per-group rows (run/Columns.h),
// or the altruist share, altruists / size, which the rows do not hold.
struct GroupColumn {
  std::string name;
  std::string title;     // over each panel: "run 1: <title> of each group"
  std::string barTitle;  // over the colour bar
  // Shares and levels lie from 0 to 1; sizes and payoffs take the data's range.
  AxisBasis basis = AxisBasis::Data;
  const TrajectoryColumn* column = nullptr;  // null for the altruist share

  // The group's value in a row, or nothing (an empty group has no share).
  std::optional<double> Value(const GroupRow& row) const;
};

// The altruist share, then every measure of the per-group rows.
std::vector<GroupColumn> GroupColumns();
std::optional<GroupColumn> ParseGroupColumn(const std::string& name);
// "altruist_share, size, ... or avg_payoff"
std::string GroupColumnNames();

// The generations a picture draws: --from and --to (both included), or all of them.
struct GenerationWindow {
  std::optional<int64_t> from, to;
  bool Holds(int64_t generation) const { return (!from || generation >= *from) && (!to || generation <= *to); }
};

// Reads --from and --to; refuses a negative one or an empty window.
std::optional<std::string> MakeGenerationWindow(std::optional<int64_t> from, std::optional<int64_t> to,
                                                GenerationWindow& window);

class GroupGrid {
 public:
  // The grid starts at the first generation added.
  GroupGrid(int32_t run, int slices) : run_(run), slices_(static_cast<size_t>(slices)) {}

  // A group's value after a generation (from the origin on, not decreasing).
  void Add(int64_t generation, int32_t group, double value);

  int32_t run() const { return run_; }
  // The generation at which the first slice starts.
  int64_t origin() const { return origin_ < 0 ? 0 : origin_; }
  int64_t sliceWidth() const { return width_; }
  // Slices up to the last one used, and groups up to the highest seen.
  size_t Slices() const;
  size_t Groups() const { return groups_; }
  // The mean in a cell, or nothing where no value fell (e.g. an empty group).
  std::optional<double> Cell(size_t slice, size_t group) const;

 private:
  struct Sum {
    double total = 0;
    int64_t count = 0;
  };
  void Widen();

  int32_t run_;
  std::vector<std::vector<Sum>> slices_;  // [slice][group]
  size_t groups_ = 0;
  int64_t width_ = 1;
  int64_t last_ = -1;
  int64_t origin_ = -1;
};

// Reads the rest of `csv` for the chosen runs and the generations of `window`. Empty
// groups (size 0) have no share. Each run's grid starts at the run's first generation
// drawn (a file cut to its last generations is drawn from there, not from 0).
std::optional<std::string> ReadGroupGrids(tables::CsvReader& csv, const RunSelection& selection,
                                          const GroupColumn& column, int slices, const GenerationWindow& window,
                                          std::vector<GroupGrid>& grids);

}  // namespace vantorel::pictures

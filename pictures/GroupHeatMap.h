#pragma once
// The groups of a per-group file (`run --per-group`) as a grid of generations by groups:
// each cell the mean of a column over the generations of its slice of the axis. The
// slices double in width as the generations pass their reach, as in SeriesReducer, so
// memory stays in proportion to the picture.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "RunSelection.h"
#include "CsvReader.h"

namespace vantorel::cli {

enum class GroupColumn { AltruistShare, SegLevel, TaxRate, Size, AvgPayoff };

// "altruist_share" (altruists / size), "seg_level", "tax_rate", "size" or "avg_payoff".
std::optional<GroupColumn> ParseGroupColumn(const std::string& name);
const char* GroupColumnTitle(GroupColumn column);
// Shares and levels lie from 0 to 1; sizes and payoffs take the data's range.
bool GroupColumnIsShare(GroupColumn column);

class GroupGrid {
 public:
  GroupGrid(int32_t run, int slices) : run_(run), slices_(static_cast<size_t>(slices)) {}

  // A group's value after a generation (generations from 0, not decreasing).
  void Add(int64_t generation, int32_t group, double value);

  int32_t run() const { return run_; }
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
};

// Reads the rest of `csv` for the chosen runs. Empty groups (size 0) have no share.
std::optional<std::string> ReadGroupGrids(CsvReader& csv, const RunSelection& selection, GroupColumn column, int slices,
                                          std::vector<GroupGrid>& grids);

}  // namespace vantorel::cli

#pragma once
// The parameter grid of a sweep and its numbered tasks.
//
// Every model option takes a comma list whose items are single values or ranges
// START:END:STEP; --segmentation and --tax take lists of on and off. The tasks are the
// Cartesian product of the options in the order of ModelOptions() followed by
// segmentation and tax, the last option varying fastest, times the replicates, which vary
// fastest of all. Tasks and replicates are numbered from 1.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ModelOptions.h"
#include "RunParameters.h"

namespace vantorel::cli {

inline constexpr int64_t kMaxValuesPerOption = 1000000;
inline constexpr int64_t kMaxTasks = 1000000000;

// Expands the grid text of a numeric option into the texts of its values, in order.
// Ranges step exactly in decimal: the k-th value is START + k * STEP computed on the
// decimal digits as written, so 0:0.3:0.05 gives 0.15 exactly as if it had been typed,
// and END is included exactly when END - START is a whole multiple of STEP. `whole`
// options take whole numbers only. On failure returns a one-line message naming `flag`.
std::optional<std::string> ExpandNumbers(const std::string& flag, bool whole, const std::string& text,
                                         std::vector<std::string>& values);

// Expands a list of on and off.
std::optional<std::string> ExpandOnOff(const std::string& flag, const std::string& text, std::vector<bool>& values);

struct SweepTask {
  int64_t number = 0;     // from 1
  int64_t replicate = 0;  // from 1
  RunParameters params;   // segOn and taxOn hold the boxes at the start
};

class SweepGrid {
 public:
  // `modelTexts` holds one grid text per model option, in ModelOptions() order. Refuses
  // (with a message naming the option) malformed lists, values the option cannot take and
  // grids of more than kMaxTasks tasks. The values are not yet validated as a run's
  // parameters: see FirstInvalidPoint.
  static std::optional<std::string> Build(const std::vector<std::string>& modelTexts,
                                          const std::string& segmentation, const std::string& tax,
                                          int64_t replicates, SweepGrid& grid);

  int64_t TaskCount() const { return points_ * replicates_; }
  SweepTask Task(int64_t number) const;

  // The first combination of values that a run refuses, phrased for the command line.
  std::optional<std::string> FirstInvalidPoint() const;

 private:
  // One axis per model option, then segmentation and tax (as 0 or 1).
  std::vector<std::vector<double>> axes_;
  int64_t points_ = 1;
  int64_t replicates_ = 1;

  RunParameters Point(int64_t index) const;
};

}  // namespace vantorel::cli

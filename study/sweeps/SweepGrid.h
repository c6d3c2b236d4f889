#pragma once
// The parameter grid of a sweep and its numbered tasks.
//
// Every model option takes a list of values (see GridValues.h); --segmentation and --tax
// take lists of on and off. The tasks are the Cartesian product of the options in the
// order of ModelOptions() followed by segmentation and tax, the last option varying
// fastest, times the replicates, which vary fastest of all. Tasks and replicates are
// numbered from 1.
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "RunParameters.h"
#include "SweepOptions.h"

namespace vantorel::study {

struct SweepTask {
  int64_t number = 0;     // from 1
  int64_t replicate = 0;  // from 1
  RunParameters params;   // the institutions' switches hold the switches at the start
};

class SweepGrid {
 public:
  // `modelTexts` holds one grid text per model option, in ModelOptions() order. Refuses
  // (with a message naming the option) malformed lists, values the option cannot take, a
  // value listed twice in one option and grids of more than kMaxTasks tasks. The values are
  // not yet validated as a run's parameters: see FirstInvalidPoint.
  static std::optional<std::string> Build(const std::vector<std::string>& modelTexts,
                                          const std::array<std::string, kInstitutionCount>& switches,
                                          int64_t replicates, SweepGrid& grid);

  // Cases: sets of values that vary together, each "NAME=VALUE,..." with the names of the
  // model options and institution switches (as their options, without the dashes). The tasks
  // are then the cases, varying slowest, times the grid: a case sets its options' values
  // in each of its tasks. An option that a case sets may not be listed with several values.
  std::optional<std::string> SetCases(const std::vector<std::string>& texts);

  int64_t TaskCount() const { return points_ * replicates_; }
  int64_t Replicates() const { return replicates_; }
  // The values of each axis, in task order: one per model option, then one per
  // institution switch (0 or 1).
  const std::vector<std::vector<double>>& Axes() const { return axes_; }
  SweepTask Task(int64_t number) const;

  // The first combination of values that a run refuses, phrased for the command line.
  std::optional<std::string> FirstInvalidPoint() const;

  // The generations of the longest task.
  int32_t MostGenerations() const;
  // The generations of the shortest task: a case that sets them counts with its own value,
  // the --generations values with every case that leaves them.
  int32_t FewestGenerations() const;

 private:
  // One axis per model option, then one per institution box (as 0 or 1).
  std::vector<std::vector<double>> axes_;
  // Each case's values, by axis.
  std::vector<std::vector<std::pair<size_t, double>>> cases_;
  std::vector<std::string> texts_;  // the model options' grid texts, for messages
  int64_t points_ = 1;
  int64_t replicates_ = 1;

  std::optional<std::string> AddAxis(std::vector<double> axis, const std::string& flag);
  RunParameters Point(int64_t index) const;
};

}  // namespace vantorel::study

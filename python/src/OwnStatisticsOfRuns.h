#pragma once
// The statistics of one's own (study/statistics/Statistics.h) of vantorel.run's runs and of a
// vantorel.World, gathered from the same generations as their rows, over every generation
// of each run.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Arrays.h"
#include "StatisticsTally.h"
#include "World.h"

namespace vantorel::python {

class OwnStatisticsOfRuns {
 public:
  // Reads the expressions as the runner's --statistic does; a refusal raises ValueError
  // with the runner's message.
  explicit OwnStatisticsOfRuns(const std::vector<std::string>& expressions);

  bool empty() const { return statistics_.empty(); }
  // Ends the run before, if any, and starts run `run`.
  void StartRun(int32_t run);
  void Add(int32_t generation, const World& world);
  // Ends the last run.
  void Finish();
  // run, then each statistic's column, one value per finished run (NaN where undefined).
  py::dict Columns() const;
  // Each statistic's value over the generations of the current run so far (NaN where
  // undefined).
  py::dict Current() const;

 private:
  std::vector<study::Statistic> statistics_;
  std::optional<study::StatisticsTally> tally_;
  int32_t run_ = 0;
  std::vector<int64_t> runs_;
  std::vector<std::vector<double>> values_;
};

}  // namespace vantorel::python

/*
 * Gathers statistics run by run: Add feeds a tally, Finish turns it into one value per statistic,
 * and Columns hands the finished runs to Python. StartRun finishes the run before it, but the last
 * run needs its own Finish, since Columns leaves an open tally out.
 */
#include "OwnStatisticsOfRuns.h"

#include <limits>

#include "TrajectoryCsv.h"

namespace vantorel::python {

OwnStatisticsOfRuns::OwnStatisticsOfRuns(const std::vector<std::string>& expressions) : values_(expressions.size()) {
  if (auto problem = study::ParseOwnStatistics(expressions, statistics_)) throw py::value_error(*problem);
}

void OwnStatisticsOfRuns::StartRun(int32_t run) {
  if (empty()) return;
  Finish();
  run_ = run;
  tally_.emplace(statistics_, study::GenerationRange{});
}

void OwnStatisticsOfRuns::Add(int32_t generation, const World& world) {
  if (empty()) return;
  // Without a StartRun the first Add opens the tally itself, under the number run_ already holds,
  // 0 at first.
  if (!tally_) tally_.emplace(statistics_, study::GenerationRange{});
  tally_->Add(generation, world);
}

void OwnStatisticsOfRuns::Finish() {
  // No open tally means no row, so a second Finish adds nothing.
  if (!tally_) return;
  runs_.push_back(run_);
  for (size_t i = 0; i < statistics_.size(); ++i) {
    values_[i].push_back(tally_->Value(i).value_or(std::numeric_limits<double>::quiet_NaN()));
  }
  tally_.reset();
}

py::dict OwnStatisticsOfRuns::Columns() const {
  py::dict columns;
  // Copied first, because ToArray takes over the vector it is given and the runs must stay here.
  columns["run"] = ToArray(std::vector<int64_t>(runs_));
  for (size_t i = 0; i < statistics_.size(); ++i) {
    columns[py::str(statistics_[i].info.name)] = ToArray(std::vector<double>(values_[i]));
  }
  return columns;
}

py::dict OwnStatisticsOfRuns::Current() const {
  py::dict values;
  for (size_t i = 0; i < statistics_.size(); ++i) {
    const auto value = tally_ ? tally_->Value(i) : std::nullopt;
    values[py::str(statistics_[i].info.name)] = value.value_or(std::numeric_limits<double>::quiet_NaN());
  }
  return values;
}

}  // namespace vantorel::python

#pragma once
// One task of a sweep run from its own stream: the summary statistics gathered as the
// generations pass and its summary row (see SummaryRow.h). Front ends add what they keep
// of a task's generations (trajectory files) through TrajectoryRows.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "RandomStream.h"
#include "SweepGrid.h"
#include "SwitchSchedule.h"
#include "TrajectoryCsv.h"

namespace vantorel::study {

struct TaskSettings {
  const std::vector<SwitchChange>* switches = nullptr;
  std::string switchesColumn;
  RandomStream::Kind kind = RandomStream::Kind::MinimalStandard;
  uint64_t seed = 1;
  uint64_t spacing = 1;
  int64_t burnIn = 0;  // the statistics cover generations burnIn and later
  // Checked after every generation: the sweep's own stop flag and a front end's request
  // (the runner's Ctrl-C), either of which abandons the task.
  const std::atomic<bool>* stop = nullptr;
  bool (*interrupted)() = nullptr;
};

struct TaskOutcome {
  bool interrupted = false;  // stopped before its last generation: no row
  std::string row;           // the whole summary row, with its newline
  uint64_t draws = 0;        // random numbers the task took
};

// Receives every generation's population point as the task runs.
class TrajectoryRows {
 public:
  virtual ~TrajectoryRows() = default;
  virtual void Add(int32_t generation, const World& world, const PopulationPoint& point) = 0;
};

TaskOutcome RunTask(const SweepTask& task, const TaskSettings& settings, TrajectoryRows* trajectory = nullptr);

}  // namespace vantorel::study

#pragma once
// One task of a sweep run from its own stream: the summary statistics gathered as the
// generations pass and its summary row (see SummaryRow.h), and on request its trajectory
// file (see TaskTrajectory.h).
#include <atomic>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

#include "CompressedStream.h"
#include "Statistics.h"
#include "RandomStream.h"
#include "SweepGrid.h"
#include "SwitchSchedule.h"
#include "TrajectoryCsv.h"

namespace vantorel::study {

struct TaskSettings {
  const std::vector<SwitchChange>* switchChanges = nullptr;
  std::string switchChangesColumn;
  RandomStream::Kind kind = RandomStream::Kind::MinimalStandard;
  uint64_t seed = 1;
  uint64_t spacing = 1;
  int64_t burnIn = 0;                // the statistics cover generations burnIn and later
  std::optional<int64_t> windowEnd;  // ... up to this one, included (--window FROM:TO)
  std::vector<Statistic> own;        // the sweep's own statistics (--statistic), in their order
  // Checked after every generation: the sweep's own stop flag and a front end's request
  // (the runner's Ctrl-C), either of which abandons the task.
  const std::atomic<bool>* stop = nullptr;
  bool (*interrupted)() = nullptr;
  std::string trajectoryDir;  // empty: no trajectory files
  int32_t every = 1;          // trajectory rows: multiples of `every` and the last generation
  bool perGroup = false;      // trajectory rows per group instead of population rows
  Compression trajectoryCompression = Compression::None;  // of the trajectory files
};

struct TaskOutcome {
  bool interrupted = false;  // stopped before its last generation: no row
  bool writeFailed = false;  // the trajectory file could not be written: no row
  std::string row;           // the whole summary row, with its newline
  uint64_t draws = 0;        // random numbers the task took
};

// Runs a task from its own stream. A trajectory is written under a temporary name and
// renamed when complete, before the summary row is returned.
TaskOutcome RunTask(const SweepTask& task, const TaskSettings& settings);

}  // namespace vantorel::study

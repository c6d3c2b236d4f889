#pragma once
// One task of a sweep: its run, the summary statistics gathered as the generations pass,
// its summary row (see SummaryRow.h) and, on request, its trajectory file.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "RandomStream.h"
#include "SweepGrid.h"
#include "SwitchSchedule.h"

namespace vantorel::cli {

struct TaskOutcome {
  bool interrupted = false;   // stopped before its last generation: no row
  bool writeFailed = false;   // the trajectory file could not be written
  std::string row;            // the whole summary row, with its newline
  uint64_t draws = 0;         // random numbers the task took
};

struct TaskSettings {
  const std::vector<study::SwitchChange>* switches = nullptr;
  std::string switchesColumn;
  RandomStream::Kind kind = RandomStream::Kind::MinimalStandard;
  uint64_t seed = 1;
  uint64_t spacing = 1;
  std::string trajectoryDir;  // empty: no trajectory files
  int32_t every = 1;          // trajectory rows: multiples of `every` and the last generation
  bool perGroup = false;      // trajectory rows per group instead of population rows
  int64_t burnIn = 0;         // the statistics cover generations burnIn and later
  const std::atomic<bool>* stop = nullptr;  // checked with Ctrl-C after every generation
};

// Runs a task from its own stream. A trajectory is written under a temporary name and
// renamed when complete, before the summary row is returned.
TaskOutcome RunTask(const study::SweepTask& task, const TaskSettings& settings);

}  // namespace vantorel::cli

#pragma once
// One task of a sweep as the runner runs it: the study's task (see SweepTaskRun.h) and,
// on request, its trajectory file.
#include <cstdint>
#include <string>

#include "SweepGrid.h"
#include "SweepTaskRun.h"

namespace vantorel::cli {

struct TaskOutcome : study::TaskOutcome {
  bool writeFailed = false;  // the trajectory file could not be written
};

struct TaskSettings : study::TaskSettings {
  std::string trajectoryDir;  // empty: no trajectory files
  int32_t every = 1;          // trajectory rows: multiples of `every` and the last generation
  bool perGroup = false;      // trajectory rows per group instead of population rows
};

// Runs a task from its own stream. A trajectory is written under a temporary name and
// renamed when complete, before the summary row is returned.
TaskOutcome RunTask(const study::SweepTask& task, const TaskSettings& settings);

}  // namespace vantorel::cli

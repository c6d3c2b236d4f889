#pragma once
// The worker threads of a sweep: they take the shard's tasks in slot order, run them and
// write each row as soon as its task is complete, so that the output only ever holds
// complete rows, in whatever order the tasks finish.
#include <cstdint>

#include "RowWriter.h"
#include "SweepResume.h"
#include "SweepSetup.h"

namespace vantorel::cli {

struct WorkOutcome {
  int64_t written = 0;           // rows written
  bool outputFailed = false;     // some output could not be written: the sweep stopped
  int64_t failedTrajectory = 0;  // the task whose trajectory could not be written, or 0
  int64_t overruns = 0;          // tasks that took more draws than the spacing
  uint64_t mostDraws = 0;
};

// Runs the `toRun` tasks of the shard that `existing` does not hold on up to `jobs`
// threads, showing progress; stops early on Ctrl-C or a failed write.
WorkOutcome RunWorkers(const SweepSetup& setup, const ExistingRows& existing, study::RowWriter& out, int32_t jobs,
                       int64_t toRun);

}  // namespace vantorel::cli

#pragma once
// The worker threads of a sweep: they take the shard's tasks in slot order, run them and
// write each row as soon as its task is complete, so that the output only ever holds
// complete rows, in whatever order the tasks finish.
#include <cstdint>
#include <functional>
#include <string>

#include "RowWriter.h"
#include "SweepOptions.h"
#include "SweepResume.h"
#include "SweepSetup.h"

namespace vantorel::study {

struct WorkOutcome {
  int64_t written = 0;           // rows written
  bool outputFailed = false;     // some output could not be written: the sweep stopped
  std::string orderProblem;      // why the finished output could not be put in task order
  int64_t failedTrajectory = 0;  // the task whose trajectory could not be written, or 0
  int64_t overruns = 0;          // tasks that took more draws than the spacing
  uint64_t mostDraws = 0;
};

// What the front end shows and how it asks to stop, all optional. A stop asked for either
// way abandons the tasks in progress after their generation, as an interruption.
struct WorkWatch {
  bool (*interrupted)() = nullptr;                 // checked after every generation of every task
  std::function<void(int64_t finished)> progress;  // a few times a second, on the calling thread
  std::function<bool()> cancelled;                 // after each progress call, on the calling thread
};

// Runs the `toRun` tasks of the shard that `existing` does not hold on up to `jobs`
// threads; stops early when `watch` asks to or a write fails.
WorkOutcome RunWorkers(const SweepSetup& setup, const ExistingRows& existing, RowWriter& out, int32_t jobs,
                       int64_t toRun, const WorkWatch& watch);

// The record's status once the workers are done: complete, interrupted or failed.
std::string EndStatus(const WorkOutcome& outcome, int64_t toRun, int64_t done, int64_t shardTasks);

}  // namespace vantorel::study

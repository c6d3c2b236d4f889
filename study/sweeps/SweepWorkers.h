#pragma once
// The worker threads of a sweep: they take the shard's tasks still to run in slot order,
// run them and hand each outcome over as soon as its task is complete, in whatever order
// the tasks finish.
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "SweepGrid.h"
#include "SweepSetup.h"
#include "SweepTaskRun.h"

namespace vantorel::study {

// What the front end shows and how it asks to stop, all optional. A stop asked for either
// way abandons the tasks in progress after their generation, as an interruption.
struct WorkWatch {
  bool (*interrupted)() = nullptr;                 // checked after every generation of every task
  std::function<void(int64_t finished)> progress;  // every tick, on the calling thread
  std::function<bool()> cancelled;                 // after each progress call, on the calling thread
  std::chrono::milliseconds tick{200};
};

// Takes a finished task's outcome, one at a time; false stops the sweep.
using TaskFinished = std::function<bool(const SweepTask& task, const TaskOutcome& outcome)>;

// Runs the `toRun` tasks of the shard that `done` (by slot; empty: none) does not hold on
// up to `jobs` threads, handing each outcome to `finished`; stops early when `watch` asks
// to or `finished` says so.
void RunWorkers(const SweepSetup& setup, const std::vector<bool>& done, int32_t jobs, int64_t toRun,
                const WorkWatch& watch, const TaskFinished& finished);

}  // namespace vantorel::study

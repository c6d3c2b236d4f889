#pragma once
// The worker threads of a sweep: they take the tasks in slot order, run each on its own
// world and stream, and hand over each outcome as soon as its task is complete, in
// whatever order the tasks finish. The calling thread waits meanwhile and is called back
// a few times a second, for progress and for the front end's way of stopping (a signal
// flag, a pending KeyboardInterrupt). Every worker has ended when RunPool returns.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

#include "SweepGrid.h"
#include "SweepTaskRun.h"

namespace vantorel::study {

struct PoolWork {
  int64_t slots = 0;                            // slots 0 .. slots - 1
  std::function<int64_t(int64_t slot)> taskAt;  // the task number of a slot, or 0 to skip it
  int32_t jobs = 1;                             // threads, at most one per slot
  // Raised by the pool when it stops early; the tasks' settings point at it, so that the
  // tasks in progress are abandoned after their generation.
  std::atomic<bool>* stop = nullptr;
  std::chrono::milliseconds tick{200};
};

struct PoolHandlers {
  // Runs a task on a worker thread; an interrupted outcome ends that worker.
  std::function<TaskOutcome(const SweepTask& task)> run;
  // Takes a finished task's outcome, one at a time; false stops the pool.
  std::function<bool(const SweepTask& task, const TaskOutcome& outcome)> finished;
  // On the calling thread every tick and once more at the end, with the number of tasks
  // finished so far; false stops the pool.
  std::function<bool(int64_t finished)> waiting;
};

// Runs the work; returns the number of tasks finished (taken by `finished`).
int64_t RunPool(const SweepGrid& grid, const PoolWork& work, const PoolHandlers& handlers);

}  // namespace vantorel::study

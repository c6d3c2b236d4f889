/*
 * Connects the sweep's grid, shard and output to the thread pool through callbacks, and sums up
 * the results. A failed write ends the sweep by making the `finished` callback return false.
 */
#include "SweepWorkers.h"

#include <algorithm>
#include <atomic>

#include "Interrupt.h"
#include "Progress.h"
#include "SweepPool.h"

namespace vantorel::cli {

WorkOutcome RunWorkers(const SweepSetup& setup, const ExistingRows& existing, study::RowWriter& out, int32_t jobs,
                       int64_t toRun) {
  // Shared by the pool and the running tasks, so it must outlive RunPool.
  std::atomic<bool> stop{false};
  study::TaskSettings settings = setup.settings;
  settings.stop = &stop;
  settings.interrupted = InterruptRequested;

  study::PoolWork work;
  work.slots = setup.shard.Size(setup.grid.TaskCount());
  work.taskAt = [&](int64_t slot) -> int64_t {
    // Tasks are numbered from 1, which leaves 0 free to mark a slot whose row already exists.
    if (!existing.done.empty() && existing.done[static_cast<size_t>(slot)]) return 0;
    return setup.shard.Task(slot);
  };
  // No more threads than tasks: 8 jobs with 3 tasks left gives 3.
  work.jobs = static_cast<int32_t>(std::min<int64_t>(jobs, toRun));
  work.stop = &stop;

  WorkOutcome total;
  Progress progress(toRun, "tasks");
  study::PoolHandlers handlers;
  handlers.run = [&](const study::SweepTask& task) -> study::TaskOutcome { return study::RunTask(task, settings); };
  // Updates `total` and `out` without a lock, so calls must not overlap.
  handlers.finished = [&](const study::SweepTask& task, const study::TaskOutcome& outcome) {
    if (outcome.writeFailed) {
      if (total.failedTrajectory == 0) total.failedTrajectory = task.number;
      return false;
    }
    out.buffer() += outcome.row;
    if (!out.Flush()) {
      total.outputFailed = true;
      return false;
    }
    ++total.written;
    if (outcome.draws > settings.spacing) ++total.overruns;
    total.mostDraws = std::max(total.mostDraws, outcome.draws);
    return true;
  };
  handlers.waiting = [&](int64_t finished) {
    progress.Show(finished);
    return true;
  };
  study::RunPool(setup.grid, work, handlers);
  progress.Finish();
  return total;
}

}  // namespace vantorel::cli

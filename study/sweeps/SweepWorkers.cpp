#include "SweepWorkers.h"

#include <algorithm>
#include <atomic>

#include "SummaryRow.h"
#include "SweepPool.h"

namespace vantorel::study {

WorkOutcome RunWorkers(const SweepSetup& setup, const ExistingRows& existing, RowWriter& out, int32_t jobs,
                       int64_t toRun, const WorkWatch& watch) {
  std::atomic<bool> stop{false};
  TaskSettings settings = setup.settings;
  settings.stop = &stop;
  settings.interrupted = watch.interrupted;

  PoolWork work;
  work.slots = setup.shard.Size(setup.grid.TaskCount());
  work.taskAt = [&](int64_t slot) -> int64_t {
    if (!existing.done.empty() && existing.done[static_cast<size_t>(slot)]) return 0;
    return setup.shard.Task(slot);
  };
  work.jobs = static_cast<int32_t>(std::min<int64_t>(jobs, toRun));
  work.stop = &stop;

  WorkOutcome total;
  PoolHandlers handlers;
  handlers.run = [&](const SweepTask& task) -> TaskOutcome { return RunTask(task, settings); };
  handlers.finished = [&](const SweepTask& task, const TaskOutcome& outcome) {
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
    if (watch.progress) watch.progress(finished);
    return !(watch.cancelled && watch.cancelled());
  };
  RunPool(setup.grid, work, handlers);
  return total;
}

std::string EndStatus(const WorkOutcome& outcome, int64_t toRun, int64_t done, int64_t shardTasks) {
  if (outcome.outputFailed) return "failed: the output could not be written";
  if (outcome.failedTrajectory != 0) {
    return "failed: the trajectory of task " + std::to_string(outcome.failedTrajectory) + " could not be written";
  }
  if (outcome.written < toRun) {
    return "interrupted with " + std::to_string(done) + " of " + std::to_string(shardTasks) + " tasks written";
  }
  return "complete";
}

}  // namespace vantorel::study

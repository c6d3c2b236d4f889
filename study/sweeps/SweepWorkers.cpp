/*
 * Connects a sweep's setup and the front end's watch to the pool: which task each slot holds, how
 * it is run and when to stop.
 */
#include "SweepWorkers.h"

#include <algorithm>
#include <atomic>

#include "SweepPool.h"

namespace vantorel::study {

void RunWorkers(const SweepSetup& setup, const std::vector<bool>& done, int32_t jobs, int64_t toRun,
                const WorkWatch& watch, const TaskFinished& finished) {
  std::atomic<bool> stop{false};
  // A copy, because the setup is const and the stop flag belongs to this call.
  TaskSettings settings = setup.settings;
  settings.stop = &stop;
  settings.interrupted = watch.interrupted;

  PoolWork work;
  work.slots = setup.shard.Size(setup.grid.TaskCount());
  work.taskAt = [&](int64_t slot) -> int64_t {
    // 0 marks a slot to skip; real task numbers start at 1.
    if (!done.empty() && done[static_cast<size_t>(slot)]) return 0;
    return setup.shard.Task(slot);
  };
  // No more threads than tasks: 8 jobs for 3 tasks become 3.
  work.jobs = static_cast<int32_t>(std::min<int64_t>(jobs, toRun));
  work.stop = &stop;
  work.tick = watch.tick;

  PoolHandlers handlers;
  handlers.run = [&](const SweepTask& task) -> TaskOutcome { return RunTask(task, settings); };
  handlers.finished = finished;
  handlers.waiting = [&](int64_t count) {
    if (watch.progress) watch.progress(count);
    // True means carry on, the reverse of `cancelled`.
    return !(watch.cancelled && watch.cancelled());
  };
  RunPool(setup.grid, work, handlers);
}

}  // namespace vantorel::study

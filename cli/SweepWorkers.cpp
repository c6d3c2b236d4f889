#include "SweepWorkers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "Interrupt.h"
#include "Progress.h"

namespace vantorel::cli {
namespace {

// The state shared by the worker threads.
struct SweepRun {
  SweepRun(const SweepSetup& setup, const ExistingRows& e, RowWriter& o)
      : grid(setup.grid), shard(setup.shard), settings(setup.settings), existing(e), out(o) {
    settings.stop = &stop;
  }
  const study::SweepGrid& grid;
  const Shard& shard;
  TaskSettings settings;
  const ExistingRows& existing;
  RowWriter& out;
  std::atomic<int64_t> nextSlot{0};
  std::atomic<bool> stop{false};

  std::mutex mutex;  // guards everything below and the output
  std::condition_variable changed;
  int workersLeft = 0;
  WorkOutcome outcome;
};

// Takes the outcome of a task under the lock; false when the sweep must stop.
bool Record(SweepRun& run, const study::SweepTask& task, const TaskOutcome& outcome) {
  WorkOutcome& total = run.outcome;
  if (outcome.writeFailed) {
    if (total.failedTrajectory == 0) total.failedTrajectory = task.number;
    return false;
  }
  run.out.buffer() += outcome.row;
  if (!run.out.Flush()) {
    total.outputFailed = true;
    return false;
  }
  ++total.written;
  if (outcome.draws > run.settings.spacing) ++total.overruns;
  total.mostDraws = std::max(total.mostDraws, outcome.draws);
  run.changed.notify_all();
  return true;
}

void Work(SweepRun& run) {
  const int64_t slots = run.shard.Size(run.grid.TaskCount());
  for (;;) {
    if (run.stop.load() || InterruptRequested()) break;
    const int64_t slot = run.nextSlot.fetch_add(1);
    if (slot >= slots) break;
    if (!run.existing.done.empty() && run.existing.done[static_cast<size_t>(slot)]) continue;
    const study::SweepTask task = run.grid.Task(run.shard.Task(slot));
    const TaskOutcome outcome = RunTask(task, run.settings);
    if (outcome.interrupted) break;
    std::lock_guard lock(run.mutex);
    if (!Record(run, task, outcome)) {
      run.stop = true;
      break;
    }
  }
  std::lock_guard lock(run.mutex);
  --run.workersLeft;
  run.changed.notify_all();
}

}  // namespace

WorkOutcome RunWorkers(const SweepSetup& setup, const ExistingRows& existing, RowWriter& out, int32_t jobs,
                       int64_t toRun) {
  SweepRun run(setup, existing, out);
  const int threads = static_cast<int>(std::min<int64_t>(jobs, toRun));
  run.workersLeft = threads;
  std::vector<std::thread> workers;
  for (int i = 0; i < threads; ++i) workers.emplace_back(Work, std::ref(run));
  Progress progress(toRun, "tasks");
  {
    std::unique_lock lock(run.mutex);
    while (run.workersLeft > 0) {
      run.changed.wait_for(lock, std::chrono::milliseconds(200));
      progress.Show(run.outcome.written);
    }
  }
  for (std::thread& worker : workers) worker.join();
  progress.Finish();
  return run.outcome;
}

}  // namespace vantorel::cli

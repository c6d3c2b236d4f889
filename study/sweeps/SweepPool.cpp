/*
 * Workers claim slots from a shared counter, run tasks without the lock, and take it only to
 * deliver and count outcomes. The calling thread waits until no worker is left, then joins them.
 * Either side stops the pool through one flag, read before each claim.
 */
#include "SweepPool.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace vantorel::study {
namespace {

// The state shared by the worker threads.
struct PoolState {
  PoolState(const SweepGrid& g, const PoolWork& w, const PoolHandlers& h) : grid(g), work(w), handlers(h) {}
  const SweepGrid& grid;
  const PoolWork& work;
  const PoolHandlers& handlers;
  std::atomic<int64_t> nextSlot{0};

  std::mutex mutex;  // guards everything below and the `finished` handler
  std::condition_variable changed;
  int workersLeft = 0;
  int64_t finished = 0;

  bool stopping() const { return work.stop->load(); }
};

void Work(PoolState& pool) {
  for (;;) {
    if (pool.stopping()) break;
    // With 3 slots and 2 workers, the draws are 0, 1, 2, then 3 and 4, which end the workers.
    const int64_t slot = pool.nextSlot.fetch_add(1);
    if (slot >= pool.work.slots) break;
    const int64_t number = pool.work.taskAt(slot);
    if (number == 0) continue;
    const SweepTask task = pool.grid.Task(number);
    const TaskOutcome outcome = pool.handlers.run(task);
    if (outcome.interrupted) break;
    std::lock_guard lock(pool.mutex);
    // Called under the lock, so a slow handler holds up other deliveries; a refused outcome is not
    // counted.
    if (!pool.handlers.finished(task, outcome)) {
      pool.work.stop->store(true);
      break;
    }
    ++pool.finished;
    pool.changed.notify_all();
  }
  std::lock_guard lock(pool.mutex);
  --pool.workersLeft;
  pool.changed.notify_all();
}

}  // namespace

int64_t RunPool(const SweepGrid& grid, const PoolWork& work, const PoolHandlers& handlers) {
  PoolState pool(grid, work, handlers);
  const int threads = static_cast<int>(std::min<int64_t>(work.jobs, work.slots));
  // Set before any thread starts, since a worker may decrement it at once.
  pool.workersLeft = threads;
  std::vector<std::thread> workers;
  for (int i = 0; i < threads; ++i) workers.emplace_back(Work, std::ref(pool));
  {
    std::unique_lock lock(pool.mutex);
    while (pool.workersLeft > 0) {
      pool.changed.wait_for(lock, work.tick);
      // Copied under the lock, as workers may change it during the callback.
      const int64_t finished = pool.finished;
      // The handler may take its time (Python's signal check waits for the interpreter):
      // the workers go on meanwhile.
      lock.unlock();
      const bool goOn = handlers.waiting(finished);
      lock.lock();
      if (!goOn) work.stop->store(true);
    }
  }
  // Joined before `pool` is destroyed; the last worker may still be releasing its mutex.
  for (std::thread& worker : workers) worker.join();
  handlers.waiting(pool.finished);
  return pool.finished;
}

}  // namespace vantorel::study
